/*
 * Walks a catalogue disk as a TreeSource, holding one list of items per level, from the roots down
 * to the folder being printed. firstNode() starts over. firstChild() and nextSibling() first cut
 * m_levels back to the asked node's depth, and firstChild() then reads and sorts that folder's
 * rows into a new level. Nodes are item addresses, checked against the held lists before use. Rows
 * found outside their parent path are remembered by ID for the whole walk.
 */
#include "core/tree/StreamedDiskTree.h"

#include "core/catalogue/EntryPaths.h"

#include <QSet>

#include <algorithm>

namespace orvandel {

StreamedDiskTree::StreamedDiskTree(QStringList roots, int diskRoot, ReadFolder readFolder)
    : m_roots(std::move(roots)), m_diskRoot(diskRoot), m_readFolder(std::move(readFolder))
{
}

TreeSource::Node StreamedDiskTree::firstNode() const
{
    m_levels.clear();
    m_strayPaths.clear();
    m_mostHeld = 0;
    if (m_roots.isEmpty())
        return nullptr;
    std::vector<Item> roots;
    roots.reserve(static_cast<std::size_t>(m_roots.size()));
    for (qsizetype i = 0; i < m_roots.size(); ++i)
        roots.push_back({m_roots[i], QString(), i == m_diskRoot && m_readFolder ? 0 : -1, 0});
    m_levels.push_back(std::move(roots));
    m_mostHeld = heldRows();
    return &m_levels.front().front();
}

QString StreamedDiskTree::text(Node node) const
{
    const Item* held = item(node);
    return held ? held->text : QString();
}

TreeSource::Node StreamedDiskTree::firstChild(Node node) const
{
    const Item* parent = item(node);
    if (!parent)
        return nullptr;
    releaseBelow(parent->depth);
    std::vector<Item> children = readChildren(*parent);
    if (children.empty())
        return nullptr;
    m_levels.push_back(std::move(children));
    m_mostHeld = std::max(m_mostHeld, heldRows());
    return &m_levels.back().front();
}

TreeSource::Node StreamedDiskTree::nextSibling(Node node) const
{
    const Item* current = item(node);
    if (!current)
        return nullptr;
    releaseBelow(current->depth);
    const std::vector<Item>& level = m_levels[static_cast<std::size_t>(current->depth)];
    // The node's index comes from its address within its level, so each step costs constant time.
    const std::size_t next = static_cast<std::size_t>(current - level.data()) + 1;
    return next < level.size() ? &level[next] : nullptr;
}

std::size_t StreamedDiskTree::heldRows() const
{
    std::size_t rows = 0;
    for (const std::vector<Item>& level : m_levels)
        rows += level.size();
    return rows;
}

const StreamedDiskTree::Item* StreamedDiskTree::item(Node node) const
{
    if (!node)
        return nullptr;
    // Only a node of a list still held is answered: one let go of may have
    // been freed already.
    const auto* candidate = static_cast<const Item*>(node);
    for (const std::vector<Item>& level : m_levels)
        if (!level.empty() && std::less_equal<const Item*>()(level.data(), candidate) &&
            std::less<const Item*>()(candidate, level.data() + level.size()))
            return candidate;
    return nullptr;
}

void StreamedDiskTree::releaseBelow(int depth) const
{
    // The lists moved between levels keep their items where they are.
    m_levels.resize(std::min(m_levels.size(), static_cast<std::size_t>(depth) + 1));
}

std::vector<StreamedDiskTree::Item> StreamedDiskTree::readChildren(const Item& parent) const
{
    std::vector<Item> children;
    if (parent.folder < 0)
        return children;
    std::vector<FolderEntry> rows;
    // A failed read leaves no rows, so the folder prints as empty.
    if (!m_readFolder(parent.folder, rows))
        rows.clear();
    children.reserve(rows.size());
    QSet<QString> paths;
    paths.reserve(static_cast<qsizetype>(rows.size()));
    for (FolderEntry& row : rows) {
        EntryRecord& entry = row.entry;
        if (paths.contains(entry.fullPath))
            continue;
        // At the top of the disk an entry's parent path is its own path.
        const QString expectedParent = parent.depth == 0 ? entry.fullPath : parent.fullPath;
        const bool inPlace = parentPath(entry.fullPath) == expectedParent;
        const auto stray = m_strayPaths.constFind(entry.fullPath);
        // A path first met out of place keeps that row: a later row with the same path but another
        // ID is passed over, while the row with the recorded ID is kept.
        if (stray != m_strayPaths.constEnd() && *stray != entry.id)
            continue;
        if (!inPlace && stray == m_strayPaths.constEnd())
            m_strayPaths.insert(entry.fullPath, entry.id);
        paths.insert(entry.fullPath);
        // Only a row with children gets its ID as folder; the others get -1, so firstChild() reads
        // nothing below them.
        children.push_back({std::move(entry.name), std::move(entry.fullPath), row.hasChildren ? entry.id : -1,
                            parent.depth + 1});
    }
    // stable_sort keeps the stored order among paths equal but for case.
    std::stable_sort(children.begin(), children.end(), [](const Item& a, const Item& b) {
        return compareNamesNoCase(a.fullPath, b.fullPath) < 0;
    });
    return children;
}

} // namespace orvandel
