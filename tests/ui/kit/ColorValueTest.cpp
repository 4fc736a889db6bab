/*
 * Checks the numeric colour encoding. A literal colour packs blue, green and red into the low
 * three bytes, with red lowest, and resolves to that QColor. Values with the top bit set refer to
 * system colours, which are resolved through the QPalette passed in. A system number that no
 * colour uses resolves to black.
 */
#include "ui/kit/ColorValue.h"

#include <QPalette>

#include <gtest/gtest.h>

using namespace orvandel;

TEST(ColorValue, LiteralColoursKeepRedInTheLowestByte)
{
    // Red 0, green 60 and blue 116 give 116 × 65536 + 60 × 256 = 7,617,536, which is 0x00743C00,
    // so blue sits in the third byte and red in the lowest.
    EXPECT_EQ(rgbColorValue(0, 60, 116), 116u * 65536u + 60u * 256u);
    EXPECT_EQ(resolveColor(0x00743C00u, QPalette()), QColor(0, 60, 116));
    EXPECT_EQ(resolveColor(0, QPalette()), QColor(0, 0, 0));
}

TEST(ColorValue, TheStoredNegativeNumbersAreSystemColourReferences)
{
    // These negative ints, cast to ColorValue, wrap round to values with the top bit set, and must
    // equal the system colour values for WindowFrame and ButtonText.
    EXPECT_EQ(static_cast<ColorValue>(-2147483642), systemColorValue(SystemColor::WindowFrame));
    EXPECT_EQ(static_cast<ColorValue>(-2147483630), systemColorValue(SystemColor::ButtonText));
    EXPECT_TRUE(isSystemColorValue(static_cast<ColorValue>(-2147483642)));
    EXPECT_FALSE(isSystemColorValue(rgbColorValue(255, 255, 255)));
}

TEST(ColorValue, SystemColoursFollowThePalette)
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(7, 8, 9));

    const struct {
        ColorValue value;
        QColor expected;
    } cases[] = {
        {systemColorValue(SystemColor::WindowBackground), QColor(1, 2, 3)},
        {systemColorValue(SystemColor::ButtonText), QColor(4, 5, 6)},
        {systemColorValue(SystemColor::WindowFrame), QColor(0, 0, 0)},
        {0x80000063u, QColor(0, 0, 0)}, // a number no scheme defines
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveColor(c.value, palette), c.expected) << std::hex << c.value;
}
