#pragma once

#include "core/catalogue/Records.h"

#include <vector>

namespace orvandel {

struct TreeLine {
    const EntryRecord* entry = nullptr;
    int depth = 0; // 0 for an entry hung directly under the disk
};

// The order in which the disk tree shows a disk's entries once every node is
// expanded, given the rows in the order the catalogue hands them to the
// tree (diskEntries): each entry hangs under the entry whose path is its
// parent path when that one came before it, else directly under the disk;
// children keep the order they came in; an entry whose path was already
// seen is dropped, as the tree drops a node whose key is taken. The lines
// point into rows, which must outlive them.
std::vector<TreeLine> treeOrder(const std::vector<EntryRecord>& rows);

} // namespace orvandel
