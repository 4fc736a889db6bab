#pragma once

#include <QRgb>
#include <QSize>

class QImage;
class QRegion;

namespace orvandel {

// The painters of the hover button's look. Each face first makes the surface a `size` image cleared to
// backColor (the window-background colour); the rings and the outline then draw over what the surface
// holds, with W and H taken from it. All of them paint exact pixels and nothing outside the surface.

// A vertical gradient from near white down to light grey on rows 3 to H - 3, then three darker bottom rows.
// Rows 0 to 2, the last row and the last column keep the back colour.
void DrawNormalFace(QImage& surface, QSize size, QRgb backColor);

// Bands four pixels high that darken slightly downwards, a shadow on rows 1 and 2 and a light bottom.
void DrawPressedFace(QImage& surface, QSize size, QRgb backColor);

// A flat light fill, a grey frame round the whole surface and softened grey corners.
void DrawDisabledFace(QImage& surface, QSize size, QRgb backColor);

// The orange ring shown while the pointer is over the button; drawn over the normal face.
void DrawHoverRing(QImage& surface);

// The blue ring shown while the button has the keyboard focus; drawn over the normal face.
void DrawFocusRing(QImage& surface);

// The dark blue outline round the whole surface with its corners softened by single pixels; drawn over
// every enabled face and its ring.
void DrawBorder(QImage& surface);

// The button's window shape for a surface of `size`: the whole rectangle without its four corner pixels.
// An empty size gives an empty region.
QRegion RoundRegion(QSize size);

} // namespace orvandel
