#include "ui/kit/XpButtonCaption.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace orvandel;

namespace {

constexpr QRgb paper = qRgb(255, 255, 255);
constexpr QColor ink(200, 0, 0);

// A font drawn without antialiasing, so every pixel of the caption is exactly its colour.
QFont crispFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QImage captioned(const QString& caption, QSize size)
{
    QImage surface(size, QImage::Format_RGB32);
    surface.fill(paper);
    DrawCaption(surface, CaptionLook{caption, crispFont(), ink, 96});
    return surface;
}

// The smallest rectangle holding every pixel the caption changed; empty when it changed none.
QRect inkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != paper)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool onlyInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != paper && image.pixel(x, y) != ink.rgb())
                return false;
    return true;
}

} // namespace

TEST(RoundHalfToEven, SendsHalvesToTheEvenNeighbour)
{
    const struct {
        double value;
        int rounded;
    } cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},   {3.5, 4},  {4.4, 4},
                 {4.6, 5},  {5.0, 5},   {-0.5, 0},  {-1.5, -2}, {-2.5, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfToEven(c.value), c.rounded) << c.value;
}

TEST(CaptionBand, CentresTheTextBlockWithHalvesRoundedToEven)
{
    const struct {
        int height;
        int textHeight;
        int top;
        int bottom;
    } cases[] = {
        {23, 13, 5, 18},   // 11.5 -+ 6.5
        {23, 14, 4, 18},   // 4.5 and 18.5 both go down to the even neighbour
        {24, 13, 6, 18},   // 5.5 goes up, 18.5 goes down: the band is one row short
        {25, 14, 6, 20},   // 5.5 and 19.5 both go up
        {20, 40, -10, 30}, // taller than the button: centred and left to clipping
    };
    for (const auto& c : cases) {
        const QRect band = captionBand(QSize(65, c.height), c.textHeight);
        EXPECT_EQ(band.top(), c.top) << c.height << " / " << c.textHeight;
        EXPECT_EQ(band.top() + band.height(), c.bottom) << c.height << " / " << c.textHeight;
        EXPECT_EQ(band.left(), 0);
        EXPECT_EQ(band.width(), 65);
    }
}

TEST(DrawCaption, DrawsInTheCaptionColourOnly)
{
    const QImage image = captioned(QStringLiteral("Find"), QSize(65, 23));
    EXPECT_FALSE(inkBounds(image).isEmpty());
    EXPECT_TRUE(onlyInk(image));
}

// Growing the button by two pixels moves a centred caption by exactly one, whatever the font's glyphs.
TEST(DrawCaption, KeepsTheCaptionCentredBothWays)
{
    for (const QString& caption : {QStringLiteral("Find"), QStringLiteral("Cancel"), QStringLiteral("OK")}) {
        const QRect base = inkBounds(captioned(caption, QSize(65, 23)));
        ASSERT_FALSE(base.isEmpty());
        EXPECT_EQ(inkBounds(captioned(caption, QSize(67, 23))), base.translated(1, 0)) << caption.toStdString();
        EXPECT_EQ(inkBounds(captioned(caption, QSize(65, 25))), base.translated(0, 1)) << caption.toStdString();
    }
}

TEST(DrawCaption, WrapsAtWordBoundariesAndKeepsTheBlockCentred)
{
    const QString caption = QStringLiteral("Find in archive");
    const QRect oneLine = inkBounds(captioned(caption, QSize(200, 60)));
    const QRect wrapped = inkBounds(captioned(caption, QSize(50, 60)));
    ASSERT_FALSE(oneLine.isEmpty());
    EXPECT_GT(wrapped.height(), oneLine.height() * 2);
    EXPECT_LE(wrapped.width(), 50);
    EXPECT_EQ(inkBounds(captioned(caption, QSize(50, 62))), wrapped.translated(0, 1));
}

TEST(DrawCaption, UnderlinesTheAccessKeyInsteadOfShowingTheAmpersand)
{
    const QImage underlined = captioned(QStringLiteral("&Find"), QSize(65, 23));
    const QImage bare = captioned(QStringLiteral("Find"), QSize(65, 23));
    int added = 0;
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < bare.width(); ++x) {
            if (bare.pixel(x, y) != paper)
                ASSERT_EQ(underlined.pixel(x, y), ink.rgb()) << x << ", " << y;
            else if (underlined.pixel(x, y) != paper)
                ++added;
        }
    }
    EXPECT_GT(added, 0);
    EXPECT_GE(inkBounds(underlined).bottom(), inkBounds(bare).bottom());
}

TEST(DrawCaption, ATallCaptionIsClippedToTheSurfaceAndAnEmptyOneDrawsNothing)
{
    const QString caption = QStringLiteral("one two three four five six seven");
    const QImage tall = captioned(caption, QSize(30, 12));
    EXPECT_TRUE(onlyInk(tall));
    EXPECT_FALSE(inkBounds(tall).isEmpty());
    // What shows is the middle of the whole block: the same rows that a
    // surface tall enough for all of it shows around its own middle.
    const QImage whole = captioned(caption, QSize(30, 400));
    ASSERT_LT(inkBounds(whole).height(), 400);
    int matches = 0;
    for (int offset = 0; offset + 12 <= 400; ++offset) {
        if (whole.copy(0, offset, 30, 12) == tall) {
            ++matches;
            EXPECT_NEAR(offset, (400 - 12) / 2, 1);
        }
    }
    EXPECT_GE(matches, 1) << "the shown rows are a run of the whole block";

    EXPECT_TRUE(inkBounds(captioned(QString(), QSize(65, 23))).isEmpty());
    QImage nothing;
    DrawCaption(nothing, CaptionLook{QStringLiteral("Find"), crispFont(), ink, 96});
    EXPECT_TRUE(nothing.isNull());
}
