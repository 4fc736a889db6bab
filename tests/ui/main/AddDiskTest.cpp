#include "ui/models/DiskTree.h"
#include "core/catalogue/CatalogueLocation.h"
#include "support/Eventually.h"
#include "support/FakeDrives.h"
#include "support/LabelDialogAnswer.h"
#include "support/RecordingPrompter.h"
#include "support/UnreadableFolders.h"
#include "support/WindowShortcut.h"
#include "ui/dialogs/frmInput.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace orvandel;
using orvandel::testing::FakeDrives;
using orvandel::testing::RecordingPrompter;
using orvandel::testing::actOnLabelDialog;
using orvandel::testing::answerLabelDialog;

namespace {

class AddDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir volumeDir(volume.path());
        volumeDir.mkpath(QStringLiteral("Music"));
        QFile song(volumeDir.filePath(QStringLiteral("Music/a.mp3")));
        song.open(QIODevice::WriteOnly);
        song.write("12345");
        song.close();
        root = volume.path() + QLatin1Char('/');
        drives.drives = {QString(), root, QStringLiteral("/dev/sr1")};
        drives.volumes[root] = {-1234, QStringLiteral("  BACKUP01")};
        window = std::make_unique<frmMain>(
            frmMain::Options{.archivePath = archivePathFor(catalogueDir.path()), .prompter = &prompter, .drives = &drives});
    }

    QTemporaryDir volume;
    QTemporaryDir catalogueDir;
    QString root;
    FakeDrives drives;
    RecordingPrompter prompter;
    std::unique_ptr<frmMain> window;
};

} // namespace

TEST_F(AddDisk, DrivePopupShowsOnlyDrivesWithAReadableVolume)
{
    window->buildDriveEntries();
    ASSERT_EQ(window->driveActions().size(), 3u);
    EXPECT_FALSE(window->driveActions()[0]->isVisible());
    EXPECT_TRUE(window->driveActions()[1]->isVisible());
    EXPECT_EQ(window->driveActions()[1]->text(), root + QStringLiteral(":-1234"));
    EXPECT_EQ(window->driveActions()[1]->data().toString(), root);
    EXPECT_FALSE(window->driveActions()[2]->isVisible()) << "an empty drive has serial 0";
    window->clearDriveEntries();
    EXPECT_EQ(window->driveActions().size(), 1u);

    drives.drives.clear();
    window->buildDriveEntries();
    EXPECT_EQ(window->driveActions().size(), 1u);
    EXPECT_FALSE(window->driveActions()[0]->isVisible()) << "no optical drive: only Cancel";
}

// A mount point holding "&" lost it in the pop-up and underlined the next letter.
TEST_F(AddDisk, DriveEntriesShowTheirMountPointsAsTheyAre)
{
    const QString awkward = QStringLiteral("/media/Tom & Jerry/");
    drives.drives = {awkward};
    drives.volumes[awkward] = {5, QStringLiteral("CARTOONS")};
    window->buildDriveEntries();
    ASSERT_EQ(window->driveActions().size(), 1u);
    // What a menu shows is its caption with the access-key marks taken out.
    EXPECT_EQ(window->driveActions()[0]->iconText(), QStringLiteral("/media/Tom & Jerry/:5"));
    EXPECT_EQ(window->driveActions()[0]->data().toString(), awkward) << "the entry still leads to the drive";
}

TEST_F(AddDisk, StoresTheDiskWalksItAndShowsItInTheTree)
{
    window->buildDriveEntries();
    answerLabelDialog(QStringLiteral("  Holiday 'best' \"of\"  "));
    window->addDiskFromDrive(1);

    ASSERT_EQ(window->diskTree()->topLevelItemCount(), 1);
    QTreeWidgetItem* disk = window->diskTree()->topLevelItem(0);
    EXPECT_EQ(disk->text(0), QStringLiteral("Holiday 'best' \"of\" [-1234]"));
    EXPECT_EQ(DiskTree::tag(disk), QStringLiteral("BACKUP01"));
    EXPECT_EQ(window->statusLine()->text(), QStringLiteral("Done!"));
    EXPECT_TRUE(window->centralWidget()->isEnabled());

    auto cursor = window->conn()->diskEntries(DiskId::fromText(DiskTree::key(disk)));
    ASSERT_TRUE(cursor.has_value());
    EntryRecord row;
    ASSERT_TRUE(cursor->next(row));
    EXPECT_EQ(row.fullPath, QStringLiteral("\\Music"));
    ASSERT_TRUE(cursor->next(row));
    EXPECT_EQ(row.fullPath, QStringLiteral("\\Music\\a.mp3"));
    EXPECT_EQ(row.size, 5);
}

TEST_F(AddDisk, SameSerialTwiceSaysAlreadyIncludedAndAddsNothing)
{
    window->buildDriveEntries();
    answerLabelDialog(QStringLiteral("first"));
    window->addDiskFromDrive(1);
    ASSERT_TRUE(prompter.shown.empty());

    window->addDiskFromDrive(1);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Already included!"));
    EXPECT_EQ(prompter.shown[0].icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 1);
}

TEST_F(AddDisk, CancellingTheLabelAddsNothing)
{
    window->buildDriveEntries();
    answerLabelDialog(QString());
    window->addDiskFromDrive(1);
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 0);
    EXPECT_EQ(window->conn()->countSerial(-1234), 0);
    // A cancelled label is not offered again: the next dialog starts empty.
    QString offered = QStringLiteral("not asked");
    actOnLabelDialog([&offered](frmInput& dialog) {
        offered = dialog.labelBox()->text();
        QTest::keyClick(dialog.labelBox(), Qt::Key_Escape);
    });
    window->addDiskFromDrive(1);
    EXPECT_EQ(offered, QString());
}

// The label dialog offers the label the user gave last, selected, so a run of
// disks of one series takes it with Enter or is typed over.
TEST_F(AddDisk, TheNextLabelDialogOffersTheLastLabelGiven)
{
    QTemporaryDir second;
    const QString secondRoot = second.path() + QLatin1Char('/');
    drives.drives.push_back(secondRoot);
    drives.volumes[secondRoot] = {-5678, QStringLiteral("BACKUP02")};
    window->buildDriveEntries();
    answerLabelDialog(QStringLiteral("Holiday 2004"));
    window->addDiskFromDrive(1);
    ASSERT_EQ(window->diskTree()->topLevelItemCount(), 1);
    QString offered;
    actOnLabelDialog([&offered](frmInput& dialog) {
        offered = dialog.labelBox()->selectedText();
        QTest::keyClick(dialog.labelBox(), Qt::Key_Return);
    });
    window->addDiskFromDrive(3);
    EXPECT_EQ(offered, QStringLiteral("Holiday 2004"));
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 2);
}

TEST_F(AddDisk, AnEmptyLabelIsAcceptedAndTheVolumeLabelShows)
{
    window->buildDriveEntries();
    answerLabelDialog(QStringLiteral(""));
    window->addDiskFromDrive(1);
    ASSERT_EQ(window->diskTree()->topLevelItemCount(), 1);
    EXPECT_EQ(window->diskTree()->topLevelItem(0)->text(0), QStringLiteral("BACKUP01 [-1234]"));
}

namespace {

// Opens File > Add New Disk with its shortcut and clicks the drive entry of
// the pop-up, as a user would; then answers the label dialog with label
// when one is given.
void addFromDriveWithTheMouse(frmMain& window, std::size_t entry, const QString& label = {})
{
    auto clicked = std::make_shared<bool>(false);
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, poll, [&window, entry, poll, label, clicked] {
        if (!window.driveMenu()->isVisible())
            return;
        poll->deleteLater();
        *clicked = true;
        QAction* drive = window.driveActions().at(entry);
        QTest::mouseClick(window.driveMenu(), Qt::LeftButton, {},
                          window.driveMenu()->actionGeometry(drive).center());
        if (!label.isNull())
            answerLabelDialog(label);
    });
    poll->start(10);
    // F2 is a shortcut of the window and works only once the window has the
    // focus again after an earlier pop-up; the pop-up's exec() returns only
    // after the click above, so a key that was taken has clicked by now.
    if (!orvandel::testing::pressWindowShortcut(window, Qt::Key_F2, Qt::NoModifier, [clicked] { return *clicked; }))
        ADD_FAILURE() << "F2 never opened the drive pop-up";
}

} // namespace

// A disk whose walk never finished used to block adding it again with
// "Already included!"; the user is now asked to replace it.
TEST_F(AddDisk, IncompleteDiskIsShownAsSuchAndReplacedWhenTheUserAgrees)
{
    const auto old = window->conn()->addDisk(-1234, QStringLiteral("BACKUP01"), QStringLiteral("old"), false);
    ASSERT_TRUE(old);
    window->refreshDisks();
    ASSERT_EQ(window->diskTree()->topLevelItemCount(), 1);
    EXPECT_EQ(window->diskTree()->topLevelItem(0)->text(0), QStringLiteral("old [-1234] (incomplete)"));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));

    prompter.answers = {false};
    addFromDriveWithTheMouse(*window, 1);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].question);
    EXPECT_TRUE(prompter.shown[0].text.contains(QLatin1String("old [-1234] (incomplete)")))
        << prompter.shown[0].text.toStdString();
    std::vector<DiskRecord> disks;
    ASSERT_TRUE(window->conn()->disks(disks));
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_EQ(disks[0].cdid, *old) << "No keeps the incomplete disk";

    prompter.answers = {true};
    addFromDriveWithTheMouse(*window, 1, QStringLiteral("new"));
    ASSERT_TRUE(window->conn()->disks(disks));
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_NE(disks[0].cdid, *old);
    EXPECT_TRUE(disks[0].complete);
    EXPECT_EQ(window->conn()->diskEntries(disks[0].cdid)->count(), 2);
    ASSERT_EQ(window->diskTree()->topLevelItemCount(), 1);
    EXPECT_EQ(window->diskTree()->topLevelItem(0)->text(0), QStringLiteral("new [-1234]"));
    EXPECT_EQ(window->statusLine()->text(), QStringLiteral("Done!"));
}

// "Already included!" left the user to search for the disk the volume was
// taken for; the status line names it by its label and serial.
TEST_F(AddDisk, AlreadyIncludedNamesTheDiskItMatchesInTheStatusLine)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    addFromDriveWithTheMouse(*window, 1, QStringLiteral("Holiday"));
    ASSERT_EVENTUALLY_EQ(window->diskTree()->topLevelItemCount(), 1);
    ASSERT_TRUE(prompter.shown.empty());

    addFromDriveWithTheMouse(*window, 1);
    ASSERT_EVENTUALLY_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Already included!"));
    EXPECT_EQ(window->statusLine()->text(), QStringLiteral("Already included as the disk \"Holiday\" (serial -1234)."));
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 1);
}

// "1 directory could not be read" did not say which one; the status line
// names the folder the walk could not read.
TEST_F(AddDisk, AFolderThatCannotBeReadIsNamedInTheStatusLine)
{
    const QString locked = volume.path() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    {
        const orvandel::testing::UnreadableFolders unreadable({locked});
        if (!unreadable.usable())
            GTEST_SKIP() << "this system lets root read every directory";
        addFromDriveWithTheMouse(*window, 1, QStringLiteral("stick"));
        ASSERT_EVENTUALLY(window->statusLine()->text().startsWith(QLatin1String("Done")));
    }
    EXPECT_EQ(window->statusLine()->text(),
              QStringLiteral("Done, but 1 directory could not be read; 3 entries were stored. Not read: %1.").arg(locked));
}

// A disk in a drive the user may not read was catalogued under a stand-in
// serial; it must instead be offered, and choosing it must say why nothing
// is added.
TEST_F(AddDisk, ChoosingAnUnreadableDiskSaysWhyAndAddsNothing)
{
    const QString unreadable = QStringLiteral("/media/anna/LOCKED/");
    drives.drives = {root, unreadable};
    drives.unreadable[unreadable] =
        QStringLiteral("cannot read /dev/sr0: permission denied; the user must be allowed to read the drive");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), orvandel::testing::kPatienceMs));

    // The pop-up runs its own event loop; the user's click comes once it shows.
    bool clicked = false;
    QTimer waitForPopup;
    const QDeadlineTimer giveUp(orvandel::testing::kPatienceMs);
    QObject::connect(&waitForPopup, &QTimer::timeout, [&] {
        QMenu* popup = window->driveMenu();
        if (!popup->isVisible()) {
            if (giveUp.hasExpired())
                waitForPopup.stop();
            return;
        }
        waitForPopup.stop();
        QAction* entry = nullptr;
        for (QAction* action : popup->actions())
            if (action->isVisible() && action->data().toString() == unreadable)
                entry = action;
        if (!entry) {
            popup->close();
            return;
        }
        EXPECT_EQ(entry->text(), unreadable + QStringLiteral(": cannot be read"));
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(entry).center());
        clicked = true;
    });
    waitForPopup.start(10);
    window->addNewDisk();
    ASSERT_TRUE(clicked) << "the unreadable disk is offered in the pop-up";

    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("The disk in /media/anna/LOCKED/ cannot be added: cannot read /dev/sr0: permission "
                             "denied; the user must be allowed to read the drive."));
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 0);
    EXPECT_EQ(window->conn()->countSerial(0), 0);
}

namespace {

// What the drive pop-up shows, in order: its visible entries' captions.
QStringList visibleEntries(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (action->isVisible() && !action->isSeparator())
            texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
    return texts;
}

} // namespace

// With no disk in any drive the pop-up held a lone "Cancel" and no hint of
// the other ways to add a disk.
TEST_F(AddDisk, WithoutADiskInAnyDriveThePopupLeadsToTheOtherWaysOfAdding)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
    const std::vector<QString> noDisk[] = {{}, {QString(), QStringLiteral("/dev/sr1")}};
    for (const std::vector<QString>& drivesNow : noDisk) {
        drives.drives = drivesNow;
        const std::pair<QAction*, QString> ways[] = {{window->driveFolderAction(), QStringLiteral("Add Drive or Folder")},
                                                     {window->driveImageAction(), QStringLiteral("Add Disk Image")}};
        for (const auto& [way, caption] : ways) {
            prompter.shown.clear();
            QStringList shown;
            auto* poll = new QTimer(window.get());
            QObject::connect(poll, &QTimer::timeout, poll, [&, way = way, poll] {
                if (!window->driveMenu()->isVisible())
                    return;
                poll->deleteLater();
                shown = visibleEntries(*window->driveMenu());
                QTest::mouseClick(window->driveMenu(), Qt::LeftButton, {},
                                  window->driveMenu()->actionGeometry(way).center());
            });
            poll->start(10);
            ASSERT_TRUE(orvandel::testing::pressWindowShortcut(*window, Qt::Key_F2, Qt::NoModifier,
                                                               [&shown] { return !shown.isEmpty(); }));
            EXPECT_EQ(shown, (QStringList{QStringLiteral("Cancel"),
                                          QStringLiteral("No optical drive holds a disk (disabled)"),
                                          QStringLiteral("Add Drive or Folder...\tCtrl+F2"),
                                          QStringLiteral("Add Disk Image...\tShift+F2")}))
                << drivesNow.size() << " drives";
            ASSERT_EQ(prompter.shown.size(), 1u) << caption.toStdString();
            EXPECT_EQ(prompter.shown[0].text, caption) << "the entry asks as its File menu command does";
        }
    }
}

TEST_F(AddDisk, ADiskInADriveHidesTheHintOfTheOtherWays)
{
    window->buildDriveEntries();
    EXPECT_EQ(visibleEntries(*window->driveMenu()),
              (QStringList{QStringLiteral("Cancel"), root + QStringLiteral(":-1234")}));
}
