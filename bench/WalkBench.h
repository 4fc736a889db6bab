#pragma once

#include <QString>

namespace orvandel::bench {

// The disk walk of Add New Disk over a synthetic 100,000-entry volume,
// against find(1) over the same tree in the same run.
void runWalkBench(const QString& workDirectory);

// The same walk through the window over a 2,000,000-entry folder: its time
// against find(1) and its peak memory. The folder is built once under the
// system's temporary directory and kept for later runs (it takes minutes to
// make); the catalogue goes to workDirectory.
void runLargeWalkBench(const QString& workDirectory);

} // namespace orvandel::bench
