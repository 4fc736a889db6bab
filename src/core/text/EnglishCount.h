#pragma once

#include <QString>

#include <cstdint>

namespace orvandel {

// A count and its noun in the number the count takes, for the command
// line's English sentences: "1 file", "0 files", "2 files". The window says
// the same through tr() with %n, so that each language has its own forms.
inline QString englishCount(std::int64_t count, const char* one, const char* many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

} // namespace orvandel
