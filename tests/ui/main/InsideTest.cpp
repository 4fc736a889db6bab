// The window showing what was read inside files: an archive's members as
// nodes below it, the archive and media lines of the information panel,
// and the options that choose what the walk reads.

#include "ui/models/DiskTree.h"
#include "core/tasks/DiskScan.h"
#include "support/Eventually.h"
#include "support/FakeDrives.h"
#include "support/LabelDialogAnswer.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/main/InsideOptionsMenu.h"
#include "ui/main/frmMain.h"
#include "ui/models/ImageList.h"

#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::FakeDrives;
using orvandel::testing::RecordingPrompter;
using orvandel::testing::answerLabelDialog;
using orvandel::testing::TempCatalogue;

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class Inside : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString root = volume.path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("Backup"));
        ASSERT_TRUE(run(QStringLiteral("python3"), {QStringLiteral("-c"),
                                                    QStringLiteral("import sys, zipfile\n"
                                                                   "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                                   "    z.writestr('docs/report.doc', 'text')\n"),
                                                    root + QStringLiteral("Backup/2014.zip")}));
        ASSERT_TRUE(
            run(QStringLiteral("ffmpeg"),
                {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                 QStringLiteral("-i"), QStringLiteral("sine=duration=5"), QStringLiteral("-metadata"),
                 QStringLiteral("artist=Nina Example"), root + QStringLiteral("track.mp3")}));
        const auto cdid = storeDisk(temp.catalogue(), 12, QStringLiteral("DISK"), QStringLiteral("Mine"));
        ASSERT_TRUE(cdid);
        diskKey = *cdid;
        scanIntoCatalogue(temp.catalogue(), *cdid, withInsides(directoryWalkSource(root), root, InsideOptions()),
                          [](const QString&) {});
        temp.close();
        window = std::make_unique<frmMain>(frmMain::Options{.archivePath = temp.path(), .prompter = &prompter});
        window->resize(window->size());
        // Clicks land where the laid-out window shows its nodes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), orvandel::testing::kPatienceMs));
    }

    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    void rightClick(QTreeWidgetItem* node)
    {
        window->onTreeMousePress(Qt::RightButton, window->diskTree()->visualItemRect(node).center());
    }

    QTemporaryDir volume;
    TempCatalogue temp;
    QString diskKey;
    RecordingPrompter prompter;
    std::unique_ptr<frmMain> window;
};

} // namespace

// An archive's node must open like a folder onto its members, and a
// member's panel must name its archive while the path box shows its path.
TEST_F(Inside, AnArchiveOpensOntoItsMembersAndAMemberNamesItsArchive)
{
    QTreeWidgetItem* disk = window->diskTree()->node(diskKey);
    ASSERT_NE(disk, nullptr);
    window->onTreeMousePress(Qt::LeftButton, window->diskTree()->visualItemRect(disk).center());
    window->diskTree()->node(diskKey + QStringLiteral("\\Backup"))->setExpanded(true);
    QTreeWidgetItem* archive = window->diskTree()->node(diskKey + QStringLiteral("\\Backup\\2014.zip"));
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // Its own image: neither a file's nor a folder's, and an image while open
    // too (the style's open folder-link image can be empty).
    QTreeWidgetItem* track = window->diskTree()->node(diskKey + QStringLiteral("\\track.mp3"));
    ASSERT_NE(track, nullptr);
    const qint64 closedImage = archive->icon(0).cacheKey();
    EXPECT_NE(closedImage, track->icon(0).cacheKey());
    EXPECT_NE(closedImage, window->diskTree()->node(diskKey + QStringLiteral("\\Backup"))->icon(0).cacheKey());
    EXPECT_EQ(entryImages(true, true).image, kImageArchive);
    EXPECT_FALSE(archive->icon(0).pixmap(16).isNull());
    archive->setExpanded(true);
    EXPECT_FALSE(archive->icon(0).pixmap(16).isNull());
    QTreeWidgetItem* member = window->entryNode(diskKey + QStringLiteral("\\Backup\\2014.zip\\docs\\report.doc"));
    ASSERT_NE(member, nullptr);
    window->diskTree()->scrollToItem(member);
    rightClick(member);
    EXPECT_TRUE(window->infoPanel()->text().startsWith(QLatin1String("File Name: report.doc\r\n")));
    EXPECT_TRUE(window->infoPanel()->text().endsWith(QLatin1String("Inside Archive: \\Backup\\2014.zip\r\n")))
        << window->infoPanel()->text().toStdString();
    EXPECT_EQ(window->pathBox()->text(), QStringLiteral("X:\\Backup\\2014.zip\\docs\\report.doc\r\n"));

    rightClick(archive);
    EXPECT_FALSE(window->infoPanel()->text().contains(QLatin1String("Inside Archive")));
}

// A music file's panel must show its tags below the usual lines, and a
// search result's panel the same.
TEST_F(Inside, TheInformationPanelShowsMediaDetails)
{
    QTreeWidgetItem* disk = window->diskTree()->node(diskKey);
    window->onTreeMousePress(Qt::LeftButton, window->diskTree()->visualItemRect(disk).center());
    QTreeWidgetItem* track = window->diskTree()->node(diskKey + QStringLiteral("\\track.mp3"));
    ASSERT_NE(track, nullptr);
    rightClick(track);
    const QString text = window->infoPanel()->text();
    EXPECT_TRUE(text.contains(QLatin1String("Custom Label [Serial]: Mine [12]\r\nArtist: Nina Example\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Duration: 0:05\r\n"))) << text.toStdString();

    window->searchBox()->setText(QStringLiteral("artist:nina"));
    window->find();
    ASSERT_EQ(window->resultModel()->count(), 1);
    window->onResultClick(0);
    EXPECT_TRUE(window->infoPanel()->text().contains(QLatin1String("Artist: Nina Example\r\n")));
}

// The options must offer the three archive choices, zip/7z/iso first of
// all, and details on; a choice must be remembered for the next walk.
TEST_F(Inside, OptionsChooseWhatTheWalkReadsAndAreRemembered)
{
    QSettings().remove(QStringLiteral("Options"));
    auto* lookInside = window->findChild<QMenu*>(QStringLiteral("mnuLookInside"));
    ASSERT_NE(lookInside, nullptr);
    auto action = [&](const char* name) { return window->findChild<QAction*>(QLatin1String(name)); };
    QAction* never = action("mnuLookInsideNever");
    QAction* indexed = action("mnuLookInsideIndexed");
    QAction* all = action("mnuLookInsideAll");
    QAction* details = action("mnuReadDetails");
    ASSERT_TRUE(never && indexed && all && details);
    EXPECT_TRUE(indexed->isChecked());
    EXPECT_TRUE(details->isChecked());
    EXPECT_EQ(all->text(), QStringLiteral("All, up to 100 MB"));

    all->trigger();
    EXPECT_TRUE(all->isChecked());
    EXPECT_FALSE(indexed->isChecked());
    EXPECT_EQ(rememberedInsideOptions().archives, InsideOptions::Archives::All);
    never->trigger();
    EXPECT_EQ(rememberedInsideOptions().archives, InsideOptions::Archives::Never);
    details->trigger();
    EXPECT_FALSE(rememberedInsideOptions().details);

    // A new window shows the remembered choices.
    frmMain again(frmMain::Options{.archivePath = temp.path(), .prompter = &prompter});
    EXPECT_TRUE(again.findChild<QAction*>(QStringLiteral("mnuLookInsideNever"))->isChecked());
    EXPECT_FALSE(again.findChild<QAction*>(QStringLiteral("mnuReadDetails"))->isChecked());
    QSettings().remove(QStringLiteral("Options"));
}

// Adding a disk reported a link named like an archive as an archive that
// could not be read, and stored a member 32,000 folders deep as a row per
// folder; the status line names the archive read in part instead.
TEST(InsideStatus, AddingADiskNamesArchivesReadInPartAndCountsNoLinks)
{
    QSettings().remove(QStringLiteral("Options"));
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    ASSERT_TRUE(run(QStringLiteral("python3"), {QStringLiteral("-c"),
                                                QStringLiteral("import sys, zipfile\n"
                                                               "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                               "    z.writestr('c/' * 32000 + 'out.txt', 'x')\n"
                                                               "    z.writestr('kept.txt', 'x')\n"),
                                                root + QStringLiteral("deep.zip")}));
    ASSERT_TRUE(QFile::link(QStringLiteral("deep.zip"), root + QStringLiteral("deep-1.0.jar")));
    TempCatalogue temp;
    temp.close();
    FakeDrives drives;
    drives.drives = {root};
    drives.volumes[root] = {77, QStringLiteral("DEEP")};
    RecordingPrompter prompter;
    frmMain window(frmMain::Options{.archivePath = temp.path(), .prompter = &prompter, .drives = &drives});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, orvandel::testing::kPatienceMs));
    // F2 opens the drive pop-up; a click on the drive asks for a label.
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, poll, [&window, poll] {
        if (!window.driveMenu()->isVisible())
            return;
        poll->deleteLater();
        QTest::mouseClick(window.driveMenu(), Qt::LeftButton, {},
                          window.driveMenu()->actionGeometry(window.driveActions().at(0)).center());
        answerLabelDialog(QStringLiteral("deep"));
    });
    poll->start(10);
    QTest::keyClick(&window, Qt::Key_F2);
    // Reading a folder of 32,000 levels takes long on a loaded machine.
    ASSERT_EQ(
        orvandel::testing::eventuallyEquals([&] { return window.diskTree()->topLevelItemCount(); }, 1, 60000),
        1);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(window.statusLine()->text(),
              QStringLiteral("Done, but 1 archive holds members more than 256 folders deep; they are left out."))
        << window.statusLine()->text().toStdString();
}
