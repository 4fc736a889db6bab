#pragma once

#include <QString>

#include <vector>

namespace orvandel::bench {

// The name words cycle over ten words, so each one is in a tenth of all
// names; kRareWord is in one name of every kRareEvery.
inline const QString kBroadWord = QStringLiteral("Urlaub");
inline const QString kRareWord = QStringLiteral("Quintessenz");
inline constexpr int kRareEvery = 20000;

// Fills a new catalogue at path with one disk per element of entriesPerDisk,
// each holding that many entries, through the catalogue's own API. Names
// and paths are deterministic: nested directories, names with spaces and
// non-ASCII letters.
bool buildSyntheticCatalogue(const QString& path, const std::vector<int>& entriesPerDisk);

inline bool buildSyntheticCatalogue(const QString& path, int disks, int entriesPerDisk)
{
    return buildSyntheticCatalogue(path, std::vector<int>(static_cast<std::size_t>(disks), entriesPerDisk));
}

} // namespace orvandel::bench
