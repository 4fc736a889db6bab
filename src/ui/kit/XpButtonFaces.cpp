/*
 * Paints the pixel-exact looks of the hover button into an RGB32 image through GdiCanvas. The face
 * painters size and clear the surface with prepareSurface before drawing. The rings and the
 * outline work on whatever size the surface already has, so they must follow a face. Gradients are
 * integer channels that each row lowers by a fixed step until the blue channel falls below a
 * floor; after that the colour stays put.
 */
#include "ui/kit/XpButtonFaces.h"

#include "ui/kit/GdiCanvas.h"

#include <QImage>
#include <QRegion>

namespace orvandel {

namespace {

// A colour whose channels the gradients step as plain integers.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;

    QRgb value() const { return qRgb(red, green, blue); }
    // No clamping: every gradient here stops lowering at a floor well above zero, so the channels
    // stay in range.
    Rgb lowered(int byRed, int byGreen, int byBlue) const
    {
        return {red - byRed, green - byGreen, blue - byBlue};
    }
};

constexpr QRgb outline = qRgb(0, 60, 116);
constexpr QRgb cornerLight = qRgb(122, 149, 168);
constexpr QRgb cornerDark = qRgb(37, 87, 131);

constexpr Rgb normalGradientStart{255, 255, 253};
constexpr QRgb normalBottom3 = qRgb(236, 235, 230);
constexpr QRgb normalBottom2 = qRgb(226, 223, 214);
constexpr QRgb normalBottom1 = qRgb(214, 208, 197);

constexpr Rgb pressedGradientStart{239, 238, 231};
constexpr QRgb pressedTop1 = qRgb(209, 204, 192);
constexpr QRgb pressedTop2 = qRgb(220, 216, 207);
constexpr QRgb pressedBottom2 = qRgb(234, 233, 227);
constexpr QRgb pressedBottom1 = qRgb(242, 241, 238);

constexpr QRgb disabledFill = qRgb(245, 244, 234);
constexpr QRgb disabledFrame = qRgb(201, 199, 186);
constexpr QRgb disabledCorner = qRgb(216, 213, 199);
constexpr QRgb disabledInnerCorner = qRgb(234, 233, 222);

constexpr QRgb hoverTop1 = qRgb(255, 240, 207);
constexpr QRgb hoverTop2 = qRgb(253, 216, 137);
constexpr Rgb hoverOuterStart{254, 223, 154};
constexpr Rgb hoverInnerStart{252, 210, 121};
constexpr QRgb hoverBottom = qRgb(229, 151, 0);

constexpr QRgb focusTop1 = qRgb(206, 231, 251);
constexpr QRgb focusTop2 = qRgb(188, 212, 246);
constexpr Rgb focusSideStart{186, 211, 246};
constexpr QRgb focusBottomCorner = qRgb(77, 125, 193);
constexpr QRgb focusBottom = qRgb(97, 125, 229);

void prepareSurface(QImage& surface, QSize size, QRgb backColor)
{
    // An image of the right size and format is kept and only cleared; an empty size makes a null
    // image, which is left unfilled.
    if (surface.size() != size || surface.format() != QImage::Format_RGB32)
        surface = QImage(size, QImage::Format_RGB32);
    if (!surface.isNull())
        surface.fill(backColor);
}

void row(GdiCanvas& canvas, int y, int fromX, int toX, QRgb color, int penWidth = 1)
{
    canvas.line({fromX, y}, {toX, y}, Pen{color, penWidth});
}

// Paints (x, y) and (otherX, y) as the ring sides do: each a one-pixel-long vertical line.
void sidePair(GdiCanvas& canvas, int x, int otherX, int y, QRgb color, int penWidth)
{
    const Pen pen{color, penWidth};
    canvas.line({x, y}, {x, y + 1}, pen);
    canvas.line({otherX, y}, {otherX, y + 1}, pen);
}

} // namespace

void DrawNormalFace(QImage& surface, QSize size, QRgb backColor)
{
    prepareSurface(surface, size, backColor);
    GdiCanvas canvas(surface);
    const int w = size.width();
    const int h = size.height();

    Rgb color = normalGradientStart;
    // Blue starts at 253 and drops by one each row, with red and green, while it is 230 or more,
    // so from the 25th row on the colour stays (231, 231, 229); a shorter button ends lighter.
    for (int y = 3; y <= h - 3; ++y) {
        row(canvas, y, 0, w - 1, color.value());
        if (color.blue >= 230)
            color = color.lowered(1, 1, 1);
    }
    // The bottom rows are drawn after the gradient and overwrite its last two rows, H - 4 and H -
    // 3.
    row(canvas, h - 2, 0, w - 1, normalBottom1);
    row(canvas, h - 3, 0, w - 1, normalBottom2);
    row(canvas, h - 4, 0, w - 1, normalBottom3);
}

void DrawPressedFace(QImage& surface, QSize size, QRgb backColor)
{
    prepareSurface(surface, size, backColor);
    GdiCanvas canvas(surface);
    const int w = size.width();
    const int h = size.height();

    Rgb color = pressedGradientStart;
    // Each band is drawn with a four-pixel pen, one every four rows. Blue falls from 231 while it
    // is 218 or more, so from the 15th band on the colour stays (225, 224, 217).
    for (int y = 3; y <= h - 2; y += 4) {
        row(canvas, y, 0, w - 1, color.value(), 4);
        if (color.blue >= 218)
            color = color.lowered(1, 1, 1);
    }
    // The shadow and light rows come last, over the edges of the bands.
    row(canvas, 1, 0, w - 1, pressedTop1);
    row(canvas, 2, 0, w - 1, pressedTop2);
    row(canvas, h - 3, 0, w - 1, pressedBottom2);
    row(canvas, h - 2, 0, w - 1, pressedBottom1);
}

void DrawDisabledFace(QImage& surface, QSize size, QRgb backColor)
{
    prepareSurface(surface, size, backColor);
    GdiCanvas canvas(surface);
    const int w = size.width();
    const int h = size.height();

    // The frame is drawn over the fill's edge; then three pixels at each outer corner and two just
    // inside it soften the frame.
    canvas.fillRect({0, 0, w, h}, disabledFill);
    canvas.frameRect({0, 0, w, h}, disabledFrame);

    const QPoint corners[] = {{0, 1},     {1, 1},     {1, 0},     {w - 2, 0},     {w - 2, 1},     {w - 1, 1},
                              {0, h - 2}, {1, h - 2}, {1, h - 1}, {w - 1, h - 2}, {w - 2, h - 2}, {w - 2, h - 1}};
    for (const QPoint& p : corners)
        canvas.setPixel(p.x(), p.y(), disabledCorner);
    const QPoint innerCorners[] = {{1, 2},     {2, 1},     {w - 3, 1},     {w - 2, 2},
                                   {1, h - 3}, {2, h - 2}, {w - 2, h - 3}, {w - 3, h - 2}};
    for (const QPoint& p : innerCorners)
        canvas.setPixel(p.x(), p.y(), disabledInnerCorner);
}

void DrawHoverRing(QImage& surface)
{
    GdiCanvas canvas(surface);
    const int w = surface.width();
    const int h = surface.height();

    row(canvas, 1, 2, w - 2, hoverTop1);
    row(canvas, 2, 1, w - 1, hoverTop2);

    Rgb outer = hoverOuterStart;
    // The outer sides on columns 1 and W - 2 step by (1, 3, 7) while blue is 49 or more, so after
    // at most 16 steps the colour stays (238, 175, 42).
    for (int y = 2; y <= h - 3; ++y) {
        sidePair(canvas, 1, w - 2, y, outer.value(), 1);
        if (outer.blue >= 49)
            outer = outer.lowered(1, 3, 7);
    }

    Rgb inner = hoverInnerStart;
    // The inner sides on columns 2 and W - 3 step by (1, 4, 8) while blue is 57 or more, so after
    // at most 9 steps the colour stays (243, 174, 49).
    for (int y = 3; y <= h - 3; ++y) {
        sidePair(canvas, 2, w - 3, y, inner.value(), 1);
        if (inner.blue >= 57)
            inner = inner.lowered(1, 4, 8);
    }

    // The row above the bottom takes the inner colour one step past the last side pixel, and runs from
    // column 3 to the outer side on the right.
    row(canvas, h - 3, 3, w - 1, inner.value());
    row(canvas, h - 2, 2, w - 2, hoverBottom);
}

void DrawFocusRing(QImage& surface)
{
    GdiCanvas canvas(surface);
    const int w = surface.width();
    const int h = surface.height();

    row(canvas, 1, 2, w - 2, focusTop1);
    row(canvas, 2, 1, w - 1, focusTop2);

    Rgb side = focusSideStart;
    // The two-pixel sides step by (4, 3, 1) while blue is 228 or more, so after 19 steps the
    // colour stays (110, 154, 227).
    for (int y = 3; y <= h - 4; ++y) {
        sidePair(canvas, 2, w - 2, y, side.value(), 2);
        if (side.blue >= 228)
            side = side.lowered(4, 3, 1);
    }

    // The row above the bottom takes the sides' colour as it stands after the loop.
    row(canvas, h - 3, 1, w - 2, side.value());
    canvas.setPixel(2, h - 2, focusBottomCorner);
    row(canvas, h - 2, 3, w - 3, focusBottom);
    canvas.setPixel(w - 3, h - 2, focusBottomCorner);
}

void DrawBorder(QImage& surface)
{
    GdiCanvas canvas(surface);
    const int w = surface.width();
    const int h = surface.height();

    // Two light pixels beside each corner and one dark pixel diagonally inside it overwrite the
    // frame and round it off. The corner pixel itself keeps the outline colour, and RoundRegion
    // cuts it from the window shape.
    canvas.frameRect({0, 0, w, h}, outline);
    const QPoint light[] = {{0, 1},     {1, 0},     {w - 2, 0},     {w - 1, 1},
                            {0, h - 2}, {1, h - 1}, {w - 1, h - 2}, {w - 2, h - 1}};
    for (const QPoint& p : light)
        canvas.setPixel(p.x(), p.y(), cornerLight);
    const QPoint dark[] = {{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}};
    for (const QPoint& p : dark)
        canvas.setPixel(p.x(), p.y(), cornerDark);
}

QRegion RoundRegion(QSize size)
{
    const int w = size.width();
    const int h = size.height();
    QRegion shape(0, 0, w, h);
    // A 1 by 1 size loses its only pixel to the first corner.
    for (const QRect& corner : {QRect(0, 0, 1, 1), QRect(0, h - 1, 1, 1), QRect(w - 1, 0, 1, 1),
                                QRect(w - 1, h - 1, 1, 1)})
        shape -= QRegion(corner);
    return shape;
}

} // namespace orvandel
