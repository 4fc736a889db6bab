#pragma once

#include "core/catalogue/Records.h"

#include <vector>

namespace orvandel {

// The shape the disk tree gives a disk's rows (given in the catalogue's path
// order): each entry hangs under the entry whose path is its parent path
// when that one came before it, else at the top; children keep the order
// they came in; an entry whose path was already seen is left out, as the
// tree leaves out a node whose key is taken.
class ExportTree {
public:
    explicit ExportTree(const std::vector<EntryRecord>& rows);

    const std::vector<int>& top() const { return m_top; }
    const std::vector<int>& children(int row) const { return m_children[static_cast<std::size_t>(row)]; }

    struct Line {
        int row = 0;
        int depth = 0; // 0 at the top
    };
    // Every entry once every folder is open, top to bottom. Walks without
    // recursion: a disk may nest thousands of levels.
    std::vector<Line> lines() const;

private:
    std::vector<std::vector<int>> m_children;
    std::vector<int> m_top;
};

} // namespace orvandel
