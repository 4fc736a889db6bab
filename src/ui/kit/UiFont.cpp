/*
 * Builds the interface font at a point size and weight, asking for Tahoma with a sans-serif
 * fallback.
 */
#include "ui/kit/UiFont.h"

namespace orvandel {

QFont uiFont(double pointSize, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace orvandel
