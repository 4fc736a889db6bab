#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>

#include <functional>

namespace orvandel::testing {

// Presses one of the window's shortcuts as a user does, once the window can
// take it. After a pop-up has closed, the offscreen platform may leave the
// focus with the pop-up's own window, and a key pressed then reaches no
// shortcut and is lost (the test saw nothing happen); a user would click the
// window first, so the window is activated again. taken() tells whether the
// key did its work (the pop-up it opens was shown, say); the key is pressed
// again while it did not, for at most timeoutMs. True when it was taken.
inline bool pressWindowShortcut(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers,
                                const std::function<bool()>& taken, int timeoutMs = 20000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!QApplication::activePopupWidget() && !QApplication::activeModalWidget()) {
            if (!window.isActiveWindow())
                window.activateWindow();
            if (QTest::qWaitForWindowActive(&window, 1000)) {
                QTest::keyClick(&window, key, modifiers);
                if (taken())
                    return true;
            }
        }
        QTest::qWait(20); // lets the event loop close what is still closing
    }
    return false;
}

} // namespace orvandel::testing
