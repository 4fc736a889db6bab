/*
 * Checks that cleanSearchTerm drops only outer spaces while keeping wildcard and quote characters,
 * that isSearchableTerm needs over two characters, and that trimSpaces removes spaces alone.
 */
#include "core/search/SearchTerm.h"
#include "core/search/SpaceTrim.h"

#include <gtest/gtest.h>

using namespace orvandel;

// The term lost every "%", "_", "'" and double quote, so names holding them
// could not be found as typed.
TEST(SearchTerm, KeepsEveryCharacterAndTakesOnlyTheOuterSpaces)
{
    EXPECT_EQ(cleanSearchTerm(QStringLiteral("  a%b_c  ")), QStringLiteral("a%b_c"));
    EXPECT_EQ(cleanSearchTerm(QStringLiteral("it's")), QStringLiteral("it's"));
    EXPECT_EQ(cleanSearchTerm(QStringLiteral("\"best of\"")), QStringLiteral("\"best of\""));
    EXPECT_EQ(cleanSearchTerm(QStringLiteral(" %_'\" ")), QStringLiteral("%_'\""));
    EXPECT_EQ(cleanSearchTerm(QStringLiteral("[x]*?#")), QStringLiteral("[x]*?#"));
    EXPECT_EQ(cleanSearchTerm(QStringLiteral("   ")), QString());
}

TEST(SearchTerm, NeedsMoreThanTwoCharacters)
{
    EXPECT_TRUE(isSearchableTerm(cleanSearchTerm(QStringLiteral("a'b"))));
    // Cleaning runs before the length check, so " ab " is judged as two characters and rejected.
    EXPECT_FALSE(isSearchableTerm(cleanSearchTerm(QStringLiteral(" ab "))));
    EXPECT_FALSE(isSearchableTerm(QString()));
    EXPECT_TRUE(isSearchableTerm(QStringLiteral("abc")));
}

TEST(TrimSpaces, RemovesOnlySpacesAtBothEnds)
{
    EXPECT_EQ(trimSpaces(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(trimSpaces(QStringLiteral("   ")), QString());
    // Only the space character is trimmed, so tabs at either end stay in the term.
    EXPECT_EQ(trimSpaces(QStringLiteral("\ttab\t")), QStringLiteral("\ttab\t"));
}
