// Names and dates on images as Linux shows them when it mounts the image.

#include "core/images/ImageNames.h"
#include "core/images/ImageUdfTree.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <array>

using namespace orvandel;

TEST(ImageNames, JolietNamesLoseTheirVersionAndClosingDots)
{
    const struct {
        const char* recorded;
        const char* shown;
    } cases[] = {
        {"Report.pdf;1", "Report.pdf"},
        {"Report.pdf", "Report.pdf"},
        {"notes.;1", "notes"},       // version first, then the dot it leaves
        {"ends with dots...", "ends with dots"},
        {".", "."},                  // never the first character
        {"..", "."},
        {";1", ";1"},                // nothing would be left before the version
        {"a;1", "a"},
        {"a;2", "a;2"},              // only version 1 is taken off
        {"Café;1", "Café"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jolietNameAsMounted(QString::fromUtf8(c.recorded)), QString::fromUtf8(c.shown)) << c.recorded;
}

TEST(ImageNames, PrimaryNamesAreLowerCasedWithoutVersion)
{
    const struct {
        QByteArray recorded;
        QByteArray shown;
    } cases[] = {
        {"README.TXT;1", "readme.txt"},
        {"NOEXT.;1", "noext"},
        {"DOCS", "docs"},
        {"A;B;1", "a.b"},             // an inner ';' becomes '.'
        {"DIR.D", "dir.d"},
        {QByteArray("NUL\0REST", 8), "nul"},
        {"ACORN/X", "acorn.x"},
        {"ONLY;2", "only.2"},          // a version other than 1 stays, as a dot
        {";1", ""},                    // maps to nothing: the kernel skips it
    };
    for (const auto& c : cases)
        EXPECT_EQ(primaryNameAsMounted(c.recorded), c.shown) << c.recorded.constData();
}

namespace {

// A UDF file entry (tag 261) or extended file entry (tag 266) holding one
// modification time, with a valid tag checksum.
std::array<unsigned char, 2048> entryWithStamp(std::uint16_t tag, std::uint16_t typeAndZone, int year, int month,
                                               int day, int hour, int minute, int second)
{
    std::array<unsigned char, 2048> block{};
    block[0] = static_cast<unsigned char>(tag & 0xFF);
    block[1] = static_cast<unsigned char>(tag >> 8);
    const std::size_t at = tag == 261 ? 84 : 92;
    block[at] = static_cast<unsigned char>(typeAndZone & 0xFF);
    block[at + 1] = static_cast<unsigned char>(typeAndZone >> 8);
    block[at + 2] = static_cast<unsigned char>(year & 0xFF);
    block[at + 3] = static_cast<unsigned char>(year >> 8);
    block[at + 4] = static_cast<unsigned char>(month);
    block[at + 5] = static_cast<unsigned char>(day);
    block[at + 6] = static_cast<unsigned char>(hour);
    block[at + 7] = static_cast<unsigned char>(minute);
    block[at + 8] = static_cast<unsigned char>(second);
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4)
            sum += block[static_cast<std::size_t>(i)];
    block[4] = static_cast<unsigned char>(sum);
    return block;
}

std::int64_t utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch();
}

} // namespace

TEST(ImageNames, UdfEntryDatesApplyTheirTimeZoneAsLinuxDoes)
{
    const struct {
        const char* what;
        std::uint16_t tag;
        std::uint16_t typeAndZone;
        std::int64_t expected;
    } cases[] = {
        {"file entry in UTC", 261, 0x1000, utc(2004, 5, 6, 7, 8, 9)},
        {"extended entry in UTC", 266, 0x1000, utc(2004, 5, 6, 7, 8, 9)},
        {"local time two hours east", 261, 0x1000 | 120, utc(2004, 5, 6, 5, 8, 9)},
        {"local time five hours west", 261, 0x1000 | (0x1000 - 300), utc(2004, 5, 6, 12, 8, 9)},
        {"offset not recorded", 261, 0x1000 | (0x1000 - 2047), utc(2004, 5, 6, 7, 8, 9)},
        {"type 0 ignores the offset", 261, 0x0000 | 120, utc(2004, 5, 6, 7, 8, 9)},
    };
    for (const auto& c : cases) {
        const auto block = entryWithStamp(c.tag, c.typeAndZone, 2004, 5, 6, 7, 8, 9);
        EXPECT_EQ(udfEntryModified(block.data(), block.size()), c.expected) << c.what;
    }
}

TEST(ImageNames, UdfBlocksThatAreNoFileEntryGiveNoDate)
{
    auto block = entryWithStamp(261, 0x1000, 2004, 5, 6, 7, 8, 9);
    block[4] ^= 0xFF; // checksum broken
    EXPECT_FALSE(udfEntryModified(block.data(), block.size()));

    const auto directoryTag = entryWithStamp(257, 0x1000, 2004, 5, 6, 7, 8, 9);
    EXPECT_FALSE(udfEntryModified(directoryTag.data(), directoryTag.size()));

    const auto impossible = entryWithStamp(261, 0x1000, 2004, 13, 40, 7, 8, 9);
    EXPECT_FALSE(udfEntryModified(impossible.data(), impossible.size()));
}

// Names from the image libraries as text: one name never takes another's
// path, and a name cut to nothing at a NUL still has one.
TEST(ImageNames, RecordedNamesAreEscapedWhereTheyCannotStandAsText)
{
    const struct {
        QByteArray recorded;
        const char* shown; // UTF-8
    } cases[] = {
        {"Report.pdf", "Report.pdf"},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},
        {"a\\b", "a/5Cb"},     // would split into a folder a and a file b
        {"1/2 size", "1/2F2 size"},
        {"caf\xe9", "caf/E9"}, // not UTF-8
        {"", "/00"},           // the name began with NUL
    };
    for (const auto& c : cases)
        EXPECT_EQ(recordedNameAsText(c.recorded), QString::fromUtf8(c.shown)) << c.recorded.toHex().constData();
}
