/*
 * Checks accessKeyOf against a table of captions, each paired with the key it should yield: the
 * lower-cased character after the first single ampersand, or an empty string when there is none.
 */
#include "core/text/AccessKey.h"

#include <ostream>

#include <gtest/gtest.h>

using namespace orvandel;

namespace {

struct CaptionCase {
    const char* caption;
    const char* key;
};

void PrintTo(const CaptionCase& c, std::ostream* out)
{
    *out << '"' << c.caption << '"';
}

class AccessKeyOf : public ::testing::TestWithParam<CaptionCase> {};

} // namespace

TEST_P(AccessKeyOf, TakesTheCharacterAfterTheFirstSingleAmpersand)
{
    EXPECT_EQ(accessKeyOf(QString::fromUtf8(GetParam().caption)), QString::fromUtf8(GetParam().key));
}

// A doubled ampersand is a literal one and is skipped. "A&&B&C" yields "c" and "&&&X" yields "x",
// while a trailing ampersand, as in "A&", has no character to name. "&Ärger" shows that
// lower-casing reaches letters beyond ASCII.
INSTANTIATE_TEST_SUITE_P(Captions, AccessKeyOf,
                         ::testing::Values(CaptionCase{"Find", ""}, CaptionCase{"&Find", "f"},
                                           CaptionCase{"A&&B&C", "c"}, CaptionCase{"&&&X", "x"},
                                           CaptionCase{"A&&B", ""}, CaptionCase{"A&", ""}, CaptionCase{"&", ""},
                                           CaptionCase{"", ""}, CaptionCase{"&&", ""}, CaptionCase{"Ca&ncel", "n"},
                                           // Only one ampersand past a doubled one is examined.
                                           CaptionCase{"A&&B&&C", ""}, CaptionCase{"A&&B&", ""},
                                           CaptionCase{"&Ärger", "ä"}));
