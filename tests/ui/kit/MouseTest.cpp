/*
 * Checks what mouse presses, releases and double clicks on the first button raise: MouseDown and
 * MouseUp carrying button, modifiers and position, a Click only for a left press and release over
 * the button, and the face shown meanwhile. A disabled button raises nothing and keeps its
 * disabled face, and a left click changes the face the next focus shows.
 */
#include "support/ButtonWindow.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

TEST(Mouse, OnlyALeftClickPressesTheFaceAndRaisesClick)
{
    const struct {
        Qt::MouseButton button;
        bool pressedFace;
        bool clicks;
    } cases[] = {
        {Qt::LeftButton, true, true},
        {Qt::RightButton, false, false},
        {Qt::MiddleButton, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        ButtonWindow w;
        EventLog log(w.first());
        QSignalSpy downs(&w.first(), &TAVXpButton::MouseDown);
        QSignalSpy ups(&w.first(), &TAVXpButton::MouseUp);
        const QPoint centre = w.centreOf(w.first());

        // Only the left press shows Pressed; after release the face is never Pressed.
        w.press(c.button, centre);
        EXPECT_EQ(faceShown(w.first()) == ButtonFace::Pressed, c.pressedFace);
        w.release(c.button, centre);
        EXPECT_NE(faceShown(w.first()), ButtonFace::Pressed);

        QStringList expected{QStringLiteral("MouseDown"), QStringLiteral("MouseUp")};
        if (c.clicks)
            expected << QStringLiteral("Click");
        // Click, when raised, comes after MouseUp.
        EXPECT_EQ(log.names(), expected);
        ASSERT_EQ(downs.count(), 1);
        EXPECT_EQ(downs.at(0).at(0).value<Qt::MouseButton>(), c.button);
        // The third argument is the press point in button coordinates: the centre is (32, 11).
        EXPECT_EQ(downs.at(0).at(2).toPointF(), QPointF(32, 11));
        ASSERT_EQ(ups.count(), 1);
        EXPECT_EQ(ups.at(0).at(0).value<Qt::MouseButton>(), c.button);
    }
}

TEST(Mouse, ReleasingAwayFromTheButtonRaisesMouseUpButNoClick)
{
    ButtonWindow w;
    EventLog log(w.first());
    w.press(Qt::LeftButton, w.centreOf(w.first()));
    w.release(Qt::LeftButton, ButtonWindow::emptySpot());
    // A release away from the button still raises MouseUp, but no Click.
    EXPECT_EQ(log.names(), (QStringList{QStringLiteral("MouseDown"), QStringLiteral("MouseUp")}));
}

TEST(Mouse, ADoubleClickPressesAgainWithMadeUpArgumentsAndClicksOnce)
{
    ButtonWindow w;
    EventLog log(w.first());
    QSignalSpy downs(&w.first(), &TAVXpButton::MouseDown);
    QList<ButtonFace> facesAtMouseDown;
    QObject::connect(&w.first(), &TAVXpButton::MouseDown,
                     [&] { facesAtMouseDown << faceShown(w.first()); });

    // One left double click: MouseDown, MouseUp, Click, then MouseDown and MouseUp again with no
    // second Click.
    w.doubleClick(Qt::LeftButton, w.centreOf(w.first()));

    EXPECT_EQ(log.names(), (QStringList{QStringLiteral("MouseDown"), QStringLiteral("MouseUp"),
                                        QStringLiteral("Click"), QStringLiteral("MouseDown"),
                                        QStringLiteral("MouseUp")}));
    ASSERT_EQ(downs.count(), 2);
    EXPECT_EQ(downs.at(1).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    EXPECT_EQ(downs.at(1).at(1).value<Qt::KeyboardModifiers>(), Qt::NoModifier);
    // The second MouseDown carries left button, no modifiers and (0, 0), whatever the real point
    // was.
    EXPECT_EQ(downs.at(1).at(2).toPointF(), QPointF(0, 0));
    // Both MouseDown signals are raised with the Pressed face already shown.
    EXPECT_EQ(facesAtMouseDown, (QList<ButtonFace>{ButtonFace::Pressed, ButtonFace::Pressed}));
}

TEST(Mouse, TheReleaseOfADoubleClickReachesTheButtonWhereverItHappens)
{
    ButtonWindow w;
    EventLog log(w.first());
    const QPoint centre = w.centreOf(w.first());
    w.click(Qt::LeftButton, centre);
    w.pressAsSecondClick(Qt::LeftButton, centre);
    // The second press's release is away from the button, yet both MouseUp signals are counted
    // while only the first click raised Click.
    w.release(Qt::LeftButton, ButtonWindow::emptySpot());
    EXPECT_EQ(log.count(QStringLiteral("MouseDown")), 2);
    EXPECT_EQ(log.count(QStringLiteral("MouseUp")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Click")), 1);
}

TEST(Mouse, ADisabledButtonRaisesNothingAndKeepsItsDisabledFace)
{
    ButtonWindow w;
    w.first().setEnabled(false);
    EventLog log(w.first());
    const QPoint centre = w.centreOf(w.first());
    w.click(Qt::LeftButton, centre);
    w.doubleClick(Qt::LeftButton, centre);
    EXPECT_TRUE(log.names().isEmpty());
    EXPECT_EQ(faceShown(w.first()), ButtonFace::Disabled);
    // The corner pixels at (0, 0) and (64, 22) are outside the mask, while (1, 0) next to the
    // first is inside.
    EXPECT_FALSE(w.first().mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(w.first().mask().contains(QPoint(64, 22)));
    EXPECT_TRUE(w.first().mask().contains(QPoint(1, 0)));
}

TEST(Mouse, AfterALeftClickTheNextFocusShowsThePressedFaceUntilTheNextRedraw)
{
    const struct {
        bool clickedBefore;
        ButtonFace onFocus;
    } cases[] = {{true, ButtonFace::Pressed}, {false, ButtonFace::Focused}};
    for (const auto& c : cases) {
        ButtonWindow w;
        if (c.clickedBefore)
            w.click(Qt::LeftButton, w.centreOf(w.first()));
        w.second().setFocus(Qt::TabFocusReason);
        // Focus elsewhere shows the first button Normal either way.
        EXPECT_EQ(faceShown(w.first()), ButtonFace::Normal);
        w.first().setFocus(Qt::TabFocusReason);
        // Coming back by Tab shows Pressed only after an earlier left click; otherwise Focused.
        EXPECT_EQ(faceShown(w.first()), c.onFocus) << "clicked before: " << c.clickedBefore;
        w.first().Redraw(false);
        // Any redraw ends the Pressed look, leaving Focused.
        EXPECT_EQ(faceShown(w.first()), ButtonFace::Focused);
    }
}
