#pragma once

#include <QString>

namespace orvandel::bench {

// The whole-file checks and maintenance on the 1,000,000-entry catalogue:
// PRAGMA quick_check (which decides whether start-up runs it before the
// window or on its own thread) and Compress DB.
void runCatalogueBench(const QString& workDirectory);

} // namespace orvandel::bench
