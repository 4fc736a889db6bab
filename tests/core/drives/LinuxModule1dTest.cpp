/*
 * Checks LinuxModule1d, the Linux optical-drive layer, against a fake system written under a
 * temporary directory whose path is passed to the module as its root. LinuxSystemFixture::SetUp
 * writes the mount table, sysfs files, loop backing-file records and one udev record. Each test
 * then adds device nodes or backing images, builds a fresh module and queries GetCDDrives,
 * GetVolSerial, GetVolLabel and unreadableReason. Expected serials come either from jolietSerialOf
 * over an image mastered with genisoimage, skipped when the tool is absent, or from crafted
 * descriptors with fixed numbers. CraftedDescriptorsGiveKnownSerials writes the device only after
 * building the module, so the tests expect devices to be read when asked, not when the module is
 * built.
 */
#include "support/VolumeFixtures.h"

#include "core/drives/LinuxModule1d.h"
#include "core/drives/UdevVolumeData.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// How the mount table writes a path.
QByteArray mountTableField(const QString& path)
{
    // Builds the field byte by byte from the path's local 8-bit encoding, so the bytes of
    // multibyte characters pass through untouched. Space, tab, newline and backslash become a
    // backslash and three octal digits: a space (32) gives "40", padded to "040", so "MY DISK" is
    // written as MY\040DISK, the form the table parser must undo.
    QByteArray field;
    for (const char c : QFile::encodeName(path)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
            field += '\\' + QByteArray::number(static_cast<unsigned char>(c), 8).rightJustified(3, '0');
        else
            field += c;
    }
    return field;
}

// A Linux system in a directory: its mount table, sysfs, device nodes, a
// loop device's backing images and the udev database.
//
//   /                      ext4 on sda1            not listed
//   <fixture>/media/anna/MY DISK  iso9660 on sr0   dev/sr0 is a Joliet image
//   /media/anna/USB        vfat on sdb1            not listed
//   /mnt/image             iso9660 on loop0        backing image; no sysfs entry for 7:0
//   /media/anna/BACKUP     udf on sr1              no device node: cannot be read
//   /home/anna/photos      a directory of sr0      bind mount, not listed
//   /mnt/offset            iso9660 on loop2        backing image starting 4096 bytes in
//   /mnt/shadowed          iso9660 on loop1, then a tmpfs over it
//   sr2, sr10              drives with nothing mounted
class LinuxSystemFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every system path the tests write lands under this root; mount points in the table other
        // than the disc's are only text and are never created.
        m_root = m_dir.path();
        // The space in this mount point forces the table to carry an escaped field, and the
        // directory is real so that the returned root can be opened.
        m_discMountPoint = m_root + QStringLiteral("/media/anna/MY DISK");
        QDir().mkpath(m_discMountPoint);
        // Fills the disc's mount point with the files that master() puts into its images and that
        // the listing test looks for there.
        writeSourceTree(m_discMountPoint);

        // The disc's field is spliced in escaped. sr0 appears twice, once as a bind of /Photos,
        // and /mnt/shadowed is mounted twice, the later tmpfs line covering the iso9660 one.
        writeFile("/proc/self/mountinfo", "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                          "95 22 11:0 / " +
                                              mountTableField(m_discMountPoint) +
                                              " ro,nosuid shared:50 - iso9660 /dev/sr0 ro,uid=1000\n"
                                              "96 22 8:17 / /media/anna/USB rw - vfat /dev/sdb1 rw\n"
                                              "97 22 7:0 / /mnt/image ro - iso9660 /dev/loop0 ro\n"
                                              "98 22 11:1 / /media/anna/BACKUP ro shared:60 - udf /dev/sr1 ro\n"
                                              "99 22 11:0 /Photos /home/anna/photos ro - iso9660 /dev/sr0 ro\n"
                                              "100 22 7:2 / /mnt/offset ro - iso9660 /dev/loop2 ro\n"
                                              "101 22 7:1 / /mnt/shadowed ro - iso9660 /dev/loop1 ro\n"
                                              "102 22 0:60 / /mnt/shadowed rw - tmpfs tmpfs rw\n");
        // Each block device gets a dev file holding its major:minor. The listing test expects sr2
        // before sr10, which a plain character sort would reverse.
        for (const auto& [name, number] : std::vector<std::pair<const char*, const char*>>{{"sda", "8:0"},
                                                                                           {"sr10", "11:10"},
                                                                                           {"sr0", "11:0"},
                                                                                           {"sr1", "11:1"},
                                                                                           {"sr2", "11:2"},
                                                                                           {"loop0", "7:0"}}) {
            writeFile(QStringLiteral("/sys/class/block/%1/dev").arg(QLatin1String(name)), QByteArray(number) + '\n');
        }
        // Only sr0, sr1 and loop2 get a uevent file under their major:minor.
        writeFile("/sys/dev/block/11:0/uevent", "MAJOR=11\nMINOR=0\nDEVNAME=sr0\nDEVTYPE=disk\n");
        writeFile("/sys/dev/block/11:1/uevent", "MAJOR=11\nMINOR=1\nDEVNAME=sr1\nDEVTYPE=disk\n");
        writeFile("/sys/dev/block/7:2/uevent", "MAJOR=7\nMINOR=2\nDEVNAME=loop2\nDEVTYPE=disk\n");
        // Backing-file paths are system paths, resolved under the root when tests later write
        // /images/...; the second one holds an unescaped space, and loop2's offset tells the
        // reader to start 4096 bytes into its image.
        writeFile("/sys/block/loop0/loop/backing_file", "/images/disk.iso\n");
        writeFile("/sys/block/loop2/loop/backing_file", "/images/with offset.iso\n");
        writeFile("/sys/block/loop2/loop/offset", "4096\n");
        // The only udev record, for block device 11:1, which is sr1; it carries a UUID and a label
        // so that the unreadable-volume test can check that neither becomes a serial or a label.
        writeFile("/run/udev/data/b11:1", "S:disk/by-label/Backup\\x20Disk\n"
                                          "E:ID_FS_UUID=4e3a2b1c00000000\n"
                                          "E:ID_FS_LABEL=_Backup_Disk\n"
                                          "E:ID_FS_LABEL_ENC=\\x20Backup\\x20Disk\n");
    }

    void writeFile(const QString& systemPath, const QByteArray& bytes)
    {
        // Places the system path under the root and creates its parent directories before writing.
        const QString path = m_root + systemPath;
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(writeWholeFile(path, bytes));
    }
    // Lets tests pass a string literal directly; it is read as Latin-1.
    void writeFile(const char* systemPath, const QByteArray& bytes)
    {
        writeFile(QString::fromLatin1(systemPath), bytes);
    }

    // Masters an image of the source tree; empty when genisoimage is missing.
    QByteArray master(const QString& label)
    {
        if (!haveTool("genisoimage"))
            return {};
        // The image goes to master.iso in the temporary directory, outside every system path, and
        // each call overwrites it, so callers keep the returned bytes. -J and -R add Joliet and
        // Rock Ridge records, and -V sets the label.
        const QString image = m_dir.filePath(QStringLiteral("master.iso"));
        return makeImage(QStringLiteral("genisoimage"),
                         {QStringLiteral("-quiet"), QStringLiteral("-J"), QStringLiteral("-R"), QStringLiteral("-V"),
                          label, QStringLiteral("-o"), image, m_discMountPoint},
                         image);
    }

    // Mount points as GetCDDrives lists them end in a slash; this is the disc's.
    QString discRoot() const { return m_discMountPoint + QLatin1Char('/'); }

    // Owns the whole fake system and removes it when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_root;
    QString m_discMountPoint;
};

// Computes the serial expected for a Joliet disc. It takes the first full sector from sector 16 on
// whose type byte is 2, the supplementary descriptor, and sums it by byte lanes with lane 0 as the
// high byte. It gives 0 when the image has no such sector.
std::uint32_t jolietSerialOf(const QByteArray& image)
{
    const auto joliet = findSector(image, 16, [](const QByteArray& s) { return s.size() == kSectorSize && s[0] == 2; });
    return joliet ? lanesHighFirst(sectorOf(image, *joliet)) : 0;
}

} // namespace

// Mounted volumes come in mount-table order, each as its mount point with a trailing slash, and
// drives with nothing mounted follow as /dev paths. The ext4, vfat, bind and shadowed mounts are
// left out, while BACKUP is listed even though its device cannot be read.
TEST_F(LinuxSystemFixture, ListsMountedVolumesThenIdleDrives)
{
    LinuxModule1d module(m_root);
    const std::vector<QString> expected{discRoot(),
                                        QStringLiteral("/mnt/image/"),
                                        QStringLiteral("/media/anna/BACKUP/"),
                                        QStringLiteral("/mnt/offset/"),
                                        QStringLiteral("/dev/sr2"),
                                        QStringLiteral("/dev/sr10")};
    EXPECT_EQ(module.GetCDDrives(), expected);
    // The walk opens the drive root as it stands.
    EXPECT_TRUE(QFileInfo(discRoot() + QStringLiteral("readme.txt")).isFile());
}

TEST_F(LinuxSystemFixture, MountedDiskIsReadFromItsDevice)
{
    // The two leading spaces in this label are expected to be trimmed, so GetVolLabel returns "MY
    // DISK".
    const QByteArray image = master(QStringLiteral("  MY DISK"));
    if (image.isEmpty())
        GTEST_SKIP() << "genisoimage is not installed";
    writeFile("/dev/sr0", image);
    LinuxModule1d module(m_root);
    // The same volume must be found with one trailing slash, with none or with two.
    for (const QString& root : {discRoot(), m_discMountPoint, m_discMountPoint + QStringLiteral("//")}) {
        // GetVolSerial's signed result is cast to unsigned for comparison with the Joliet
        // descriptor's lane sums.
        EXPECT_EQ(static_cast<std::uint32_t>(module.GetVolSerial(root)), jolietSerialOf(image)) << root.toStdString();
        EXPECT_EQ(module.GetVolLabel(root), QStringLiteral("MY DISK"));
    }
}

TEST_F(LinuxSystemFixture, LoopMountsAreReadFromTheirBackingImages)
{
    const QByteArray first = master(QStringLiteral("IMAGE ONE"));
    if (first.isEmpty())
        GTEST_SKIP() << "genisoimage is not installed";
    // loop0 has no offset, so its image is read from byte 0.
    writeFile("/images/disk.iso", first);
    const QByteArray second = master(QStringLiteral("IMAGE TWO"));
    // 4096 filler bytes are two sectors, so a reader that ignored loop2's offset would look for
    // descriptors two sectors too early.
    writeFile("/images/with offset.iso", QByteArray(4096, '\x55') + second);

    LinuxModule1d module(m_root);
    EXPECT_EQ(static_cast<std::uint32_t>(module.GetVolSerial(QStringLiteral("/mnt/image/"))), jolietSerialOf(first));
    EXPECT_EQ(module.GetVolLabel(QStringLiteral("/mnt/image/")), QStringLiteral("IMAGE ONE"));
    EXPECT_EQ(static_cast<std::uint32_t>(module.GetVolSerial(QStringLiteral("/mnt/offset/"))), jolietSerialOf(second));
    EXPECT_EQ(module.GetVolLabel(QStringLiteral("/mnt/offset/")), QStringLiteral("IMAGE TWO"));
}

// A disk whose device could not be read was given a serial made from the
// udev record, so the same disk added later from its image (or with access
// to the drive) was not recognised. Nothing may stand in for its own serial.
TEST_F(LinuxSystemFixture, UnreadableVolumeHasNoSerialAndSaysWhy)
{
    // Makes a primary descriptor whose four lane sums are all 0. Bytes 2040 to 2043 fall in lanes
    // 0 to 3 because 2040 is a multiple of 4, and each is set to 256 minus its lane's sum. A lane
    // summing to 0x88 gets 0x78 and wraps through 0x100 to 0; a lane already at 0 gets 256, which
    // the cast turns into 0. The assertion confirms the result.
    QByteArray zero = isoDescriptor(1, "ZERO");
    for (qsizetype lane = 0; lane < 4; ++lane) {
        const std::uint32_t sums = lanesHighFirst(zero);
        const auto laneSum = static_cast<std::uint8_t>(sums >> (24 - 8 * lane));
        zero[2040 + lane] = static_cast<char>(static_cast<std::uint8_t>(256 - laneSum));
    }
    ASSERT_EQ(lanesHighFirst(zero), 0u);

    // BACKUP is the mount on sr1, whose udev record holds a UUID that must not be turned into a
    // serial.
    const QString backup = QStringLiteral("/media/anna/BACKUP/");
    const struct {
        const char* what;
        const char* device;  // under the fixture's /dev
        QByteArray contents; // empty: no such node
        QString root;
        QString reason;
    } cases[] = {
        {"no device node", "/dev/sr1", {}, backup,
         QStringLiteral("cannot read /dev/sr1: no such file or directory")},
        {"neither ISO 9660 nor UDF", "/dev/sr1", QByteArray(64 * kSectorSize, '\x11'), backup,
         QStringLiteral("cannot read /dev/sr1: it holds no ISO 9660 or UDF volume this program can read")},
        {"descriptors whose serial is 0", "/dev/sr0", imageWithDescriptors({zero, isoDescriptor(255, {})}),
         discRoot(),
         QStringLiteral("the volume at %1 has serial number 0, which stands for \"no readable volume\"; "
                        "it cannot be catalogued")
             .arg(discRoot())},
    };
    // Each case starts by removing the node, so the first case really has none and a later case
    // never sees an earlier case's bytes; a new module is built for every case.
    for (const auto& c : cases) {
        QFile::remove(m_root + QString::fromLatin1(c.device));
        if (!c.contents.isEmpty())
            writeFile(QString::fromLatin1(c.device), c.contents);
        LinuxModule1d module(m_root);
        EXPECT_EQ(module.GetVolSerial(c.root), 0) << c.what;
        EXPECT_EQ(module.GetVolLabel(c.root), QString()) << c.what;
        // The reason names the device as the mount table shows it, not its path under the fixture
        // root.
        EXPECT_EQ(module.unreadableReason(c.root), c.reason) << c.what;
        const std::vector<QString> drives = module.GetCDDrives();
        EXPECT_NE(std::find(drives.begin(), drives.end(), c.root), drives.end())
            << c.what << ": still listed, so that choosing it can say why";
    }
}

TEST_F(LinuxSystemFixture, DriveTheUserMayNotReadSaysSo)
{
    // Root is not held back by file permission bits, so the open would succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every device";
    writeFile("/dev/sr0", imageWithDescriptors({isoDescriptor(1, "HELLO"), isoDescriptor(255, {})}));
    // Clears every permission bit so that opening the node fails with permission denied.
    ASSERT_TRUE(QFile::setPermissions(m_root + QStringLiteral("/dev/sr0"), QFileDevice::Permissions()));
    LinuxModule1d module(m_root);
    EXPECT_EQ(module.GetVolSerial(discRoot()), 0);
    EXPECT_EQ(module.unreadableReason(discRoot()),
              QStringLiteral("cannot read /dev/sr0: permission denied; the user must be allowed to read the drive"));
}

// deviceOpenProblem turns the errno from opening a device into the text shown to the user; EACCES
// and EPERM share one text, and ENOMEDIUM reports that no medium was found.
TEST(LinuxModule1d, OpenFailuresSayWhatTheUserCanDo)
{
    const struct {
        int error;
        const char* reason;
    } cases[] = {
        {EACCES, "cannot read /dev/sr0: permission denied; the user must be allowed to read the drive"},
        {EPERM, "cannot read /dev/sr0: permission denied; the user must be allowed to read the drive"},
        {ENOMEDIUM, "cannot read /dev/sr0: no medium found"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deviceOpenProblem(QStringLiteral("/dev/sr0"), c.error), QString::fromLatin1(c.reason)) << c.error;
}

TEST_F(LinuxSystemFixture, CraftedDescriptorsGiveKnownSerials)
{
    // The module is built before the device is written, so the serial must be read at the time it
    // is asked for.
    LinuxModule1d module(m_root);
    // Lane 0 sums to 0x88: the serial is negative.
    writeFile("/dev/sr0", imageWithDescriptors({isoDescriptor(1, "HELLO"), isoDescriptor(255, {})}));
    // -2003209892 is 0x8899715C read as a signed 32-bit value; its high byte is lane 0's sum,
    // 0x88.
    EXPECT_EQ(module.GetVolSerial(discRoot()), -2003209892);
    EXPECT_EQ(module.GetVolLabel(discRoot()), QStringLiteral("HELLO"));
}

TEST_F(LinuxSystemFixture, GarbageOnTheDeviceWithoutUdevRecordGivesNothing)
{
    // Seventeen full sectors and part of an eighteenth, all one repeated byte: sector 16 is
    // present but holds no descriptor, and sr0 has no udev record.
    writeFile("/dev/sr0", QByteArray(17 * kSectorSize + 300, '\xC3'));
    LinuxModule1d module(m_root);
    EXPECT_EQ(module.GetVolSerial(discRoot()), 0);
    EXPECT_EQ(module.GetVolLabel(discRoot()), QString());
}

// Each parameter is a root that must not name a volume, although several of them sit on devices
// that hold readable descriptors.
class RootsThatAreNoVolume : public LinuxSystemFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(RootsThatAreNoVolume, GiveZeroAndEmptyLabel)
{
    // sr0 and sr2 hold readable volumes, so a 0 for /dev/sr0, /dev/sr2 or the bind mount comes
    // from how the root is matched, not from unreadable data.
    writeFile("/dev/sr0", imageWithDescriptors({isoDescriptor(1, "HELLO"), isoDescriptor(255, {})}));
    writeFile("/dev/sr2", imageWithDescriptors({isoDescriptor(1, "IDLE"), isoDescriptor(255, {})}));
    writeFile("/images/disk.iso", imageWithDescriptors({isoDescriptor(1, "HIDDEN"), isoDescriptor(255, {})}));
    LinuxModule1d module(m_root);
    const QString root = QString::fromUtf8(GetParam());
    EXPECT_EQ(module.GetVolSerial(root), 0);
    EXPECT_EQ(module.GetVolLabel(root), QString());
}

// Covers an idle drive, a mounted drive's device path, the empty string, the ext4 root, a vfat
// mount, a bind mount of sr0, a mount covered by tmpfs, an unknown path and a drive-letter path.
INSTANTIATE_TEST_SUITE_P(Roots, RootsThatAreNoVolume,
                         ::testing::Values("/dev/sr2", "/dev/sr0", "", "/", "/media/anna/USB/", "/home/anna/photos/",
                                           "/mnt/shadowed/", "/nowhere/", "D:\\"));

TEST(LinuxModule1d, SystemWithoutTablesHasNoDrives)
{
    // An empty root has no mount table and no sysfs, so nothing is listed and any root gives 0.
    QTemporaryDir empty;
    LinuxModule1d module(empty.path());
    EXPECT_TRUE(module.GetCDDrives().empty());
    EXPECT_EQ(module.GetVolSerial(QStringLiteral("/media/cdrom/")), 0);
}

TEST_F(LinuxSystemFixture, AnswersForEveryDriveItLists)
{
    // Run over the running system, this loop never ran on a machine without
    // an optical drive and so checked nothing; the fixture lists six drives.
    writeFile("/dev/sr0", imageWithDescriptors({isoDescriptor(1, "HELLO"), isoDescriptor(255, {})}));
    writeFile("/dev/sr1", imageWithDescriptors({isoDescriptor(1, "BACKUP"), isoDescriptor(255, {})}));
    writeFile("/images/disk.iso", imageWithDescriptors({isoDescriptor(1, "IMAGE"), isoDescriptor(255, {})}));
    writeFile("/images/with offset.iso",
              QByteArray(4096, '\0') + imageWithDescriptors({isoDescriptor(1, "OFFSET"), isoDescriptor(255, {})}));
    // The idle drives have no device node here, so their expected label is empty and their serial
    // is 0.
    const std::map<QString, QString> labels{{discRoot(), QStringLiteral("HELLO")},
                                            {QStringLiteral("/media/anna/BACKUP/"), QStringLiteral("BACKUP")},
                                            {QStringLiteral("/mnt/image/"), QStringLiteral("IMAGE")},
                                            {QStringLiteral("/mnt/offset/"), QStringLiteral("OFFSET")},
                                            {QStringLiteral("/dev/sr2"), QString()},
                                            {QStringLiteral("/dev/sr10"), QString()}};
    // The module is called through the Module1d base, so each call goes through the interface.
    const std::unique_ptr<Module1d> module = std::make_unique<LinuxModule1d>(m_root);
    std::set<std::int32_t> serials;
    int answered = 0;
    for (const QString& root : module->GetCDDrives()) {
        ASSERT_TRUE(labels.count(root)) << root.toStdString();
        const QString& label = labels.at(root);
        const std::int32_t serial = module->GetVolSerial(root);
        // A nonzero serial is expected exactly where a label is expected.
        EXPECT_EQ(serial != 0, !label.isEmpty()) << root.toStdString();
        EXPECT_EQ(module->GetVolLabel(root), label) << root.toStdString();
        if (serial != 0)
            serials.insert(serial);
        ++answered;
    }
    EXPECT_EQ(answered, 6);
    // The four readable volumes have different descriptors and must give four distinct serials.
    EXPECT_EQ(serials.size(), 4u) << "each volume its own serial";
}

TEST(LinuxModule1d, RunningSystemHasADriveLayer)
{
    // Only checks that the running system gets a drive layer; no drive needs to be present.
    EXPECT_NE(makeSystemModule1d(), nullptr);
}
