#include "support/VolumeFixtures.h"

#include "core/drives/FolderIdentity.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

struct Tool {
    const char* program;
    QStringList options; // the image path follows them
};

// A file system made by the real formatting tools on the file that stands
// for the block device, with the identity its root and a folder on it get.
// Every expected serial was worked out apart from this code: the volume's
// own serial as the tools were told to write it, and for a folder the first
// 4 bytes of SHA-1 of its identity text, with Python's hashlib.
struct MadeDevice {
    const char* name;
    std::vector<Tool> tools;
    QByteArray ntfsSerialBytes; // written at boot sector offset 0x48 after formatting
    const char* fsKey;          // type and key of the identity
    const char* label;
    std::int32_t rootSerial;
    bool rootDerived;
    std::uint32_t photosSerial; // of the folder /Photos on it
    // Where the superblock keeps the bytes the kernel hands back as the file
    // system's UUID (FAT's volume ID; ext4's s_uuid); length 0 for a file
    // system whose kernel driver hands back none (exFAT), whose f_fsid is
    // then its device's number.
    qsizetype kernelUuidAt = 0;
    qsizetype kernelUuidLength = 0;
};

void PrintTo(const MadeDevice& made, std::ostream* out)
{
    *out << made.name;
}

// How the mount table writes a path.
QByteArray mountField(const QString& path)
{
    QByteArray field;
    for (const char c : QFile::encodeName(path)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
            field += '\\' + QByteArray::number(static_cast<unsigned char>(c), 8).rightJustified(3, '0');
        else
            field += c;
    }
    return field;
}

// A system in a directory whose mount table the test writes, with real
// folders as the mount points: "media/USB STICK" and "mnt/elsewhere", each
// holding Photos/2024 and Music.
class FolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_system = m_dir.filePath(QStringLiteral("system"));
        for (const QString& point : {stick(), elsewhere()}) {
            ASSERT_TRUE(QDir().mkpath(point + QStringLiteral("/Photos/2024")));
            ASSERT_TRUE(QDir().mkpath(point + QStringLiteral("/Music")));
        }
        ASSERT_TRUE(QDir().mkpath(m_system + QStringLiteral("/dev")));
    }

    QString stick() const { return m_dir.filePath(QStringLiteral("media/USB STICK")); }
    QString elsewhere() const { return m_dir.filePath(QStringLiteral("mnt/elsewhere")); }
    QString device() const { return m_system + QStringLiteral("/dev/sdb1"); }

    void mountTable(const QByteArray& lines)
    {
        QDir().mkpath(m_system + QStringLiteral("/proc/self"));
        ASSERT_TRUE(writeWholeFile(m_system + QStringLiteral("/proc/self/mountinfo"),
                                   "22 1 253:0 / / rw - ext4 /dev/vda rw\n" + lines));
    }
    // The device sdb1 (8:17) mounted as `type` at point, showing fsRoot of its file system.
    void mountStick(const QString& point, const QByteArray& type, const QByteArray& fsRoot = "/")
    {
        mountTable("40 22 8:17 " + fsRoot + ' ' + mountField(point) + " rw - " + type + " /dev/sdb1 rw\n");
    }

    // The kernel is asked nothing real: it tells what m_kernel holds, and
    // by default nothing at all.
    FolderIdentity identify(const QString& folder) const
    {
        return FolderIdentifier(m_system, [this](const QString&) { return m_kernel; }).identify(folder);
    }

    QTemporaryDir m_dir;
    QString m_system;
    KernelVolumeFacts m_kernel;
};

bool format(const Tool& tool, const QString& image, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromLatin1(tool.program), QStringList(tool.options) << image);
    const bool finished = process.waitForFinished(60000);
    *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class MadeDeviceFolders : public FolderFixture, public ::testing::WithParamInterface<MadeDevice> {};

TEST_P(MadeDeviceFolders, RootTakesTheVolumeSerialAndAFolderOneDerivedFromItsPlace)
{
    const MadeDevice& made = GetParam();
    for (const Tool& tool : made.tools) {
        if (!haveTool(tool.program))
            GTEST_SKIP() << tool.program << " is not installed";
    }
    {
        QFile image(device());
        ASSERT_TRUE(image.open(QIODevice::WriteOnly) && image.resize(40 * 1024 * 1024));
    }
    for (const Tool& tool : made.tools) {
        QString output;
        ASSERT_TRUE(format(tool, device(), &output)) << tool.program << ": " << output.toStdString();
    }
    if (!made.ntfsSerialBytes.isEmpty()) {
        QFile image(device());
        ASSERT_TRUE(image.open(QIODevice::ReadWrite) && image.seek(0x48));
        ASSERT_EQ(image.write(made.ntfsSerialBytes), 8);
    }
    const QByteArray type = QByteArray(made.fsKey).split(' ').front();
    mountStick(stick(), type);

    const FolderIdentity root = identify(stick());
    ASSERT_TRUE(root.found) << root.reason.toStdString();
    EXPECT_EQ(root.serial, made.rootSerial);
    EXPECT_EQ(root.derived, made.rootDerived);
    EXPECT_EQ(root.identity, QString::fromLatin1(made.fsKey) + QStringLiteral(" /"));
    EXPECT_EQ(root.label, QString::fromLatin1(made.label));
    EXPECT_EQ(root.relativePath, QStringLiteral("/"));

    const FolderIdentity photos = identify(stick() + QStringLiteral("/Photos"));
    ASSERT_TRUE(photos.found) << photos.reason.toStdString();
    EXPECT_EQ(photos.serial, static_cast<std::int32_t>(made.photosSerial));
    EXPECT_TRUE(photos.derived);
    EXPECT_EQ(photos.identity, QString::fromLatin1(made.fsKey) + QStringLiteral(" /Photos"));
    EXPECT_EQ(photos.label, QStringLiteral("Photos"));

    // Every folder of the volume gets a serial of its own, none of them 0.
    std::set<std::int32_t> serials{root.serial, photos.serial};
    for (const QString& folder : {QStringLiteral("/Photos/2024"), QStringLiteral("/Music")}) {
        const FolderIdentity other = identify(stick() + folder);
        ASSERT_TRUE(other.found);
        EXPECT_NE(other.serial, 0);
        EXPECT_TRUE(serials.insert(other.serial).second) << folder.toStdString();
    }

    // Mounted somewhere else, the same folder is the same disk.
    mountStick(elsewhere(), type);
    const FolderIdentity remounted = identify(elsewhere() + QStringLiteral("/Photos"));
    EXPECT_EQ(remounted.serial, photos.serial);
    EXPECT_EQ(remounted.identity, photos.identity);
    EXPECT_EQ(identify(elsewhere()).serial, root.serial);

    // So it is through a bind mount that shows only that folder.
    mountStick(elsewhere(), type, "/Photos");
    const FolderIdentity bound = identify(elsewhere());
    EXPECT_EQ(bound.identity, photos.identity);
    EXPECT_EQ(bound.serial, photos.serial);
}

// Where the device could not be read and udev recorded nothing (a
// container, a sandboxed desktop), a folder had no identity at all. The
// kernel tells the UUID it read from the same superblock: the folder is the
// same disk, with the same serial, as when the device can be read.
TEST_P(MadeDeviceFolders, WithoutItsDeviceAFolderIsTheSameDiskByTheKernelsAnswer)
{
    const MadeDevice& made = GetParam();
    if (!made.ntfsSerialBytes.isEmpty())
        GTEST_SKIP() << "ntfs3 hands back no UUID and fills f_fsid with the volume serial: the other kind of "
                        "identity, in the table of UnprobedFolders";
    for (const Tool& tool : made.tools) {
        if (!haveTool(tool.program))
            GTEST_SKIP() << tool.program << " is not installed";
    }
    {
        QFile image(device());
        ASSERT_TRUE(image.open(QIODevice::WriteOnly) && image.resize(40 * 1024 * 1024));
    }
    for (const Tool& tool : made.tools) {
        QString output;
        ASSERT_TRUE(format(tool, device(), &output)) << tool.program << ": " << output.toStdString();
    }
    const QByteArray type = QByteArray(made.fsKey).split(' ').front();
    mountStick(stick(), type);
    const FolderIdentity readRoot = identify(stick());
    const FolderIdentity readPhotos = identify(stick() + QStringLiteral("/Photos"));
    ASSERT_TRUE(readRoot.found && readPhotos.found) << readRoot.reason.toStdString();

    const QByteArray image = readWholeFile(device());
    ASSERT_TRUE(QFile::remove(device()));
    m_kernel.uuid = image.mid(made.kernelUuidAt, made.kernelUuidLength);
    m_kernel.label = QString::fromLatin1(made.label);
    // The id statfs gives a file system whose driver keeps no UUID: sdb1's
    // number as the kernel encodes it, which must not name a disk.
    m_kernel.filesystemId = {0x811, 0};

    const FolderIdentity toldRoot = identify(stick());
    const FolderIdentity toldPhotos = identify(stick() + QStringLiteral("/Photos"));
    if (made.kernelUuidLength == 0) {
        EXPECT_FALSE(toldRoot.found);
        EXPECT_EQ(toldRoot.reason, QStringLiteral("cannot read /dev/sdb1: no such file or directory"));
        EXPECT_FALSE(toldPhotos.found);
        return;
    }
    ASSERT_TRUE(toldRoot.found) << toldRoot.reason.toStdString();
    EXPECT_EQ(toldRoot.identity, readRoot.identity);
    EXPECT_EQ(toldRoot.serial, readRoot.serial);
    EXPECT_EQ(toldRoot.serial, made.rootSerial);
    EXPECT_EQ(toldRoot.derived, readRoot.derived);
    EXPECT_EQ(toldRoot.label, readRoot.label);
    ASSERT_TRUE(toldPhotos.found) << toldPhotos.reason.toStdString();
    EXPECT_EQ(toldPhotos.identity, readPhotos.identity);
    EXPECT_EQ(toldPhotos.serial, static_cast<std::int32_t>(made.photosSerial));
}

const QStringList kNtfsOptions = {QStringLiteral("-F"), QStringLiteral("-f"), QStringLiteral("-s"),
                                  QStringLiteral("512"), QStringLiteral("-Q"), QStringLiteral("--no-indexing"),
                                  QStringLiteral("-q"), QStringLiteral("-L"), QStringLiteral("SHARED")};

INSTANTIATE_TEST_SUITE_P(
    Formatters, MadeDeviceFolders,
    ::testing::Values(
        MadeDevice{"fat32",
                   {{"mkfs.vfat", {"-F", "32", "-i", "9A3F0C21", "-n", "ARCHIVE32"}}},
                   {},
                   "vfat 9A3F-0C21",
                   "ARCHIVE32",
                   -1707144159, // 0x9A3F0C21
                   false,
                   0x6FF306F0,
                   0x43, // BS_VolID of a FAT32 boot sector
                   4},
        MadeDevice{"exfat",
                   {{"mkfs.exfat", {"-L", "EXCHANGE"}}, {"tune.exfat", {"-I", "0xC0FFEE42"}}},
                   {},
                   "exfat C0FF-EE42",
                   "EXCHANGE",
                   -1056969150, // 0xC0FFEE42
                   false,
                   0x218DF03C},
        MadeDevice{"ntfs",
                   {{"mkntfs", kNtfsOptions}},
                   QByteArray("\xEF\xCD\xAB\x89\x67\x45\x23\x01", 8),
                   "ntfs 0123456789ABCDEF",
                   "SHARED",
                   -1985229329, // 0x89ABCDEF
                   false,
                   0xEC43DF8E},
        MadeDevice{"ext4",
                   {{"mkfs.ext4", {"-q", "-F", "-U", "6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e", "-L", "backup"}}},
                   {},
                   "ext4 6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e",
                   "backup",
                   0x22578ECE,
                   true,
                   0xC44A9238}),
    [](const ::testing::TestParamInfo<MadeDevice>& made) { return std::string(made.param.name); });

// A file system that cannot be probed, or that has nothing lasting to be
// known by, is refused with the reason; one the device manager recorded
// takes the values it recorded.
struct Unprobed {
    const char* name;
    QByteArray mountLine;  // %POINT% stands for the stick's mount point
    QByteArray udevRecord; // for 8:17; empty when there is none
    bool found;
    std::int32_t serial;
    const char* reason; // %1 stands for the folder
    KernelVolumeFacts kernel{}; // what the kernel tells; nothing by default
    const char* identity = "";  // when found and not the subject of an older case
    const char* label = "";
};

void PrintTo(const Unprobed& unprobed, std::ostream* out)
{
    *out << unprobed.name;
}

class UnprobedFolders : public FolderFixture, public ::testing::WithParamInterface<Unprobed> {};

TEST_P(UnprobedFolders, AnswerFollowsWhatTheSystemKnows)
{
    const Unprobed& unprobed = GetParam();
    mountTable(QByteArray(unprobed.mountLine).replace("%POINT%", mountField(stick())));
    m_kernel = unprobed.kernel;
    if (!unprobed.udevRecord.isEmpty()) {
        QDir().mkpath(m_system + QStringLiteral("/run/udev/data"));
        ASSERT_TRUE(writeWholeFile(m_system + QStringLiteral("/run/udev/data/b8:17"), unprobed.udevRecord));
    }

    const FolderIdentity found = identify(stick());

    EXPECT_EQ(found.found, unprobed.found) << found.reason.toStdString();
    EXPECT_EQ(found.serial, unprobed.serial);
    EXPECT_EQ(found.reason, QString::fromLatin1(unprobed.reason).replace(QStringLiteral("%1"), stick()));
    if (*unprobed.identity != '\0') {
        EXPECT_EQ(found.identity, QString::fromLatin1(unprobed.identity));
        EXPECT_EQ(found.label, QString::fromLatin1(unprobed.label));
    }
}

const KernelVolumeFacts kKernelTellsNothing{};
const QByteArray kExt4Uuid("\x6f\x1c\x2d\x3e\x4a\x5b\x4c\x6d\x8e\x7f\x90\x1a\x2b\x3c\x4d\x5e", 16);

INSTANTIATE_TEST_SUITE_P(
    Systems, UnprobedFolders,
    ::testing::Values(
        Unprobed{"deviceMissing", "40 22 8:17 / %POINT% rw - vfat /dev/sdb1 rw\n", {}, false, 0,
                 "cannot read /dev/sdb1: no such file or directory"},
        // The same boot sector, probed by the device manager as root.
        Unprobed{"recordedByUdev", "40 22 8:17 / %POINT% rw - vfat /dev/sdb1 rw\n",
                 "E:ID_FS_TYPE=vfat\nE:ID_FS_UUID=9A3F-0C21\nE:ID_FS_LABEL=ARCHIVE32\n", true, -1707144159, ""},
        Unprobed{"recordedWithoutUuid", "40 22 8:17 / %POINT% rw - vfat /dev/sdb1 rw\n", "E:ID_FS_TYPE=vfat\n",
                 false, 0, "cannot read /dev/sdb1: no such file or directory"},
        Unprobed{"tmpfs", "40 22 0:45 / %POINT% rw - tmpfs tmpfs rw\n", {}, false, 0,
                 "the tmpfs file system holding %1 has no volume serial or UUID that lasts from one mount to the "
                 "next"},
        Unprobed{"networkShare", "40 22 0:52 / %POINT% rw - nfs4 nas:/export/music rw\n", {}, true,
                 static_cast<std::int32_t>(0x58B06C95u), ""},
        // Neither the device nor udev: the kernel's answer, through the folder.
        Unprobed{"kernelTellsUuid", "40 22 8:17 / %POINT% rw - ext4 /dev/sdb1 rw\n", {}, true, 0x22578ECE, "",
                 KernelVolumeFacts{kExt4Uuid, QStringLiteral("backup"), {0x24bd63e1, 0x33016761}},
                 "ext4 6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e /", "backup"},
        Unprobed{"kernelTellsFatVolumeId", "40 22 8:17 / %POINT% rw - vfat /dev/sdb1 rw\n", {}, true, -1707144159, "",
                 KernelVolumeFacts{QByteArray("\x21\x0C\x3F\x9A", 4), {}, {0x811, 0}}, "vfat 9A3F-0C21 /", ""},
        // udev's record wins over the kernel's, as before.
        Unprobed{"udevBeforeKernel", "40 22 8:17 / %POINT% rw - vfat /dev/sdb1 rw\n",
                 "E:ID_FS_TYPE=vfat\nE:ID_FS_UUID=9A3F-0C21\nE:ID_FS_LABEL=ARCHIVE32\n", true, -1707144159, "",
                 KernelVolumeFacts{QByteArray("\x01\x02\x03\x04", 4), {}, {}}, "vfat 9A3F-0C21 /", "ARCHIVE32"},
        // A kernel older than 6.9 tells no UUID; the file system's id then
        // names it, as an identity of its own kind with a derived serial.
        Unprobed{"olderKernelTellsFilesystemId", "40 22 8:17 / %POINT% rw - ext4 /dev/sdb1 rw\n", {}, true,
                 0x63755127, "", KernelVolumeFacts{{}, {}, {0x24bd63e1, 0x33016761}}, "ext4 fsid:24bd63e133016761 /",
                 ""},
        // A UUID of zeros is no UUID, as libblkid has it.
        Unprobed{"zeroUuidFallsToFilesystemId", "40 22 8:17 / %POINT% rw - ext4 /dev/sdb1 rw\n", {}, true,
                 0x63755127, "", KernelVolumeFacts{QByteArray(16, '\0'), {}, {0x24bd63e1, 0x33016761}},
                 "ext4 fsid:24bd63e133016761 /", ""},
        // An id that is the device's number names the slot, not the volume.
        Unprobed{"filesystemIdIsTheDeviceNumber", "40 22 8:17 / %POINT% rw - exfat /dev/sdb1 rw\n", {}, false, 0,
                 "cannot read /dev/sdb1: no such file or directory", KernelVolumeFacts{{}, {}, {0x811, 0}}},
        Unprobed{"filesystemIdIsTheKernelsDeviceNumber", "40 22 8:17 / %POINT% rw - exfat /dev/sdb1 rw\n", {}, false,
                 0, "cannot read /dev/sdb1: no such file or directory",
                 KernelVolumeFacts{{}, {}, {(8u << 20) | 17u, 0}}},
        Unprobed{"filesystemIdZero", "40 22 8:17 / %POINT% rw - ext4 /dev/sdb1 rw\n", {}, false, 0,
                 "cannot read /dev/sdb1: no such file or directory", kKernelTellsNothing},
        // tmpfs makes up a new UUID at every mount: it names nothing that lasts.
        Unprobed{"tmpfsUuidIsNotTaken", "40 22 0:45 / %POINT% rw - tmpfs tmpfs rw\n", {}, false, 0,
                 "the tmpfs file system holding %1 has no volume serial or UUID that lasts from one mount to the "
                 "next",
                 KernelVolumeFacts{kExt4Uuid, {}, {0x24bd63e1, 0x33016761}}}),
    [](const ::testing::TestParamInfo<Unprobed>& unprobed) { return std::string(unprobed.param.name); });

TEST_F(FolderFixture, NetworkShareFolderIsKnownByItsSourceWhereverMounted)
{
    mountTable("40 22 0:52 / " + mountField(stick()) + " rw - nfs4 nas:/export/music rw\n");
    const FolderIdentity first = identify(stick() + QStringLiteral("/Photos"));
    mountTable("41 22 0:60 / " + mountField(elsewhere()) + " rw - nfs4 nas:/export/music rw\n");
    const FolderIdentity second = identify(elsewhere() + QStringLiteral("/Photos"));

    ASSERT_TRUE(first.found);
    EXPECT_EQ(first.identity, QStringLiteral("nfs4 nas:/export/music /Photos"));
    EXPECT_EQ(first.serial, static_cast<std::int32_t>(0x505A3066u));
    EXPECT_EQ(second.serial, first.serial);
}

TEST_F(FolderFixture, MissingFolderIsRefused)
{
    mountStick(stick(), "vfat");
    const QString gone = stick() + QStringLiteral("/gone");
    const FolderIdentity found = identify(gone);
    EXPECT_FALSE(found.found);
    EXPECT_EQ(found.reason, QStringLiteral("%1 is not a folder").arg(gone));
}

// The ioctl's number and layout, checked against the running kernel: an
// ext4 image mounted through a loop device is the same disk whether libblkid
// reads the image or the kernel is asked through the mounted folder. Needs
// root, loop devices and a kernel of 6.9 or later; the mount lives in a mount
// namespace of this process's own and goes with it.
TEST(RunningKernel, TellsTheUuidLibblkidReadsFromTheSameImage)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    if (!haveTool("mkfs.ext4") || !haveTool("mount"))
        GTEST_SKIP() << "mkfs.ext4 or mount is not installed";
    static const bool ownNamespace =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!ownNamespace)
        GTEST_SKIP() << "no mount namespace of its own";
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("backup.ext4"));
    const QString point = dir.filePath(QStringLiteral("mounted"));
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(16 * 1024 * 1024));
    }
    QString output;
    ASSERT_TRUE(format({"mkfs.ext4", {"-q", "-F", "-U", "6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e", "-L", "backup"}}, image,
                       &output))
        << output.toStdString();
    ASSERT_TRUE(QDir().mkpath(point));
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop,ro"), image, point}) != 0)
        GTEST_SKIP() << "the image cannot be mounted here";
    struct Unmount {
        QString point;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {point}); }
    } unmount{point};
    const KernelVolumeFacts told = askKernelAboutVolume(point);
    if (told.uuid.isEmpty())
        GTEST_SKIP() << "the kernel is older than 6.9 and tells no UUID";

    // libblkid on the image behind the loop device, as the running system has it.
    const FolderIdentity read = FolderIdentifier().identify(point);
    // A system whose mount table shows the same mount and has no device nodes.
    struct stat about {};
    ASSERT_EQ(::stat(QFile::encodeName(point).constData(), &about), 0);
    QTemporaryDir system;
    ASSERT_TRUE(QDir().mkpath(system.filePath(QStringLiteral("proc/self"))));
    ASSERT_TRUE(writeWholeFile(system.filePath(QStringLiteral("proc/self/mountinfo")),
                               "22 1 253:0 / / rw - ext4 /dev/vda rw\n40 22 " +
                                   QByteArray::number(major(about.st_dev)) + ':' +
                                   QByteArray::number(minor(about.st_dev)) + " / " + mountField(point) +
                                   " ro - ext4 /dev/gone ro\n"));
    const FolderIdentity asked = FolderIdentifier(system.path()).identify(point);

    ASSERT_TRUE(read.found) << read.reason.toStdString();
    ASSERT_TRUE(asked.found) << asked.reason.toStdString();
    EXPECT_EQ(read.identity, QStringLiteral("ext4 6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e /"));
    EXPECT_EQ(asked.identity, read.identity);
    EXPECT_EQ(asked.serial, read.serial);
    EXPECT_EQ(asked.serial, 0x22578ECE);
    EXPECT_EQ(asked.label, QStringLiteral("backup"));
}

TEST(FreshSerial, SkipsEveryTakenSerialAndNeverGivesZero)
{
    const QString identity = QStringLiteral("ext4 6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e /Photos");
    std::set<std::int32_t> taken{derivedSerial(identity), derivedSerial(identity, 1), derivedSerial(identity, 2)};
    const std::int32_t fresh = freshSerial(identity, [&](std::int32_t serial) { return taken.count(serial) > 0; });
    EXPECT_EQ(fresh, derivedSerial(identity, 3));
    EXPECT_NE(fresh, 0);
    EXPECT_EQ(freshSerial(identity, [&](std::int32_t serial) { return taken.count(serial) > 0; }), fresh);
}

} // namespace
