#pragma once

#include <QString>

namespace orvandel {

// The text with spaces (only spaces) removed at both ends: a tab or a line
// break a user typed is kept as typed.
QString trimSpaces(const QString& text);

} // namespace orvandel
