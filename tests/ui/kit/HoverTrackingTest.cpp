/*
 * Checks how pointer moves over the first button of a ButtonWindow turn into MouseOver, MouseMove
 * and MouseOut signals, how its hover timer starts and stops, and how its face and caption colour
 * follow. Each test builds its own window and an EventLog that records the names of the signals
 * the button raises, in order. MouseOut is always awaited through waitForMouseOut rather than
 * checked right after the move, while every other signal is expected as soon as the move returns.
 */
#include "support/ButtonWindow.h"

#include "support/Eventually.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// True once exactly expected MouseOut entries are in the log, false if eventually gives up first;
// a count above expected never matches.
bool waitForMouseOut(const EventLog& log, qsizetype expected)
{
    return eventually([&] { return log.count(QStringLiteral("MouseOut")) == expected; });
}

} // namespace

TEST(Hover, TheTimerRunsOnlyWhileThePointerIsOverTheButton)
{
    ButtonWindow w;
    // Made before the first move so the log starts with this visit's MouseOver.
    EventLog log(w.first());
    const QPoint centre = w.centreOf(w.first());
    // Before any visit the timer is idle, and its interval is 1 ms.
    EXPECT_FALSE(w.first().hoverTimer().isActive());
    EXPECT_EQ(w.first().hoverTimer().interval(), 1);

    // The first move onto the button gives MouseOver then a single MouseMove, and starts the
    // timer.
    w.movePointerTo(centre);
    EXPECT_EQ(log.names(), (QStringList{QStringLiteral("MouseOver"), QStringLiteral("MouseMove")}));
    EXPECT_TRUE(w.first().hoverTimer().isActive());
    EXPECT_TRUE(w.first().isHovering());
    EXPECT_EQ(faceShown(w.first()), ButtonFace::Hot);

    // Resting on the button, it keeps the hover look through many ticks:
    // the ticks are counted, not the time, which a loaded machine stretches.
    int ticks = 0;
    // The connection is kept so counting can stop at 168, before the pointer leaves.
    const QMetaObject::Connection counting =
        QObject::connect(&w.first().hoverTimer(), &QTimer::timeout, [&ticks] { ++ticks; });
    // With a 1 ms interval, 20 ticks is at least 20 ms of resting without a MouseOut.
    ASSERT_EVENTUALLY(ticks >= 20);
    QObject::disconnect(counting);
    EXPECT_EQ(log.count(QStringLiteral("MouseOut")), 0);

    // Leaving stops the timer and returns the face to Normal only once MouseOut has come.
    w.movePointerTo(ButtonWindow::emptySpot());
    ASSERT_TRUE(waitForMouseOut(log, 1));
    EXPECT_FALSE(w.first().hoverTimer().isActive());
    EXPECT_FALSE(w.first().isHovering());
    EXPECT_EQ(faceShown(w.first()), ButtonFace::Normal);
}

TEST(Hover, OnlyTheFirstTwoMovesOfAVisitRaiseMouseMove)
{
    ButtonWindow w;
    EventLog log(w.first());
    const QPoint centre = w.centreOf(w.first());
    // Steps 0 to 3 are four moves one pixel apart; the third and fourth add no entry to the log.
    for (int step = 0; step < 4; ++step)
        w.movePointerTo(centre + QPoint(step, 0));
    EXPECT_EQ(log.names(), (QStringList{QStringLiteral("MouseOver"), QStringLiteral("MouseMove"),
                                        QStringLiteral("MouseMove")}));

    w.movePointerTo(ButtonWindow::emptySpot());
    ASSERT_TRUE(waitForMouseOut(log, 1));
    // Cleared after MouseOut so the second visit is compared on its own: the move count starts
    // again at each visit.
    log.clear();
    w.movePointerTo(centre);
    w.movePointerTo(centre + QPoint(1, 1));
    w.movePointerTo(centre + QPoint(2, 2));
    EXPECT_EQ(log.names(), (QStringList{QStringLiteral("MouseOver"), QStringLiteral("MouseMove"),
                                        QStringLiteral("MouseMove")}));
}

TEST(Hover, ACutCornerOrAWidgetOnTopCountsAsAway)
{
    ButtonWindow w;
    QWidget cover(&w.window());
    // The cover spans the button from 40 px in from its left edge to its right edge.
    cover.setGeometry(w.first().geometry().adjusted(40, 0, 0, 0));
    cover.show();
    // Raised so the cover, not the button, is under the pointer inside that strip.
    cover.raise();

    const struct {
        const char* name;
        QPoint at;
    } places[] = {
        {"cut corner", w.first().geometry().topLeft()},
        {"covering widget", w.first().geometry().topRight() + QPoint(-5, 5)},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        // A fresh log for each place, so each pass expects exactly one MouseOver and one MouseOut.
        EventLog log(w.first());
        // With the centre at x 32 in button coordinates, as MouseTest reports, this start point is
        // x 12, left of the cover at x 40.
        w.movePointerTo(w.centreOf(w.first()) + QPoint(-20, 0));
        ASSERT_EQ(log.count(QStringLiteral("MouseOver")), 1);
        w.movePointerTo(place.at);
        EXPECT_TRUE(waitForMouseOut(log, 1));
        EXPECT_FALSE(w.first().hoverTimer().isActive());
    }
}

TEST(Hover, TheCaptionTakesForeHoverWhileHovering)
{
    ButtonWindow w;
    TAVXpButton& button = w.first();
    button.setFont(crispFont());
    button.setForeColor(rgbColorValue(200, 0, 0));
    button.setForeHover(rgbColorValue(0, 0, 200));
    // Pixels are counted on the drawn surface: before any hover only the fore colour shows.
    EXPECT_GT(pixelsOf(button.surface(), qRgb(200, 0, 0)), 0);

    EventLog log(button);
    w.movePointerTo(w.centreOf(button));
    // While hovering the whole caption takes the hover colour; none of the fore colour is left.
    EXPECT_GT(pixelsOf(button.surface(), qRgb(0, 0, 200)), 0);
    EXPECT_EQ(pixelsOf(button.surface(), qRgb(200, 0, 0)), 0);

    // A new hover colour waits for the next redraw.
    const QImage before = button.surface();
    button.setForeHover(rgbColorValue(0, 150, 0));
    // Setting the hover colour alone does not repaint the surface.
    EXPECT_EQ(button.surface(), before);
    // Redrawing while still hovering picks up the new hover colour.
    button.Redraw(false);
    EXPECT_GT(pixelsOf(button.surface(), qRgb(0, 150, 0)), 0);

    w.movePointerTo(ButtonWindow::emptySpot());
    ASSERT_TRUE(waitForMouseOut(log, 1));
    EXPECT_GT(pixelsOf(button.surface(), qRgb(200, 0, 0)), 0);
}

TEST(Hover, AMoveWithTheRightButtonHeldOnlyRaisesMouseMove)
{
    ButtonWindow w;
    const QPoint centre = w.centreOf(w.first());
    w.movePointerTo(centre);
    w.movePointerTo(centre + QPoint(1, 0));
    // Made after two moves, so the three moves below exceed the two-move limit of a visit and
    // still each raise MouseMove, because the right button is held.
    EventLog log(w.first());
    w.press(Qt::RightButton, centre + QPoint(1, 0));
    for (int step = 2; step < 5; ++step)
        w.movePointerTo(centre + QPoint(step, 0));
    EXPECT_EQ(log.names(), (QStringList{QStringLiteral("MouseDown"), QStringLiteral("MouseMove"),
                                        QStringLiteral("MouseMove"), QStringLiteral("MouseMove")}));
    // A right press keeps the hover face instead of showing Pressed.
    EXPECT_EQ(faceShown(w.first()), ButtonFace::Hot);
    // Released so no button is left held when the window goes away.
    w.release(Qt::RightButton, centre + QPoint(4, 0));
}

// A drag that re-enters the button after the hover ended leaves the move latch set with no timer to clear
// it; the hover look must still come back on the next visit.
TEST(Hover, ADragThatLeavesAndComesBackShowsThePressedFaceAndLaterVisitsHoverAgain)
{
    ButtonWindow w;
    w.first().setFont(crispFont());
    w.first().setForeHover(rgbColorValue(0, 0, 200));
    EventLog log(w.first());
    const QPoint centre = w.centreOf(w.first());
    w.movePointerTo(centre);
    w.press(Qt::LeftButton, centre);
    EXPECT_EQ(faceShown(w.first()), ButtonFace::Pressed);

    w.movePointerTo(ButtonWindow::emptySpot());
    ASSERT_TRUE(waitForMouseOut(log, 1));
    // Leaving while the left button is held shows Focused, not Normal.
    EXPECT_EQ(faceShown(w.first()), ButtonFace::Focused);

    // Back over the button: the held face, with the caption in the hover colour.
    w.movePointerTo(centre + QPoint(2, 0));
    EXPECT_EQ(faceShown(w.first()), ButtonFace::Pressed);
    EXPECT_GT(pixelsOf(w.first().surface(), qRgb(0, 0, 200)), 0);
    // The held face comes back without the hover timer running.
    EXPECT_FALSE(w.first().hoverTimer().isActive());
    w.release(Qt::LeftButton, centre + QPoint(2, 0));
    // Releasing over the button after coming back still gives one Click.
    EXPECT_EQ(log.count(QStringLiteral("Click")), 1);

    w.movePointerTo(ButtonWindow::emptySpot());
    log.clear();
    w.movePointerTo(centre);
    // A plain visit afterwards gives the usual MouseOver and one MouseMove and the Hot face again.
    EXPECT_EQ(log.names(), (QStringList{QStringLiteral("MouseOver"), QStringLiteral("MouseMove")}));
    EXPECT_EQ(faceShown(w.first()), ButtonFace::Hot);
}
