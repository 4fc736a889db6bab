// Content checksums in the window: Options > Read file contents while a
// folder is added, the disk pop-up's Verify Disk..., the damaged files
// window and the disk's verification line, driven with clicks and keys.

#include "ui/main/ChecksumStatusLine.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/drives/FolderIdentity.h"
#include "support/Eventually.h"
#include "support/FakeDrives.h"
#include "support/LabelDialogAnswer.h"
#include "support/RecordingPrompter.h"
#include "ui/dialogs/VerificationWindow.h"
#include "ui/main/frmMain.h"
#include "ui/models/DiskTree.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// Builds a folder STICK holding three files, and beside it a system directory whose mountinfo and
// udev data present that folder as a vfat partition with the label STICK. FolderIdentifier is
// given that directory, and the window gets it together with the fake drives and the recording
// prompter.
class VerifyInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stick = m_dir.filePath(QStringLiteral("media/STICK"));
        ASSERT_TRUE(QDir().mkpath(m_stick + QStringLiteral("/Photos")));
        // Three files: beach.jpg is left alone, notes.txt is later rewritten and old.txt later
        // deleted, which yields one intact, one changed and one missing.
        write(m_stick + QStringLiteral("/Photos/beach.jpg"), "sand");
        write(m_stick + QStringLiteral("/notes.txt"), "notes");
        write(m_stick + QStringLiteral("/old.txt"), "old");
        const QString system = m_dir.filePath(QStringLiteral("system"));
        ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/proc/self")));
        ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/run/udev/data")));
        // The second mount line ties device 8:17 to the stick's path; the path goes in as encoded
        // file-name bytes.
        write(system + QStringLiteral("/proc/self/mountinfo"),
              "22 1 0:30 / / rw - tmpfs tmpfs rw\n40 22 8:17 / " + QFile::encodeName(m_stick) +
                  " rw - vfat /dev/sdb1 rw\n");
        // The udev file is named after the same device numbers, 8:17, as the mount line.
        write(system + QStringLiteral("/run/udev/data/b8:17"),
              "E:ID_FS_TYPE=vfat\nE:ID_FS_UUID=9A3F-0C21\nE:ID_FS_LABEL=STICK\n");
        m_folders = std::make_unique<FolderIdentifier>(system);
        m_window = std::make_unique<frmMain>(frmMain::Options{.archivePath = archivePathFor(m_catalogue.path()),
                                                              .prompter = &m_prompter,
                                                              .drives = &m_drives,
                                                              .folders = m_folders.get()});
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), orvandel::testing::kPatienceMs));
    }

    // Each test switches Read file contents on through the Options menu; here it is switched off
    // again.
    void TearDown() override { m_window->readContentsAction()->setChecked(false); }

    // An ASSERT inside this helper returns only from write, not from the calling SetUp or test.
    // The file is flushed and closed when QFile goes out of scope.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Opens a menu of the menu bar and clicks one of its entries.
    void clickMenuEntry(QMenu* menu, QAction* entry)
    {
        QMenuBar* bar = m_window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        // The entry's place is only clicked once the opened menu is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, orvandel::testing::kPatienceMs));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }

    // Right click on the disk's row, then a click on an entry of the pop-up.
    void clickPopUpEntry(const QString& cdid, QAction* entry)
    {
        QTreeWidget* tree = m_window->diskTree();
        QTreeWidgetItem* node = m_window->diskTree()->node(cdid);
        ASSERT_NE(node, nullptr);
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(node).center());
        QMenu* popUp = m_window->diskMenu();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popUp, orvandel::testing::kPatienceMs));
        QTest::mouseClick(popUp, Qt::LeftButton, {}, popUp->actionGeometry(entry).center());
    }

    // The ID of the catalogue's single disk, or an empty string when it holds none or more than
    // one, which the callers test for.
    QString onlyDisk()
    {
        std::vector<DiskRecord> all;
        EXPECT_TRUE(m_window->conn()->disks(all));
        return all.size() == 1 ? all[0].cdid.text() : QString();
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_catalogue;
    QString m_stick;
    // Declared before m_window, so it is destroyed after it: members go in reverse order, and the
    // window that holds pointers to the folders, the drives and the prompter is destroyed first.
    std::unique_ptr<FolderIdentifier> m_folders;
    FakeDrives m_drives;
    RecordingPrompter m_prompter;
    std::unique_ptr<frmMain> m_window;
};

} // namespace

TEST_F(VerifyInWindow, ChecksumsWhenAddingThenVerifyListsAndRevealsTheDamagedFiles)
{
    clickMenuEntry(m_window->optionsMenu(), m_window->readContentsAction());
    ASSERT_TRUE(m_window->readContentsAction()->isChecked());

    // Ctrl+F2 asks the prompter for a folder, which gets the stick, and the label dialog is
    // answered with "mine".
    m_prompter.folderAnswer = m_stick;
    answerLabelDialog(QStringLiteral("mine"));
    QTest::keyClick(m_window.get(), Qt::Key_F2, Qt::ControlModifier);
    const QString cdid = onlyDisk();
    ASSERT_FALSE(cdid.isEmpty());
    EXPECT_TRUE(m_window->statusLine()->text().endsWith(QStringLiteral("Checksums of 3 files stored.")))
        << m_window->statusLine()->text().toStdString();

    // "notes" and "Notes" are both five bytes, so only the stored content checksum can tell that
    // the file changed.
    write(m_stick + QStringLiteral("/notes.txt"), "Notes"); // the same size, another content
    QFile::remove(m_stick + QStringLiteral("/old.txt"));

    // Escape as the verification starts cancels it and keeps nothing.
    const QMetaObject::Connection escapeOnce = QObject::connect(m_window->diskMenu(), &QMenu::aboutToHide, [this] {
        // Posted when the pop-up starts hiding, so the Escape is handled after the Verify entry
        // has fired and reaches the verification as it starts.
        QCoreApplication::postEvent(m_window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    clickPopUpEntry(cdid, m_window->verifyDiskAction());
    // Disconnected so that the second Verify Disk below runs to its end.
    QObject::disconnect(escapeOnce);
    EXPECT_EQ(m_window->statusLine()->text(),
              QStringLiteral("Verification cancelled; the disk's last verification was left as it was."));
    EXPECT_EQ(m_window->verificationWindow(), nullptr);

    // The disk clicked first: its panel says it was never verified, until the verification ends.
    DiskTree* tree = m_window->diskTree();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->node(cdid)).center());
    // The cancelled run left no verification behind, so the disk still reads as never verified.
    EXPECT_EQ(m_window->infoPanel()->text(), QStringLiteral("Checksums of every file, never verified"));
    clickPopUpEntry(cdid, m_window->verifyDiskAction());
    const QString line = m_window->statusLine()->text();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Verified ")) &&
                line.endsWith(QStringLiteral(": 1 intact, 1 changed, 1 missing")))
        << line.toStdString();
    // The same sentence goes to the status line and to the panel of the disk clicked before.
    EXPECT_EQ(m_window->infoPanel()->text(), line);
    VerificationWindow* damaged = m_window->verificationWindow();
    ASSERT_NE(damaged, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(damaged, orvandel::testing::kPatienceMs));
    QTreeWidget* list = damaged->fileList();
    // Only the damaged files are listed, changed before missing; the intact beach.jpg is left out.
    // Column 0 holds the state and column 2 the path on the disk.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("changed"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("\\notes.txt"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("missing"));

    // A click on the changed file shows it in the tree and its text in the panel.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_TRUE(m_window->infoPanel()->text().startsWith(QStringLiteral("File Name: notes.txt")))
        << m_window->infoPanel()->text().toStdString();
    QTreeWidgetItem* shown = m_window->hoverNode();
    ASSERT_NE(shown, nullptr);
    // The node revealed in the tree has the key made of the disk ID and the file's path.
    EXPECT_EQ(DiskTree::key(shown), cdid + QStringLiteral("\\notes.txt"));

    // The disk's own line: in the pop-up, and in the panel when the disk is clicked.
    damaged->close();
    // After the tree is rebuilt, the verification line must come back from the catalogue and not
    // from the rows that were dropped.
    m_window->refreshDisks();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->node(cdid)).center());
    EXPECT_EQ(m_window->infoPanel()->text(), line);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(tree->node(cdid)).center());
    EXPECT_TRUE(m_window->verificationInfoAction()->isVisible());
    EXPECT_EQ(m_window->verificationInfoAction()->text(), line);
    EXPECT_TRUE(m_window->damagedFilesAction()->isEnabled());
    // Closes the pop-up opened by the right click above, which is otherwise left open.
    m_window->diskMenu()->close();
}

// The window said "Checksums of 1 files stored" for a folder of one file.
TEST_F(VerifyInWindow, OneFileIsCountedInTheSingular)
{
    // Only old.txt remains, so a single file is checksummed.
    QFile::remove(m_stick + QStringLiteral("/notes.txt"));
    QFile::remove(m_stick + QStringLiteral("/Photos/beach.jpg"));
    clickMenuEntry(m_window->optionsMenu(), m_window->readContentsAction());
    ASSERT_TRUE(m_window->readContentsAction()->isChecked());

    m_prompter.folderAnswer = m_stick;
    answerLabelDialog(QStringLiteral("one"));
    QTest::keyClick(m_window.get(), Qt::Key_F2, Qt::ControlModifier);
    // The disk and its status line may appear only after the add has run, hence the waits.
    ASSERT_EVENTUALLY(!onlyDisk().isEmpty());
    EXPECT_EVENTUALLY(m_window->statusLine()->text().endsWith(QStringLiteral("Checksums of 1 file stored.")));
}

namespace {

// The window's sentence after a checksum pass: one file in the singular,
// any other count in the plural, each part in its own number.
TEST(ChecksumStatusLine, CountsTakeTheRightNumber)
{
    // Builds a pass result: allSummed is true only when no file was unreadable, and each
    // unreadable file is the same \bad.bin entry at byte 512.
    const auto pass = [](std::int64_t summed, std::int64_t listed, std::size_t unreadable) {
        ChecksumResult result;
        result.filesSummed = summed;
        result.allSummed = unreadable == 0;
        result.listedFilesChecked = listed;
        for (std::size_t n = 0; n < unreadable; ++n)
            result.unreadable.push_back({1, QStringLiteral("\\bad.bin"), FileState::Unreadable, 512});
        return result;
    };
    // E.g. pass(1, 0, 3): one file summed gives "1 file stored", three unreadable give "not fully
    // checksummed" and "3 files could not be read", with one path and byte shown in brackets; zero
    // listed files checked leave out the sentence about the disc's own checksum list.
    const struct {
        ChecksumResult result;
        QString expected;
    } cases[] = {
        {pass(1, 1, 0), QStringLiteral("Checksums of 1 file stored. 1 file matches the disc's own checksum list.")},
        {pass(2, 2, 0), QStringLiteral("Checksums of 2 files stored. 2 files match the disc's own checksum list.")},
        {pass(0, 0, 1), QStringLiteral("Checksums of 0 files stored; the disk is not fully checksummed. 1 file could "
                                       "not be read (\\bad.bin at byte 512).")},
        {pass(1, 0, 3), QStringLiteral("Checksums of 1 file stored; the disk is not fully checksummed. 3 files could "
                                       "not be read (\\bad.bin at byte 512).")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checksumStatusLine(c.result), c.expected);
}

} // namespace
