#include "core/tree/LoadedDisk.h"

#include "core/catalogue/EntryPaths.h"

#include <algorithm>

namespace orvandel {

void LoadedDisk::load(const QString& key, const QString& tag, const QString& text)
{
    clear();
    m_key = key;
    m_tag = tag;
    m_text = text;
    // The disk has a children list even before any row arrives.
    m_children.assign(1, {});
    m_childrenMade.assign(1, false);
    m_childrenRead.assign(1, false);
    m_hasChildren.assign(1, false);
}

void LoadedDisk::reserve(std::size_t rows)
{
    m_entries.reserve(rows);
    m_indexOfPath.reserve(static_cast<qsizetype>(rows));
}

bool LoadedDisk::add(EntryRecord&& row)
{
    // One lookup both checks the path and reserves it.
    int& slot = m_indexOfPath[row.fullPath];
    if (slot != 0)
        return false;
    m_entries.push_back(std::move(row));
    slot = static_cast<int>(m_entries.size()); // position + 1: 0 marks a new path
    return true;
}

void LoadedDisk::arrange()
{
    // Sorting each directory's few children is far cheaper than sorting the
    // whole disk.
    const std::size_t count = m_entries.size();
    m_parentOf.assign(count, -1);
    m_children.assign(count + 1, {});
    m_childrenMade.assign(count + 1, false);
    for (std::size_t index = 0; index < count; ++index) {
        const int parent = m_indexOfPath.value(parentPath(m_entries[index].fullPath)) - 1;
        // A root entry's parent path is its own path.
        const int parentIndex = parent == static_cast<int>(index) ? -1 : parent;
        m_parentOf[index] = parentIndex;
        m_children[slotOf(parentIndex)].push_back(static_cast<int>(index));
    }
    auto byPath = [this](int a, int b) {
        return compareNamesNoCase(m_entries[static_cast<std::size_t>(a)].fullPath,
                                  m_entries[static_cast<std::size_t>(b)].fullPath) < 0;
    };
    for (std::vector<int>& group : m_children)
        if (group.size() > 1)
            std::stable_sort(group.begin(), group.end(), byPath);
    m_childrenRead.assign(count + 1, true);
    m_hasChildren.assign(count + 1, false);
    for (std::size_t slot = 0; slot <= count; ++slot)
        m_hasChildren[slot] = !m_children[slot].empty();
}

void LoadedDisk::addChildren(int parent, std::vector<FolderEntry>&& rows)
{
    const std::size_t slot = slotOf(parent);
    if (parent < -1 || slot >= m_childrenRead.size() || m_childrenRead[slot])
        return;
    std::vector<int> group;
    group.reserve(rows.size());
    // Room for the whole folder at once: growing the path table step by step
    // would hash every path again at each step. Growth stays geometric, so a
    // disk read folder after folder is not copied once per folder.
    const std::size_t needed = m_entries.size() + rows.size();
    if (needed > m_entries.capacity()) {
        const std::size_t room = std::max(needed, m_entries.capacity() * 2);
        m_entries.reserve(room);
        m_parentOf.reserve(room);
        m_children.reserve(room + 1);
        m_childrenMade.reserve(room + 1);
        m_childrenRead.reserve(room + 1);
        m_hasChildren.reserve(room + 1);
    }
    m_indexOfPath.reserve(static_cast<qsizetype>(needed));
    for (FolderEntry& row : rows) {
        int& known = m_indexOfPath[row.entry.fullPath];
        if (known != 0)
            continue;
        const int index = static_cast<int>(m_entries.size());
        m_entries.push_back(std::move(row.entry));
        known = index + 1;
        m_parentOf.push_back(parent);
        m_children.emplace_back();
        m_childrenMade.push_back(false);
        m_childrenRead.push_back(false);
        m_hasChildren.push_back(row.hasChildren);
        group.push_back(index);
    }
    // The rows come in the order stored; a stable sort keeps that order
    // among names equal but for letter case, as a whole disk's sort does.
    // The paths of one folder share its path, so comparing them from the
    // end of the part all share gives the same order for less work.
    const qsizetype shared = sharedPrefixLength(group);
    std::stable_sort(group.begin(), group.end(), [this, shared](int a, int b) {
        return compareNamesNoCase(m_entries[static_cast<std::size_t>(a)].fullPath,
                                  m_entries[static_cast<std::size_t>(b)].fullPath, shared) < 0;
    });
    m_hasChildren[slot] = !group.empty();
    m_children[slot] = std::move(group);
    m_childrenRead[slot] = true;
}

qsizetype LoadedDisk::sharedPrefixLength(const std::vector<int>& group) const
{
    if (group.empty())
        return 0;
    const QString& first = m_entries[static_cast<std::size_t>(group.front())].fullPath;
    qsizetype shared = first.size();
    for (int index : group) {
        const QString& path = m_entries[static_cast<std::size_t>(index)].fullPath;
        shared = std::min(shared, path.size());
        const QChar* a = first.constData();
        const QChar* b = path.constData();
        qsizetype same = 0;
        while (same < shared && a[same] == b[same])
            ++same;
        shared = same;
    }
    return shared;
}

bool LoadedDisk::childrenRead(int parent) const
{
    const std::size_t slot = slotOf(parent);
    return parent >= -1 && slot < m_childrenRead.size() && m_childrenRead[slot];
}

std::int64_t LoadedDisk::folderId(int parent) const
{
    if (parent == -1)
        return isLoaded() ? 0 : -1;
    const EntryRecord* row = entry(parent);
    return row ? row->id : -1;
}

bool LoadedDisk::hasChildren(int index) const
{
    const std::size_t slot = slotOf(index);
    if (index < -1 || slot >= m_hasChildren.size())
        return false;
    return childrenRead(index) ? !m_children[slot].empty() : m_hasChildren[slot];
}

const EntryRecord* LoadedDisk::entry(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size())
        return nullptr;
    return &m_entries[static_cast<std::size_t>(index)];
}

QString LoadedDisk::keyOf(int index) const
{
    const EntryRecord* row = entry(index);
    return row ? m_key + row->fullPath : QString();
}

int LoadedDisk::indexOfPath(const QString& fullPath) const
{
    return m_indexOfPath.value(fullPath) - 1;
}

int LoadedDisk::indexOfKey(const QString& key) const
{
    if (!isLoaded() || key.size() <= m_key.size() || !key.startsWith(m_key) ||
        key.at(m_key.size()) != QLatin1Char('\\'))
        return -1;
    return indexOfPath(key.mid(m_key.size()));
}

int LoadedDisk::parentOf(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_parentOf.size())
        return -1;
    return m_parentOf[static_cast<std::size_t>(index)];
}

const std::vector<int>& LoadedDisk::childrenOf(int parent) const
{
    static const std::vector<int> none;
    const std::size_t slot = slotOf(parent);
    return parent >= -1 && slot < m_children.size() ? m_children[slot] : none;
}

std::vector<int> LoadedDisk::parentsToMake(int index) const
{
    std::vector<int> chain;
    if (!entry(index))
        return chain;
    for (int at = parentOf(index); at >= 0; at = parentOf(at))
        chain.push_back(at);
    chain.push_back(-1);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::vector<int> LoadedDisk::directoriesTopDown() const
{
    std::vector<int> order;
    if (!isLoaded())
        return order;
    order.push_back(-1);
    // Each directory is appended after its parent, so walking the list while
    // it grows visits parents before children without recursion.
    for (std::size_t at = 0; at < order.size(); ++at)
        for (int child : childrenOf(order[at]))
            if (hasChildren(child))
                order.push_back(child);
    return order;
}

bool LoadedDisk::childrenMade(int parent) const
{
    const std::size_t slot = slotOf(parent);
    return parent >= -1 && slot < m_childrenMade.size() && m_childrenMade[slot];
}

void LoadedDisk::markChildrenMade(int parent)
{
    const std::size_t slot = slotOf(parent);
    if (parent >= -1 && slot < m_childrenMade.size())
        m_childrenMade[slot] = true;
}

} // namespace orvandel
