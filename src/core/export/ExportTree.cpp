/*
 * Builds a disk's tree by looking up each row's parent path among the paths already seen. It then
 * flattens the tree into indented lines with a depth-first walk on an explicit stack.
 */
#include "core/export/ExportTree.h"

#include "core/catalogue/EntryPaths.h"

#include <QHash>

namespace orvandel {

ExportTree::ExportTree(const std::vector<EntryRecord>& rows) : m_children(rows.size())
{
    QHash<QString, int> byPath;
    byPath.reserve(static_cast<qsizetype>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString& path = rows[i].fullPath;
        if (byPath.contains(path))
            continue;
        const int row = static_cast<int>(i);
        byPath.insert(path, row);
        // Should parentPath give back the path itself, the parent found is this same row; the
        // check below then puts the row at the top instead of under itself.
        const int parent = byPath.value(parentPath(path), -1);
        if (parent >= 0 && parent != row)
            m_children[static_cast<std::size_t>(parent)].push_back(row);
        else
            m_top.push_back(row);
    }
}

std::vector<ExportTree::Line> ExportTree::lines() const
{
    std::vector<Line> result;
    std::vector<Line> stack;
    // Pushed in reverse so the first is popped first. Example: top A, B with C under A gives A at
    // depth 0, C at 1, then B at 0.
    for (auto it = m_top.rbegin(); it != m_top.rend(); ++it)
        stack.push_back({*it, 0});
    while (!stack.empty()) {
        const Line line = stack.back();
        stack.pop_back();
        result.push_back(line);
        const std::vector<int>& below = children(line.row);
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            stack.push_back({*it, line.depth + 1});
    }
    return result;
}

} // namespace orvandel
