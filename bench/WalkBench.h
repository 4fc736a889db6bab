#pragma once

#include <QString>

namespace orvandel::bench {

// The disk walk of Add New Disk over a synthetic 100,000-entry volume,
// against find(1) over the same tree in the same run.
void runWalkBench(const QString& workDirectory);

} // namespace orvandel::bench
