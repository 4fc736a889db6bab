/*
 * Tests that cleanSearchTerm strips %, _, ' and " and then the outer spaces, keeping every other
 * character, and that a term needs more than two characters to be searchable.
 */
#include "search/SearchTerm.h"

#include <gtest/gtest.h>

using namespace orvandel;

TEST(SearchTerm, RemovesWildcardsAndQuotesThenOuterSpaces)
{
    EXPECT_EQ(cleanSearchTerm(QStringLiteral("  a%b_c  ")), QStringLiteral("abc"));
    EXPECT_EQ(cleanSearchTerm(QStringLiteral("it's")), QStringLiteral("its"));
    EXPECT_EQ(cleanSearchTerm(QStringLiteral("\"best of\"")), QStringLiteral("best of"));
    EXPECT_EQ(cleanSearchTerm(QStringLiteral(" %_'\" ")), QString());
    EXPECT_EQ(cleanSearchTerm(QStringLiteral("[x]*?#")), QStringLiteral("[x]*?#"));
}

TEST(SearchTerm, NeedsMoreThanTwoCharacters)
{
    // "a'b" cleans to "ab", and two characters are too few.
    EXPECT_FALSE(isSearchableTerm(cleanSearchTerm(QStringLiteral("a'b"))));
    EXPECT_FALSE(isSearchableTerm(QString()));
    EXPECT_TRUE(isSearchableTerm(QStringLiteral("abc")));
}
