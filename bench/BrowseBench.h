#pragma once

#include <QString>

namespace orvandel::bench {

// Browsing and searching a catalogue of 500 disks and 1,000,000 entries
// through the real window code: the rebuild of a 100,000-entry disk against
// the floor of adding as many plain items, Find with a selective and a broad
// term, and the file size per entry.
void runBrowseBench(const QString& workDirectory);

} // namespace orvandel::bench
