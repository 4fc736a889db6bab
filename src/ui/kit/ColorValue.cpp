/*
 * Turns a stored colour value into a QColor: literal values are unpacked byte by byte, and system
 * colour numbers are looked up in the given palette.
 */
#include "ui/kit/ColorValue.h"

#include <QPalette>

namespace orvandel {

QColor resolveColor(ColorValue value, const QPalette& palette)
{
    if (!isSystemColorValue(value))
        return QColor(int(value & 0xFFu), int(value >> 8 & 0xFFu), int(value >> 16 & 0xFFu));

    // Masking off the high byte leaves the bare colour number.
    switch (static_cast<SystemColor>(value & 0x00FFFFFFu)) {
    case SystemColor::WindowBackground:
        return palette.color(QPalette::Active, QPalette::Base);
    case SystemColor::ButtonText:
        return palette.color(QPalette::Active, QPalette::ButtonText);
    case SystemColor::WindowFrame:
        break;
    }
    return QColor(0, 0, 0);
}

} // namespace orvandel
