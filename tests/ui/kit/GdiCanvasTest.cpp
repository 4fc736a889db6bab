/*
 * Draws into small white RGB32 images and compares the list of pixels in ink against the expected
 * list. The cases cover lines that leave out their end point, pens wider than one pixel that
 * spread across the line and not along it, rectangles that leave out their right and bottom edges,
 * and drawing that falls outside the image, which is dropped, including on a null image.
 */
#include "ui/kit/GdiCanvas.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace orvandel;

namespace {

constexpr QRgb paper = qRgb(255, 255, 255);
constexpr QRgb ink = qRgb(10, 20, 30);

QImage blank(int width, int height)
{
    // Format_RGB32 stores each pixel as a QRgb, so pixel() can be compared exactly with ink.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(paper);
    return image;
}

// The pixels in ink, as "x,y" texts in row order, so a failure shows exactly which pixels differ.
std::vector<std::string> inked(const QImage& image)
{
    std::vector<std::string> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == ink)
                pixels.push_back(std::to_string(x) + "," + std::to_string(y));
    return pixels;
}

} // namespace

TEST(GdiCanvas, ALineStopsShortOfItsEndPoint)
{
    const struct {
        QPoint from;
        QPoint to;
        std::vector<std::string> pixels;
    } cases[] = {
        {{1, 2}, {4, 2}, {"1,2", "2,2", "3,2"}},
        {{4, 2}, {1, 2}, {"2,2", "3,2", "4,2"}},
        {{3, 1}, {3, 2}, {"3,1"}},
        {{3, 1}, {3, 1}, {}},
        {{0, 0}, {3, 3}, {"0,0", "1,1", "2,2"}},
    };
    for (const auto& c : cases) {
        QImage image = blank(6, 5);
        GdiCanvas(image).line(c.from, c.to, Pen{ink, 1});
        EXPECT_EQ(inked(image), c.pixels) << "line from " << c.from.x() << "," << c.from.y();
    }
}

TEST(GdiCanvas, AWidePenSpreadsAcrossTheLineAndNotAlongIt)
{
    QImage image = blank(6, 8);
    GdiCanvas canvas(image);
    // A pen 4 wide on row 3 covers rows 1 to 4, which is two rows above the line and one below.
    // Along the line it still covers only x from 1 to 3.
    canvas.line({1, 3}, {4, 3}, Pen{ink, 4});
    EXPECT_EQ(inked(image), (std::vector<std::string>{"1,1", "2,1", "3,1", "1,2", "2,2", "3,2", "1,3", "2,3",
                                                      "3,3", "1,4", "2,4", "3,4"}));

    image = blank(6, 8);
    // A pen 2 wide on the vertical line at x = 2 covers x = 1 and 2, and only row 5, because the
    // end point 6 is left out.
    canvas.line({2, 5}, {2, 6}, Pen{ink, 2});
    EXPECT_EQ(inked(image), (std::vector<std::string>{"1,5", "2,5"}));
}

TEST(GdiCanvas, RectanglesLeaveOutTheirRightAndBottomEdges)
{
    QImage image = blank(6, 5);
    // The expected pixels show the four numbers act as left, top, right and bottom, with right and
    // bottom left out: {1,1,3,3} fills x and y from 1 to 2.
    GdiCanvas(image).fillRect({1, 1, 3, 3}, ink);
    EXPECT_EQ(inked(image), (std::vector<std::string>{"1,1", "2,1", "1,2", "2,2"}));

    image = blank(6, 5);
    // The frame covers x from 0 to 3 and y from 0 to 2, and leaves row 1's inside pixels, 1 and 2,
    // unpainted.
    GdiCanvas(image).frameRect({0, 0, 4, 3}, ink);
    EXPECT_EQ(inked(image),
              (std::vector<std::string>{"0,0", "1,0", "2,0", "3,0", "0,1", "3,1", "0,2", "1,2", "2,2", "3,2"}));

    image = blank(6, 5);
    GdiCanvas(image).frameRect({2, 2, 2, 4}, ink);
    // Left and right are both 2, so the rectangle has no width and nothing is inked.
    EXPECT_TRUE(inked(image).empty());
}

TEST(GdiCanvas, DrawingOffTheImageIsDropped)
{
    QImage image = blank(3, 3);
    GdiCanvas canvas(image);
    // Only the part of the line inside the 3 × 3 image is kept, row 1 from x 0 to 2. The pixels at
    // (-1,0) and (3,3) lie outside and change nothing, and the rectangle from -2 to 1 inks only
    // (0,0).
    canvas.line({-5, 1}, {10, 1}, Pen{ink, 1});
    canvas.setPixel(-1, 0, ink);
    canvas.setPixel(3, 3, ink);
    canvas.fillRect({-2, -2, 1, 1}, ink);
    EXPECT_EQ(inked(image), (std::vector<std::string>{"0,0", "0,1", "1,1", "2,1"}));

    QImage empty;
    // A canvas on a null image accepts drawing calls and leaves the image null.
    GdiCanvas nothing(empty);
    nothing.line({0, 0}, {5, 0}, Pen{ink, 1});
    nothing.frameRect({0, 0, 5, 5}, ink);
    EXPECT_TRUE(empty.isNull());
}
