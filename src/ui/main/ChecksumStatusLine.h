#pragma once

#include "core/tasks/ContentCheck.h"

#include <QString>

namespace orvandel {

// The window's status line after a checksum pass, in the user's language:
// how many files were read or given a checksum, the first file that could
// not be read, and what the disc's own checksum list found. Each count
// agrees with its noun ("1 file matches", "2 files match").
QString checksumStatusLine(const ChecksumResult& result);

} // namespace orvandel
