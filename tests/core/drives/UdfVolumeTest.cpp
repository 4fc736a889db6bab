/*
 * Checks how a volume's serial and label are read from UDF media, and the UDF helpers behind that
 * reading. readVolumeIdentity is expected to follow UDF from the anchor at sector 256 to the file
 * set descriptor when the recognition sequence is present, and to fall back to the ISO 9660 side
 * of a bridge disc when a link fails; readUdfVolume reads the UDF side alone. The serial is the
 * byte-lane sums of the file set descriptor sector with lane 0 as the low byte, and the tests
 * compute the expected value with lanesLowFirst over a sector they find by scanning tags. Images
 * come from genisoimage or mkudffs, with the test skipped when the tool is missing, from
 * craftedUdfImage, or from a fixed od listing.
 */
#include "support/OdListing.h"
#include "support/VolumeFixtures.h"

#include "core/drives/IsoVolume.h"
#include "core/drives/UdfVolume.h"

#include <QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// Tag identifier that marks a file set descriptor.
constexpr std::uint16_t kFileSetTag = 256;

// Finds the file set by scanning every sector for its tag, apart from the chain the reader
// follows, so a reader that lands on another sector gives a different serial.
std::optional<qsizetype> fileSetSector(const QByteArray& image)
{
    return findSector(image, 0, [](const QByteArray& s) { return hasUdfTag(s, kFileSetTag); });
}

class UdfImage : public ::testing::Test {
protected:
    // Writes the source tree into tree/ and masters it with -udf beside the ISO 9660 and Joliet
    // descriptors, giving a bridge image; returns nothing when genisoimage is missing.
    QByteArray bridgeImage(const QString& label)
    {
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
        // Every call reuses udf.img, so the previous image is removed first.
        const QString image = m_dir.filePath(QStringLiteral("udf.img"));
        QFile::remove(image);
        // mkudffs wants the encoding first and the media type before the revision.
        QStringList arguments{QStringLiteral("--utf8")};
        // Every image gets 2048-byte blocks, a label with a non-ASCII character so that decoding
        // is tested, and a size of 4096 blocks.
        arguments << options << QStringLiteral("--blocksize=2048") << QStringLiteral("--label=Archive Ω")
                  << QStringLiteral("--new-file") << image << QStringLiteral("4096");
        return makeImage(QStringLiteral("mkudffs"), arguments, image);
    }

    // Holds the generated images and the source tree for the life of the test.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(UdfImage, BridgeDiskIsReadAsUdf)
{
    // The leading spaces are expected to be trimmed from the UDF label.
    const QByteArray image = bridgeImage(QStringLiteral("  HOLIDAY 2023"));
    if (image.isEmpty())
        GTEST_SKIP() << "genisoimage with UDF support is not available";
    // The image must carry the UDF recognition sequence, or the test would not exercise UDF at
    // all.
    ASSERT_TRUE(hasUdfRecognitionSequence(readerOver(image), 0));
    const auto fileSet = fileSetSector(image);
    ASSERT_TRUE(fileSet);

    const auto identity = readVolumeIdentity(readerOver(image));
    ASSERT_TRUE(identity);
    // The signed serial is cast to unsigned for comparison with the file set's low-first lane
    // sums.
    EXPECT_EQ(static_cast<std::uint32_t>(identity->serial), lanesLowFirst(sectorOf(image, *fileSet)));
    EXPECT_EQ(identity->label, QStringLiteral("HOLIDAY 2023"));
    const auto isoSide = readIsoVolume(readerOver(image), 0);
    ASSERT_TRUE(isoSide);
    // Different serials show that the UDF side was chosen over the ISO 9660 side.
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
        QByteArray image = intact;
        damage(image, sector, offset);
        const auto identity = readVolumeIdentity(readerOver(image));
        ASSERT_TRUE(identity) << "sector " << sector;
        // Each kind of damage must give the ISO 9660 serial rather than no identity.
        EXPECT_EQ(identity->serial, isoSide->serial) << "sector " << sector;
    }
}

// One mkudffs run; the name labels the instantiated test, and PrintTo shows it in failure output.
struct FormatCase {
    const char* name;
    QStringList options;
    friend void PrintTo(const FormatCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class FormattedUdf : public UdfImage, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormattedUdf, FileSetDescriptorGivesSerial)
{
    if (!haveTool("mkudffs"))
        GTEST_SKIP() << "mkudffs (udftools) is not installed";
    // The options choose the media type and revision. The serial must equal the file set sector's
    // low-first lane sums, and the label must come back intact through --utf8.
    const QByteArray image = formatted(GetParam().options);
    ASSERT_FALSE(image.isEmpty());
    const auto fileSet = fileSetSector(image);
    ASSERT_TRUE(fileSet);
    const auto identity = readUdfVolume(readerOver(image), 0);
    ASSERT_TRUE(identity);
    EXPECT_EQ(static_cast<std::uint32_t>(identity->serial), lanesLowFirst(sectorOf(image, *fileSet)));
    EXPECT_EQ(identity->label, QStringLiteral("Archive Ω"));
}

// Covers a hard-disk layout at revision 1.02 and two layouts at 2.01, one of them for rewritable
// CDs with a sparable partition; each instance is named after its case, such as Udf102.
INSTANTIATE_TEST_SUITE_P(
    Revisions, FormattedUdf,
    ::testing::Values(FormatCase{"Udf102", {QStringLiteral("--media-type=hd"), QStringLiteral("--udfrev=1.02")}},
                      FormatCase{"Udf201Sparable",
                                 {QStringLiteral("--media-type=cdrw"), QStringLiteral("--udfrev=2.01")}},
                      FormatCase{"Udf201Dvd", {QStringLiteral("--media-type=dvd"), QStringLiteral("--udfrev=2.01")}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CraftedUdf, FileSetIsFoundThroughEitherPartitionKind)
{
    // A 128-byte dstring: compression byte 8, the 12 characters "  BD ARCHIVE", 114 zero bytes and
    // a final length byte of 13, which counts the compression byte plus the 12 characters. The
    // label read back drops the leading spaces.
    const QByteArray label = QByteArray("\x08"
                                        "  BD ARCHIVE") +
                             QByteArray(114, '\0') + '\x0d';
    // The same file set must be reached once through a plain partition and once through a metadata
    // partition.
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
    // With a metadata partition, the test treats the entry at the partition start as the metadata
    // file and the entry 10 blocks in as its mirror.
    QByteArray image = craftedUdfImage(true, {});
    const std::int32_t expected = udfFileSetSerial(sectorOf(image, kCraftedFileSetSector));
    // Damaging the first entry's checksum leaves the mirror, which must give the same serial.
    damage(image, kCraftedPartitionStart, 4);
    ASSERT_TRUE(readUdfVolume(readerOver(image), 0));
    EXPECT_EQ(readUdfVolume(readerOver(image), 0)->serial, expected);
    // Once the mirror's tag is damaged as well, no path to the file set remains.
    damage(image, kCraftedPartitionStart + 10, 0);
    EXPECT_FALSE(readUdfVolume(readerOver(image), 0));
}

// Every change ends with setUdfTag, given the tag identifier and location to write; the first case
// writes location 40, which is not the file set's own block. Sector 33 holds the logical volume
// descriptor (tag 6), and entries inside the partition use tag 266 with a location relative to the
// partition start. The last case retags sector 33 with identifier 8, so the sequence holds no
// logical volume descriptor.
TEST(CraftedUdf, BrokenLinksGiveNothing)
{
    // Each change breaks one link of the chain from anchor to file set.
    const std::vector<std::pair<const char*, std::function<void(QByteArray&)>>> breaks{
        {"file set recorded for another block",
         [](QByteArray& image) { setUdfTag(image, kCraftedFileSetSector, 256, 40); }},
        {"map table too short for the metadata map",
         [](QByteArray& image) {
             // Byte 264 starts the map table length; 6 bytes leaves room for one type 1 map but
             // not for the metadata map.
             image[33 * kSectorSize + 264] = 6;
             setUdfTag(image, 33, 6, 33);
         }},
        {"file set in an unknown partition reference",
         [](QByteArray& image) {
             // Bytes 256 and 257 hold the partition reference of the file set's location; 7 names
             // no partition map.
             image[33 * kSectorSize + 256] = 7;
             setUdfTag(image, 33, 6, 33);
         }},
        {"block size other than a sector",
         [](QByteArray& image) {
             // Byte 213 is the second byte of the little-endian block size at 212, so 2048
             // (0x0800) becomes 0x0200, which is 512.
             image[33 * kSectorSize + 213] = 2;
             setUdfTag(image, 33, 6, 33);
         }},
        {"allocation descriptors longer than the entry",
         [](QByteArray& image) {
             // Both the metadata file entry and its mirror are changed, so the mirror cannot
             // rescue the read. Byte 214 is the third byte of the allocation descriptor length at
             // 212, which makes that length at least 0x7F0000.
             for (const qsizetype block : {0, 10}) {
                 image[(kCraftedPartitionStart + block) * kSectorSize + 214] = 0x7F;
                 setUdfTag(image, kCraftedPartitionStart + block, 266, static_cast<std::uint32_t>(block));
             }
         }},
        {"extended attributes length wrapping the offset",
         [](QByteArray& image) {
             // Bytes 208 to 211 hold the extended attributes length; F0 FF FF FF read
             // little-endian is 0xFFFFFFF0, and adding it to a 32-bit offset wraps that offset.
             for (const qsizetype block : {0, 10}) {
                 image.replace((kCraftedPartitionStart + block) * kSectorSize + 208, 4, "\xF0\xFF\xFF\xFF");
                 setUdfTag(image, kCraftedPartitionStart + block, 266, static_cast<std::uint32_t>(block));
             }
         }},
        {"no logical volume descriptor", [](QByteArray& image) { setUdfTag(image, 33, 8, 33); }},
    };
    // Each case starts from a fresh image, so exactly one break applies.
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
    // The recognition sequence at 16 and 17, sectors 32 to 34 including the logical volume
    // descriptor, the anchor, both metadata file entries and the file set.
    const qsizetype sectors[] = {
        16, 17, 32, 33, 34, 256, kCraftedPartitionStart, kCraftedPartitionStart + 10, kCraftedFileSetSector};
    std::uniform_int_distribution<std::size_t> pickSector(0, std::size(sectors) - 1);
    // Only the first 512 bytes of a sector are hit, where every descriptor field these tests touch
    // lies.
    std::uniform_int_distribution<qsizetype> pickOffset(0, 511);
    std::uniform_int_distribution<int> pickByte(0, 255);
    // 3000 rounds of four single-byte changes each; the recognition-sequence sectors 16 and 17
    // carry no tag and are never resealed.
    for (int round = 0; round < 3000; ++round) {
        QByteArray image = intact;
        for (int change = 0; change < 4; ++change) {
            const qsizetype sector = sectors[pickSector(random)];
            image[sector * kSectorSize + pickOffset(random)] = static_cast<char>(pickByte(random));
            // Half of the rounds reseal the tags, so the damage gets past the checksums.
            if (round % 2 == 0 && sector != 16 && sector != 17)
                resealUdfTag(image, sector);
        }
        // The result is ignored: the test passes as long as no read leaves the image, which only a
        // crash or a memory checker would reveal.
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
        // Both write-once media at revision 2.50 must give nothing, from the UDF reader and from
        // readVolumeIdentity alike.
        const QByteArray image = formatted({QString::fromLatin1(media), QStringLiteral("--udfrev=2.50")});
        ASSERT_FALSE(image.isEmpty()) << media;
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
    // The cuts fall inside sector 17 of the recognition sequence, well before the anchor at sector
    // 256, one byte short of the anchor's end, and partway into the file set descriptor.
    for (const qsizetype cut : {qsizetype{17 * kSectorSize + 100}, qsizetype{200 * kSectorSize},
                                qsizetype{256 * kSectorSize + 2047}, *fileSet * kSectorSize + 1500}) {
        EXPECT_FALSE(readVolumeIdentity(readerOver(image.left(cut)))) << "cut at " << cut;
    }
    // Every byte of the anchor and the file set descriptor garbled at once.
    QByteArray garbled = image;
    // Both sectors are overwritten with 0xEE, so neither the anchor tag nor the file set tag can
    // be recognised.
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
    EXPECT_EQ(udfFileSetSerial(block), -1878916861);
    // A block one byte short of a sector gives 0.
    EXPECT_EQ(udfFileSetSerial(block.left(2047)), 0);
}

TEST(UdfRecognition, NeedsAnNsrDescriptor)
{
    // Builds one sector per identifier, each with structure type 0, the five-character identifier
    // at byte 1 and version 1 at byte 6.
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
    // NSR02 and NSR03 both count, even after the CD001 descriptors of an ISO 9660 side. There is
    // no UDF without an NSR, with an NSR after an unknown identifier and no BEA01, or when the
    // image ends 10 bytes into sector 17.
    EXPECT_TRUE(hasUdfRecognitionSequence(readerOver(vrs({"BEA01", "NSR02", "TEA01"})), 0));
    EXPECT_TRUE(hasUdfRecognitionSequence(readerOver(vrs({"CD001", "CD001", "BEA01", "NSR03", "TEA01"})), 0));
    EXPECT_FALSE(hasUdfRecognitionSequence(readerOver(vrs({"BEA01", "TEA01"})), 0));
    EXPECT_FALSE(hasUdfRecognitionSequence(readerOver(vrs({"CD001", "XXXXX", "NSR02"})), 0));
    EXPECT_FALSE(hasUdfRecognitionSequence(readerOver(vrs({"BEA01"}).left(17 * kSectorSize + 10)), 0));
}

struct DstringCase {
    const char* name;
    QByteArray field;
    QString text;
    friend void PrintTo(const DstringCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class Dstring : public ::testing::TestWithParam<DstringCase> {};

// decodeDstring takes the used length from the field's last byte and decodes only that many bytes,
// starting with the compression identifier.
TEST_P(Dstring, DecodesItsOwnLengthOnly)
{
    EXPECT_EQ(decodeDstring(GetParam().field), GetParam().text);
}

namespace {

// Pads the content to fieldSize minus one bytes and appends the used length, so "\x08DISK 1 "
// becomes its 8 bytes, 7 zeros and a last byte of 8; the content must fit in fieldSize minus one.
QByteArray dstring(QByteArray content, qsizetype fieldSize = 16)
{
    const auto used = static_cast<char>(content.size());
    content += QByteArray(fieldSize - 1 - content.size(), '\0');
    return content + used;
}

} // namespace

// Compression 8 and 254 read one Latin-1 byte per character, while 16 and 255 read big-endian
// pairs, such as 03 A9 for Ω. Bytes after the used length are ignored. A zero length, a length
// byte of 32 in a 16-byte field, compression 7 or a one-byte field each give an empty string.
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

namespace {

// Sectors 0 to 256 of a UDF 2.01 file system mkudffs (udftools 2.3) wrote:
//   mkudffs --utf8 --media-type=hd --udfrev=2.01 --blocksize=2048
//     --label='REF UDF' --uuid=0123456789abcdef --vsid='0123456789abcdefREF SET'
//     --lvid='REF UDF' --fsid='REF FILES' --new-file ref.udf 300
// with every sector but the recognition sequence (16-18), the main volume
// descriptor sequence (20-25), the file set descriptor (37) and the anchor
// (256) cleared, listed with `od -A x -t x1z`.
const char* const kMkudffsVolume = R"dump(
000000 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
008000 00 42 45 41 30 31 01 00 00 00 00 00 00 00 00 00  >.BEA01..........<
008010 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
008800 00 4e 53 52 30 33 01 00 00 00 00 00 00 00 00 00  >.NSR03..........<
008810 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
009000 00 54 45 41 30 31 01 00 00 00 00 00 00 00 00 00  >.TEA01..........<
009010 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00a000 01 00 03 00 a7 00 01 00 20 7d f0 01 14 00 00 00  >........ }......<
00a010 01 00 00 00 00 00 00 00 08 52 45 46 20 55 44 46  >.........REF UDF<
00a020 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
00a030 00 00 00 00 00 00 00 08 01 00 01 00 02 00 03 00  >................<
00a040 01 00 00 00 01 00 00 00 08 30 31 32 33 34 35 36  >.........0123456<
00a050 37 38 39 61 62 63 64 65 66 30 31 32 33 34 35 36  >789abcdef0123456<
00a060 37 38 39 61 62 63 64 65 66 52 45 46 20 53 45 54  >789abcdefREF SET<
00a070 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00a0c0 00 00 00 00 00 00 00 28 00 4f 53 54 41 20 43 6f  >.......(.OSTA Co<
00a0d0 6d 70 72 65 73 73 65 64 20 55 6e 69 63 6f 64 65  >mpressed Unicode<
00a0e0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00a100 00 00 00 00 00 00 00 00 00 4f 53 54 41 20 43 6f  >.........OSTA Co<
00a110 6d 70 72 65 73 73 65 64 20 55 6e 69 63 6f 64 65  >mpressed Unicode<
00a120 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00a150 00 00 00 00 00 00 00 00 00 2a 4c 69 6e 75 78 20  >.........*Linux <
00a160 6d 6b 75 64 66 66 73 20 32 2e 33 00 00 00 00 00  >mkudffs 2.3.....<
00a170 00 00 00 00 00 00 00 00 00 10 ea 07 0c 0d 01 2b  >...............+<
00a180 37 1a 37 4e 00 2a 4c 69 6e 75 78 20 55 44 46 46  >7.7N.*Linux UDFF<
00a190 53 00 00 00 00 00 00 00 00 00 00 00 04 05 00 00  >S...............<
00a1a0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00a1e0 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00  >................<
00a1f0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00a800 06 00 03 00 3c 00 01 00 01 6d ae 01 15 00 00 00  >....<....m......<
00a810 02 00 00 00 00 4f 53 54 41 20 43 6f 6d 70 72 65  >.....OSTA Compre<
00a820 73 73 65 64 20 55 6e 69 63 6f 64 65 00 00 00 00  >ssed Unicode....<
00a830 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00a850 00 00 00 00 08 52 45 46 20 55 44 46 00 00 00 00  >.....REF UDF....<
00a860 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00a8d0 00 00 00 08 00 08 00 00 00 2a 4f 53 54 41 20 55  >.........*OSTA U<
00a8e0 44 46 20 43 6f 6d 70 6c 69 61 6e 74 00 00 00 00  >DF Compliant....<
00a8f0 01 02 00 00 00 00 00 00 00 08 00 00 01 00 00 00  >................<
00a900 00 00 00 00 00 00 00 00 06 00 00 00 01 00 00 00  >................<
00a910 00 2a 4c 69 6e 75 78 20 55 44 46 46 53 00 00 00  >.*Linux UDFFS...<
00a920 00 00 00 00 00 00 00 00 04 05 00 00 00 00 00 00  >................<
00a930 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00a9b0 00 20 00 00 fc 00 00 00 01 06 01 00 00 00 00 00  >. ..............<
00a9c0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00b000 05 00 03 00 42 00 01 00 2d 05 f0 01 16 00 00 00  >....B...-.......<
00b010 03 00 00 00 01 00 00 00 00 2b 4e 53 52 30 33 00  >.........+NSR03.<
00b020 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00b040 00 08 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
00b050 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00b0b0 00 00 00 00 00 00 00 00 04 00 00 00 24 00 00 00  >............$...<
00b0c0 d8 00 00 00 00 2a 4c 69 6e 75 78 20 55 44 46 46  >.....*Linux UDFF<
00b0d0 53 00 00 00 00 00 00 00 00 00 00 00 04 05 00 00  >S...............<
00b0e0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00b800 07 00 03 00 02 00 01 00 4d 83 10 00 17 00 00 00  >........M.......<
00b810 04 00 00 00 01 00 00 00 00 d0 00 00 01 01 00 00  >................<
00b820 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00c000 04 00 03 00 c4 00 01 00 bb f8 f0 01 18 00 00 00  >................<
00c010 05 00 00 00 00 2a 55 44 46 20 4c 56 20 49 6e 66  >.....*UDF LV Inf<
00c020 6f 00 00 00 00 00 00 00 00 00 00 00 01 02 04 05  >o...............<
00c030 00 00 00 00 00 4f 53 54 41 20 43 6f 6d 70 72 65  >.....OSTA Compre<
00c040 73 73 65 64 20 55 6e 69 63 6f 64 65 00 00 00 00  >ssed Unicode....<
00c050 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00c070 00 00 00 00 08 52 45 46 20 55 44 46 00 00 00 00  >.....REF UDF....<
00c080 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00c0f0 00 00 00 08 00 00 00 00 00 00 00 00 00 00 00 00  >................<
00c100 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00c160 00 2a 4c 69 6e 75 78 20 55 44 46 46 53 00 00 00  >.*Linux UDFFS...<
00c170 00 00 00 00 00 00 00 00 04 05 00 00 00 00 00 00  >................<
00c180 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
00c800 08 00 03 00 16 00 01 00 00 00 f0 01 19 00 00 00  >................<
00c810 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
012800 00 01 03 00 93 00 01 00 f6 a6 f0 01 01 00 00 00  >................<
012810 00 10 ea 07 0c 0d 01 2b 37 1a 37 4e 03 00 03 00  >.......+7.7N....<
012820 01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00  >................<
012830 00 4f 53 54 41 20 43 6f 6d 70 72 65 73 73 65 64  >.OSTA Compressed<
012840 20 55 6e 69 63 6f 64 65 00 00 00 00 00 00 00 00  > Unicode........<
012850 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
012870 08 52 45 46 20 55 44 46 00 00 00 00 00 00 00 00  >.REF UDF........<
012880 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
0128e0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 08  >................<
0128f0 00 4f 53 54 41 20 43 6f 6d 70 72 65 73 73 65 64  >.OSTA Compressed<
012900 20 55 6e 69 63 6f 64 65 00 00 00 00 00 00 00 00  > Unicode........<
012910 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
012930 08 52 45 46 20 46 49 4c 45 53 00 00 00 00 00 00  >.REF FILES......<
012940 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0a  >................<
012950 08 43 6f 70 79 72 69 67 68 74 00 00 00 00 00 00  >.Copyright......<
012960 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0a  >................<
012970 08 41 62 73 74 72 61 63 74 00 00 00 00 00 00 00  >.Abstract.......<
012980 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 09  >................<
012990 00 08 00 00 03 00 00 00 00 00 00 00 00 00 00 00  >................<
0129a0 00 2a 4f 53 54 41 20 55 44 46 20 43 6f 6d 70 6c  >.*OSTA UDF Compl<
0129b0 69 61 6e 74 00 00 00 00 01 02 00 00 00 00 00 00  >iant............<
0129c0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
0129d0 00 08 00 00 02 00 00 00 00 00 00 00 00 00 00 00  >................<
0129e0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
080000 02 00 03 00 f8 00 01 00 91 6f f0 01 00 01 00 00  >.........o......<
080010 00 80 00 00 14 00 00 00 00 80 00 00 1b 01 00 00  >................<
080020 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
080800
)dump";

} // namespace

TEST(FormattedUdfBytes, SerialIsKnownFromTheBytesAlone)
{
    // The other serial checks take their expected value from the same lane
    // sums the code uses, so a wrong lane order or sector would pass them.
    // Here the value was worked out outside this code, from the bytes above:
    // `od -An -v -t u1 -w4 sector | awk '{for(i=1;i<=4;i++)
    // s[i]=(s[i]+$i)%256}'` over the file set descriptor (sector 37) gives
    // the lane sums fe 09 b6 f0; lane 0 is the serial's low byte, so the
    // serial is 0xF0B609FE = -256505346.
    const QByteArray image = bytesFromOdListing(kMkudffsVolume);
    // bytesFromOdListing repeats the row before each * up to the next address. The listing ends at
    // 0x80800, which is 257 × 2048, so the image holds sectors 0 to 256.
    ASSERT_EQ(image.size(), 257 * kSectorSize);
    const auto identity = readVolumeIdentity(readerOver(image));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->serial, -256505346);
    // REF UDF was given both as --label and as --lvid, so either descriptor would yield it.
    EXPECT_EQ(identity->label, QStringLiteral("REF UDF"));
}
