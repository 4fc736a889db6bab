#pragma once

#include <QString>

namespace orvandel {

// A text the user typed or a disk carries, made fit for a menu caption: an
// "&" there would underline the next letter and vanish, so it is doubled to
// show as typed.
inline QString menuCaptionOf(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace orvandel
