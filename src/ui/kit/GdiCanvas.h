#pragma once

#include <QPoint>
#include <QRgb>

class QImage;

namespace orvandel {

// A rectangle with exclusive right and bottom edges, the way the button's drawing is laid out: (0, 0, W, H)
// covers exactly a W x H image.
struct GdiRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A solid pen.
struct Pen {
    QRgb color = 0;
    int width = 1;
};

// Pixel-exact drawing on an image with the rules the button's painters are written against: no
// antialiasing, lines that stop one pixel short of their end point, rectangles whose right and bottom edges
// lie outside them. Whatever falls outside the image is dropped. The canvas does not own the image, which
// must outlive it.
class GdiCanvas {
public:
    explicit GdiCanvas(QImage& image);

    // Paints every pixel of the thin line from `from` towards `to` except `to` itself. A pen of width w > 1
    // widens each of those pixels across the line's main direction into a run of w pixels starting w / 2
    // before it: a horizontal line of width 4 on row y covers rows y - 2 to y + 1, a vertical line of width
    // 2 on column x covers columns x - 1 and x. Along the line it covers what the thin line covers.
    void line(QPoint from, QPoint to, const Pen& pen);

    void setPixel(int x, int y, QRgb color);

    // Paints every pixel from (left, top) to (right - 1, bottom - 1).
    void fillRect(const GdiRect& rect, QRgb color);

    // Paints the rectangle's outermost ring one pixel wide: rows top and bottom - 1, columns left and
    // right - 1. An empty rectangle paints nothing.
    void frameRect(const GdiRect& rect, QRgb color);

private:
    QImage& m_image;
};

} // namespace orvandel
