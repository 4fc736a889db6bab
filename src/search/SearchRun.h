#pragma once

#include "archive/Catalogue.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace orvandel {

// One Find over the whole catalogue, before any of it is shown.
struct SearchRun {
    std::vector<SearchHit> hits; // in the catalogue's order
    bool searched = false;       // false when the catalogue could not be searched (or is not open)
};

// Every entry whose name contains term, over all disks; term is already cleaned.
SearchRun searchCatalogue(Catalogue* catalogue, const QString& term);

// The key of each hit's result row, in the order of hits. The key leads to
// the entry's node in the tree; a key already used by an earlier hit is
// replaced by a provisional one ("#" and the entry's number), so every hit
// stays listed. A node's key starts with its disk's number, so a "#" in
// front can never name a node, and stays readable wherever it shows.
std::vector<QString> resultKeys(const std::vector<SearchHit>& hits);

// The status line during and after the search.
QString foundText(qsizetype count);
// position of count rows made so far, totalBytes the size of those before position.
QString collectingText(qsizetype position, qsizetype count, std::int64_t totalBytes);
inline constexpr const char* kSearchFailed = "The catalogue could not be searched.";

} // namespace orvandel
