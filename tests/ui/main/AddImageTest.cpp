// File > Add Disk Image...: an image file added without mounting it, through
// the same steps as a disk in a drive.

#include "SyntheticUdf.h"

#include "core/catalogue/CatalogueLocation.h"
#include "core/drives/DeviceSectors.h"
#include "core/drives/VolumeIdentity.h"
#include "support/Eventually.h"
#include "support/FakeDrives.h"
#include "support/LabelDialogAnswer.h"
#include "support/RecordingPrompter.h"
#include "ui/dialogs/frmInput.h"
#include "ui/main/frmMain.h"
#include "ui/models/DiskTree.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::FakeDrives;
using orvandel::testing::RecordingPrompter;

namespace {

class AddImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString tree = m_files.filePath(QStringLiteral("tree"));
        QDir(tree).mkpath(QStringLiteral("Music"));
        QFile song(tree + QStringLiteral("/Music/a.mp3"));
        song.open(QIODevice::WriteOnly);
        song.write("12345");
        song.close();
        m_image = m_files.filePath(QStringLiteral("music.iso"));
        if (!QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty()) {
            QProcess::execute(QStringLiteral("xorriso"),
                              {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                               QStringLiteral("-R"), QStringLiteral("-V"), QStringLiteral("MUSIC"),
                               QStringLiteral("-o"), m_image, tree});
        }
        m_window = std::make_unique<frmMain>(frmMain::Options{
            .archivePath = archivePathFor(m_catalogue.path()), .prompter = &m_prompter, .drives = &m_drives});
    }

    QTemporaryDir m_files;
    QTemporaryDir m_catalogue;
    QString m_image;
    FakeDrives m_drives;
    RecordingPrompter m_prompter;
    std::unique_ptr<frmMain> m_window;
};

} // namespace

TEST_F(AddImage, MenuEntryIsEnabledOnShiftF2AndAsksForAFile)
{
    EXPECT_TRUE(m_window->addImageAction()->isEnabled());
    EXPECT_EQ(m_window->addImageAction()->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F2));
    m_prompter.fileAnswer.clear(); // the user cancels the file chooser
    m_window->addImageAction()->trigger();
    ASSERT_EQ(m_prompter.shown.size(), 1u);
    EXPECT_TRUE(m_prompter.shown[0].question);
    EXPECT_EQ(m_window->diskTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(m_window->centralWidget()->isEnabled());
}

TEST_F(AddImage, ChosenImageIsStoredWalkedAndShownOnce)
{
    if (!QFile::exists(m_image))
        GTEST_SKIP() << "xorriso is not installed";
    const DeviceSectors sectors(m_image);
    const auto identity = readVolumeIdentity(sectors.reader());
    ASSERT_TRUE(identity);

    m_prompter.fileAnswer = m_image;
    orvandel::testing::answerLabelDialog(QStringLiteral("  From an image "));
    m_window->addImageAction()->trigger();

    ASSERT_EQ(m_window->diskTree()->topLevelItemCount(), 1);
    QTreeWidgetItem* disk = m_window->diskTree()->topLevelItem(0);
    EXPECT_EQ(disk->text(0), QStringLiteral("From an image [%1]").arg(identity->serial));
    EXPECT_EQ(DiskTree::tag(disk), QStringLiteral("MUSIC"));
    EXPECT_EQ(m_window->statusLine()->text(), QStringLiteral("Done!"));
    EXPECT_TRUE(m_window->centralWidget()->isEnabled());

    auto cursor = m_window->conn()->diskEntries(DiskId::fromText(DiskTree::key(disk)));
    ASSERT_TRUE(cursor);
    EntryRecord row;
    ASSERT_TRUE(cursor->next(row));
    EXPECT_EQ(row.fullPath, QStringLiteral("\\Music"));
    ASSERT_TRUE(cursor->next(row));
    EXPECT_EQ(row.fullPath, QStringLiteral("\\Music\\a.mp3"));
    EXPECT_EQ(row.size, 5);
    EXPECT_FALSE(cursor->next(row));

    // The same image again is the same disk.
    m_window->addDiskImage(m_image);
    ASSERT_EQ(m_prompter.shown.size(), 2u);
    EXPECT_EQ(m_prompter.shown[1].text, QStringLiteral("Already included!"));
    EXPECT_EQ(m_window->diskTree()->topLevelItemCount(), 1);
}

TEST_F(AddImage, FileThatIsNoImageIsNamedInTheMessageAndNothingIsAdded)
{
    const QString notes = m_files.filePath(QStringLiteral("notes.iso"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(64 * 1024, 'x'));
    file.close();

    m_window->addDiskImage(notes);
    ASSERT_EQ(m_prompter.shown.size(), 1u);
    EXPECT_TRUE(m_prompter.shown[0].text.startsWith(notes)) << m_prompter.shown[0].text.toStdString();
    EXPECT_TRUE(m_prompter.shown[0].text.contains(QLatin1String("not a disk image")));
    EXPECT_EQ(m_prompter.shown[0].icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(m_window->diskTree()->topLevelItemCount(), 0);
    std::vector<DiskRecord> disks;
    ASSERT_TRUE(m_window->conn()->disks(disks));
    EXPECT_TRUE(disks.empty());
    EXPECT_TRUE(m_window->centralWidget()->isEnabled());
}

// A UDF image with 512-byte blocks (mkudffs's default for a plain file) was
// called no disk image at all; the window names the block size it cannot read.
TEST_F(AddImage, UdfImageWithSmallBlocksIsRefusedForItsBlockSize)
{
    if (QStandardPaths::findExecutable(QStringLiteral("mkudffs")).isEmpty())
        GTEST_SKIP() << "mkudffs (udftools) is not installed";
    const QString image = m_files.filePath(QStringLiteral("d.udf"));
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(20 * 1024 * 1024));
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkudffs"), {image}), 0);

    m_prompter.fileAnswer = image;
    m_window->addImageAction()->trigger();

    ASSERT_EQ(orvandel::testing::eventuallyEquals([this] { return m_prompter.shown.size(); }, std::size_t{2},
                                                  30000),
              2u);
    EXPECT_EQ(m_prompter.shown[1].text,
              image + QStringLiteral(" holds a UDF file system with 512-byte blocks, which this program cannot read."));
    EXPECT_EQ(m_prompter.shown[1].icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(m_window->diskTree()->topLevelItemCount(), 0);
}

// Opening a large image used to run on the window's thread: the window
// neither painted nor answered until the image was open. Now the window
// goes on handling events, busy (status line, inner area disabled), and a
// second Shift+F2 meanwhile starts nothing.
TEST_F(AddImage, WindowStaysAliveAndBusyWhileALargeImageOpens)
{
    const QString image = m_files.filePath(QStringLiteral("large.udf"));
#if defined(__SANITIZE_ADDRESS__)
    // The image library grows its directory list one realloc at a time; the
    // sanitizer's realloc copies every time, which makes 150,000 names take
    // minutes there. Fewer names still keep the image open long enough.
    constexpr int kNames = 20000;
#else
    constexpr int kNames = 150000;
#endif
    ASSERT_TRUE(orvandel::bench::writeSyntheticUdf(image, {.files = kNames, .sharedFileEntry = true}));
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get(), orvandel::testing::kPatienceMs));

    struct Seen {
        bool happened = false;
        bool beforeTheLabelDialog = false;
        QString status;
        bool innerAreaEnabled = true;
    } seen;
    QTimer::singleShot(0, [this, &seen] {
        seen.happened = true;
        seen.beforeTheLabelDialog = QApplication::activeModalWidget() == nullptr;
        seen.status = m_window->statusLine()->text();
        seen.innerAreaEnabled = m_window->centralWidget()->isEnabled();
        QTest::keyClick(m_window.get(), Qt::Key_F2, Qt::ShiftModifier);
    });
    m_prompter.fileAnswer = image;
    // The label dialog comes once the whole image is open, which takes long
    // under the sanitizers on a loaded machine.
    constexpr int kImageOpensWithin = 10 * 60 * 1000;
    orvandel::testing::answerLabelDialog(QStringLiteral("Large"), kImageOpensWithin);
    QTest::keyClick(m_window.get(), Qt::Key_F2, Qt::ShiftModifier);

    ASSERT_TRUE(seen.happened);
    EXPECT_TRUE(seen.beforeTheLabelDialog);
    EXPECT_EQ(seen.status, QStringLiteral("Reading Disk..."));
    EXPECT_FALSE(seen.innerAreaEnabled);
    // Only the first Shift+F2 asked for a file.
    EXPECT_EQ(m_prompter.shown.size(), 1u);
    ASSERT_EQ(m_window->diskTree()->topLevelItemCount(), 1);
    EXPECT_EQ(m_window->statusLine()->text(), QStringLiteral("Done!"));
    EXPECT_TRUE(m_window->centralWidget()->isEnabled());
    std::vector<DiskRecord> disks;
    ASSERT_TRUE(m_window->conn()->disks(disks));
    ASSERT_EQ(disks.size(), 1u);
    auto cursor = m_window->conn()->diskEntries(DiskId::fromText(DiskTree::key(m_window->diskTree()->topLevelItem(0))));
    ASSERT_TRUE(cursor);
    EntryRecord row;
    int rows = 0;
    while (cursor->next(row))
        ++rows;
    EXPECT_EQ(rows, kNames);
}
