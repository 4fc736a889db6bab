// The README's table of keyboard shortcuts against the window's own: the
// table left out Ctrl+F2 when the key was given to Add Drive or Folder.

#include "ui/main/frmMain.h"
#include "core/catalogue/CatalogueLocation.h"
#include "support/RecordingPrompter.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvandel;

namespace {

// The rows of the README's "Keyboard shortcuts" table: key text to command.
QMap<QString, QString> readmeShortcuts()
{
    QFile readme(QStringLiteral(ORVANDEL_README));
    EXPECT_TRUE(readme.open(QIODevice::ReadOnly)) << ORVANDEL_README;
    QMap<QString, QString> rows;
    bool inSection = false;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("## ")))
            inSection = line == QLatin1String("## Keyboard shortcuts");
        if (!inSection || !line.startsWith(QLatin1Char('|')))
            continue;
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() >= 3)
            rows.insert(cells[1].trimmed(), cells[2].trimmed());
    }
    return rows;
}

// Every shortcut of the window's menus, as the README writes keys, to the
// caption of its command.
QMap<QString, QString> windowShortcuts(const frmMain& window)
{
    QMap<QString, QString> shortcuts;
    for (const QAction* action : window.findChildren<QAction*>()) {
        if (action->shortcut().isEmpty())
            continue;
        QString caption = action->text();
        caption.remove(QLatin1Char('&'));
        shortcuts.insert(action->shortcut().toString(QKeySequence::PortableText), caption);
    }
    return shortcuts;
}

} // namespace

TEST(ReadmeShortcuts, TheTableListsEveryShortcutOfTheWindowAndNoOther)
{
    QTemporaryDir catalogue;
    orvandel::testing::RecordingPrompter prompter;
    const frmMain window(frmMain::Options{.archivePath = archivePathFor(catalogue.path()), .prompter = &prompter});
    const QMap<QString, QString> table = readmeShortcuts();
    const QMap<QString, QString> shortcuts = windowShortcuts(window);
    ASSERT_TRUE(shortcuts.contains(QStringLiteral("Ctrl+F2")));
    for (auto shortcut = shortcuts.cbegin(); shortcut != shortcuts.cend(); ++shortcut) {
        SCOPED_TRACE(shortcut.key().toStdString());
        ASSERT_TRUE(table.contains(shortcut.key())) << "the README leaves the key out";
        EXPECT_TRUE(table.value(shortcut.key()).endsWith(QStringLiteral("> ") + shortcut.value()))
            << table.value(shortcut.key()).toStdString() << " is not " << shortcut.value().toStdString();
    }
    // A menu command in the table has its key in the window.
    for (auto row = table.cbegin(); row != table.cend(); ++row) {
        if (row.value().contains(QLatin1String(" > "))) {
            EXPECT_TRUE(shortcuts.contains(row.key())) << row.key().toStdString() << " is no shortcut of the window";
        }
    }
}
