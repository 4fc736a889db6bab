/*
 * Checks the keyboard side of the button: which keys click and when, how KeyDown and KeyPress
 * signals are raised, how arrows move the focus, and how the caption's access key clicks. Tests
 * drive focused buttons with QTest helpers, or with hand-built events where the auto-repeat flag
 * must be set, and compare signal names from an EventLog or counts from QSignalSpy.
 */
#include "support/ButtonWindow.h"

#include "support/Eventually.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// Drops KeyPress entries so a key's text does not change the sequence compared; only KeyDown,
// Click and KeyUp remain.
QStringList withoutCharacters(QStringList names)
{
    names.removeAll(QStringLiteral("KeyPress"));
    return names;
}

void sendKey(QWidget& target, QEvent::Type type, Qt::Key key, bool autoRepeat)
{
    // Space carries the text " " like a real space key; the other keys here carry no text.
    // autoRepeat marks the event as a repeat.
    QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString(), autoRepeat);
    QApplication::sendEvent(&target, &event);
}

} // namespace

TEST(Keyboard, SpaceOrEnterReleasedAfterTheSameKeyWentDownClicks)
{
    // Each key gets a fresh window so no state carries from one key to the next.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE("key " + std::to_string(key));
        ButtonWindow w;
        w.first().setFocus();
        EventLog log(w.first());
        QTest::keyPress(&w.first(), key);
        // Going down raises KeyDown alone: the click waits for the release.
        EXPECT_EQ(withoutCharacters(log.names()), QStringList{QStringLiteral("KeyDown")});
        QTest::keyRelease(&w.first(), key);
        // On release, Click comes before KeyUp.
        EXPECT_EQ(withoutCharacters(log.names()),
                  (QStringList{QStringLiteral("KeyDown"), QStringLiteral("Click"), QStringLiteral("KeyUp")}));
    }
}

TEST(Keyboard, AnotherKeyPressedInBetweenCancelsTheKeyboardClick)
{
    ButtonWindow w;
    w.first().setFocus();
    QSignalSpy clicks(&w.first(), &TAVXpButton::Click);
    QTest::keyPress(&w.first(), Qt::Key_Space);
    // A second key down while Space is held: Space's release then clicks nothing, and Return's
    // release, the latest key down, clicks once.
    QTest::keyPress(&w.first(), Qt::Key_Return);
    QTest::keyRelease(&w.first(), Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 0);
    QTest::keyRelease(&w.first(), Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(Keyboard, AHeldKeyClicksOnceWhenItIsLetGo)
{
    ButtonWindow w;
    w.first().setFocus();
    QSignalSpy clicks(&w.first(), &TAVXpButton::Click);
    QSignalSpy downs(&w.first(), &TAVXpButton::KeyDown);
    sendKey(w.first(), QEvent::KeyPress, Qt::Key_Space, false);
    for (int repeat = 0; repeat < 3; ++repeat) {
        // Each repeat is a release and press pair flagged autoRepeat; these releases do not click.
        sendKey(w.first(), QEvent::KeyRelease, Qt::Key_Space, true);
        sendKey(w.first(), QEvent::KeyPress, Qt::Key_Space, true);
    }
    EXPECT_EQ(clicks.count(), 0);
    sendKey(w.first(), QEvent::KeyRelease, Qt::Key_Space, false);
    EXPECT_EQ(clicks.count(), 1);
    // Four KeyDown: the first press and three repeats, yet only the real release clicks.
    EXPECT_EQ(downs.count(), 4);
}

TEST(Keyboard, SpaceShowsThePressedFaceOnlyAfterAnEarlierClick)
{
    ButtonWindow w;
    w.first().setFocus();
    QTest::keyPress(&w.first(), Qt::Key_Space);
    // With no earlier click, pressing Space keeps the Focused face.
    EXPECT_EQ(faceShown(w.first()), ButtonFace::Focused);
    QTest::keyRelease(&w.first(), Qt::Key_Space);
    QTest::keyPress(&w.first(), Qt::Key_Space);
    // After the keyboard click just made, the next Space press shows Pressed, and its release goes
    // back to Focused.
    EXPECT_EQ(faceShown(w.first()), ButtonFace::Pressed);
    QTest::keyRelease(&w.first(), Qt::Key_Space);
    EXPECT_EQ(faceShown(w.first()), ButtonFace::Focused);
}

TEST(Keyboard, HorizontalArrowsMoveTheFocusForwardAndVerticalOnesBackward)
{
    const struct {
        Qt::Key key;
        bool forward;
    } cases[] = {{Qt::Key_Right, true}, {Qt::Key_Left, true}, {Qt::Key_Down, false}, {Qt::Key_Up, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key));
        ButtonWindow w;
        w.second().setFocus();
        QList<int> keyDowns;
        bool focusStillHereAtKeyDown = false;
        // Records the key and whether the second button still had focus when KeyDown was raised,
        // which the test expects to be true.
        QObject::connect(&w.second(), &TAVXpButton::KeyDown, [&](int keyCode, Qt::KeyboardModifiers) {
            keyDowns << keyCode;
            focusStillHereAtKeyDown = w.second().hasFocus();
        });

        QTest::keyClick(&w.second(), c.key);
        EXPECT_EQ(keyDowns, QList<int>{c.key});
        EXPECT_TRUE(focusStillHereAtKeyDown);
        TAVXpButton& expected = c.forward ? w.third() : w.first();
        // The focus move is waited for rather than checked when keyClick returns.
        EXPECT_EVENTUALLY(expected.hasFocus());
    }
}

TEST(Keyboard, EveryKeyRaisesKeyDownAndCharacterKeysAlsoKeyPress)
{
    ButtonWindow w;
    w.first().setFocus();
    QSignalSpy downs(&w.first(), &TAVXpButton::KeyDown);
    QSignalSpy characters(&w.first(), &TAVXpButton::KeyPress);
    QSignalSpy clicks(&w.first(), &TAVXpButton::Click);

    QTest::keyClick(&w.first(), Qt::Key_Escape);
    QTest::keyClick(&w.first(), Qt::Key_A, Qt::ShiftModifier);
    QTest::keyClick(&w.first(), Qt::Key_F5);

    // Shift is a key of its own.
    ASSERT_EQ(downs.count(), 4);
    EXPECT_EQ(downs.at(0).at(0).toInt(), int(Qt::Key_Escape));
    EXPECT_EQ(downs.at(1).at(0).toInt(), int(Qt::Key_Shift));
    EXPECT_EQ(downs.at(2).at(0).toInt(), int(Qt::Key_A));
    EXPECT_EQ(downs.at(2).at(1).value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    EXPECT_EQ(downs.at(3).at(0).toInt(), int(Qt::Key_F5));
    ASSERT_EQ(characters.count(), 2);
    // Escape counts as a character key, with character 0x1B; F5 and Shift raise no KeyPress.
    EXPECT_EQ(characters.at(0).at(0).value<QChar>(), QChar(0x1B));
    // Compared lower-cased so either case of the letter passes.
    EXPECT_EQ(characters.at(1).at(0).value<QChar>().toLower(), QLatin1Char('a'));
    EXPECT_EQ(clicks.count(), 0);
}

TEST(Keyboard, TheAccessKeyClicksAndArmsThePressedFace)
{
    ButtonWindow w;
    w.first().setCaption(QStringLiteral("&Find"));
    w.second().setCaption(QStringLiteral("Copy"));
    w.third().setCaption(QStringLiteral("&Go"));
    w.third().setEnabled(false);
    QSignalSpy firstClicks(&w.first(), &TAVXpButton::Click);
    QSignalSpy secondClicks(&w.second(), &TAVXpButton::Click);
    QSignalSpy thirdClicks(&w.third(), &TAVXpButton::Click);
    w.second().setFocus();

    // Alt+F clicks the first button though the second has focus; Alt+C does nothing, as "Copy" has
    // no ampersand; Alt+G does nothing, as the third is disabled.
    QTest::keyClick(&w.second(), Qt::Key_F, Qt::AltModifier);
    QTest::keyClick(&w.second(), Qt::Key_C, Qt::AltModifier);
    QTest::keyClick(&w.second(), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(firstClicks.count(), 1);
    EXPECT_EQ(secondClicks.count(), 0);
    EXPECT_EQ(thirdClicks.count(), 0);

    // The access key counts as a left click, so Space now shows the pressed face.
    w.first().setFocus();
    QTest::keyPress(&w.first(), Qt::Key_Space);
    // The access key counted as a left click, so this first Space press already shows Pressed.
    EXPECT_EQ(faceShown(w.first()), ButtonFace::Pressed);
    QTest::keyRelease(&w.first(), Qt::Key_Space);
}
