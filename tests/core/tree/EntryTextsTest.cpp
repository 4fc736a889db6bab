/*
 * Tests the text helpers for catalogue entries. They cover sizeText's choice of unit and its
 * locale-formatted rounding, and parentPath. They also cover the information texts built for a
 * stored entry and for a search hit, with every line ending in CRLF, and pathTextOf, which turns
 * the Address line of such a text into a path prefixed with X:.
 */
#include "core/catalogue/EntryPaths.h"
#include "core/catalogue/NameSearch.h"
#include "core/text/SizeText.h"
#include "core/tree/EntryTexts.h"

#include <gtest/gtest.h>

using namespace orvandel;

struct SizeCase {
    double bytes;
    const char* text;
};

class SizeText : public ::testing::TestWithParam<SizeCase> {};

// The English locale is fixed, so the grouping comma and decimal point in the expected texts do
// not depend on the machine's locale.
TEST_P(SizeText, ChoosesTheUnitThenRoundsInTheLocalesFormat)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(sizeText(GetParam().bytes, english), QString::fromUtf8(GetParam().text));
}

// Below 1024 the count prints whole, with grouping, and a negative count stays in bytes. The unit
// is chosen before rounding: 1024 × 1024 - 1 bytes is 1023.999 KB and prints as 1,024.00 KB rather
// than 1.00 MB. 5e9 / 1024³ = 4.656 gives 4.66 GB, and a size of 1024⁴ or more gives an empty
// text.
INSTANTIATE_TEST_SUITE_P(
    Counts, SizeText,
    ::testing::Values(SizeCase{0, "0 b"}, SizeCase{1023, "1,023 b"}, SizeCase{-5, "-5 b"},
                      SizeCase{1024, "1.00 KB"}, SizeCase{1536, "1.50 KB"},
                      SizeCase{1024.0 * 1024 - 1, "1,024.00 KB"}, SizeCase{1024.0 * 1024, "1.00 MB"},
                      SizeCase{1024.0 * 1024 * 1024, "1.00 GB"}, SizeCase{5'000'000'000.0, "4.66 GB"},
                      SizeCase{1024.0 * 1024 * 1024 * 1024, ""}),
    [](const ::testing::TestParamInfo<SizeCase>& param) { return "Case" + std::to_string(param.index); });

TEST(SizeText, FollowsTheLocalesSeparators)
{
    // German swaps the separators: a comma for decimals and a dot for grouping.
    EXPECT_EQ(sizeText(1536, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("1,50 KB"));
    EXPECT_EQ(sizeText(1023.0 * 1024 * 1024, QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("1.023,00 MB"));
}

// Drops the last backslash segment, except that a path with a single segment, or with no
// separator, comes back unchanged rather than empty.
TEST(ParentPath, GivesTheParentOrThePathItself)
{
    EXPECT_EQ(parentPath(QStringLiteral("\\Music\\Rock\\a.mp3")), QStringLiteral("\\Music\\Rock"));
    EXPECT_EQ(parentPath(QStringLiteral("\\Music\\Rock")), QStringLiteral("\\Music"));
    EXPECT_EQ(parentPath(QStringLiteral("\\Music")), QStringLiteral("\\Music"));
    EXPECT_EQ(parentPath(QStringLiteral("no separator")), QStringLiteral("no separator"));
}

TEST(InformationText, FileHasSizeLineAndEndsEveryLineWithCrLf)
{
    // Fields in order: serial, disk id, name, date, full path, type, size.
    const EntryRecord entry{42, DiskId(7), QStringLiteral("a.mp3"), QStringLiteral("1/2/2003 4:05:06 AM"),
                            QStringLiteral("\\Music\\a.mp3"), EntryType::File, 1536};
    const QString text = entryInformationText(entry, QStringLiteral("7"), QStringLiteral("BACKUP01"),
                                              QStringLiteral("Photos [-12]"), QLocale(QLocale::English));
    // The size line shows 1536 bytes as 1.50 KB through sizeText. The disk key, disk name and
    // custom label are printed exactly as passed.
    EXPECT_EQ(text, QStringLiteral("File Name: a.mp3\r\nDate: 1/2/2003 4:05:06 AM\r\nFile Size: 1.50 KB\r\n"
                                   "Type: File\r\nAddress: \\Music\\a.mp3\r\nArchive Serial: 42\r\nDisk ID: 7\r\n"
                                   "Disk Name: BACKUP01\r\nCustom Label [Serial]: Photos [-12]\r\n"));
    // pathTextOf keeps only the Address line's path, with X: before it and its CRLF.
    EXPECT_EQ(pathTextOf(text), QStringLiteral("X:\\Music\\a.mp3\r\n"));
}

TEST(InformationText, DirectoryHasNoSizeLineAndSearchShowsTheSerialAlone)
{
    SearchHit hit;
    hit.entry = {9, DiskId(3), QStringLiteral("Music"), QStringLiteral("1/2/2003"), QStringLiteral("\\Music"),
                 EntryType::Directory, 0};
    // Disk fields: id, serial, name, custom label.
    hit.disk = {DiskId(3), -1234, QStringLiteral("BACKUP01"), QStringLiteral("Photos")};
    const QString text = searchInformationText(hit, QLocale(QLocale::English));
    EXPECT_FALSE(text.contains(QLatin1String("File Size: ")));
    EXPECT_TRUE(text.contains(QLatin1String("Type: Directory\r\n")));
    // A search hit's label line shows only the serial, -1234, even though the disk has the label
    // Photos.
    EXPECT_TRUE(text.endsWith(QLatin1String("Disk Name: BACKUP01\r\nCustom Label [Serial]: -1234\r\n")));
    EXPECT_EQ(pathTextOf(text), QStringLiteral("X:\\Music\r\n"));
}

// The information panel showed nothing amiss for an entry of a disk whose
// reading did not finish.
TEST(InformationText, SearchResultOfAnIncompleteDiskSaysSo)
{
    SearchHit hit;
    hit.entry = {9, DiskId(3), QStringLiteral("a"), QStringLiteral("1/2/2003"), QStringLiteral("\\a"),
                 EntryType::File, 1};
    // The fifth field, false here, marks the disk's reading as unfinished, and the label line
    // gains " (incomplete)".
    hit.disk = {DiskId(3), -1234, QStringLiteral("BACKUP01"), QStringLiteral("Photos"), false};
    EXPECT_TRUE(searchInformationText(hit, QLocale(QLocale::English))
                    .endsWith(QLatin1String("Custom Label [Serial]: -1234 (incomplete)\r\n")));
}

TEST(PathText, StopsAtTheFirstFollowingMarker)
{
    // Of two Address lines, only the first is taken.
    EXPECT_EQ(pathTextOf(QStringLiteral("Address: \\a\r\nAddress: \\b\r\nArchive Serial: 1")),
              QStringLiteral("X:\\a\r\n"));
    // With no Address line the result is the bare prefix.
    EXPECT_EQ(pathTextOf(QStringLiteral("no address")), QStringLiteral("X:"));
}
