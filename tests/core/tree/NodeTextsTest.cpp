/*
 * Checks the text shown for a disk's tree node: the custom label when it is not empty, else the
 * volume label, then the serial in brackets, with a marker added when the disk's reading did not
 * finish.
 */
#include "core/tree/NodeTexts.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvandel;

struct DiskTextCase {
    std::int32_t serial;
    const char* label;
    const char* customLabel;
    const char* expected;
};

class DiskNodeText : public ::testing::TestWithParam<DiskTextCase> {};

TEST_P(DiskNodeText, ShowsCustomLabelElseVolumeLabelThenSerial)
{
    const DiskTextCase& c = GetParam();
    const DiskRecord disk{DiskId(1), c.serial, QString::fromUtf8(c.label), QString::fromUtf8(c.customLabel)};
    EXPECT_EQ(diskNodeText(disk), QString::fromUtf8(c.expected));
}

// The serial prints as signed decimal, down to the smallest 32-bit value, and a custom label is
// used exactly as given, so " spaced " leaves two spaces before the bracket.
INSTANTIATE_TEST_SUITE_P(
    Disks, DiskNodeText,
    ::testing::Values(DiskTextCase{-1234, "BACKUP01", "", "BACKUP01 [-1234]"},
                      DiskTextCase{-1234, "BACKUP01", "Photos 2004", "Photos 2004 [-1234]"},
                      DiskTextCase{-1, "ALLBITS", "", "ALLBITS [-1]"},
                      DiskTextCase{std::numeric_limits<std::int32_t>::min(), "TOP", "", "TOP [-2147483648]"},
                      DiskTextCase{305419896, "[No Label]", " spaced ", " spaced  [305419896]"}),
    [](const ::testing::TestParamInfo<DiskTextCase>& param) { return "Case" + std::to_string(param.index); });

// A disk whose reading did not finish looked like any other in the tree.
TEST(DiskNodeText, MarksADiskWhoseReadingDidNotFinish)
{
    DiskRecord disk{DiskId(1), -1234, QStringLiteral("BACKUP01"), QStringLiteral("Photos")};
    disk.complete = false;
    EXPECT_EQ(diskNodeText(disk), QStringLiteral("Photos [-1234] (incomplete)"));
}
