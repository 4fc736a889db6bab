// Find in the window looks for every character of the term as typed.

#include "ui/main/frmMain.h"
#include "support/Eventually.h"
#include "support/LiteralNameCases.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/kit/TAVXpButton.h"
#include "ui/models/ResultListModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

QStringList listedNames(const frmMain& window)
{
    QStringList names;
    const ResultListModel* model = window.resultModel();
    for (int row = 0; row < model->count(); ++row)
        names << model->index(row, ResultListModel::NameColumn).data().toString();
    names.sort();
    return names;
}

} // namespace

// Find took every "%", "_", "'" and double quote out of the box's text, so
// my_file found nothing beside my_file.txt, don't missed Don't Stop.mp3 and
// IMG_????.JPG listed IMG1234.JPG; the box then showed the mangled term.
TEST(FindCharacters, EachCharacterTypedIsFoundAsItself)
{
    TempCatalogue temp;
    temp.addDisk(1, QStringLiteral("LITERAL"), QString(), literalNameEntries());
    temp.close();
    RecordingPrompter prompter;
    frmMain window(frmMain::Options{.archivePath = temp.path(), .prompter = &prompter});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, orvandel::testing::kPatienceMs));

    QLineEdit* box = window.searchBox();
    for (const LiteralNameCase& c : kLiteralNameCases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral(" ") + typed + QStringLiteral("  "));
        ASSERT_EQ(box->text(), QStringLiteral(" ") + typed + QStringLiteral("  ")) << "typed as it stands";
        QTest::mouseClick(window.findButton(), Qt::LeftButton);
        EXPECT_EQ(box->text(), typed) << "only the spaces at either end are taken away";
        EXPECT_EQ(listedNames(window), c.sortedNames());
        if (c.names.empty()) {
            EXPECT_EQ(window.statusLine()->text(), QStringLiteral("Found 0 Items"));
        } else {
            EXPECT_TRUE(window.statusLine()->text().startsWith(QStringLiteral("Collecting Search results... %1 from %1,")
                                                                   .arg(c.names.size())))
                << window.statusLine()->text().toStdString();
        }
    }
}
