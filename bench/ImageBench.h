#pragma once

#include <QString>

namespace orvandel::bench {

// Add Disk Image over a 100,000-entry ISO image written by xorriso, against
// xorriso's own listing of the same image in the same run.
void runImageBench(const QString& workDirectory);

} // namespace orvandel::bench
