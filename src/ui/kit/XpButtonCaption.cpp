/*
 * Draws a button caption centred on an image. The text is measured wrapped to the image's width,
 * then drawn in a band centred vertically whose edges are rounded half to even.
 */
#include "ui/kit/XpButtonCaption.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace orvandel {

namespace {

constexpr int captionFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
constexpr double metresPerInch = 0.0254;

} // namespace

int roundHalfToEven(double value)
{
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double rounded = floor;
    // A half goes to whichever of floor and floor + 1 is even: -2.5 has floor -3, which is odd, so
    // it gives -2.
    if (fraction > 0.5)
        rounded = floor + 1.0;
    else if (fraction == 0.5)
        rounded = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
    return static_cast<int>(rounded);
}

QRect captionBand(QSize size, int textHeight)
{
    const double middle = size.height() * 0.5;
    const double half = textHeight * 0.5;
    // Rounding each edge on its own can narrow the band: H 20 and text 13 give a top of 3.5,
    // rounded to 4, and a bottom of 16.5, rounded to 16, so the band is 12 high.
    const int top = roundHalfToEven(middle - half);
    const int bottom = roundHalfToEven(middle + half);
    return QRect(0, top, size.width(), bottom - top);
}

void DrawCaption(QImage& surface, const CaptionLook& look)
{
    if (surface.isNull() || look.caption.isEmpty())
        return;

    // The font's point size turns into pixels at the image's resolution, so give the image the widget's.
    const int dotsPerMetre = qRound(look.logicalDpi / metresPerInch);
    surface.setDotsPerMeterX(dotsPerMetre);
    surface.setDotsPerMeterY(dotsPerMetre);

    QPainter painter(&surface);
    painter.setFont(look.font);
    painter.setPen(look.color);
    const QRect whole(QPoint(0, 0), surface.size());
    const int textHeight = painter.boundingRect(whole, captionFlags, look.caption).height();
    painter.drawText(captionBand(surface.size(), textHeight), captionFlags, look.caption);
}

} // namespace orvandel
