#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace orvandel::testing {

// How long a window test waits for what it needs before it gives up. Far
// longer than anything takes on a quiet machine: on a loaded one (builds side
// by side, the sanitizer build) a search, a worker or a repaint can be
// hundreds of times slower, and a test that gives up early fails for nothing.
inline constexpr int kPatienceMs = 20000;

// Runs the event loop until condition() holds, for at most timeoutMs. True
// when it holds; then the test may go on at once, however slow the machine.
inline bool eventually(const std::function<bool()>& condition, int timeoutMs = kPatienceMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// Runs the event loop until read() gives expected, for at most timeoutMs, and
// returns what read() gives at the end, for the test to compare: a failure
// shows the value that never came right.
template <typename Read, typename Expected>
auto eventuallyEquals(Read read, const Expected& expected, int timeoutMs = kPatienceMs) {
    // Whether it came is for the caller's comparison to tell.
    static_cast<void>(QTest::qWaitFor([&] { return read() == expected; }, timeoutMs));
    return read();
}

// Does act on the modal dialog of type Dialog as soon as it is shown,
// however long what comes before it takes (a file opens on a thread first,
// a loaded machine is slow): the dialog is looked for until it is there, for
// at most timeoutMs, and the test fails if it never shows. Arm it before the
// step that opens the dialog; that step returns once act has closed it. A
// dialog that shows after the test has given up on it is closed unanswered,
// so that the test ends with its failure instead of waiting on the dialog.
template <typename Dialog> void actOnModal(std::function<void(Dialog&)> act, int timeoutMs = kPatienceMs) {
    auto* look = new QTimer(qApp);
    look->setInterval(10);
    QObject::connect(look, &QTimer::timeout, look,
                     [look, act = std::move(act), deadline = QDeadlineTimer(timeoutMs), late = false]() mutable {
                         auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
                         if (!dialog) {
                             if (deadline.hasExpired() && !late) {
                                 late = true;
                                 ADD_FAILURE() << "the dialog never showed";
                             }
                             return;
                         }
                         look->stop();
                         look->deleteLater();
                         if (late)
                             dialog->close();
                         else
                             act(*dialog);
                     });
    look->start();
}

// Runs the event loop for ms to show that something does NOT happen in that
// time (a second pop-up, a late answer). Nothing can be waited for then;
// callers say what the wait must cover and first wait for what does happen,
// so that the window has already done its part when the time starts.
inline void letTimePass(int ms) {
    QTest::qWait(ms);
}

} // namespace orvandel::testing

// QtTest's QTRY_VERIFY and QTRY_COMPARE only return from the test when they
// fail: under GoogleTest nothing is recorded and the test passes. These wait
// the same way and fail the test.
#define EXPECT_EVENTUALLY(condition)                                                                         \
    EXPECT_TRUE(::orvandel::testing::eventually([&] { return bool(condition); }))
#define ASSERT_EVENTUALLY(condition)                                                                         \
    ASSERT_TRUE(::orvandel::testing::eventually([&] { return bool(condition); }))
#define EXPECT_EVENTUALLY_EQ(actual, expected)                                                               \
    EXPECT_EQ(::orvandel::testing::eventuallyEquals([&] { return (actual); }, (expected)), (expected))
#define ASSERT_EVENTUALLY_EQ(actual, expected)                                                               \
    ASSERT_EQ(::orvandel::testing::eventuallyEquals([&] { return (actual); }, (expected)), (expected))
