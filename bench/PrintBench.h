#pragma once

#include <QString>

namespace orvandel::bench {

// File > Print > Tree View of the 2,000,000-entry disk that `bigdisk` builds
// (and caches under /tmp), through the real window into a PDF file: how
// long it takes and how much memory it costs above the window's idle state.
void runBigPrintBench(const QString& workDirectory);

} // namespace orvandel::bench
