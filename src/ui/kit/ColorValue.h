#pragma once

#include <QColor>

#include <cstdint>

class QPalette;

namespace orvandel {

// A colour as the button's properties store it: 0x00BBGGRR for a literal colour (red in the lowest byte),
// or 0x800000nn for a reference to system colour number nn, resolved only when it is drawn so that the
// button follows the colour scheme.
using ColorValue = std::uint32_t;

// The system colours the button refers to.
enum class SystemColor : std::uint32_t {
    WindowBackground = 5,
    WindowFrame = 6,
    ButtonText = 18,
};

constexpr ColorValue rgbColorValue(int red, int green, int blue)
{
    return static_cast<ColorValue>(blue) << 16 | static_cast<ColorValue>(green) << 8 |
           static_cast<ColorValue>(red);
}

constexpr ColorValue systemColorValue(SystemColor color)
{
    return 0x80000000u | static_cast<ColorValue>(color);
}

constexpr bool isSystemColorValue(ColorValue value)
{
    return (value & 0xFF000000u) == 0x80000000u;
}

// The colour to paint for value. A literal colour is taken as it stands (any high byte other than the
// system-colour mark is ignored). Window background resolves to the palette's Base and button text to its
// ButtonText (both of the active group); window frame is black, as in the classic and XP schemes; any other
// system colour number resolves to black, which is what the platform reports for a number it does not know.
QColor resolveColor(ColorValue value, const QPalette& palette);

} // namespace orvandel
