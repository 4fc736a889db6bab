#pragma once

#include <QString>

namespace orvandel::bench {

// Adding a 2 GB folder with content checksums and verifying it (warm
// cache), against the plain add plus xxhsum -H2 over the same files.
void runChecksumBench(const QString& workDirectory);

} // namespace orvandel::bench
