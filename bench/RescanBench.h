#pragma once

#include <QString>

namespace orvandel::bench {

// Rescanning the 100,000-entry synthetic volume with 1% of its files
// changed, against a fresh add of it; and adding it as a folder (its
// identity worked out, walked and stored) against find -printf.
void runRescanBench(const QString& workDirectory);

} // namespace orvandel::bench
