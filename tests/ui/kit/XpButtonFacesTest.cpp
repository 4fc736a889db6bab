/*
 * Checks the button faces that paintButton draws, pixel by pixel, against fixed colour rules: the
 * normal gradient, the pressed bands, the disabled frame, and the hover and focus rings. It also
 * checks RoundRegion's corner cut and how chooseFace picks a face from a ButtonState. render
 * paints one face at a given size over a chosen back colour. pixelIs and contains compare only the
 * red, green and blue bytes, ignoring alpha. outlineAt gives the expected border pixel for any
 * size, so one rule serves every width and height tested.
 */
#include "ui/kit/XpButtonFaces.h"
#include "ui/kit/XpButtonLook.h"

#include <QImage>
#include <QRegion>

#include <algorithm>

#include <gtest/gtest.h>

using namespace orvandel;

namespace {

// A colour easy to tell apart. Pixels that a face leaves unpainted inside the outline show it, as
// rows 1 and 2 of the normal face do.
constexpr QRgb back = qRgb(1, 2, 3);
constexpr QRgb outline = qRgb(0, 60, 116);
constexpr QRgb cornerLight = qRgb(122, 149, 168);
constexpr QRgb cornerDark = qRgb(37, 87, 131);

QImage render(ButtonFace face, int width, int height)
{
    ButtonLook look;
    look.size = QSize(width, height);
    look.face = face;
    look.backColor = back;
    QImage surface;
    paintButton(surface, look);
    return surface;
}

std::string describe(QRgb color)
{
    return "(" + std::to_string(qRed(color)) + ", " + std::to_string(qGreen(color)) + ", " +
           std::to_string(qBlue(color)) + ")";
}

::testing::AssertionResult pixelIs(const QImage& image, int x, int y, QRgb expected)
{
    const QRgb actual = image.pixel(x, y);
    // Masking with 0xFFFFFF drops the alpha byte, so a fully opaque pixel matches a colour built
    // without alpha.
    if ((actual & 0xFFFFFFu) == (expected & 0xFFFFFFu))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe(actual)
                                         << ", expected " << describe(expected);
}

bool contains(const QImage& image, QRgb color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == (color & 0xFFFFFFu))
                return true;
    return false;
}

// The outline with its softened corners, or 0 where the outline leaves the face alone.
QRgb outlineAt(int x, int y, int w, int h)
{
    const QPoint p(x, y);
    for (const QPoint light : {QPoint(0, 1), QPoint(1, 0), QPoint(w - 2, 0), QPoint(w - 1, 1), QPoint(0, h - 2),
                               QPoint(1, h - 1), QPoint(w - 1, h - 2), QPoint(w - 2, h - 1)})
        if (p == light)
            return cornerLight;
    for (const QPoint dark : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)})
        if (p == dark)
            return cornerDark;
    // This includes the four corner pixels themselves: the image still holds outline colour there,
    // even though RoundRegion cuts them from the shape.
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
        return outline;
    return 0;
}

} // namespace

// The Find and Copy buttons: 975 x 345 twips, 65 x 23 pixels.
TEST(NormalFace, MatchesTheWorkedExampleOfA23PixelButtonPixelForPixel)
{
    constexpr int w = 65;
    constexpr int h = 23;
    const QImage image = render(ButtonFace::Normal, w, h);
    ASSERT_EQ(image.size(), QSize(w, h));

    for (int y = 0; y < h; ++y) {
        QRgb face = back;
        // Rows 3 to 18 fall one step per row from (255,255,253), so row 18 is (240,240,238). Rows
        // 19 to 21, the three rows above the bottom edge, have fixed colours. Rows 1 and 2 keep
        // the back colour.
        if (y >= 3 && y <= 18)
            face = qRgb(255 - (y - 3), 255 - (y - 3), 253 - (y - 3));
        else if (y == 19)
            face = qRgb(236, 235, 230);
        else if (y == 20)
            face = qRgb(226, 223, 214);
        else if (y == 21)
            face = qRgb(214, 208, 197);
        for (int x = 0; x < w; ++x) {
            const QRgb border = outlineAt(x, y, w, h);
            ASSERT_TRUE(pixelIs(image, x, y, border ? border : face));
        }
    }
}

TEST(NormalFace, GradientStopsAtItsDarkestRowOnTallButtons)
{
    // At height 60, row 3 + 24 = 27 reaches (231,231,229), and every later row keeps it up to row
    // 55. The fixed rows start at h - 4 = 56.
    const QImage image = render(ButtonFace::Normal, 20, 60);
    EXPECT_TRUE(pixelIs(image, 10, 26, qRgb(232, 232, 230)));
    EXPECT_TRUE(pixelIs(image, 10, 27, qRgb(231, 231, 229)));
    EXPECT_TRUE(pixelIs(image, 10, 55, qRgb(231, 231, 229)));
    EXPECT_TRUE(pixelIs(image, 10, 56, qRgb(236, 235, 230)));
}

TEST(NormalFace, HasNoGradientRowsBelowSixPixels)
{
    // At height 5 the three fixed rows fill rows 1 to 3, leaving no room for the gradient, whose
    // first colour must not appear anywhere.
    const QImage image = render(ButtonFace::Normal, 12, 5);
    EXPECT_TRUE(pixelIs(image, 5, 1, qRgb(236, 235, 230)));
    EXPECT_TRUE(pixelIs(image, 5, 2, qRgb(226, 223, 214)));
    EXPECT_TRUE(pixelIs(image, 5, 3, qRgb(214, 208, 197)));
    EXPECT_FALSE(contains(image, qRgb(255, 255, 253)));
}

TEST(PressedFace, DarkensBandByBandWithAShadowOnTop)
{
    constexpr int w = 20;
    constexpr int h = 23;
    // Rows 1 and 2 are a shadow. From row 3, bands of four rows each get one step darker: rows 3
    // to 6 are (239,238,231), rows 7 to 10 are (238,237,230), and so on. Rows 20 and 21 have fixed
    // colours.
    const QImage image = render(ButtonFace::Pressed, w, h);
    EXPECT_TRUE(pixelIs(image, 10, 1, qRgb(209, 204, 192)));
    EXPECT_TRUE(pixelIs(image, 10, 2, qRgb(220, 216, 207)));
    EXPECT_TRUE(pixelIs(image, 10, 3, qRgb(239, 238, 231)));
    EXPECT_TRUE(pixelIs(image, 10, 7, qRgb(238, 237, 230)));
    EXPECT_TRUE(pixelIs(image, 10, 11, qRgb(237, 236, 229)));
    EXPECT_TRUE(pixelIs(image, 10, 15, qRgb(236, 235, 228)));
    EXPECT_TRUE(pixelIs(image, 10, 19, qRgb(235, 234, 227)));
    EXPECT_TRUE(pixelIs(image, 10, 20, qRgb(234, 233, 227)));
    EXPECT_TRUE(pixelIs(image, 10, 21, qRgb(242, 241, 238)));
    EXPECT_TRUE(pixelIs(image, 10, 0, outline));
    EXPECT_TRUE(pixelIs(image, 10, 22, outline));

    // The four-pixel bands leave no stripe of the back colour inside the outline.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            ASSERT_FALSE((image.pixel(x, y) & 0xFFFFFFu) == back) << x << ", " << y;
}

TEST(PressedFace, BandColourStopsAndShortButtonsHaveNoBands)
{
    const QImage tall = render(ButtonFace::Pressed, 20, 100);
    // Band 13 starts at row 55. From band 14 on, the colour stays at (225,224,217).
    EXPECT_TRUE(pixelIs(tall, 10, 3 + 4 * 13, qRgb(226, 225, 218)));
    EXPECT_TRUE(pixelIs(tall, 10, 3 + 4 * 14, qRgb(225, 224, 217)));
    EXPECT_TRUE(pixelIs(tall, 10, 3 + 4 * 23, qRgb(225, 224, 217)));

    // At height 4 the two fixed bottom rows take both interior rows, so neither the shadow nor any
    // band appears.
    const QImage shortFace = render(ButtonFace::Pressed, 20, 4);
    EXPECT_FALSE(contains(shortFace, qRgb(239, 238, 231)));
    EXPECT_TRUE(pixelIs(shortFace, 10, 1, qRgb(234, 233, 227)));
    EXPECT_TRUE(pixelIs(shortFace, 10, 2, qRgb(242, 241, 238)));
}

TEST(DisabledFace, IsFlatWithAGreyFrameAndNoOutline)
{
    constexpr int w = 30;
    constexpr int h = 23;
    // The disabled face is a flat fill with a frame on its edges. The twelve pixels around the
    // four cut corners take a softer corner colour, and eight pixels just inside take an inner
    // colour. The two lists share no pixel, so the order of the checks does not matter.
    const QImage image = render(ButtonFace::Disabled, w, h);
    constexpr QRgb fill = qRgb(245, 244, 234);
    constexpr QRgb frame = qRgb(201, 199, 186);
    constexpr QRgb corner = qRgb(216, 213, 199);
    constexpr QRgb inner = qRgb(234, 233, 222);

    const QPoint corners[] = {{0, 1},     {1, 1},     {1, 0},     {w - 2, 0},     {w - 2, 1},     {w - 1, 1},
                              {0, h - 2}, {1, h - 2}, {1, h - 1}, {w - 1, h - 2}, {w - 2, h - 2}, {w - 2, h - 1}};
    const QPoint innerCorners[] = {{1, 2},     {2, 1},     {w - 3, 1},     {w - 2, 2},
                                   {1, h - 3}, {2, h - 2}, {w - 2, h - 3}, {w - 3, h - 2}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QPoint p(x, y);
            QRgb expected = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? frame : fill;
            if (std::find(std::begin(corners), std::end(corners), p) != std::end(corners))
                expected = corner;
            if (std::find(std::begin(innerCorners), std::end(innerCorners), p) != std::end(innerCorners))
                expected = inner;
            ASSERT_TRUE(pixelIs(image, x, y, expected));
        }
    }
    EXPECT_FALSE(contains(image, outline));
}

namespace {

// The colours of the hover ring's sides k rows below where each side starts; both stop at a floor.
QRgb hoverOuter(int k)
{
    const int m = std::min(k, 16);
    return qRgb(254 - m, 223 - 3 * m, 154 - 7 * m);
}

// Starts at (252,210,121) and loses (1,4,8) per row, stopping after 9 steps at (243,174,49).
QRgb hoverInner(int k)
{
    const int m = std::min(k, 9);
    return qRgb(252 - m, 210 - 4 * m, 121 - 8 * m);
}

// Starts at (186,211,246) and loses (4,3,1) per row, stopping after 19 steps at (110,154,227).
QRgb focusSide(int k)
{
    const int m = std::min(k, 19);
    return qRgb(186 - 4 * m, 211 - 3 * m, 246 - m);
}

} // namespace

// Rows 1, 2 and h - 2 have fixed colours. The outer sides fade from row 2 and the inner sides from
// row 3. At row h - 3, the right-hand side pixels are left unchecked because the bottom inner row
// from x = 3 covers them with hoverInner(h - 5), one step past the left inner side's last value,
// hoverInner(h - 6).
TEST(HoverRing, SidesFadeToOrangeAndTheRowAboveTheBottomTakesTheInnerColourWhereItsLoopStopped)
{
    constexpr int w = 30;
    for (const int h : {10, 23, 60}) {
        SCOPED_TRACE("height " + std::to_string(h));
        const QImage image = render(ButtonFace::Hot, w, h);
        for (int x = 2; x <= w - 3; ++x) {
            ASSERT_TRUE(pixelIs(image, x, 1, qRgb(255, 240, 207)));
            ASSERT_TRUE(pixelIs(image, x, 2, qRgb(253, 216, 137)));
            ASSERT_TRUE(pixelIs(image, x, h - 2, qRgb(229, 151, 0)));
        }
        for (int y = 2; y <= h - 3; ++y) {
            ASSERT_TRUE(pixelIs(image, 1, y, hoverOuter(y - 2)));
            if (y < h - 3) {
                ASSERT_TRUE(pixelIs(image, w - 2, y, hoverOuter(y - 2)));
            }
        }
        for (int y = 3; y <= h - 3; ++y) {
            ASSERT_TRUE(pixelIs(image, 2, y, hoverInner(y - 3)));
            if (y < h - 3) {
                ASSERT_TRUE(pixelIs(image, w - 3, y, hoverInner(y - 3)));
            }
        }
        for (int x = 3; x <= w - 2; ++x)
            ASSERT_TRUE(pixelIs(image, x, h - 3, hoverInner(h - 5)));
        EXPECT_TRUE(pixelIs(image, 1, 1, cornerDark));
        EXPECT_TRUE(pixelIs(image, 0, h - 2, cornerLight));
    }
}

TEST(HoverRing, SideColoursStopAtTheirFloorsOnTallButtons)
{
    const QImage image = render(ButtonFace::Hot, 30, 60);
    EXPECT_TRUE(pixelIs(image, 1, 40, qRgb(238, 175, 42)));
    EXPECT_TRUE(pixelIs(image, 28, 40, qRgb(238, 175, 42)));
    EXPECT_TRUE(pixelIs(image, 2, 40, qRgb(243, 174, 49)));
    EXPECT_TRUE(pixelIs(image, 15, 57, qRgb(243, 174, 49)));

    // A short button's last inner step is one past its last side pixel.
    const QImage shortButton = render(ButtonFace::Hot, 30, 10);
    // With h = 10, the left inner side ends at row 7 with hoverInner(4) = (248,194,89), while the
    // bottom inner row takes hoverInner(5) = (247,190,81).
    EXPECT_TRUE(pixelIs(shortButton, 2, 7, qRgb(248, 194, 89)));
    EXPECT_TRUE(pixelIs(shortButton, 15, 7, qRgb(247, 190, 81)));
}

TEST(FocusRing, SidesFadeToBlueAndTheBottomHasDarkCorners)
{
    constexpr int w = 30;
    for (const int h : {23, 60}) {
        SCOPED_TRACE("height " + std::to_string(h));
        // The sides fade from row 3 at x = 2 and x = w - 2. Row h - 3 continues that fade with
        // focusSide(h - 6). Row h - 2 is dark blue, with darker pixels at x = 2 and x = w - 3.
        const QImage image = render(ButtonFace::Focused, w, h);
        for (int x = 3; x <= w - 4; ++x) {
            ASSERT_TRUE(pixelIs(image, x, 1, qRgb(206, 231, 251)));
            ASSERT_TRUE(pixelIs(image, x, 2, qRgb(188, 212, 246)));
            ASSERT_TRUE(pixelIs(image, x, h - 3, focusSide(h - 6)));
        }
        for (int y = 3; y <= h - 4; ++y) {
            ASSERT_TRUE(pixelIs(image, 2, y, focusSide(y - 3)));
            ASSERT_TRUE(pixelIs(image, w - 2, y, focusSide(y - 3)));
        }
        EXPECT_TRUE(pixelIs(image, 2, h - 2, qRgb(77, 125, 193)));
        EXPECT_TRUE(pixelIs(image, w - 3, h - 2, qRgb(77, 125, 193)));
        for (int x = 3; x <= w - 4; ++x)
            ASSERT_TRUE(pixelIs(image, x, h - 2, qRgb(97, 125, 229)));
    }
    // At height 23, row 20 takes focusSide(17) = (118,160,229). At height 60, row 40 is past the
    // floor: (110,154,227).
    EXPECT_TRUE(pixelIs(render(ButtonFace::Focused, w, 23), 15, 20, qRgb(118, 160, 229)));
    EXPECT_TRUE(pixelIs(render(ButtonFace::Focused, w, 60), 2, 40, qRgb(110, 154, 227)));
}

TEST(RoundRegion, CutsExactlyTheFourCornerPixels)
{
    for (const QSize size : {QSize(65, 23), QSize(40, 30), QSize(2, 2)}) {
        const QRegion shape = RoundRegion(size);
        const int w = size.width();
        const int h = size.height();
        int pixels = 0;
        for (const QRect& r : shape)
            pixels += r.width() * r.height();
        // The area adds up to w·h − 4, so only the corners are cut. At 2 x 2 every pixel is a
        // corner, which leaves an area of zero.
        EXPECT_EQ(pixels, w * h - 4) << w << " x " << h;
        for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            EXPECT_FALSE(shape.contains(corner)) << corner.x() << ", " << corner.y();
    }
    EXPECT_TRUE(RoundRegion(QSize(0, 0)).isEmpty());
}

// Disabled comes first, whatever else is set. With the second flag set, only a held left button
// gives Pressed; a right or middle button falls through. Otherwise hovering gives Hot before focus
// gives Focused, and anything else is Normal.
TEST(ChooseFace, FollowsTheRedrawRules)
{
    const struct {
        ButtonState state;
        ButtonFace face;
    } cases[] = {
        {{false, true, Qt::LeftButton, true, true}, ButtonFace::Disabled},
        {{true, true, Qt::LeftButton, true, true}, ButtonFace::Pressed},
        {{true, true, Qt::RightButton, false, true}, ButtonFace::Focused},
        {{true, true, Qt::MiddleButton, true, true}, ButtonFace::Hot},
        {{true, true, Qt::NoButton, false, false}, ButtonFace::Normal},
        {{true, false, Qt::LeftButton, true, true}, ButtonFace::Hot},
        {{true, false, Qt::LeftButton, false, true}, ButtonFace::Focused},
        {{true, false, Qt::LeftButton, false, false}, ButtonFace::Normal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseFace(c.state), c.face) << "pressButton " << c.state.pressButton << " hovering "
                                               << c.state.hovering << " focused " << c.state.focused;
}
