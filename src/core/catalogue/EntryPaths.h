#pragma once

#include <QString>

namespace orvandel {

// The parent part of a catalogue path: \Music\Rock\a.mp3 gives \Music\Rock.
// A path with at most one backslash comes back unchanged.
QString parentPath(const QString& path);

// Orders two names as the catalogue orders paths: ASCII letters without
// regard to case, everything else by character code. Negative, zero or
// positive like strcmp. from skips a start both are known to share.
int compareNamesNoCase(const QString& left, const QString& right, qsizetype from = 0);

} // namespace orvandel
