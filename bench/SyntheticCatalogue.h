#pragma once

#include <QString>

namespace orvandel::bench {

// Fills a new catalogue at path with `disks` disks of `entriesPerDisk` entries
// each, through the catalogue's own API. Names and paths are deterministic:
// nested directories, names with spaces and non-ASCII letters.
bool buildSyntheticCatalogue(const QString& path, int disks, int entriesPerDisk);

} // namespace orvandel::bench
