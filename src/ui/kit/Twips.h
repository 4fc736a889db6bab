#pragma once

#include <QRect>

namespace orvandel {

// Layout positions are kept in twips, the unit the window's design uses:
// 15 twips make one pixel at 96 dpi, and Qt scales pixels on denser screens.
constexpr int twips(int value)
{
    return value / 15;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

} // namespace orvandel
