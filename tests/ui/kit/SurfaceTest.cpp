/*
 * Checks the face and shape that the first button in a test window paints for itself. A fresh
 * button must match, image for image, a face that paintButton draws from a ButtonLook with the
 * same size and background. The mask must cut exactly the four corner pixels after each resize.
 * The caption colour must follow a fixed RGB value, a system colour resolved through the button's
 * palette, and the disabled state, which overrides both.
 */
#include "support/ButtonWindow.h"

#include "ui/kit/XpButtonLook.h"

#include <QPalette>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

TEST(Surface, AFreshButtonShowsTheNormalFaceOnTheWindowBackground)
{
    ButtonWindow w;
    TAVXpButton& button = w.first();
    button.setCaption(QString());
    ButtonLook look;
    // 65 x 23 is the size the test expects a fresh button to have; a different default would fail
    // the whole-image comparison.
    look.size = QSize(65, 23);
    look.face = ButtonFace::Normal;
    // The expected face takes its background from the palette's active Base colour, as the
    // button's own surface must.
    look.backColor = button.palette().color(QPalette::Active, QPalette::Base).rgb();
    QImage expected;
    paintButton(expected, look);
    EXPECT_EQ(button.surface(), expected);
}

TEST(Surface, TheShapeFollowsEveryResize)
{
    ButtonWindow w;
    TAVXpButton& button = w.first();
    for (const QSize size : {QSize(65, 23), QSize(40, 30), QSize(81, 25)}) {
        button.resize(size);
        const QRegion shape = button.mask();
        // For each size, the four corner pixels are outside the mask and their edge neighbours are
        // inside.
        const int right = size.width() - 1;
        const int bottom = size.height() - 1;
        EXPECT_EQ(button.surface().size(), size);
        for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
            EXPECT_FALSE(shape.contains(corner)) << size.width() << " x " << size.height();
        for (const QPoint inside : {QPoint(1, 0), QPoint(right, 1), QPoint(right - 1, bottom), QPoint(0, 1)})
            EXPECT_TRUE(shape.contains(inside)) << size.width() << " x " << size.height();
    }
}

TEST(Surface, TheCaptionColourComesFromTheStateAndResolvesSystemColours)
{
    constexpr QRgb disabledGrey = qRgb(161, 161, 146);
    ButtonWindow w;
    TAVXpButton& button = w.first();
    button.setFont(crispFont());
    QPalette palette = button.palette();
    // A green distinct from any default makes it visible whether the ButtonText system colour was
    // resolved through this palette.
    palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(0, 120, 0));
    button.setPalette(palette);

    button.setForeColor(rgbColorValue(200, 0, 0));
    EXPECT_GT(pixelsOf(button.surface(), qRgb(200, 0, 0)), 0);

    button.setForeColor(systemColorValue(SystemColor::ButtonText));
    EXPECT_GT(pixelsOf(button.surface(), qRgb(0, 120, 0)), 0);

    button.setForeColor(rgbColorValue(200, 0, 0));
    button.setEnabled(false);
    EXPECT_GT(pixelsOf(button.surface(), disabledGrey), 0);
    // Disabled, the caption ignores the red fore colour, and the face shows none of the normal
    // outline colour.
    EXPECT_EQ(pixelsOf(button.surface(), qRgb(200, 0, 0)), 0);
    EXPECT_EQ(pixelsOf(button.surface(), qRgb(0, 60, 116)), 0);
}
