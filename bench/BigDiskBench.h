#pragma once

#include <QString>

namespace orvandel::bench {

// One disk of 2,000,000 entries (30 levels deep at most, 5 to 5,000 entries
// a folder, non-ASCII names), built once into a cache under /tmp, browsed
// in the real window: opening the disk, expanding a folder of 5,000
// entries, revealing a result 25 levels deep, with the memory the opening
// costs. Then the bytes per entry of the browse benchmark's 1,000,000-entry
// catalogue, compacted, with where they go.
void runBigDiskBench(const QString& workDirectory);

} // namespace orvandel::bench
