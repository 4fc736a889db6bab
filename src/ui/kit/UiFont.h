#pragma once

#include <QFont>

namespace orvandel {

// Tahoma where installed; otherwise Qt picks the nearest sans-serif face.
QFont uiFont(double pointSize, bool bold = false);

} // namespace orvandel
