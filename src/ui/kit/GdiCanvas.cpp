/*
 * Pixel-exact drawing onto a QImage the canvas borrows. Every primitive ends in setPixel, which
 * drops any pixel outside the image, so lines and rectangles may run partly or wholly off it.
 */
#include "ui/kit/GdiCanvas.h"

#include <QImage>

#include <cstdlib>

namespace orvandel {

GdiCanvas::GdiCanvas(QImage& image) : m_image(image) {}

void GdiCanvas::setPixel(int x, int y, QRgb color)
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return;
    m_image.setPixel(x, y, color);
}

void GdiCanvas::line(QPoint from, QPoint to, const Pen& pen)
{
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int stepX = from.x() < to.x() ? 1 : -1;
    const int stepY = from.y() < to.y() ? 1 : -1;
    // The pen is widened across the axis the line mostly runs along; a 45-degree line counts as
    // horizontal.
    const bool mostlyHorizontal = dx >= -dy;
    const int width = pen.width < 1 ? 1 : pen.width;
    const int firstOffset = -(width / 2);

    int x = from.x();
    int y = from.y();
    // The error term of the integer line walk starts at dx + dy, with dy already negative; each
    // pass steps x, y or both.
    int error = dx + dy;
    // The test comes before painting, so `to` is never painted, and from == to paints nothing.
    while (x != to.x() || y != to.y()) {
        for (int offset = firstOffset; offset < firstOffset + width; ++offset) {
            if (mostlyHorizontal)
                setPixel(x, y + offset, pen.color);
            else
                setPixel(x + offset, y, pen.color);
        }
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += stepX;
        }
        // When both tests hold the step is diagonal: from (0,0) to (2,2), error 0 doubles to 0,
        // which satisfies both.
        if (doubled <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

void GdiCanvas::fillRect(const GdiRect& rect, QRgb color)
{
    // Empty or inverted rectangles paint nothing, because the loops never run.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            setPixel(x, y, color);
}

void GdiCanvas::frameRect(const GdiRect& rect, QRgb color)
{
    // Without this guard, an empty rectangle would still get its top row or left column from the
    // calls below.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // In a one-pixel-high rectangle the top and bottom rows coincide and are simply painted twice.
    fillRect({rect.left, rect.top, rect.right, rect.top + 1}, color);
    fillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
    fillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, color);
    fillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

} // namespace orvandel
