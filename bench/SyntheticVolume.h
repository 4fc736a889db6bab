#pragma once

#include <QString>

namespace orvandel::bench {

// Makes a directory tree of `entries` entries at root: directories nested up
// to four deep with 99 files each, names with spaces and non-ASCII letters,
// a few files with content. Deterministic, so runs compare.
bool buildSyntheticVolume(const QString& root, int entries);

} // namespace orvandel::bench
