/*
 * Builds the fully expanded tree order from a flat list of rows in two passes. The first pass
 * links each row to the earlier row holding its parent path, or to the top level, and drops
 * repeated paths. The second pass walks that forest depth-first with an explicit stack and yields
 * each row with its depth.
 */
#include "TreeOrder.h"

#include "core/catalogue/EntryPaths.h"

#include <QHash>

namespace orvandel {

std::vector<TreeLine> treeOrder(const std::vector<EntryRecord>& rows)
{
    const int count = static_cast<int>(rows.size());
    QHash<QString, int> byPath;
    byPath.reserve(count);
    std::vector<std::vector<int>> children(rows.size());
    std::vector<int> top;
    for (int i = 0; i < count; ++i) {
        const QString& path = rows[static_cast<std::size_t>(i)].fullPath;
        // A repeated path is skipped before it is indexed, so the first row with a path keeps it;
        // a later duplicate gets no line, and children name the first row as parent.
        if (byPath.contains(path))
            continue;
        byPath.insert(path, i);
        // Only rows already seen can be parents, so a child listed before its parent goes to the
        // top level. The check parent != i keeps a path whose parentPath is itself from becoming
        // its own child.
        const int parent = byPath.value(parentPath(path), -1);
        if (parent >= 0 && parent != i)
            children[static_cast<std::size_t>(parent)].push_back(i);
        else
            top.push_back(i);
    }

    std::vector<TreeLine> lines;
    lines.reserve(byPath.size());
    // Depth-first without recursion: a disk may nest thousands of levels.
    std::vector<std::pair<int, int>> stack; // (row, depth), next to visit on top
    // Pushing in reverse puts the first entry on top of the stack, so rows come out in their
    // original order; the same holds for each row's children.
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.emplace_back(*it, 0);
    while (!stack.empty()) {
        const auto [row, depth] = stack.back();
        stack.pop_back();
        lines.push_back({&rows[static_cast<std::size_t>(row)], depth});
        const std::vector<int>& below = children[static_cast<std::size_t>(row)];
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
    return lines;
}

} // namespace orvandel
