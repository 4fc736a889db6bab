#pragma once

#include <QString>

namespace orvandel::bench {

// Add Disk Image over a 100,000-entry ISO image written by xorriso, against
// xorriso's own listing of the same image in the same run.
void runImageBench(const QString& workDirectory);

// Opening and walking one flat UDF directory of 640,000 names, against
// reading the same image's bytes with cat in the same run: the listing must
// stay linear in the directory's length.
void runFlatUdfBench(const QString& workDirectory);

} // namespace orvandel::bench
