/*
 * Tests reading a disk's identity from its UDF side: images come from genisoimage and mkudffs when
 * they are installed, or from crafted fixtures, and some are damaged or cut short first.
 * `readVolumeIdentity` and `readUdfVolume` must give the file set descriptor's serial and the
 * decoded label, and must give nothing at all when a link of the chain is broken. Lower-level
 * checks cover the serial's byte order, the recognition sequence and dstring decoding. Tests that
 * need a missing tool skip instead of failing.
 */
#include "VolumeFixtures.h"

#include "reader/IsoVolume.h"
#include "reader/UdfVolume.h"

#include <QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

constexpr std::uint16_t kFileSetTag = 256;

// Gives the index of the first sector whose UDF tag carries the file set identifier, or nothing if
// no sector has one; tests compare the reader's serial against this sector's bytes.
std::optional<qsizetype> fileSetSector(const QByteArray& image)
{
    return findSector(image, 0, [](const QByteArray& s) { return hasUdfTag(s, kFileSetTag); });
}

class UdfImage : public ::testing::Test {
protected:
    QByteArray bridgeImage(const QString& label)
    {
        // An empty array means the tool is missing, and every caller skips on it.
        if (!haveTool("genisoimage"))
            return {};
        writeSourceTree(m_dir.filePath(QStringLiteral("tree")));
        const QString image = m_dir.filePath(QStringLiteral("bridge.iso"));
        return makeImage(QStringLiteral("genisoimage"),
                         {QStringLiteral("-quiet"), QStringLiteral("-udf"), QStringLiteral("-J"), QStringLiteral("-V"),
                          label, QStringLiteral("-o"), image, m_dir.filePath(QStringLiteral("tree"))},
                         image);
    }

    // An empty UDF file system written by mkudffs.
    QByteArray formatted(const QStringList& options)
    {
        const QString image = m_dir.filePath(QStringLiteral("udf.img"));
        // IncrementallyWrittenDiskIsNotFollowed formats twice within one fixture, so an image from
        // an earlier call is removed before the next one is written.
        QFile::remove(image);
        // mkudffs wants the encoding first and the media type before the revision.
        QStringList arguments{QStringLiteral("--utf8")};
        arguments << options << QStringLiteral("--blocksize=2048") << QStringLiteral("--label=Archive Ω")
                  << QStringLiteral("--new-file") << image << QStringLiteral("4096");
        return makeImage(QStringLiteral("mkudffs"), arguments, image);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(UdfImage, BridgeDiskIsReadAsUdf)
{
    // The leading spaces are there so the test can check that they are gone from the label that is
    // read back.
    const QByteArray image = bridgeImage(QStringLiteral("  HOLIDAY 2023"));
    if (image.isEmpty())
        GTEST_SKIP() << "genisoimage with UDF support is not available";
    ASSERT_TRUE(hasUdfRecognitionSequence(readerOver(image), 0));
    const auto fileSet = fileSetSector(image);
    ASSERT_TRUE(fileSet);

    const auto identity = readVolumeIdentity(readerOver(image));
    ASSERT_TRUE(identity);
    // The identity's serial is compared as its low 32 bits against the lanes of the file set
    // sector found by scanning the image.
    EXPECT_EQ(static_cast<std::uint32_t>(identity->serial), lanesLowFirst(sectorOf(image, *fileSet)));
    EXPECT_EQ(identity->label, QStringLiteral("HOLIDAY 2023"));
    const auto isoSide = readIsoVolume(readerOver(image), 0);
    ASSERT_TRUE(isoSide);
    // A bridge disk also has an ISO 9660 side with its own serial, so a differing value shows that
    // the UDF side was chosen.
    EXPECT_NE(identity->serial, isoSide->serial);
}

TEST_F(UdfImage, DamagedUdfSideFallsBackToIso9660)
{
    const QByteArray intact = bridgeImage(QStringLiteral("BRIDGE"));
    if (intact.isEmpty())
        GTEST_SKIP() << "genisoimage with UDF support is not available";
    const auto isoSide = readIsoVolume(readerOver(intact), 0);
    const auto fileSet = fileSetSector(intact);
    ASSERT_TRUE(isoSide && fileSet);

    // Anchor checksum, file set tag checksum: either stops the UDF walk.
    for (const auto& [sector, offset] : {std::pair<qsizetype, qsizetype>{256, 4}, {*fileSet, 4}, {*fileSet, 0}}) {
        // Each damage starts from a fresh copy, so each case breaks exactly one thing.
        QByteArray image = intact;
        damage(image, sector, offset);
        const auto identity = readVolumeIdentity(readerOver(image));
        ASSERT_TRUE(identity) << "sector " << sector;
        // The identity still comes back, but it carries the ISO side's serial, which shows the
        // fallback.
        EXPECT_EQ(identity->serial, isoSide->serial) << "sector " << sector;
    }
}

struct FormatCase {
    const char* name;
    QStringList options;
    // Lets GoogleTest print a case by its name instead of dumping its bytes.
    friend void PrintTo(const FormatCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class FormattedUdf : public UdfImage, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormattedUdf, FileSetDescriptorGivesSerial)
{
    if (!haveTool("mkudffs"))
        GTEST_SKIP() << "mkudffs (udftools) is not installed";
    const QByteArray image = formatted(GetParam().options);
    ASSERT_FALSE(image.isEmpty());
    const auto fileSet = fileSetSector(image);
    ASSERT_TRUE(fileSet);
    const auto identity = readUdfVolume(readerOver(image), 0);
    ASSERT_TRUE(identity);
    EXPECT_EQ(static_cast<std::uint32_t>(identity->serial), lanesLowFirst(sectorOf(image, *fileSet)));
    EXPECT_EQ(identity->label, QStringLiteral("Archive Ω"));
}

INSTANTIATE_TEST_SUITE_P(
    Revisions, FormattedUdf,
    ::testing::Values(FormatCase{"Udf102", {QStringLiteral("--media-type=hd"), QStringLiteral("--udfrev=1.02")}},
                      FormatCase{"Udf201Sparable",
                                 {QStringLiteral("--media-type=cdrw"), QStringLiteral("--udfrev=2.01")}},
                      FormatCase{"Udf201Dvd", {QStringLiteral("--media-type=dvd"), QStringLiteral("--udfrev=2.01")}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CraftedUdf, FileSetIsFoundThroughEitherPartitionKind)
{
    // A 128-byte dstring: compression byte 8, then "  BD ARCHIVE" (1 + 12 = 13 bytes used), 114
    // zero bytes of padding, and a last byte of 0x0d = 13 giving the used length.
    const QByteArray label = QByteArray("\x08"
                                        "  BD ARCHIVE") +
                             QByteArray(114, '\0') + '\x0d';
    // The crafted image places the file set either directly in the partition or behind a metadata
    // partition, and both paths must reach the same sector.
    for (const bool metadata : {false, true}) {
        const QByteArray image = craftedUdfImage(metadata, label);
        const auto identity = readVolumeIdentity(readerOver(image));
        ASSERT_TRUE(identity) << "metadata partition: " << metadata;
        EXPECT_EQ(static_cast<std::uint32_t>(identity->serial), lanesLowFirst(sectorOf(image, kCraftedFileSetSector)));
        EXPECT_EQ(identity->label, QStringLiteral("BD ARCHIVE"));
    }
}

TEST(CraftedUdf, MetadataMirrorStandsInForADamagedMetadataFile)
{
    QByteArray image = craftedUdfImage(true, {});
    // The expected serial is taken from the intact file set sector, which the later damage never
    // touches.
    const std::int32_t expected = udfFileSetSerial(sectorOf(image, kCraftedFileSetSector));
    // Only the metadata file at the partition start is broken, so the reader has to go through the
    // copy 10 blocks further on.
    damage(image, kCraftedPartitionStart, 4);
    ASSERT_TRUE(readUdfVolume(readerOver(image), 0));
    EXPECT_EQ(readUdfVolume(readerOver(image), 0)->serial, expected);
    // With the mirror broken as well, no path to the file set is left.
    damage(image, kCraftedPartitionStart + 10, 0);
    EXPECT_FALSE(readUdfVolume(readerOver(image), 0));
}

TEST(CraftedUdf, BrokenLinksGiveNothing)
{
    // Each change breaks one link of the chain from anchor to file set.
    const std::vector<std::pair<const char*, std::function<void(QByteArray&)>>> breaks{
        {"file set recorded for another block",
         [](QByteArray& image) { setUdfTag(image, kCraftedFileSetSector, 256, 40); }},
        {"map table too short for the metadata map",
         [](QByteArray& image) {
             // Each of these cases changes one byte of sector 33 and then rewrites that sector's
             // tag with its own identifier and location, so that the checksum passes and only the
             // changed field is wrong.
             image[33 * kSectorSize + 264] = 6;
             setUdfTag(image, 33, 6, 33);
         }},
        {"file set in an unknown partition reference",
         [](QByteArray& image) {
             image[33 * kSectorSize + 256] = 7;
             setUdfTag(image, 33, 6, 33);
         }},
        {"block size other than a sector",
         [](QByteArray& image) {
             image[33 * kSectorSize + 213] = 2;
             setUdfTag(image, 33, 6, 33);
         }},
        {"allocation descriptors longer than the entry",
         [](QByteArray& image) {
             // Blocks 0 and 10 hold the metadata file and its mirror, and both are broken, because
             // breaking only one lets the mirror stand in for it.
             for (const qsizetype block : {0, 10}) {
                 image[(kCraftedPartitionStart + block) * kSectorSize + 214] = 0x7F;
                 setUdfTag(image, kCraftedPartitionStart + block, 266, static_cast<std::uint32_t>(block));
             }
         }},
        {"extended attributes length wrapping the offset",
         [](QByteArray& image) {
             for (const qsizetype block : {0, 10}) {
                 // The bytes read little-endian as 0xFFFFFFF0, a length that overflows when it is
                 // added to the entry's offset.
                 image.replace((kCraftedPartitionStart + block) * kSectorSize + 208, 4, "\xF0\xFF\xFF\xFF");
                 setUdfTag(image, kCraftedPartitionStart + block, 266, static_cast<std::uint32_t>(block));
             }
         }},
        {"no logical volume descriptor", [](QByteArray& image) { setUdfTag(image, 33, 8, 33); }},
    };
    for (const auto& [what, breakIt] : breaks) {
        QByteArray image = craftedUdfImage(true, {});
        breakIt(image);
        EXPECT_FALSE(readVolumeIdentity(readerOver(image))) << what;
    }
}

TEST(CraftedUdf, RandomDamageToDescriptorsNeverCrashes)
{
    // Fields that hold lengths, offsets and block numbers are where a
    // damaged medium could steer a reader outside its buffers; the seed is
    // fixed so that a failure repeats.
    std::mt19937 random(20240115);
    const QByteArray intact = craftedUdfImage(true, {});
    const qsizetype sectors[] = {
        16, 17, 32, 33, 34, 256, kCraftedPartitionStart, kCraftedPartitionStart + 10, kCraftedFileSetSector};
    // Each round makes 4 random byte changes within the first 512 bytes of the listed descriptor
    // sectors; 3000 rounds make 12000 changes in all.
    std::uniform_int_distribution<std::size_t> pickSector(0, std::size(sectors) - 1);
    std::uniform_int_distribution<qsizetype> pickOffset(0, 511);
    std::uniform_int_distribution<int> pickByte(0, 255);
    for (int round = 0; round < 3000; ++round) {
        QByteArray image = intact;
        for (int change = 0; change < 4; ++change) {
            const qsizetype sector = sectors[pickSector(random)];
            image[sector * kSectorSize + pickOffset(random)] = static_cast<char>(pickByte(random));
            // Half of the rounds reseal the tags, so the damage gets past the checksums.
            if (round % 2 == 0 && sector != 16 && sector != 17)
                resealUdfTag(image, sector);
        }
        // The result is ignored: a round passes as long as the call returns without crashing.
        readVolumeIdentity(readerOver(image));
    }
}

TEST_F(UdfImage, IncrementallyWrittenDiskIsNotFollowed)
{
    if (!haveTool("mkudffs"))
        GTEST_SKIP() << "mkudffs (udftools) is not installed";
    // A virtual allocation table sits at the end of the written area; this
    // layer does not follow it and must say so instead of guessing.
    for (const char* media : {"--media-type=cdr", "--media-type=bdr"}) {
        const QByteArray image = formatted({QString::fromLatin1(media), QStringLiteral("--udfrev=2.50")});
        ASSERT_FALSE(image.isEmpty()) << media;
        // Both the UDF reader and the combined identity must give nothing, so no other reading of
        // the disk can stand in.
        EXPECT_FALSE(readUdfVolume(readerOver(image), 0)) << media;
        EXPECT_FALSE(readVolumeIdentity(readerOver(image))) << media;
    }
}

TEST_F(UdfImage, TruncatedOrGarbledMediaGiveNothing)
{
    if (!haveTool("mkudffs"))
        GTEST_SKIP() << "mkudffs (udftools) is not installed";
    const QByteArray image = formatted({QStringLiteral("--media-type=dvd"), QStringLiteral("--udfrev=2.01")});
    ASSERT_FALSE(image.isEmpty());
    const auto fileSet = fileSetSector(image);
    ASSERT_TRUE(fileSet);
    // The cuts fall inside sector 17 of the recognition area, well before sector 256, one byte
    // short of the end of sector 256, and partway into the file set sector.
    for (const qsizetype cut : {qsizetype{17 * kSectorSize + 100}, qsizetype{200 * kSectorSize},
                                qsizetype{256 * kSectorSize + 2047}, *fileSet * kSectorSize + 1500}) {
        EXPECT_FALSE(readVolumeIdentity(readerOver(image.left(cut)))) << "cut at " << cut;
    }
    // Every byte of the anchor and the file set descriptor garbled at once.
    QByteArray garbled = image;
    // The anchor at sector 256 and the file set sector are both overwritten entirely with 0xEE.
    for (const qsizetype sector : {qsizetype{256}, *fileSet})
        garbled.replace(sector * kSectorSize, kSectorSize, QByteArray(kSectorSize, '\xEE'));
    EXPECT_FALSE(readVolumeIdentity(readerOver(garbled)));
}

TEST(UdfFileSetSerial, LaneZeroIsTheLowestByte)
{
    // A bare file set descriptor tag (identifier 256, version 2, checksum 3)
    // with 0x90 as the high byte of its serial number field: lanes 3, 1, 2
    // and 0x90, so the serial is 0x90020103, a negative value.
    QByteArray block(kSectorSize, '\0');
    block[1] = 1;
    block[2] = 2;
    block[4] = 3;
    block[7] = static_cast<char>(0x90);
    // 0x90020103 is 2416050435 as an unsigned value; minus 2^32 it is -1878916861 as an int32.
    EXPECT_EQ(udfFileSetSerial(block), -1878916861);
    // A block one byte shorter than a sector gives 0 instead of being read.
    EXPECT_EQ(udfFileSetSerial(block.left(2047)), 0);
}

TEST(UdfRecognition, NeedsAnNsrDescriptor)
{
    // Each sector gets its five-byte identifier at bytes 1 to 5 and a version byte of 1 at byte 6.
    const auto vrs = [](std::vector<QByteArray> ids) {
        std::vector<QByteArray> sectors;
        for (const QByteArray& id : ids) {
            QByteArray sector(kSectorSize, '\0');
            sector.replace(1, 5, id);
            sector[6] = 1;
            sectors.push_back(sector);
        }
        return imageWithDescriptors(sectors);
    };
    EXPECT_TRUE(hasUdfRecognitionSequence(readerOver(vrs({"BEA01", "NSR02", "TEA01"})), 0));
    // Descriptors with identifier CD001 may come before BEA01 without breaking the sequence.
    EXPECT_TRUE(hasUdfRecognitionSequence(readerOver(vrs({"CD001", "CD001", "BEA01", "NSR03", "TEA01"})), 0));
    EXPECT_FALSE(hasUdfRecognitionSequence(readerOver(vrs({"BEA01", "TEA01"})), 0));
    // An unknown identifier ends the sequence before the NSR02 that follows it is reached.
    EXPECT_FALSE(hasUdfRecognitionSequence(readerOver(vrs({"CD001", "XXXXX", "NSR02"})), 0));
    // Cut 10 bytes into sector 17, so the sequence runs out before any NSR descriptor.
    EXPECT_FALSE(hasUdfRecognitionSequence(readerOver(vrs({"BEA01"}).left(17 * kSectorSize + 10)), 0));
}

struct DstringCase {
    const char* name;
    QByteArray field;
    QString text;
    friend void PrintTo(const DstringCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class Dstring : public ::testing::TestWithParam<DstringCase> {};

TEST_P(Dstring, DecodesItsOwnLengthOnly)
{
    EXPECT_EQ(decodeDstring(GetParam().field), GetParam().text);
}

namespace {

// Builds a dstring field: the content, zero bytes up to fieldSize - 1, and a last byte holding the
// used length. For example, "\x08DISK 1 " has 8 bytes, so it gets 16 - 1 - 8 = 7 zeros and a final
// byte of 8.
QByteArray dstring(QByteArray content, qsizetype fieldSize = 16)
{
    const auto used = static_cast<char>(content.size());
    content += QByteArray(fieldSize - 1 - content.size(), '\0');
    return content + used;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Fields, Dstring,
                         ::testing::Values(DstringCase{"EightBit",
                                                       dstring("\x08"
                                                               "DISK 1 "),
                                                       QStringLiteral("DISK 1 ")},
                                           DstringCase{"EightBitLatin1",
                                                       dstring("\x08"
                                                               "\xC5rhus"),
                                                       QStringLiteral("Århus")},
                                           DstringCase{"SixteenBit", dstring(QByteArray("\x10\x03\xA9\x00 \x00X", 7)),
                                                       QStringLiteral("Ω X")},
                                           DstringCase{"UdfTwoSixtyEightBit",
                                                       dstring("\xFE"
                                                               "BD"),
                                                       QStringLiteral("BD")},
                                           DstringCase{"UdfTwoSixtySixteenBit", dstring(QByteArray("\xFF\x00Z", 3)),
                                                       QStringLiteral("Z")},
                                           DstringCase{"PaddingAfterLengthIgnored",
                                                       dstring("\x08"
                                                               "AB")
                                                           .replace(5, 3, "XYZ"),
                                                       QStringLiteral("AB")},
                                           DstringCase{"ZeroLength", QByteArray(16, '\0'), QString()},
                                           DstringCase{"LengthPastField",
                                                       QByteArray("\x08"
                                                                  "ABC",
                                                                  4) +
                                                           QByteArray(11, '\0') + '\x20',
                                                       QString()},
                                           DstringCase{"UnknownCompression",
                                                       dstring("\x07"
                                                               "ABC"),
                                                       QString()},
                                           DstringCase{"TooShort", QByteArray("\x08", 1), QString()}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });
