// Closing the window leaves the catalogue file complete on its own: every
// connection the window and its workers opened is closed, and the journal
// is folded into the file, whether the user pressed F12 or the window
// manager closed the window.

#include "ui/models/DiskTree.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/drives/FolderIdentity.h"
#include "support/Eventually.h"
#include "support/FakeDrives.h"
#include "support/LabelDialogAnswer.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/main/frmMain.h"
#include "ui/models/ResultListModel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

enum class CloseBy { ExitKey, WindowManager };

class ClosingTheWindow : public ::testing::TestWithParam<CloseBy> {
protected:
    void SetUp() override
    {
        m_stick = m_dir.filePath(QStringLiteral("media/STICK"));
        ASSERT_TRUE(QDir().mkpath(m_stick + QStringLiteral("/Music")));
        write(m_stick + QStringLiteral("/Music/song.mp3"), "tune");
        write(m_stick + QStringLiteral("/notes.txt"), "notes");
        // The folder's identity comes from a system tree of the test's own,
        // as the mount table and udev would give it.
        const QString system = m_dir.filePath(QStringLiteral("system"));
        ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/proc/self")));
        ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/run/udev/data")));
        write(system + QStringLiteral("/proc/self/mountinfo"),
              "22 1 0:30 / / rw - tmpfs tmpfs rw\n40 22 8:17 / " + QFile::encodeName(m_stick) +
                  " rw - vfat /dev/sdb1 rw\n");
        write(system + QStringLiteral("/run/udev/data/b8:17"),
              "E:ID_FS_TYPE=vfat\nE:ID_FS_UUID=9A3F-0C21\nE:ID_FS_LABEL=STICK\n");
        m_folders = std::make_unique<FolderIdentifier>(system);

        m_kept = m_catalogue.addDisk(1, QStringLiteral("KEPT"), QStringLiteral("old label"),
                                     {file(QStringLiteral("\\song one.mp3"), 3)});
        m_removed = m_catalogue.addDisk(2, QStringLiteral("GONE"), {}, {file(QStringLiteral("\\song two.mp3"), 4)});
        m_catalogue.close();

        m_window = std::make_unique<frmMain>(frmMain::Options{.archivePath = m_catalogue.path(),
                                                              .prompter = &m_prompter,
                                                              .drives = &m_drives,
                                                              .folders = m_folders.get()});
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), orvandel::testing::kPatienceMs));
    }

    // The option is remembered from one window to the next.
    void TearDown() override { m_window->searchAsYouTypeAction()->setChecked(false); }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void waitUntilActive()
    {
        m_window->activateWindow();
        ASSERT_EVENTUALLY(m_window->isActiveWindow());
    }

    void clickMenuEntry(QMenu* menu, QAction* entry)
    {
        QMenuBar* bar = m_window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, orvandel::testing::kPatienceMs));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }

    // answer is armed once the pop-up is up, for the dialog its entry opens.
    void clickPopUpEntry(const QString& cdid, QAction* entry, const std::function<void()>& answer = {})
    {
        QTreeWidget* tree = m_window->diskTree();
        QTreeWidgetItem* node = m_window->diskTree()->node(cdid);
        ASSERT_NE(node, nullptr);
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(node).center());
        QMenu* popUp = m_window->diskMenu();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popUp, orvandel::testing::kPatienceMs));
        if (answer)
            answer();
        QTest::mouseClick(popUp, Qt::LeftButton, {}, popUp->actionGeometry(entry).center());
    }

    // Any window of the program's but the main one that is on screen.
    QWidget* otherWindow() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != m_window.get() && widget->isVisible() && widget->isWindow() &&
                !qobject_cast<QMenu*>(widget))
                return widget;
        return nullptr;
    }

    QTemporaryDir m_dir;
    TempCatalogue m_catalogue;
    QString m_stick;
    QString m_kept;
    QString m_removed;
    std::unique_ptr<FolderIdentifier> m_folders;
    FakeDrives m_drives;
    RecordingPrompter m_prompter;
    std::unique_ptr<frmMain> m_window;
};

// The serials and custom labels in a copy of the catalogue file alone, as a
// user's backup of it would hold them.
std::vector<std::pair<std::int32_t, QString>> disksInACopyOf(const QString& path)
{
    std::vector<std::pair<std::int32_t, QString>> disks;
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("copy.mdb"));
    if (!QFile::copy(path, copy))
        return disks;
    Database db;
    if (!db.open(copy, SQLITE_OPEN_READONLY))
        return disks;
    Statement query = db.prepare("SELECT CDSerial, CustomLable FROM CDs ORDER BY CDSerial");
    while (query.step() == SQLITE_ROW)
        disks.emplace_back(static_cast<std::int32_t>(query.int64(0)), query.text(1));
    return disks;
}

} // namespace

TEST_P(ClosingTheWindow, LeavesEveryChangeInTheCatalogueFileAndNoSideFiles)
{
    // Add: a folder, by Ctrl+F2.
    m_prompter.folderAnswer = m_stick;
    answerLabelDialog(QStringLiteral("added"));
    QTest::keyClick(m_window.get(), Qt::Key_F2, Qt::ControlModifier);
    ASSERT_EQ(m_window->diskTree()->topLevelItemCount(), 3) << m_window->statusLine()->text().toStdString();
    waitUntilActive();

    // Label and remove, from the disk pop-up.
    clickPopUpEntry(m_kept, m_window->editLabelAction(), [] { answerLabelDialog(QStringLiteral("new label")); });
    waitUntilActive();
    m_prompter.answers = {true};
    clickPopUpEntry(m_removed, m_window->removeDiskAction());
    ASSERT_EQ(m_window->diskTree()->topLevelItemCount(), 2);
    waitUntilActive();

    // Search as the user types (a worker's connection), then Find.
    if (!m_window->searchAsYouTypeAction()->isChecked())
        clickMenuEntry(m_window->optionsMenu(), m_window->searchAsYouTypeAction());
    waitUntilActive();
    QTest::mouseClick(m_window->searchBox(), Qt::LeftButton);
    QTest::keyClicks(m_window->searchBox(), QStringLiteral("song"));
    ASSERT_EVENTUALLY_EQ(m_window->resultModel()->count(), 2);
    QTest::keyClick(m_window->searchBox(), Qt::Key_Return);
    EXPECT_EQ(m_window->resultModel()->count(), 2);

    // The catalogue's overview, read on a connection of its own.
    auto* overview = m_window->fileMenu()->findChild<QAction*>(QStringLiteral("mnuCatalogueOverview"));
    ASSERT_NE(overview, nullptr);
    clickMenuEntry(m_window->fileMenu(), overview);
    ASSERT_EVENTUALLY(otherWindow() != nullptr);
    otherWindow()->close();
    waitUntilActive();

    if (GetParam() == CloseBy::ExitKey)
        QTest::keyClick(m_window.get(), Qt::Key_F12);
    else
        m_window->close();
    ASSERT_FALSE(m_window->isVisible());

    const QString path = m_catalogue.path();
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
    const auto disks = disksInACopyOf(path);
    ASSERT_EQ(disks.size(), 2u) << "the removed disk is gone and the added one is there";
    QStringList labels;
    for (const auto& [serial, label] : disks)
        labels << (serial == 1 ? QStringLiteral("kept: ") : QString()) + label;
    labels.sort();
    EXPECT_EQ(labels, QStringList({QStringLiteral("added"), QStringLiteral("kept: new label")}));
}

INSTANTIATE_TEST_SUITE_P(ByExitKeyAndByWindowManager, ClosingTheWindow,
                         ::testing::Values(CloseBy::ExitKey, CloseBy::WindowManager));
