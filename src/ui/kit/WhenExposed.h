#pragma once

#include <functional>

class QWidget;

namespace orvandel {

// Runs work from the event loop once window is on screen and has been drawn
// (its platform window exposed), so that a dialog work opens stands over a
// painted window; soon, without waiting, when it is exposed already, or
// minimised or hidden (nothing of it shows to be drawn). work is dropped when
// the window goes first.
void runWhenExposed(QWidget& window, std::function<void()> work);

} // namespace orvandel
