#include "support/ButtonWindow.h"

#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

QSet<QRgb> coloursOf(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) | 0xFF000000u);
    return colours;
}

} // namespace

// A face painted with smoothing on a screen of twice the density comes out blurred: its hard one-pixel
// rings get in-between colours the face never uses.
TEST(ScaledPaint, AHoveringButtonAtTwiceTheDensityShowsOnlyTheColoursOfItsFaceInWholeBlocks)
{
    ButtonWindow w;
    TAVXpButton& button = w.first();
    button.setFont(crispFont());
    button.setForeHover(rgbColorValue(0, 0, 200));
    w.movePointerTo(w.centreOf(button));
    ASSERT_EQ(faceShown(button), ButtonFace::Hot);

    const QImage& face = button.surface();
    constexpr QRgb behind = qRgb(255, 0, 255);
    for (const qreal ratio : {2.0, 3.0}) {
        const int scale = static_cast<int>(ratio);
        QImage screen(button.size() * scale, QImage::Format_RGB32);
        screen.setDevicePixelRatio(ratio);
        screen.fill(behind);
        {
            // As the backing store of a high-density screen paints it: the painter already scales.
            QPainter painter(&screen);
            button.render(&painter);
        }
        QSet<QRgb> allowed = coloursOf(face);
        allowed.insert(behind); // the cut corners
        const QSet<QRgb> painted = coloursOf(screen);
        EXPECT_TRUE(painted.size() > 3 && allowed.contains(painted)) << "ratio " << ratio;
        // Every face pixel became one solid block of device pixels.
        int blurred = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        if (screen.pixel(x * scale + dx, y * scale + dy) != screen.pixel(x * scale, y * scale))
                            ++blurred;
        EXPECT_EQ(blurred, 0) << "ratio " << ratio;
    }
}
