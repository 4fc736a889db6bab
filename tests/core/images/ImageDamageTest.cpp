// Images that are not quite right: a file split into extents, a directory
// that leads back to its ancestor, a directory beyond the end of the file,
// truncated and garbled images, files that are no image at all.

#include "support/VolumeFixtures.h"

#include "core/images/ImageFile.h"
#include "core/walk/EntryDate.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// Writes value as four little-endian bytes at at, then the same bytes mirrored through at + 7,
// which is ISO 9660's both-byte-order form: 18 puts 18 at at and at at + 7, with zeros between.
void putBothEndian32(QByteArray& bytes, qsizetype at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        bytes[at + 7 - i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// One ISO 9660 directory record dated 2001-02-03 04:05:06 UTC.
QByteArray record(const QByteArray& name, std::uint32_t extent, std::uint32_t size, std::uint8_t flags)
{
    // 33 fixed bytes, the name, and one pad byte when the name's length is even, so that the
    // record's length is even: "LOOP" gives 33 + 4 + 1 = 38.
    const qsizetype length = 33 + name.size() + (name.size() % 2 == 0 ? 1 : 0);
    QByteArray bytes(length, '\0');
    bytes[0] = static_cast<char>(length);
    putBothEndian32(bytes, 2, extent);
    putBothEndian32(bytes, 10, size);
    // The years count from 1900; the last byte is the time zone offset, here none.
    const char date[7] = {101, 2, 3, 4, 5, 6, 0};
    for (int i = 0; i < 7; ++i)
        bytes[18 + i] = date[i];
    bytes[25] = static_cast<char>(flags);
    // Bytes 28 and 31 are the low bytes of the volume sequence number 1, little-endian and then
    // big-endian.
    bytes[28] = 1;
    bytes[31] = 1;
    bytes[32] = static_cast<char>(name.size());
    bytes.replace(33, name.size(), name);
    return bytes;
}

// kDirectory is the directory flag; kMoreExtents marks a record whose file goes on in the next
// record. The root sits just after the descriptors in sectors 16 and 17, and the image is 40
// sectors long.
constexpr std::uint8_t kDirectory = 2;
constexpr std::uint8_t kMoreExtents = 0x80;
constexpr std::uint32_t kRootSector = 18;
constexpr std::uint32_t kSubSector = 19;
constexpr std::uint32_t kSectors = 40;

QByteArray directoryExtent(std::uint32_t self, std::uint32_t parent, const std::vector<QByteArray>& records)
{
    // Every directory starts with its "." (name byte 0) and ".." (name byte 1) records, pointing
    // at itself and at its parent.
    QByteArray extent = record(QByteArray(1, '\0'), self, 2048, kDirectory) +
                        record(QByteArray(1, '\1'), parent, 2048, kDirectory);
    for (const QByteArray& r : records)
        extent += r;
    // The records are padded out to exactly one 2048-byte sector.
    extent.resize(2048, '\0');
    return extent;
}

// A plain ISO 9660 image laid out by hand. The root holds BIG.DAT, recorded
// as two extents (1,000 + 4,096 bytes), LOOP, a directory record that points
// back at the root's own extent, SUB and README.TXT. SUB holds GONE, a
// directory placed beyond the end of the image, and FILE.
QByteArray craftedIso()
{
    // The image is 40 × 2048 = 81,920 bytes; sectors 0 to 15 stay zero.
    QByteArray image(kSectors * 2048, '\0');
    QByteArray primary(2048, '\0');
    // Type 1 marks the primary volume descriptor, followed by the standard identifier and version
    // 1.
    primary[0] = 1;
    primary.replace(1, 5, "CD001");
    primary[6] = 1;
    // The volume label fills 32 bytes from offset 40; the rest is padded with spaces.
    primary.replace(40, 7, "CRAFTED");
    for (qsizetype i = 47; i < 72; ++i)
        primary[i] = ' ';
    // Offset 80 holds the volume's size in sectors, which the walk can check extents against.
    putBothEndian32(primary, 80, kSectors);
    primary[120] = 1;
    primary[123] = 1;
    primary[124] = 1;
    primary[127] = 1;
    primary[128] = 0;
    primary[129] = 8; // 2048, little-endian
    // Bytes 130 and 131 repeat the block size big-endian.
    primary[130] = 8;
    primary[131] = 0;
    // The root's record has a one-byte name, so it takes exactly 34 bytes.
    primary.replace(156, 34, record(QByteArray(1, '\0'), kRootSector, 2048, kDirectory));
    primary[881] = 1; // file structure version
    image.replace(16 * 2048, 2048, primary);
    QByteArray terminator(2048, '\0');
    // Type 255 ends the descriptor set.
    terminator[0] = static_cast<char>(255);
    terminator.replace(1, 5, "CD001");
    terminator[6] = 1;
    image.replace(17 * 2048, 2048, terminator);

    // BIG.DAT's two records cover 1000 bytes in sector 30 and 4096 bytes from sector 31, which is
    // why README.TXT starts at sector 33.
    image.replace(kRootSector * 2048, 2048,
                  directoryExtent(kRootSector, kRootSector,
                                  {record("BIG.DAT;1", 30, 1000, kMoreExtents), record("BIG.DAT;1", 31, 4096, 0),
                                   record("LOOP", kRootSector, 2048, kDirectory),
                                   record("README.TXT;1", 33, 5, 0), record("SUB", kSubSector, 2048, kDirectory)}));
    // GONE's extent, sector 5000, lies far beyond the image's 40 sectors.
    image.replace(kSubSector * 2048, 2048,
                  directoryExtent(kSubSector, kRootSector,
                                  {record("FILE.;1", 34, 3, 0), record("GONE", 5000, 2048, kDirectory)}));
    return image;
}

// Each test gets its own temporary directory, removed with the fixture.
class CraftedImage : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("disk.iso"))
    {
        const QString path = m_dir.filePath(name);
        writeWholeFile(path, bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(CraftedImage, ReadsWhatItCanAndSaysWhatItCouldNot)
{
    // An opening carries either an image or an error message, never both.
    const DiskImageOpening opening = openDiskImage(write(craftedIso()));
    ASSERT_TRUE(opening.image) << opening.error.toStdString();
    EXPECT_EQ(opening.image->fileSystem, QStringLiteral("ISO 9660"));
    EXPECT_EQ(opening.image->identity.label, QStringLiteral("CRAFTED"));

    WalkSummary summary;
    // The summary collects skipped directories and a damage text while every row is walked.
    const std::vector<NewEntry> rows = walkAll(opening.image->source, &summary);
    // 981173106 is 2001-02-03 04:05:06 UTC in seconds, the date every record carries.
    const QString date = EntryDateFormatter().format(981173106);
    // Names come back lower-cased, without the ";1" version, and "FILE." loses its dot; LOOP and
    // GONE are still listed as directories.
    const struct {
        const char* fullPath;
        EntryType type;
        std::int64_t size;
    } expected[] = {
        {"\\big.dat", EntryType::File, 5096}, // one file, both extents
        {"\\loop", EntryType::Directory, 0},
        {"\\readme.txt", EntryType::File, 5},
        {"\\sub", EntryType::Directory, 0},
        {"\\sub\\file", EntryType::File, 3},
        {"\\sub\\gone", EntryType::Directory, 0},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].fullPath, QString::fromLatin1(expected[i].fullPath));
        EXPECT_EQ(rows[i].type, expected[i].type) << expected[i].fullPath;
        EXPECT_EQ(rows[i].size, expected[i].size) << expected[i].fullPath;
        EXPECT_EQ(rows[i].date, date) << expected[i].fullPath;
    }
    // One directory is counted as skipped, and the damage text names \sub\gone as well as a
    // directory that leads back.
    EXPECT_EQ(summary.directoriesSkipped, 1);
    EXPECT_TRUE(summary.damage.contains(QLatin1String("\\sub\\gone"))) << summary.damage.toStdString();
    EXPECT_TRUE(summary.damage.contains(QLatin1String("leads back"))) << summary.damage.toStdString();
}

TEST_F(CraftedImage, RefusesWhatIsNoReadableImage)
{
    const QByteArray image = craftedIso();
    QByteArray unreadableRoot = image;
    // 156 + 2 is the extent field of the root's record in the primary descriptor; sector 9000 is
    // beyond the image's 40.
    putBothEndian32(unreadableRoot, 16 * 2048 + 156 + 2, 9000); // root beyond the end
    // A directory with an image's name checks the folder case.
    QDir(m_dir.path()).mkpath(QStringLiteral("folder.iso"));

    const struct {
        const char* what;
        QString path;
        const char* says;
    } cases[] = {
        {"missing", m_dir.filePath(QStringLiteral("missing.iso")), "does not exist"},
        {"a folder", m_dir.filePath(QStringLiteral("folder.iso")), "is a folder"},
        {"empty", write({}, QStringLiteral("empty.iso")), "is empty"},
        {"text", write("just some text\n", QStringLiteral("notes.txt")), "is not a disk image"},
        {"random bytes", write(QByteArray(300 * 1024, '\x5a'), QStringLiteral("noise.iso")), "is not a disk image"},
        {"cut before its descriptors", write(image.left(16 * 2048 + 100), QStringLiteral("cut.iso")),
         "is not a disk image"},
        {"cut inside its volume", write(image.left(25 * 2048), QStringLiteral("short.iso")), "is truncated"},
        {"root beyond the end", write(unreadableRoot, QStringLiteral("noroot.iso")), "beyond the end of the file"},
    };
    for (const auto& c : cases) {
        const DiskImageOpening opening = openDiskImage(c.path);
        EXPECT_FALSE(opening.image) << c.what;
        // Every message must start with the path and hold the expected phrase.
        EXPECT_TRUE(opening.error.startsWith(c.path)) << c.what << ": " << opening.error.toStdString();
        EXPECT_TRUE(opening.error.contains(QLatin1String(c.says))) << c.what << ": " << opening.error.toStdString();
    }
}

namespace {

// Garbles bytes of the file-system area of real images and truncates them
// at many lengths: whatever comes of it, opening and walking must end, and
// never give more rows than the image has room for.
void garbleAndWalk(const QByteArray& pristine, const QString& path, int rounds)
{
    // The fixed seed makes any failure repeat.
    QRandomGenerator random(20240611);
    // The changes fall between sector 16 and sector 600, or the end of a smaller image, where the
    // descriptors and directories lie.
    const qsizetype metadataEnd = std::min<qsizetype>(pristine.size(), 600 * 2048);
    for (int round = 0; round < rounds; ++round) {
        QByteArray image = pristine;
        const int changes = 1 + static_cast<int>(random.bounded(40));
        for (int c = 0; c < changes; ++c) {
            const qsizetype at = 16 * 2048 + random.bounded(static_cast<int>(metadataEnd - 16 * 2048));
            image[at] = static_cast<char>(random.bounded(256));
        }
        // One round in five also cuts the image at a random length past sector 16.
        if (round % 5 == 4)
            image.truncate(16 * 2048 + random.bounded(static_cast<int>(image.size() - 16 * 2048)));
        ASSERT_TRUE(writeWholeFile(path, image));
        const DiskImageOpening opening = openDiskImage(path);
        // A refused image must still give an error that starts with its path.
        if (!opening.image) {
            EXPECT_TRUE(opening.error.startsWith(path));
            continue;
        }
        const std::vector<NewEntry> rows = walkAll(opening.image->source);
        // Each directory record takes at least 34 bytes, so no image can yield more than its size
        // / 34 + 1 rows.
        EXPECT_LE(static_cast<qsizetype>(rows.size()), image.size() / 34 + 1);
    }
}

} // namespace

TEST_F(CraftedImage, GarbledAndTruncatedImagesNeverCrashOrHang)
{
    garbleAndWalk(craftedIso(), m_dir.filePath(QStringLiteral("crafted.iso")), 150);
    // Real images are garbled only where their tools are installed: xorriso with Rock Ridge and
    // Joliet, genisoimage with UDF.
    if (haveTool("xorriso")) {
        writeSourceTree(m_dir.filePath(QStringLiteral("tree")));
        const QString image = m_dir.filePath(QStringLiteral("x.iso"));
        const QByteArray bytes = makeImage(QStringLiteral("xorriso"),
                                           {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                                            QStringLiteral("-R"), QStringLiteral("-J"), QStringLiteral("-o"), image,
                                            m_dir.filePath(QStringLiteral("tree"))},
                                           image);
        // An empty result means the tool made no image.
        ASSERT_FALSE(bytes.isEmpty());
        garbleAndWalk(bytes, m_dir.filePath(QStringLiteral("garbled-x.iso")), 150);
    }
    if (haveTool("genisoimage")) {
        writeSourceTree(m_dir.filePath(QStringLiteral("tree")));
        const QString image = m_dir.filePath(QStringLiteral("u.iso"));
        const QByteArray bytes = makeImage(QStringLiteral("genisoimage"),
                                           {QStringLiteral("-quiet"), QStringLiteral("-udf"), QStringLiteral("-o"), image,
                                            m_dir.filePath(QStringLiteral("tree"))},
                                           image);
        ASSERT_FALSE(bytes.isEmpty());
        garbleAndWalk(bytes, m_dir.filePath(QStringLiteral("garbled-u.iso")), 150);
    }
}
