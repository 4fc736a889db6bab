/*
 * Tests how a volume's serial and label are read from the ISO 9660 volume descriptors of a disc
 * image. readVolumeIdentity takes a reader callback and an optional session start, and scans the
 * descriptors from the sixteenth sector of that session. It takes a Joliet supplementary
 * descriptor over the primary, wherever in the set the Joliet one sits, and stops at the
 * terminator or at the first descriptor that does not hold up. The serial is isoDescriptorSerial
 * of the chosen sector: four byte lanes, each summed modulo 256, with lane 0 as the high byte. The
 * label goes through tidyVolumeLabel. The cases come from real mastering tools when they are
 * installed, from descriptors built by hand, and from a fixed listing whose serials were worked
 * out outside this code.
 */
#include "support/OdListing.h"
#include "support/VolumeFixtures.h"

#include "core/drives/IsoVolume.h"
#include "core/drives/VolumeIdentity.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// An image written by a real mastering tool from a small tree.
class MasteredIso : public ::testing::Test {
protected:
    // Each call writes the source tree again into the fixture's own directory and lists the tree
    // as the last argument, after the caller's options and -o image. Every caller treats an empty
    // result as a failed run.
    QByteArray master(const char* program, const QStringList& options)
    {
        writeSourceTree(m_dir.filePath(QStringLiteral("tree")));
        const QString image = m_dir.filePath(QStringLiteral("disk.iso"));
        QStringList arguments = options;
        arguments << QStringLiteral("-o") << image << m_dir.filePath(QStringLiteral("tree"));
        return makeImage(QString::fromLatin1(program), arguments, image);
    }

    QTemporaryDir m_dir;
};

// Asking for a whole sector keeps a short read at the end of the image from matching. Type 1 and
// the standard identifier "CD001" in bytes 1 to 5 mark the primary descriptor.
bool isPrimary(const QByteArray& sector)
{
    return sector.size() == kSectorSize && sector[0] == 1 && sector.mid(1, 5) == "CD001";
}

} // namespace

TEST_F(MasteredIso, JolietDescriptorGivesSerialAndLabel)
{
    if (!haveTool("genisoimage"))
        GTEST_SKIP() << "genisoimage is not installed";
    // The leading spaces in the -V value check that the label loses them on the way out.
    const QByteArray image =
        master("genisoimage", {QStringLiteral("-quiet"), QStringLiteral("-J"), QStringLiteral("-R"),
                               QStringLiteral("-V"), QStringLiteral("  MY DISK")});
    ASSERT_FALSE(image.isEmpty());
    // The search starts at sector 16, where the descriptor set begins. Type 2 is a supplementary
    // descriptor, which genisoimage writes only for -J.
    const auto joliet = findSector(image, 16, [](const QByteArray& s) { return s.size() == kSectorSize && s[0] == 2; });
    const auto primary = findSector(image, 16, isPrimary);
    ASSERT_TRUE(joliet && primary);
    // The two descriptors differ, so the serial shows which one was chosen.
    ASSERT_NE(lanesHighFirst(sectorOf(image, *joliet)), lanesHighFirst(sectorOf(image, *primary)));

    // The serial has to equal the Joliet sector's lane sums and not the primary's, which the
    // assertion above keeps apart.
    const auto identity = readVolumeIdentity(readerOver(image));
    ASSERT_TRUE(identity);
    EXPECT_EQ(static_cast<std::uint32_t>(identity->serial), lanesHighFirst(sectorOf(image, *joliet)));
    EXPECT_EQ(identity->label, QStringLiteral("MY DISK"));
}

TEST_F(MasteredIso, WithoutJolietThePrimaryDescriptorCounts)
{
    if (!haveTool("genisoimage"))
        GTEST_SKIP() << "genisoimage is not installed";
    // Without -J only the primary descriptor is written, and it sits at sector 16 itself.
    const QByteArray image = master("genisoimage", {QStringLiteral("-quiet"), QStringLiteral("-R"),
                                                    QStringLiteral("-V"), QStringLiteral("PLAIN_DISK")});
    ASSERT_FALSE(image.isEmpty());
    const auto identity = readVolumeIdentity(readerOver(image));
    ASSERT_TRUE(identity);
    EXPECT_EQ(static_cast<std::uint32_t>(identity->serial), lanesHighFirst(sectorOf(image, 16)));
    EXPECT_EQ(identity->label, QStringLiteral("PLAIN_DISK"));
}

TEST_F(MasteredIso, JolietLabelIsCutToSixteenCharacters)
{
    if (!haveTool("xorriso"))
        GTEST_SKIP() << "xorriso is not installed";
    // xorriso runs in its mkisofs emulation here. The 22-character label is longer than the 16
    // UCS-2 characters that fit in a Joliet volume identifier of 32 bytes.
    const QByteArray image = master("xorriso", {QStringLiteral("-as"), QStringLiteral("mkisofs"),
                                                QStringLiteral("-quiet"), QStringLiteral("-J"), QStringLiteral("-r"),
                                                QStringLiteral("-V"), QStringLiteral("BACKUP 2024 PHOTOS MAY")});
    ASSERT_FALSE(image.isEmpty());
    const auto identity = readVolumeIdentity(readerOver(image));
    ASSERT_TRUE(identity);
    // The primary descriptor keeps all 22 characters; Joliet holds 16.
    EXPECT_EQ(identity->label, QStringLiteral("BACKUP 2024 PHOT"));
    // The Joliet sector is found with the same test the code under test uses, so that test is not
    // checked here.
    const auto joliet = findSector(image, 16, [](const QByteArray& s) { return isJolietDescriptor(s); });
    ASSERT_TRUE(joliet);
    EXPECT_EQ(static_cast<std::uint32_t>(identity->serial), lanesHighFirst(sectorOf(image, *joliet)));
}

TEST(IsoDescriptorSerial, KnownDescriptorsGiveKnownSerials)
{
    // Worked out by hand from the bytes: type, "CD001", version, "HELLO" and
    // its padding; the first lane's sum passes 127, so the serial is negative.
    const QByteArray hello = isoDescriptor(1, "HELLO");
    // -2003209892 is 0x8899715C. Byte 8 falls in lane 0, since 8 mod 4 is 0, so writing 0xC0 there
    // moves only the high byte, to 0x48. That gives 0x4899715C = 1218015580, which is positive
    // because the high byte is below 0x80.
    EXPECT_EQ(isoDescriptorSerial(hello), -2003209892);
    QByteArray positive = hello;
    positive[8] = static_cast<char>(0xC0);
    EXPECT_EQ(isoDescriptorSerial(positive), 1218015580);
    // A set holding only the primary and a terminator gives the same serial, so with no Joliet
    // descriptor the primary's lane sums are the answer.
    EXPECT_EQ(readVolumeIdentity(readerOver(imageWithDescriptors({hello, isoDescriptor(255, {})})))->serial,
              -2003209892);
}

TEST(IsoDescriptorSerial, LaneSumsWrapAtEveryByte)
{
    QByteArray allSet(kSectorSize, static_cast<char>(0xFF));
    // 512 bytes of 0xFF per lane sum to 0 modulo 256; adding 0xFF to each
    // lane once more leaves every lane at 0xFF.
    EXPECT_EQ(isoDescriptorSerial(allSet), 0);
    // With bytes 0 to 3 cleared, each lane holds 511 bytes of 0xFF. 511 × 255 is 1 modulo 256, so
    // every lane is 0x01 and the serial is 0x01010101.
    allSet[0] = 0;
    allSet[1] = 0;
    allSet[2] = 0;
    allSet[3] = 0;
    EXPECT_EQ(isoDescriptorSerial(allSet), 0x01010101);
    QByteArray topOnly(kSectorSize, '\0');
    // Only lane 0 is 0x80, so the serial is 0x80000000, the least std::int32_t. This shows the
    // high lane's top bit becomes the sign.
    topOnly[0] = static_cast<char>(0x80);
    EXPECT_EQ(isoDescriptorSerial(topOnly), std::numeric_limits<std::int32_t>::min());
}

// The readable flag says whether readVolumeIdentity must give any answer at all. The label is
// checked only when it does.
struct DescriptorSetCase {
    const char* name;
    std::vector<QByteArray> descriptors;
    bool readable;
    QString label;
    friend void PrintTo(const DescriptorSetCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class IsoDescriptorSet : public ::testing::TestWithParam<DescriptorSetCase> {};

TEST_P(IsoDescriptorSet, ChoosesTheRightDescriptor)
{
    const auto identity = readVolumeIdentity(readerOver(imageWithDescriptors(GetParam().descriptors)));
    ASSERT_EQ(identity.has_value(), GetParam().readable);
    if (identity) {
        EXPECT_EQ(identity->label, GetParam().label);
    }
}

namespace {

// Each UTF-16 code unit becomes two bytes, high byte first, which is the big-endian order Joliet
// identifiers use. A character outside the BMP would give two units.
QByteArray ucs2(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes += static_cast<char>(c.unicode() >> 8);
        bytes += static_cast<char>(c.unicode() & 0xFF);
    }
    return bytes;
}

// The identifier is padded with UCS-2 spaces to 32 bytes, which is 16 characters. The level string
// is the escape sequence that marks Joliet: "%/@", "%/C" and "%/E" are levels 1 to 3, and the
// default is level 3.
QByteArray jolietDescriptor(const QString& label, const char* level = "%/E")
{
    QByteArray id = ucs2(label);
    while (id.size() < 32)
        id += ucs2(QStringLiteral(" "));
    return isoDescriptor(2, id, level);
}

// Byte 6 is the descriptor version. Because the descriptor is taken by value, the caller's bytes
// stay as they were.
QByteArray withVersion(QByteArray descriptor, char version)
{
    descriptor[6] = version;
    return descriptor;
}

// Type 255 is the set terminator. Nothing after it is read.
const QByteArray kTerminator = isoDescriptor(255, {});

} // namespace

// Among the cases, a descriptor with a bad version stops the scan but keeps a primary already
// seen. A terminator first, or a set with no primary, yields no answer even when a Joliet
// descriptor or a later primary exists. The "%/F" escape is not Joliet, so the primary's label
// stands.
INSTANTIATE_TEST_SUITE_P(
    Sets, IsoDescriptorSet,
    ::testing::Values(
        DescriptorSetCase{"JolietLevel1",
                          {isoDescriptor(1, "P"), jolietDescriptor(QStringLiteral("J"), "%/@"), kTerminator},
                          true,
                          QStringLiteral("J")},
        DescriptorSetCase{"JolietLevel2",
                          {isoDescriptor(1, "P"), jolietDescriptor(QStringLiteral("J"), "%/C"), kTerminator},
                          true,
                          QStringLiteral("J")},
        DescriptorSetCase{"JolietBeforePrimary",
                          {jolietDescriptor(QStringLiteral("Ærø 2€")), isoDescriptor(1, "P"), kTerminator},
                          true,
                          QStringLiteral("Ærø 2€")},
        DescriptorSetCase{"OtherEscapeIsNotJoliet",
                          {isoDescriptor(1, "P"), jolietDescriptor(QStringLiteral("J"), "%/F"), kTerminator},
                          true,
                          QStringLiteral("P")},
        DescriptorSetCase{"JolietAfterTerminatorIgnored",
                          {isoDescriptor(1, "P"), kTerminator, jolietDescriptor(QStringLiteral("J"))},
                          true,
                          QStringLiteral("P")},
        DescriptorSetCase{
            "JolietAfterWrongVersionIgnored",
            {isoDescriptor(1, "P"), withVersion(isoDescriptor(0, {}), 2), jolietDescriptor(QStringLiteral("J"))},
            true,
            QStringLiteral("P")},
        DescriptorSetCase{
            "LeadingSpacesGo", {isoDescriptor(1, "  MY DISK"), kTerminator}, true, QStringLiteral("MY DISK")},
        DescriptorSetCase{"SpacesOnlyAreNoLabel", {isoDescriptor(1, ""), kTerminator}, true, QString()},
        DescriptorSetCase{"NulPaddingGoes",
                          {isoDescriptor(1, QByteArray("DATA\0\0\0\0", 8) + QByteArray(24, '\0')), kTerminator},
                          true,
                          QStringLiteral("DATA")},
        DescriptorSetCase{"NoDescriptors", {}, false, QString()},
        DescriptorSetCase{"TerminatorFirst", {kTerminator, isoDescriptor(1, "P")}, false, QString()},
        DescriptorSetCase{"WrongVersion", {withVersion(isoDescriptor(1, "P"), 2)}, false, QString()},
        DescriptorSetCase{
            "WrongIdentifier", {QByteArray(isoDescriptor(1, "P")).replace(1, 5, "CD002")}, false, QString()},
        DescriptorSetCase{
            "SupplementaryOnly", {jolietDescriptor(QStringLiteral("J"), "%/F"), kTerminator}, false, QString()},
        DescriptorSetCase{"TruncatedPrimary", {isoDescriptor(1, "P").left(1000)}, false, QString()},
        DescriptorSetCase{
            "Garbage", {QByteArray(kSectorSize, '\xA7'), QByteArray(kSectorSize, '\x01')}, false, QString()}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(IsoDescriptorSet, StartsAtTheSessionsSixteenthSector)
{
    const QByteArray firstSession = imageWithDescriptors({isoDescriptor(1, "FIRST"), kTerminator});
    // The first session is padded to exactly 100 sectors, so the second session's descriptors
    // start at sector 116, which is 100 + 16.
    QByteArray disk = firstSession + QByteArray(100 * kSectorSize - firstSession.size(), '\0');
    disk += imageWithDescriptors({isoDescriptor(1, "SECOND"), kTerminator});
    // The second argument is the session's first sector. The scan adds 16 to it and never looks at
    // the other session's set.
    EXPECT_EQ(readVolumeIdentity(readerOver(disk), 0)->label, QStringLiteral("FIRST"));
    EXPECT_EQ(readVolumeIdentity(readerOver(disk), 100)->label, QStringLiteral("SECOND"));
}

TEST(IsoDescriptorSet, ShortReadsAnywhereNeverCrash)
{
    // Every cut of a valid image, through each descriptor, must give either
    // a full answer or none, and never read past the bytes handed over.
    const QByteArray image =
        imageWithDescriptors({isoDescriptor(1, "P"), jolietDescriptor(QStringLiteral("J")), kTerminator});
    // The first cut is one byte short of the first descriptor. Steps of 509 bytes do not divide
    // the sector size, so the cuts land at changing offsets inside each sector and at the image's
    // full length.
    for (qsizetype cut = 16 * kSectorSize - 1; cut <= image.size(); cut += 509) {
        const auto identity = readVolumeIdentity(readerOver(image.left(cut)));
        if (identity) {
            EXPECT_FALSE(identity->label.isEmpty());
        }
    }
    // A reader that hands back nothing for every sector must give no identity.
    EXPECT_FALSE(readVolumeIdentity([](std::uint32_t) { return QByteArray(); }));
}

// PrintTo shows the raw label in quotes, so leading and trailing spaces can be seen in test names.
struct TidyCase {
    QString raw;
    QString shown;
    friend void PrintTo(const TidyCase& testCase, std::ostream* out)
    {
        *out << '"' << testCase.raw.toStdString() << '"';
    }
};

class TidyVolumeLabel : public ::testing::TestWithParam<TidyCase> {};

TEST_P(TidyVolumeLabel, KeepsWhatTheSystemShows)
{
    EXPECT_EQ(tidyVolumeLabel(GetParam().raw), GetParam().shown);
}

// Only leading spaces go, and trailing ones stay. A NUL is dropped wherever it appears. A label of
// only spaces, or a null one, comes back as a null QString.
INSTANTIATE_TEST_SUITE_P(Labels, TidyVolumeLabel,
                         ::testing::Values(TidyCase{QStringLiteral("  MY DISK"), QStringLiteral("MY DISK")},
                                           TidyCase{QStringLiteral("    "), QString()},
                                           TidyCase{QStringLiteral("MY DISK  "), QStringLiteral("MY DISK  ")},
                                           TidyCase{QString::fromUtf16(u"A\0B", 3), QStringLiteral("AB")},
                                           TidyCase{QString(), QString()}));

namespace {

// Sectors 0 to 18 of an image xorriso 1.5.4 wrote with fixed dates and ids
// from a folder holding one file, a.txt ("hello\n"):
//   SOURCE_DATE_EPOCH=1577934245 xorriso -as mkisofs -quiet -J -R -V 'REF DISC'
//     -A 'ORVANDEL TEST' -p HAND -publisher NOBODY
//     --modification-date=2020010203040500 --set_all_file_dates 2020010203040500
//     -o ref.iso folder
// listed with `od -A x -t x1z`: the primary descriptor (16), the Joliet one
// (17) and the terminator (18).
const char* const kXorrisoDescriptorSet = R"dump(
000000 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
008000 01 43 44 30 30 31 01 00 20 20 20 20 20 20 20 20  >.CD001..        <
008010 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20  >                <
008020 20 20 20 20 20 20 20 20 52 45 46 20 44 49 53 43  >        REF DISC<
008030 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20  >                <
008040 20 20 20 20 20 20 20 20 00 00 00 00 00 00 00 00  >        ........<
008050 b8 00 00 00 00 00 00 b8 00 00 00 00 00 00 00 00  >................<
008060 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
008070 00 00 00 00 00 00 00 00 01 00 00 01 01 00 00 01  >................<
008080 00 08 08 00 0a 00 00 00 00 00 00 0a 15 00 00 00  >................<
008090 00 00 00 00 00 00 00 16 00 00 00 00 22 00 13 00  >............"...<
0080a0 00 00 00 00 00 13 00 08 00 00 00 00 08 00 78 01  >..............x.<
0080b0 02 03 04 05 00 02 00 00 01 00 00 01 01 00 20 20  >..............  <
0080c0 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20  >                <
*
008130 20 20 20 20 20 20 20 20 20 20 20 20 20 20 4e 4f  >              NO<
008140 42 4f 44 59 20 20 20 20 20 20 20 20 20 20 20 20  >BODY            <
008150 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20  >                <
*
0081b0 20 20 20 20 20 20 20 20 20 20 20 20 20 20 48 41  >              HA<
0081c0 4e 44 20 20 20 20 20 20 20 20 20 20 20 20 20 20  >ND              <
0081d0 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20  >                <
*
008230 20 20 20 20 20 20 20 20 20 20 20 20 20 20 4f 52  >              OR<
008240 56 41 4e 44 45 4c 20 54 45 53 54 20 20 20 20 20  >VANDEL TEST     <
008250 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20  >                <
*
008320 20 20 20 20 20 20 20 20 20 20 20 20 20 32 30 32  >             202<
008330 30 30 31 30 32 30 33 30 34 30 35 30 30 00 32 30  >0010203040500.20<
008340 32 30 30 31 30 32 30 33 30 34 30 35 30 30 00 30  >20010203040500.0<
008350 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 00  >000000000000000.<
008360 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30  >0000000000000000<
008370 00 01 00 20 20 20 20 20 20 20 20 20 20 20 20 20  >...             <
008380 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20  >                <
*
008570 20 20 20 00 00 00 00 00 00 00 00 00 00 00 00 00  >   .............<
008580 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
008800 02 43 44 30 30 31 01 00 00 20 00 20 00 20 00 20  >.CD001... . . . <
008810 00 20 00 20 00 20 00 20 00 20 00 20 00 20 00 20  >. . . . . . . . <
008820 00 20 00 20 00 20 00 20 00 52 00 45 00 46 00 20  >. . . . .R.E.F. <
008830 00 44 00 49 00 53 00 43 00 20 00 20 00 20 00 20  >.D.I.S.C. . . . <
008840 00 20 00 20 00 20 00 20 00 00 00 00 00 00 00 00  >. . . . ........<
008850 b8 00 00 00 00 00 00 b8 25 2f 45 00 00 00 00 00  >........%/E.....<
008860 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
008870 00 00 00 00 00 00 00 00 01 00 00 01 01 00 00 01  >................<
008880 00 08 08 00 0a 00 00 00 00 00 00 0a 18 00 00 00  >................<
008890 00 00 00 00 00 00 00 19 00 00 00 00 22 00 17 00  >............"...<
0088a0 00 00 00 00 00 17 00 08 00 00 00 00 08 00 78 01  >..............x.<
0088b0 02 03 04 05 00 02 00 00 01 00 00 01 01 00 00 20  >............... <
0088c0 00 20 00 20 00 20 00 20 00 20 00 20 00 20 00 20  >. . . . . . . . <
*
008930 00 20 00 20 00 20 00 20 00 20 00 20 00 20 00 4e  >. . . . . . . .N<
008940 00 4f 00 42 00 4f 00 44 00 59 00 20 00 20 00 20  >.O.B.O.D.Y. . . <
008950 00 20 00 20 00 20 00 20 00 20 00 20 00 20 00 20  >. . . . . . . . <
*
0089b0 00 20 00 20 00 20 00 20 00 20 00 20 00 20 00 48  >. . . . . . . .H<
0089c0 00 41 00 4e 00 44 00 20 00 20 00 20 00 20 00 20  >.A.N.D. . . . . <
0089d0 00 20 00 20 00 20 00 20 00 20 00 20 00 20 00 20  >. . . . . . . . <
*
008a30 00 20 00 20 00 20 00 20 00 20 00 20 00 20 00 4f  >. . . . . . . .O<
008a40 00 52 00 56 00 41 00 4e 00 44 00 45 00 4c 00 20  >.R.V.A.N.D.E.L. <
008a50 00 54 00 45 00 53 00 54 00 20 00 20 00 20 00 20  >.T.E.S.T. . . . <
008a60 00 20 00 20 00 20 00 20 00 20 00 20 00 20 00 20  >. . . . . . . . <
*
008ae0 00 20 00 00 20 00 20 00 20 00 20 00 20 00 20 00  >. .. . . . . . .<
008af0 20 00 20 00 20 00 20 00 20 00 20 00 20 00 20 00  > . . . . . . . .<
008b00 20 00 20 00 20 00 20 00 00 20 00 20 00 20 00 20  > . . . .. . . . <
008b10 00 20 00 20 00 20 00 20 00 20 00 20 00 20 00 20  >. . . . . . . . <
008b20 00 20 00 20 00 20 00 20 00 20 00 20 00 32 30 32  >. . . . . . .202<
008b30 30 30 31 30 32 30 33 30 34 30 35 30 30 00 32 30  >0010203040500.20<
008b40 32 30 30 31 30 32 30 33 30 34 30 35 30 30 00 30  >20010203040500.0<
008b50 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 00  >000000000000000.<
008b60 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30  >0000000000000000<
008b70 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
008b80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
009000 ff 43 44 30 30 31 01 00 00 00 00 00 00 00 00 00  >.CD001..........<
009010 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  >................<
*
009800
)dump";

} // namespace

TEST(MasteredDescriptors, SerialIsKnownFromTheBytesAlone)
{
    // The other serial checks take their expected value from the same lane
    // sums the code uses, so a wrong lane order or sector would pass them.
    // Here the values were worked out outside this code, from the bytes
    // above: `od -An -v -t u1 -w4 sector | awk '{for(i=1;i<=4;i++)
    // s[i]=(s[i]+$i)%256}'` sums each byte lane of a sector modulo 256, and
    // lane 0 is the serial's high byte. Sector 17 (Joliet) gives 89 a5 50 b3,
    // 0x89A550B3 = -1985654605; sector 16 (primary) gives e6 1e cb da,
    // 0xE61ECBDA = -434189350. The Joliet descriptor is the one a mounted
    // disc reports.
    const QByteArray image = bytesFromOdListing(kXorrisoDescriptorSet);
    // The listing runs to offset 0x9800, which is 19 × 2048 bytes: sectors 0 to 18, with the
    // primary descriptor at 0x8000, sector 16.
    ASSERT_EQ(image.size(), 19 * kSectorSize);
    const auto identity = readVolumeIdentity(readerOver(image));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->serial, -1985654605);
    // Both descriptors hold "REF DISC", here space-padded ASCII in the primary and UCS-2 in the
    // Joliet one, so the label alone would not show which one was read. The serial does.
    EXPECT_EQ(identity->label, QStringLiteral("REF DISC"));
    // The primary's different serial confirms that the expected value above comes from the Joliet
    // sector and not from sector 16.
    EXPECT_EQ(isoDescriptorSerial(sectorOf(image, 16)), -434189350);
}
