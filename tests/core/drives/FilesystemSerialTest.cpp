#include "support/VolumeFixtures.h"

#include "core/drives/FilesystemSerial.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// A command run on the image file, its name and options before the image.
struct Command {
    const char* program;
    QStringList options;
};

// One file system made on an empty image file by real formatting tools,
// with the values libblkid must hand back for it. Each expected serial is
// the value the tools were told to write, as a signed 32-bit number.
struct MadeVolume {
    const char* name;
    std::vector<Command> commands;
    // NTFS formatters pick the serial themselves: these 8 bytes are written
    // over it at boot sector offset 0x48 (little-endian) after formatting.
    QByteArray ntfsSerialBytes;
    const char* type;
    const char* label;
    std::int32_t serial;
};

void PrintTo(const MadeVolume& volume, std::ostream* out)
{
    *out << volume.name;
}

bool run(const Command& command, const QString& image, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromLatin1(command.program), QStringList(command.options) << image);
    const bool finished = process.waitForFinished(60000);
    *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool makeEmptyFile(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

class MadeFilesystem : public ::testing::TestWithParam<MadeVolume> {
protected:
    QTemporaryDir m_dir;
};

TEST_P(MadeFilesystem, SerialTypeAndLabelComeFromTheVolume)
{
    const MadeVolume& volume = GetParam();
    for (const Command& command : volume.commands) {
        if (!haveTool(command.program))
            GTEST_SKIP() << command.program << " is not installed";
    }
    const QString image = m_dir.filePath(QStringLiteral("volume.img"));
    ASSERT_TRUE(makeEmptyFile(image, 40 * 1024 * 1024));
    for (const Command& command : volume.commands) {
        QString output;
        ASSERT_TRUE(run(command, image, &output)) << command.program << ": " << output.toStdString();
    }
    if (!volume.ntfsSerialBytes.isEmpty()) {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(0x48));
        ASSERT_EQ(file.write(volume.ntfsSerialBytes), 8);
    }

    const FilesystemSerial found = readFilesystemSerial(image);

    EXPECT_EQ(found.outcome, SerialOutcome::Read) << found.reason.toStdString();
    EXPECT_EQ(found.serial, volume.serial);
    EXPECT_EQ(found.type, QString::fromLatin1(volume.type));
    EXPECT_EQ(found.label, QString::fromUtf8(volume.label));
    EXPECT_TRUE(found.reason.isEmpty());
}

const QStringList kNtfsOptions = {QStringLiteral("-F"), QStringLiteral("-f"), QStringLiteral("-s"),
                                  QStringLiteral("512"), QStringLiteral("-Q"), QStringLiteral("--no-indexing"),
                                  QStringLiteral("-q"), QStringLiteral("-L"), QStringLiteral("SHARED")};

INSTANTIATE_TEST_SUITE_P(
    Formatters, MadeFilesystem,
    ::testing::Values(
        MadeVolume{"fat16",
                   {{"mkfs.vfat", {"-F", "16", "-i", "1234ABCD", "-n", "HOLIDAY16"}}},
                   {},
                   "vfat",
                   "HOLIDAY16",
                   0x1234ABCD},
        // The high bit set: the stored serial is negative.
        MadeVolume{"fat32",
                   {{"mkfs.vfat", {"-F", "32", "-i", "9A3F0C21", "-n", "ARCHIVE32"}}},
                   {},
                   "vfat",
                   "ARCHIVE32",
                   -1707144159}, // 0x9A3F0C21
        MadeVolume{"exfat",
                   {{"mkfs.exfat", {"-L", "EXCHANGE"}}, {"tune.exfat", {"-I", "0xC0FFEE42"}}},
                   {},
                   "exfat",
                   "EXCHANGE",
                   -1056969150}, // 0xC0FFEE42
        // Serial 0x0123456789ABCDEF; its low half 0x89ABCDEF is the disk's.
        MadeVolume{"ntfs",
                   {{"mkntfs", kNtfsOptions}},
                   QByteArray("\xEF\xCD\xAB\x89\x67\x45\x23\x01", 8),
                   "ntfs",
                   "SHARED",
                   -1985229329},
        // SHA-1 of the 16 UUID bytes is 22578ece9d9d6874...; its first four
        // bytes, big-endian, are the serial. Worked out once with Python's
        // hashlib: hashlib.sha1(uuid.UUID('6f1c2d3e-...').bytes).
        MadeVolume{"ext4",
                   {{"mkfs.ext4",
                     {"-q", "-F", "-U", "6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e", "-L", "backup"}}},
                   {},
                   "ext4",
                   "backup",
                   0x22578ECE}),
    [](const ::testing::TestParamInfo<MadeVolume>& made) { return std::string(made.param.name); });

// A path that gives no serial: the outcome says why and the reason, one
// sentence naming the path, says it to the user.
struct Refusal {
    const char* name;
    const char* tool; // needed to make the path; the case skips without it
    std::function<bool(const QString& directory, const QString& path)> make;
    SerialOutcome outcome;
    const char* reason; // %1 stands for the path
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class RefusedPath : public ::testing::TestWithParam<Refusal> {
protected:
    QTemporaryDir m_dir;
};

TEST_P(RefusedPath, ReasonNamesThePath)
{
    const Refusal& refusal = GetParam();
    if (refusal.tool != nullptr && !haveTool(refusal.tool))
        GTEST_SKIP() << refusal.tool << " is not installed";
    if (std::string(refusal.name) == "unreadable" && geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    const QString path = m_dir.filePath(QStringLiteral("target"));
    ASSERT_TRUE(refusal.make(m_dir.path(), path));

    const FilesystemSerial found = readFilesystemSerial(path);

    EXPECT_EQ(found.outcome, refusal.outcome);
    EXPECT_EQ(found.reason, QString::fromLatin1(refusal.reason).arg(path));
    EXPECT_EQ(found.serial, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RefusedPath,
    ::testing::Values(
        Refusal{"missing", nullptr, [](const QString&, const QString&) { return true; },
                SerialOutcome::CannotOpen, "cannot read %1: no such file or directory"},
        Refusal{"unreadable", nullptr,
                [](const QString&, const QString& path) {
                    return makeEmptyFile(path, 1024 * 1024) && QFile::setPermissions(path, QFileDevice::WriteOwner);
                },
                SerialOutcome::CannotOpen, "cannot read %1: permission denied"},
        Refusal{"folder", nullptr, [](const QString&, const QString& path) { return QDir().mkdir(path); },
                SerialOutcome::CannotOpen, "%1 is neither a drive nor an image file"},
        // Zeros carry no signature at all.
        Refusal{"zeros", nullptr,
                [](const QString&, const QString& path) { return makeEmptyFile(path, 4 * 1024 * 1024); },
                SerialOutcome::NoFilesystem, "no file system found on %1"},
        // Bytes that look like a file system's start but are not one.
        Refusal{"text", nullptr,
                [](const QString&, const QString& path) {
                    return writeWholeFile(path, QByteArray("EB 3C 90 mkfs.fat but only text\n").repeated(20000));
                },
                SerialOutcome::NoFilesystem, "no file system found on %1"},
        Refusal{"iso9660", "genisoimage",
                [](const QString& directory, const QString& path) {
                    const QString tree = directory + QStringLiteral("/tree");
                    writeSourceTree(tree);
                    QString output;
                    return run({"genisoimage", {"-quiet", "-V", "PHOTOS", "-o", path}}, tree, &output);
                },
                SerialOutcome::NotHandledHere, "the iso9660 volume on %1 is not handled here"}),
    [](const ::testing::TestParamInfo<Refusal>& refused) { return std::string(refused.param.name); });

// How a UUID as libblkid prints it becomes a serial, for volumes no tool
// here can make with a chosen UUID. Expected values of the hashed UUIDs
// were worked out with Python's hashlib, outside this program.
TEST(SerialFromUuid, FollowsTheRuleOfEachFilesystem)
{
    struct Case {
        const char* type;
        const char* uuid;
        std::optional<std::int32_t> serial;
    };
    const Case cases[] = {
        {"vfat", "1234-ABCD", 0x1234ABCD},
        {"vfat", "ffff-fffe", -2},
        {"exfat", "0000-0001", 1},
        // 0 marks "no readable volume" in the catalogue, so it is no serial.
        {"vfat", "0000-0000", std::nullopt},
        {"ntfs", "0123456789ABCDEF", -1985229329},
        {"ntfs", "FFFFFFFF00000000", std::nullopt},
        {"vfat", "1234ABCD00", std::nullopt},
        {"ntfs", "1234-ABCD", std::nullopt},
        {"vfat", "12G4-ABCD", std::nullopt},
        // Case and dashes do not change the bytes a UUID spells.
        {"ext4", "6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e", 0x22578ECE},
        {"xfs", "6F1C2D3E4A5B4C6D8E7F901A2B3C4D5E", 0x22578ECE},
        // hashlib.sha1(bytes(16)).hexdigest() starts e129f27c.
        {"btrfs", "00000000-0000-0000-0000-000000000000", static_cast<std::int32_t>(0xE129F27CU)},
        {"ext4", "", std::nullopt},
        {"ext4", "not-a-uuid", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filesystemSerialFromUuid(c.type, c.uuid), c.serial) << c.type << " " << c.uuid;
    }
}

} // namespace
