#pragma once

#include <QString>

namespace orvandel::bench {

// Search, start-up and orvandel-cli against plocate over catalogues of
// 1,000,000 and 20,000,000 entries. The catalogues and their locate
// indexes are built once into a cache folder under /tmp (or
// ORVANDEL_BIG_CACHE) and reused by later runs.
void runBigSearchBench(const QString& workDirectory);

} // namespace orvandel::bench
