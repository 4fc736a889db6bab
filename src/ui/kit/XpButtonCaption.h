#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QImage;

namespace orvandel {

struct CaptionLook {
    QString caption; // "&" underlines the next character and "&&" shows one "&"
    QFont font;
    QColor color;
    int logicalDpi = 96; // the dots per inch the font's point size is measured in
};

// value rounded to the nearest whole number, a half going to the even neighbour (2.5 gives 2, 3.5 gives 4).
int roundHalfToEven(double value);

// The band (0, top, W, bottom) of a surface of `size` in which a caption block textHeight pixels high is
// centred vertically: top and bottom are H / 2 -+ textHeight / 2, each rounded half to even. The band is
// taller than the surface when the text is.
QRect captionBand(QSize size, int textHeight);

// Draws look.caption on the surface: wrapped at word boundaries to the surface's width, each line centred,
// the block centred vertically with captionBand and clipped to that band. Between the letters the surface
// keeps what it holds. Draws nothing on an empty surface or for an empty caption.
void DrawCaption(QImage& surface, const CaptionLook& look);

} // namespace orvandel
