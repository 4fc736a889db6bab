#pragma once

#include <QString>

namespace orvandel::bench {

// Export, merge and overview against their yardsticks: CSV export of
// 1,000,000 entries beside sqlite3 -csv writing the same rows, the merge of
// a 100,000-entry disk beside a fresh add of the same rows, and the overview
// of a 100,000-entry disk from the click to the painted window.
void runExportBench(const QString& workDirectory);

} // namespace orvandel::bench
