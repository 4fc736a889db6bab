// File > Add Drive or Folder... and the disk pop-up's Rescan Disk..., driven
// with the keys and clicks a user gives them, on folders of a file system
// described by a fixture system (its mount table and the device manager's
// record of a FAT stick).

#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/catalogue/ChecksumTables.h"
#include "core/drives/FolderIdentity.h"
#include "support/Eventually.h"
#include "support/FakeDrives.h"
#include "support/LabelDialogAnswer.h"
#include "support/RecordingPrompter.h"
#include "support/WindowShortcut.h"
#include "ui/dialogs/frmInput.h"
#include "ui/main/frmMain.h"
#include "ui/models/DiskTree.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <set>
#include <sys/time.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

const QString kStickIdentity = QStringLiteral("vfat 9A3F-0C21 ");

class Drives : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stick = m_dir.filePath(QStringLiteral("media/STICK"));
        ASSERT_TRUE(QDir().mkpath(m_stick + QStringLiteral("/Photos")));
        write(m_stick + QStringLiteral("/Photos/beach.jpg"), "sand");
        write(m_stick + QStringLiteral("/notes.txt"), "notes");
        write(m_stick + QStringLiteral("/old.txt"), "old");
        const QString system = m_dir.filePath(QStringLiteral("system"));
        ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/proc/self")));
        ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/run/udev/data")));
        // BACKUP lies on a device that cannot be read, which the device
        // manager never probed and the kernel tells nothing about: nothing
        // identifies it.
        m_backup = m_dir.filePath(QStringLiteral("media/BACKUP"));
        ASSERT_TRUE(QDir().mkpath(m_backup));
        write(m_backup + QStringLiteral("/letter.txt"), "dear");
        write(system + QStringLiteral("/proc/self/mountinfo"),
              "22 1 0:30 / / rw - tmpfs tmpfs rw\n40 22 8:17 / " + QFile::encodeName(m_stick) +
                  " rw - vfat /dev/sdb1 rw\n41 22 8:18 / " + QFile::encodeName(m_backup) + " rw - ext4 /dev/sdb2 rw\n");
        write(system + QStringLiteral("/run/udev/data/b8:17"),
              "E:ID_FS_TYPE=vfat\nE:ID_FS_UUID=9A3F-0C21\nE:ID_FS_LABEL=STICK\n");
        m_folders = std::make_unique<FolderIdentifier>(system, [](const QString&) { return KernelVolumeFacts{}; });
    }

    // Ctrl+F2 as the user presses it, once the window takes it; the folder
    // chooser's question shows that it did.
    void pressCtrlF2UntilTaken()
    {
        const std::size_t before = m_prompter.shown.size();
        ASSERT_TRUE(pressWindowShortcut(*m_window, Qt::Key_F2, Qt::ControlModifier,
                                        [&] { return m_prompter.shown.size() > before; }));
    }

    void openWindow()
    {
        m_window = std::make_unique<frmMain>(frmMain::Options{.archivePath = archivePathFor(m_catalogue.path()),
                                                              .prompter = &m_prompter,
                                                              .drives = &m_drives,
                                                              .folders = m_folders.get()});
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), orvandel::testing::kPatienceMs));
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Directory dates follow their contents; they are pinned so that only
    // the files' own changes count.
    void pinFolderDates()
    {
        for (const QString& folder : {m_stick, m_stick + QStringLiteral("/Photos")}) {
            const timeval times[2] = {{1700000000, 0}, {1700000000, 0}};
            ASSERT_EQ(::utimes(QFile::encodeName(folder).constData(), times), 0);
        }
    }

    void pressCtrlF2() { QTest::keyClick(m_window.get(), Qt::Key_F2, Qt::ControlModifier); }

    std::vector<DiskRecord> disks()
    {
        std::vector<DiskRecord> all;
        EXPECT_TRUE(m_window->conn()->disks(all));
        return all;
    }

    // Right click on the disk's row, then a click on Rescan Disk... in the pop-up.
    void rescanFromThePopUp(const QString& cdid)
    {
        QTreeWidgetItem* node = m_window->diskTree()->node(cdid);
        ASSERT_NE(node, nullptr);
        QTreeWidget* tree = m_window->diskTree();
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(node).center());
        QMenu* popUp = m_window->diskMenu();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popUp, orvandel::testing::kPatienceMs));
        QTest::mouseClick(popUp, Qt::LeftButton, {}, popUp->actionGeometry(m_window->rescanDiskAction()).center());
    }

    std::set<QString> pathsOf(const QString& cdid)
    {
        std::set<QString> paths;
        auto cursor = m_window->conn()->diskEntries(DiskId::fromText(cdid));
        EntryRecord row;
        while (cursor && cursor->next(row))
            paths.insert(row.fullPath);
        return paths;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_catalogue;
    QString m_stick;
    QString m_backup;
    std::unique_ptr<FolderIdentifier> m_folders;
    FakeDrives m_drives;
    RecordingPrompter m_prompter;
    std::unique_ptr<frmMain> m_window;
};

} // namespace

// Ctrl+F2 adds a folder as Add New Disk adds a disc: the label dialog, the
// walk, the status line, and "Already included!" the second time.
TEST_F(Drives, CtrlF2AddsAFolderUnderItsDerivedSerialOnce)
{
    openWindow();
    m_prompter.folderAnswer = m_stick + QStringLiteral("/Photos");
    answerLabelDialog(QStringLiteral("trip"));
    pressCtrlF2();

    ASSERT_EQ(disks().size(), 1u);
    const DiskRecord disk = disks()[0];
    EXPECT_EQ(disk.serial, derivedSerial(kStickIdentity + QStringLiteral("/Photos")));
    EXPECT_EQ(disk.label, QStringLiteral("Photos"));
    EXPECT_EQ(disk.customLabel, QStringLiteral("trip"));
    EXPECT_EQ(m_window->statusLine()->text(), QStringLiteral("Done!"));
    EXPECT_EQ(pathsOf(disk.cdid.text()), std::set<QString>{QStringLiteral("\\beach.jpg")});

    m_prompter.shown.clear();
    // The label dialog has closed; the window is the active one again.
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), orvandel::testing::kPatienceMs));
    pressCtrlF2();
    ASSERT_EQ(m_prompter.shown.size(), 2u);
    EXPECT_EQ(m_prompter.shown[1].text, QStringLiteral("Already included!"));
    EXPECT_EQ(disks().size(), 1u);
}

// Escape while a folder is being read stops the walk: the disk stays,
// marked incomplete, and the status line says so.
TEST_F(Drives, EscapeWhileReadingStopsTheWalk)
{
    openWindow();
    m_prompter.folderAnswer = m_stick;
    actOnLabelDialog([this](frmInput& dialog) {
        QTest::keyClick(dialog.labelBox(), Qt::Key_Return);
        // Pressed as the reading begins.
        QCoreApplication::postEvent(m_window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    pressCtrlF2();

    ASSERT_EQ(disks().size(), 1u);
    EXPECT_FALSE(disks()[0].complete);
    EXPECT_TRUE(m_window->statusLine()->text().startsWith(QStringLiteral("Stopped: ")))
        << m_window->statusLine()->text().toStdString();
    EXPECT_TRUE(m_window->centralWidget()->isEnabled());
}

// A derived serial that another disk carries is said so, and the folder goes
// in under the fresh serial the user agrees to.
TEST_F(Drives, SerialOfAnotherDiskIsOfferedAFreshOne)
{
    const std::int32_t taken = derivedSerial(kStickIdentity + QStringLiteral("/Photos"));
    openWindow();
    ASSERT_TRUE(m_window->conn()->addDisk(taken, QStringLiteral("SOMETHING ELSE"), {}));
    m_window->refreshDisks();
    m_prompter.folderAnswer = m_stick + QStringLiteral("/Photos");
    m_prompter.answers = {true};
    answerLabelDialog(QString(""));
    pressCtrlF2();

    ASSERT_EQ(m_prompter.shown.size(), 2u);
    const std::int32_t fresh = derivedSerial(kStickIdentity + QStringLiteral("/Photos"), 1);
    EXPECT_TRUE(m_prompter.shown[1].question);
    EXPECT_TRUE(m_prompter.shown[1].text.contains(QStringLiteral("already belongs to the disk SOMETHING ELSE")) &&
                m_prompter.shown[1].text.contains(QStringLiteral("fresh serial %1?").arg(fresh)))
        << m_prompter.shown[1].text.toStdString();
    const std::vector<DiskRecord> all = disks();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[0].serial == fresh || all[1].serial == fresh);
}

// Rescan Disk... reads the disk again where it was read from and says what
// changed; Escape while it looks for the disk leaves the disk as it was.
TEST_F(Drives, RescanFromThePopUpReportsTheChangesAndEscapeCancels)
{
    pinFolderDates();
    openWindow();
    m_prompter.folderAnswer = m_stick;
    answerLabelDialog(QStringLiteral("mine"));
    pressCtrlF2();
    ASSERT_EQ(disks().size(), 1u);
    const DiskRecord before = disks()[0];
    EXPECT_EQ(before.label, QStringLiteral("STICK"));
    EXPECT_EQ(before.serial, -1707144159); // 0x9A3F0C21, the stick's own serial

    write(m_stick + QStringLiteral("/notes.txt"), "longer notes");
    QFile::remove(m_stick + QStringLiteral("/old.txt"));
    write(m_stick + QStringLiteral("/Photos/dune.jpg"), "more sand");
    pinFolderDates();
    const std::set<QString> old = pathsOf(before.cdid.text());

    // Escape pressed as the rescan starts: queued as the pop-up closes on
    // the click, so that it arrives while the rescan runs.
    const QMetaObject::Connection escapeOnce = QObject::connect(m_window->diskMenu(), &QMenu::aboutToHide, [this] {
        QCoreApplication::postEvent(m_window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    rescanFromThePopUp(before.cdid.text());
    QObject::disconnect(escapeOnce);
    EXPECT_EQ(m_window->statusLine()->text(), QStringLiteral("Rescan cancelled; the disk was left as it was."));
    EXPECT_EQ(pathsOf(before.cdid.text()), old);

    rescanFromThePopUp(before.cdid.text());
    EXPECT_EQ(m_window->statusLine()->text(), QStringLiteral("1 added, 1 removed, 1 changed"));
    const DiskRecord after = disks()[0];
    EXPECT_EQ(after.cdid, before.cdid);
    EXPECT_EQ(after.serial, before.serial);
    EXPECT_EQ(after.customLabel, QStringLiteral("mine"));
    EXPECT_EQ(pathsOf(after.cdid.text()),
              (std::set<QString>{QStringLiteral("\\Photos"), QStringLiteral("\\notes.txt"),
                                 QStringLiteral("\\Photos\\beach.jpg"), QStringLiteral("\\Photos\\dune.jpg")}));
    EXPECT_TRUE(m_window->centralWidget()->isEnabled());
}

// An image disk whose image was moved: the message names the volume by
// label and serial, and the image picked instead is read.
TEST_F(Drives, MissingVolumeIsNamedAndTheUserPicksItsImage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty())
        GTEST_SKIP() << "xorriso is not installed";
    const QString image = m_dir.filePath(QStringLiteral("stick.iso"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xorriso"),
                                {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                                 QStringLiteral("-R"), QStringLiteral("-V"), QStringLiteral("HOLIDAY"),
                                 QStringLiteral("-o"), image, m_stick + QStringLiteral("/Photos")}),
              0);
    openWindow();
    m_prompter.fileAnswer = image;
    acceptLabelDialog();
    QTest::keyClick(m_window.get(), Qt::Key_F2, Qt::ShiftModifier);
    ASSERT_EQ(disks().size(), 1u);
    const DiskRecord disk = disks()[0];

    const QString moved = m_dir.filePath(QStringLiteral("moved.iso"));
    ASSERT_TRUE(QFile::rename(image, moved));
    m_prompter.shown.clear();
    m_prompter.choices = {1}; // its disk image
    m_prompter.fileAnswer = moved;
    rescanFromThePopUp(disk.cdid.text());

    ASSERT_GE(m_prompter.shown.size(), 2u);
    EXPECT_TRUE(m_prompter.shown[0].text.contains(
        QStringLiteral("The volume \"HOLIDAY\" (serial %1)").arg(disk.serial)))
        << m_prompter.shown[0].text.toStdString();
    EXPECT_EQ(m_window->statusLine()->text(), QStringLiteral("0 added, 0 removed, 0 changed"));
    std::optional<DiskOrigin> origin;
    ASSERT_TRUE(m_window->conn()->diskOrigin(disk.cdid, origin));
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->path, moved);
}

// Rescan Disk... read a disk with whatever the Options menu said at the
// time, and left a checksum reading that was cut short unfinished: it must
// read the disk as its add did and finish the checksums.
TEST_F(Drives, RescanFromThePopUpReadsAsTheAddReadAndFinishesTheChecksums)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("python3"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("import sys, zipfile\n"
                                                "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                "    z.writestr('docs/report.doc', 'text')\n"),
                                 m_stick + QStringLiteral("/2014.zip")}),
              0);
    QSettings().setValue(QStringLiteral("Options/LookInsideArchives"), QStringLiteral("never"));
    QSettings().setValue(QStringLiteral("Options/ReadFileContents"), true);
    openWindow();
    m_prompter.folderAnswer = m_stick;
    answerLabelDialog(QStringLiteral(""));
    pressCtrlF2();
    ASSERT_EQ(disks().size(), 1u);
    const QString cdid = disks()[0].cdid.text();
    ASSERT_FALSE(pathsOf(cdid).count(QStringLiteral("\\2014.zip\\docs")));

    // Other choices for disks added from now on; and what a kill while the
    // checksums were read leaves behind.
    QSettings().setValue(QStringLiteral("Options/LookInsideArchives"), QStringLiteral("indexed"));
    m_window->readContentsAction()->setChecked(false);
    ASSERT_TRUE(CatalogueConnection::of(*m_window->conn()).exec(
        "DELETE FROM FileChecksums WHERE FileID IN (SELECT ID FROM Files WHERE Name = 'notes.txt');"
        "UPDATE DiskChecksums SET AllSummed = 0;"));

    rescanFromThePopUp(cdid);
    EXPECT_TRUE(m_window->statusLine()->text().startsWith(QStringLiteral("0 added, 0 removed, 0 changed")))
        << m_window->statusLine()->text().toStdString();
    EXPECT_FALSE(pathsOf(cdid).count(QStringLiteral("\\2014.zip\\docs")));
    const std::optional<DiskChecksumInfo> sums = diskChecksumInfo(*m_window->conn(), DiskId::fromText(cdid));
    ASSERT_TRUE(sums);
    EXPECT_TRUE(sums->allSummed);
    QSettings().remove(QStringLiteral("Options"));
}

// A disk added under a serial of the user's choice from a folder whose file
// system gives no identity took any folder picked for its rescan: the user
// must be asked, naming the folder and the disk, and No leaves the disk.
TEST_F(Drives, AFolderThatCannotBeToldToBeTheDiskIsReadOnlyWhenTheUserSaysSo)
{
    openWindow();
    const std::optional<DiskId> cdid = m_window->conn()->addDisk(55, QStringLiteral("A"), QString());
    ASSERT_TRUE(cdid);
    ASSERT_TRUE(m_window->conn()->setDiskOrigin(
        *cdid, DiskOrigin{OriginKind::Folder, m_dir.filePath(QStringLiteral("gone")), QString()}));
    m_window->refreshDisks();
    const QString other = m_dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    write(other + QStringLiteral("/stranger.txt"), "not this disk");
    m_prompter.folderAnswer = other;

    m_prompter.choices = {0};   // Choose Folder...
    m_prompter.answers = {false}; // not as this disk
    rescanFromThePopUp(cdid->text());
    ASSERT_EQ(m_prompter.shown.size(), 3u);
    EXPECT_TRUE(m_prompter.shown[2].question);
    EXPECT_TRUE(m_prompter.shown[2].text.startsWith(QStringLiteral("Nothing tells whether %1 holds the disk").arg(other)))
        << m_prompter.shown[2].text.toStdString();
    EXPECT_TRUE(pathsOf(cdid->text()).empty());
    EXPECT_EQ(m_window->statusLine()->text(), QStringLiteral("The disk was left as it was."));

    m_prompter.shown.clear();
    m_prompter.choices = {0};
    m_prompter.answers = {true};
    rescanFromThePopUp(cdid->text());
    EXPECT_EQ(pathsOf(cdid->text()), std::set<QString>{QStringLiteral("\\stranger.txt")});
}

// The missing volume's question was Yes (a folder) or No (an image) with no
// way out: Escape chose the image.
TEST_F(Drives, AMissingVolumeOffersAFolderAnImageOrNothing)
{
    openWindow();
    m_prompter.folderAnswer = m_stick + QStringLiteral("/Photos");
    answerLabelDialog(QStringLiteral("trip"));
    pressCtrlF2();
    ASSERT_EQ(disks().size(), 1u);
    const DiskRecord disk = disks()[0];
    ASSERT_TRUE(QDir(m_stick).rename(QStringLiteral("Photos"), QStringLiteral("Elsewhere")));
    const QString caption = QStringLiteral("Rescan Disk: \"%1\" (serial %2)").arg(disk.label).arg(disk.serial);
    const QString folder = m_dir.filePath(QStringLiteral("no-such-folder"));
    const QString image = m_dir.filePath(QStringLiteral("no-such.iso"));
    m_prompter.folderAnswer = folder;
    m_prompter.fileAnswer = image;

    struct Case {
        int choice;
        QString pickedPath; // empty: no chooser opens
    };
    const Case cases[] = {{-1, {}}, {0, folder}, {1, image}};
    for (const Case& c : cases) {
        m_prompter.shown.clear();
        m_prompter.choices = {c.choice};
        rescanFromThePopUp(disk.cdid.text());
        ASSERT_GE(m_prompter.shown.size(), 1u) << c.choice;
        EXPECT_TRUE(m_prompter.shown[0].text.contains(QLatin1String("is not in any drive"))) << c.choice;
        EXPECT_EQ(m_prompter.choicesOffered,
                  (QStringList{QStringLiteral("Choose Folder..."), QStringLiteral("Choose Image...")}));
        if (c.pickedPath.isEmpty()) {
            EXPECT_EQ(m_prompter.shown.size(), 1u) << "Cancel opens no chooser and tells of nothing";
        } else {
            ASSERT_EQ(m_prompter.shown.size(), 3u) << c.choice;
            EXPECT_EQ(m_prompter.shown[1].text, caption);
            EXPECT_TRUE(m_prompter.shown[2].text.startsWith(c.pickedPath + QStringLiteral(" cannot be read")))
                << "the chooser asked for was the one answered: " << m_prompter.shown[2].text.toStdString();
        }
        ASSERT_EQ(disks().size(), 1u);
        EXPECT_EQ(pathsOf(disk.cdid.text()), std::set<QString>{QStringLiteral("\\beach.jpg")}) << "the disk is as it was";
    }
}

// Add Drive or Folder said "cannot be added" with no way forward for a
// folder that nothing identifies, not even the kernel: the window asks for
// a serial, refuses one that cannot be a serial, and stores the folder as
// add --serial stores it.
TEST_F(Drives, AFolderNothingIdentifiesIsAddedUnderTheSerialTheUserTypes)
{
    openWindow();
    m_prompter.folderAnswer = m_backup;
    m_prompter.texts = {QStringLiteral("twelve"), QStringLiteral(" 4294967295 ")};
    answerLabelDialog(QStringLiteral("letters"));
    pressCtrlF2UntilTaken();

    ASSERT_EQ(m_prompter.shown.size(), 4u);
    const QString question = m_prompter.shown[1].text;
    EXPECT_TRUE(m_prompter.shown[1].question);
    EXPECT_TRUE(question.startsWith(
        QStringLiteral("%1 has no volume serial of its own: cannot read /dev/sdb2").arg(m_backup)))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QLatin1String("Rescan Disk or Verify Disk knows which disk")))
        << "the question says what the number is for";
    EXPECT_EQ(m_prompter.shown[2].text,
              QStringLiteral("\"twelve\" is not a number. A serial is a whole number such as 12345."));
    EXPECT_FALSE(m_prompter.shown[2].question);
    EXPECT_EQ(m_prompter.shown[3].text, question) << "asked again";
    EXPECT_EQ(m_prompter.textsOffered, (QStringList{QString(), QStringLiteral("twelve")}));

    ASSERT_EQ(disks().size(), 1u);
    const DiskRecord disk = disks()[0];
    EXPECT_EQ(disk.serial, -1) << "the unsigned reading of -1, as add --serial reads it";
    EXPECT_EQ(disk.label, QStringLiteral("BACKUP"));
    EXPECT_EQ(disk.customLabel, QStringLiteral("letters"));
    EXPECT_TRUE(disk.complete);
    EXPECT_EQ(pathsOf(disk.cdid.text()), std::set<QString>{QStringLiteral("\\letter.txt")});
    std::optional<DiskOrigin> origin;
    ASSERT_TRUE(m_window->conn()->diskOrigin(disk.cdid, origin));
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->kind, OriginKind::Folder);
    EXPECT_EQ(origin->path, m_backup);
    EXPECT_EQ(origin->identity, QString()) << "no identity was found to record";
    EXPECT_EQ(m_window->statusLine()->text(), QStringLiteral("Done!"));

    // The serial is the disk's identity, as with add --serial: the same
    // number again is the same disk.
    m_prompter.shown.clear();
    m_prompter.texts = {QStringLiteral("-1")};
    pressCtrlF2UntilTaken();
    ASSERT_EQ(m_prompter.shown.size(), 3u);
    EXPECT_EQ(m_prompter.shown[2].text, QStringLiteral("Already included!"));
    EXPECT_EQ(disks().size(), 1u);
}

// Cancel (or Escape) at the serial question adds nothing and says so; a
// number that cannot be a serial is refused with why, and the question
// comes again offering what was typed.
TEST_F(Drives, TheSerialQuestionRefusesWhatIsNoSerialAndCancelAddsNothing)
{
    openWindow();
    m_prompter.folderAnswer = m_backup;
    struct Case {
        QString typed; // null: Cancel at once
        QString refusal;
    };
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral(""), QStringLiteral("No number was typed. Type the serial to add the folder under, or "
                                            "choose Cancel to add nothing.")},
        {QStringLiteral("12a"), QStringLiteral("\"12a\" is not a number. A serial is a whole number such as 12345.")},
        {QStringLiteral("0x1F"), QStringLiteral("\"0x1F\" is not a number. A serial is a whole number such as 12345.")},
        {QStringLiteral("0"), QStringLiteral("The serial cannot be 0: 0 stands for a disk without a serial.")},
        {QStringLiteral("4294967296"),
         QStringLiteral("4294967296 is out of range: a serial lies between -2147483648 and 4294967295.")},
        {QStringLiteral("-2147483649"),
         QStringLiteral("-2147483649 is out of range: a serial lies between -2147483648 and 4294967295.")},
        {QStringLiteral("99999999999999999999999"),
         QStringLiteral("99999999999999999999999 is out of range: a serial lies between -2147483648 and 4294967295.")},
    };
    for (const Case& c : cases) {
        const std::string name = c.typed.isNull() ? "Cancel" : c.typed.toStdString();
        m_prompter.shown.clear();
        m_prompter.textsOffered.clear();
        m_prompter.texts.clear();
        if (!c.typed.isNull())
            m_prompter.texts.push_back(c.typed); // then Cancel
        pressCtrlF2UntilTaken();

        if (c.refusal.isEmpty()) {
            ASSERT_EQ(m_prompter.shown.size(), 2u) << name;
        } else {
            ASSERT_EQ(m_prompter.shown.size(), 4u) << name;
            EXPECT_EQ(m_prompter.shown[2].text, c.refusal) << name;
            EXPECT_EQ(m_prompter.shown[2].icon, Prompter::Icon::Exclamation) << name;
            EXPECT_EQ(m_prompter.shown[3].text, m_prompter.shown[1].text) << name << ": asked again";
            EXPECT_EQ(m_prompter.textsOffered.value(1), c.typed) << name;
        }
        EXPECT_TRUE(disks().empty()) << name;
        EXPECT_EQ(m_window->statusLine()->text(),
                  QStringLiteral("Nothing was added: no serial was given for %1.").arg(m_backup))
            << name;
        EXPECT_TRUE(m_window->centralWidget()->isEnabled()) << name;
    }
}
