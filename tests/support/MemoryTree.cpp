#include "support/MemoryTree.h"

namespace orvandel::testing {

MemoryTree MemoryTree::fromOutline(const QStringList& lines)
{
    MemoryTree tree;
    std::vector<int> lastAtDepth;
    for (const QString& line : lines) {
        const auto depth = static_cast<size_t>(line.size() - line.trimmed().size());
        lastAtDepth.resize(depth + 1, -1);
        const int parent = depth == 0 ? -1 : lastAtDepth[depth - 1];
        lastAtDepth[depth] = tree.addNode(parent, line.trimmed());
    }
    return tree;
}

int MemoryTree::addNode(int parent, const QString& text)
{
    const int index = static_cast<int>(m_nodes.size());
    m_nodes.push_back(Entry{text});
    int& last = parent < 0 ? m_lastRoot : m_nodes[static_cast<size_t>(parent)].lastChild;
    if (last >= 0)
        m_nodes[static_cast<size_t>(last)].nextSibling = index;
    else if (parent >= 0)
        m_nodes[static_cast<size_t>(parent)].firstChild = index;
    last = index;
    return index;
}

void MemoryTree::select(const QString& text)
{
    m_selected = -1;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i].text == text) {
            m_selected = static_cast<int>(i);
            return;
        }
    }
}

} // namespace orvandel::testing
