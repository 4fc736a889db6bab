#pragma once

#include <QString>

namespace orvandel::bench {

// Export and merge against their yardsticks: CSV export of 1,000,000
// entries beside sqlite3 -csv writing the same rows, and the merge of a
// 100,000-entry disk beside a fresh add of the same rows.
void runExportBench(const QString& workDirectory);

} // namespace orvandel::bench
