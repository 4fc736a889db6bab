#pragma once

#include <QString>

namespace orvandel::bench {

// Queries and duplicates over a 1,000,000-entry catalogue, each beside a
// plain SQLite LIKE (or column) scan over the same rows in the same run;
// size:>100mb also with an index on Size, built in this bench's catalogue
// only, with the file growth it costs.
void runQueryBench(const QString& workDirectory);

} // namespace orvandel::bench
