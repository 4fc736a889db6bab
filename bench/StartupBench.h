#pragma once

#include <QString>

namespace orvandel::bench {

// Start-up to the shown window with 1,000 disks and 1,000,000 entries, and
// refreshDisks over 10,000 disks.
void runStartupBench(const QString& workDirectory);

} // namespace orvandel::bench
