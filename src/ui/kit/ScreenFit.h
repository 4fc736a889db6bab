#pragma once

#include <QSize>

namespace orvandel {

// The smallest size a window may be made, each way on its own: its design
// size where the screen's free area has room for it, else the smallest its
// layout can take, so that it fits the area and can be made smaller still.
// The layout's smallest wins on a screen too small even for that: the
// controls would overlap below it.
inline QSize fittedMinimumSize(QSize designed, QSize smallest, QSize available)
{
    const int width = designed.width() <= available.width() ? designed.width() : smallest.width();
    const int height = designed.height() <= available.height() ? designed.height() : smallest.height();
    return {width, height};
}

} // namespace orvandel
