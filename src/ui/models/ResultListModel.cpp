/*
 * Serves a search's hits to views as a five-column table, held in one of two ways. In the first,
 * setResults and setRows keep whole hits in a ResultRows, and arrangeRows reorders them in place.
 * In the second, startHits, appendHits and finishHits keep only entry IDs and a
 * display-to-search-position order, and page() reads 128 rows at a time through the HitReader into
 * a cache of at most 16 pages. m_byId picks the branch that hit, key, positionAt and sort take;
 * sort and setRows reset the model and forget the mark.
 */
#include "ui/models/ResultListModel.h"

#include "core/catalogue/NameSearch.h"
#include "core/tree/EntryTexts.h"
#include "core/walk/EntryDate.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <type_traits>

#include <QColor>

namespace orvandel {

namespace {

// The folder a hit lies in, as the path box writes paths.
QString folderText(const EntryRecord& entry)
{
    // A separator at index 0 or none at all gives the root, so "\a\b.txt" gives "X:\a" and
    // "\b.txt" gives "X:\".
    const qsizetype last = entry.fullPath.lastIndexOf(QLatin1Char('\\'));
    return last > 0 ? QStringLiteral("X:") + entry.fullPath.left(last) : QStringLiteral("X:\\");
}

// A label the user gave the disk wins over the disk's own label.
QString diskText(const DiskRecord& disk)
{
    return disk.customLabel.isEmpty() ? disk.label : disk.customLabel;
}

} // namespace

ResultRows ResultRows::inSearchOrder(std::vector<SearchHit> hits, std::vector<QString> keys)
{
    ResultRows rows;
    rows.hits = std::move(hits);
    rows.keys = std::move(keys);
    // Pads missing keys with empty texts (or drops extra ones), so every hit has a key at the same
    // index.
    rows.keys.resize(rows.hits.size());
    rows.searchPositions.resize(rows.hits.size());
    std::iota(rows.searchPositions.begin(), rows.searchPositions.end(), 0);
    return rows;
}

namespace {

// Calls visit with the function that makes a hit's sort key for column;
// does nothing for a column that has none. Each key is made once per row:
// comparing made keys is cheap, making them (folding case, reading a date)
// is not.
template <typename Visit>
void withKeyOf(int column, Visit&& visit)
{
    // The keys are a case-folded text, a pair of texts, or a 64-bit number, and visit is
    // instantiated for each type. The default case never calls visit, which orderOf relies on to
    // detect a column without a key.
    switch (column) {
    case ResultListModel::NameColumn:
        visit([](const SearchHit& hit) { return hit.entry.name.toCaseFolded(); });
        break;
    case ResultListModel::FolderColumn:
        visit([](const SearchHit& hit) {
            return std::make_pair(folderText(hit.entry).toCaseFolded(), hit.entry.name.toCaseFolded());
        });
        break;
    case ResultListModel::DiskColumn:
        visit([](const SearchHit& hit) { return diskText(hit.disk).toCaseFolded(); });
        break;
    case ResultListModel::SizeColumn:
        // Folders carry no size of their own; they come before every file.
        visit([](const SearchHit& hit) {
            return hit.entry.type == EntryType::File ? hit.entry.size : std::int64_t{-1};
        });
        break;
    case ResultListModel::DateColumn: {
        // One reader serves every row of this visit; the lambda holds it by reference and must not
        // outlive the call.
        EntryDateReader dates;
        visit([&dates](const SearchHit& hit) {
            // An unreadable date becomes the smallest value, so it sorts before every real date
            // when ascending.
            return dates.read(hit.entry.date).value_or(std::numeric_limits<std::int64_t>::min());
        });
        break;
    }
    default:
        break;
    }
}

// Orders indexes by their keys; rows with equal keys keep the search's
// order (its position, tieBreak) whichever way the column is sorted, and
// whatever order an earlier sort left behind.
template <typename Key, typename Index, typename TieBreak>
void sortByKeys(std::vector<Index>& indexes, const std::vector<Key>& keys, Qt::SortOrder order, TieBreak tieBreak)
{
    // tieBreak is always compared ascending. Because search positions are distinct, the comparison
    // is a strict total order, and the result does not depend on std::sort being unstable.
    const bool ascending = order == Qt::AscendingOrder;
    std::sort(indexes.begin(), indexes.end(), [&](Index a, Index b) {
        const Key& left = keys[static_cast<std::size_t>(a)];
        const Key& right = keys[static_cast<std::size_t>(b)];
        if (left < right)
            return ascending;
        if (right < left)
            return !ascending;
        return tieBreak(a) < tieBreak(b);
    });
}

// Returns the row indexes in their new order; keys are indexed by the row's current place, not by
// its search position.
std::vector<int> orderOf(const ResultRows& rows, int column, Qt::SortOrder order)
{
    const std::vector<SearchHit>& hits = rows.hits;
    const std::vector<int>& positions = rows.searchPositions;
    std::vector<int> result(hits.size());
    std::iota(result.begin(), result.end(), 0);
    const auto position = [&positions](int row) { return positions[static_cast<std::size_t>(row)]; };
    bool sorted = false;
    withKeyOf(column, [&](const auto& keyOf) {
        using Key = decltype(keyOf(hits.front()));
        std::vector<Key> keys;
        keys.reserve(hits.size());
        for (const SearchHit& hit : hits)
            keys.push_back(keyOf(hit));
        sortByKeys(result, keys, order, position);
        sorted = true;
    });
    // Sorting by the positions themselves restores the search's order, whatever order the rows are
    // in now.
    if (!sorted)
        sortByKeys(result, positions, Qt::AscendingOrder, position);
    return result;
}

// At most 16 × 128 = 2048 read hits are held at once.
constexpr std::size_t kPageRows = 128;
constexpr std::size_t kCachedPages = 16;

} // namespace

void arrangeRows(ResultRows& rows, int column, Qt::SortOrder order)
{
    // The direction means nothing without a key, and the tie-break already yields the search
    // order.
    if (column < 0)
        order = Qt::AscendingOrder;
    const std::vector<int> sequence = orderOf(rows, column, order);
    ResultRows arranged;
    arranged.hits.reserve(sequence.size());
    arranged.keys.reserve(sequence.size());
    arranged.searchPositions.reserve(sequence.size());
    for (const int row : sequence) {
        const auto at = static_cast<std::size_t>(row);
        // The hits and keys are moved out, so rows is only fit to be replaced by the next
        // assignment.
        arranged.hits.push_back(std::move(rows.hits[at]));
        arranged.keys.push_back(std::move(rows.keys[at]));
        arranged.searchPositions.push_back(rows.searchPositions[at]);
    }
    rows = std::move(arranged);
}

ResultListModel::ResultListModel(QIcon directoryIcon, QIcon fileIcon, QObject* parent)
    : QAbstractTableModel(parent), m_icons{std::move(directoryIcon), std::move(fileIcon)}
{
    m_markedFont.setBold(true);
}

void ResultListModel::setResults(std::vector<SearchHit> hits, std::vector<QString> keys)
{
    // Column -1 matches a model that has no sort column, so the hits stay in search order;
    // otherwise setRows arranges them.
    setRows(ResultRows::inSearchOrder(std::move(hits), std::move(keys)), -1, Qt::AscendingOrder);
}

void ResultListModel::resetStorage()
{
    m_rows = {};
    m_ids = {};
    m_order = {};
    m_provisional = {};
    m_pages.clear();
    m_pageAge.clear();
    m_byId = false;
    m_count = 0;
    // m_everMarked is kept on purpose, and m_markShown does not matter while no row is marked.
    m_markedRow = -1;
}

void ResultListModel::setRows(ResultRows rows, int column, Qt::SortOrder order)
{
    beginResetModel();
    resetStorage();
    m_rows = std::move(rows);
    m_count = m_rows.hits.size();
    // The rows are ordered by the model's chosen sort, not by the column they came with. They are
    // left as they are only when both describe the same order; with no sort column, the direction
    // is ignored.
    if (column != m_sortColumn || (m_sortColumn >= 0 && order != m_sortOrder))
        arrangeRows(m_rows, m_sortColumn, m_sortOrder);
    endResetModel();
}

void ResultListModel::clear()
{
    setResults({}, {});
}

void ResultListModel::startHits()
{
    beginResetModel();
    resetStorage();
    m_byId = true;
    endResetModel();
}

void ResultListModel::appendHits(const std::vector<std::int64_t>& ids, const std::vector<std::size_t>& provisional)
{
    // Rows are taken only after startHits; an empty batch would give beginInsertRows a last row
    // before its first.
    if (!m_byId || ids.empty())
        return;
    const std::size_t first = m_count;
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + ids.size() - 1));
    m_ids.insert(m_ids.end(), ids.begin(), ids.end());
    // The batch-relative indexes become search positions; they stay ascending as long as each
    // batch's indexes do, which key() needs for its binary search.
    for (const std::size_t index : provisional)
        m_provisional.push_back(first + index);
    // The rows are appended in the search's order; a sort chosen meanwhile
    // is applied once all are in.
    if (!m_order.empty())
        for (std::size_t position = first; position < m_ids.size(); ++position)
            m_order.push_back(static_cast<std::uint32_t>(position));
    m_count = m_ids.size();
    // A page read while it was the last, short one lacks the rows now after it.
    if (first % kPageRows != 0) {
        m_pages.erase(first / kPageRows);
        m_pageAge.remove(first / kPageRows);
    }
    endInsertRows();
}

void ResultListModel::finishHits()
{
    if (m_byId && m_sortColumn >= 0)
        sort(m_sortColumn, m_sortOrder);
}

std::size_t ResultListModel::positionAt(int row) const
{
    const auto at = static_cast<std::size_t>(row);
    if (!m_byId)
        return static_cast<std::size_t>(m_rows.searchPositions[at]);
    // An empty m_order means the display row is the search position itself.
    return m_order.empty() ? at : m_order[at];
}

const ResultListModel::Page* ResultListModel::page(std::size_t number) const
{
    if (const auto found = m_pages.find(number); found != m_pages.end()) {
        // The age list holds at most 16 numbers, so moving one to the front costs little.
        if (m_pageAge.front() != number) {
            m_pageAge.remove(number);
            m_pageAge.push_front(number);
        }
        return &found->second;
    }
    const std::size_t first = number * kPageRows;
    // The last page may be short, e.g. 300 rows give page 2 only rows 256 to 299.
    const std::size_t last = std::min(first + kPageRows, m_count);
    Page page;
    page.hits.resize(last - first);
    page.found.assign(last - first, false);
    std::vector<std::int64_t> ids;
    ids.reserve(last - first);
    std::unordered_map<std::int64_t, std::size_t> slotOf;
    for (std::size_t row = first; row < last; ++row) {
        const std::int64_t id = m_ids[positionAt(static_cast<int>(row))];
        ids.push_back(id);
        slotOf.emplace(id, row - first);
    }
    // Without a reader, or for IDs the reader skips, the slots stay unfound and hit() returns null
    // for them.
    if (m_reader) {
        m_reader(std::move(ids), [&](const SearchHit& hit) {
            const auto slot = slotOf.find(hit.entry.id);
            if (slot == slotOf.end())
                return;
            page.hits[slot->second] = hit;
            page.found[slot->second] = true;
        });
    }
    // The least recently used page is evicted, which is why a pointer from an earlier call may no
    // longer be valid.
    if (m_pages.size() >= kCachedPages) {
        m_pages.erase(m_pageAge.back());
        m_pageAge.pop_back();
    }
    m_pageAge.push_front(number);
    return &m_pages.emplace(number, std::move(page)).first->second;
}

const SearchHit* ResultListModel::hit(int row) const
{
    if (!hasRow(row))
        return nullptr;
    if (!m_byId)
        return &m_rows.hits[static_cast<std::size_t>(row)];
    const auto at = static_cast<std::size_t>(row);
    const Page* rows = page(at / kPageRows);
    // Row 300, for example, is slot 44 of page 2.
    return rows->found[at % kPageRows] ? &rows->hits[at % kPageRows] : nullptr;
}

QString ResultListModel::key(int row) const
{
    if (!hasRow(row))
        return {};
    if (!m_byId)
        return m_rows.keys[static_cast<std::size_t>(row)];
    const std::size_t position = positionAt(row);
    // Provisional hits take their key from the ID alone, without reading the entry.
    if (std::binary_search(m_provisional.begin(), m_provisional.end(), position))
        return QLatin1Char('#') + QString::number(m_ids[position]);
    const SearchHit* found = hit(row);
    return found ? found->disk.cdid.text() + found->entry.fullPath : QString();
}

QString ResultListModel::informationText(int row) const
{
    const SearchHit* found = hit(row);
    return found ? searchInformationText(*found) : QString();
}

QString ResultListModel::diskOf(int row) const
{
    const SearchHit* found = hit(row);
    return found ? found->disk.cdid.text() : QString();
}

void ResultListModel::markRow(int row, bool show)
{
    // Marking the same row the same way again emits nothing.
    if (!hasRow(row) || (row == m_markedRow && show == m_markShown))
        return;
    const int before = m_markedRow;
    m_markedRow = row;
    m_markShown = show;
    m_everMarked = true;
    // Both the old and the new row are repainted; only the font and colour roles change.
    if (before >= 0 && before != row)
        emitRowChanged(before);
    emitRowChanged(row);
}

void ResultListModel::emitRowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::FontRole, Qt::ForegroundRole});
}

void ResultListModel::orderByIds()
{
    m_order.clear();
    // With no sort column, the empty order stands for the search's own order.
    if (m_sortColumn < 0 || m_ids.empty())
        return;
    // Each hit's position by its ID: a search returns ascending IDs, so a
    // binary search finds it; anything else is put in that order first.
    std::vector<std::uint32_t> byId(m_ids.size());
    std::iota(byId.begin(), byId.end(), 0u);
    // IDs that arrive ascending skip the sort, and byId stays the identity.
    if (!std::is_sorted(m_ids.begin(), m_ids.end()))
        std::sort(byId.begin(), byId.end(), [this](std::uint32_t a, std::uint32_t b) { return m_ids[a] < m_ids[b]; });
    std::vector<std::int64_t> sortedIds(m_ids.size());
    for (std::size_t i = 0; i < byId.size(); ++i)
        sortedIds[i] = m_ids[byId[i]];
    withKeyOf(m_sortColumn, [&](const auto& keyOf) {
        using Key = std::decay_t<decltype(keyOf(SearchHit{}))>;
        std::vector<Key> keys(m_ids.size());
        if (m_reader) {
            // Every entry is read once, in ID order; lower_bound over sortedIds and byId together
            // map each read hit back to its search position.
            m_reader(sortedIds, [&](const SearchHit& hit) {
                const auto at = std::lower_bound(sortedIds.begin(), sortedIds.end(), hit.entry.id);
                if (at == sortedIds.end() || *at != hit.entry.id)
                    return;
                // Entries the reader never returns keep the key type's default, an empty text or
                // 0.
                keys[byId[static_cast<std::size_t>(at - sortedIds.begin())]] = keyOf(hit);
            });
        }
        // Freed before sorting so the ID copy and all the keys are not held at once.
        sortedIds = {};
        m_order.resize(m_ids.size());
        std::iota(m_order.begin(), m_order.end(), 0u);
        // m_order holds search positions, so ties fall back to the search's order.
        sortByKeys(m_order, keys, m_sortOrder, [](std::uint32_t position) { return position; });
    });
}

void ResultListModel::sort(int column, Qt::SortOrder order)
{
    // A column outside the table's range is treated as no sort column, and the direction is then
    // forced to ascending.
    m_sortColumn = column >= 0 && column < ColumnCount ? column : -1;
    m_sortOrder = m_sortColumn >= 0 ? order : Qt::AscendingOrder;
    // The rows change places wholesale: views start afresh rather than
    // follow each row, and a mark would now stand on another hit.
    beginResetModel();
    m_markedRow = -1;
    if (m_byId) {
        // Cached pages are keyed by display row, so after reordering they would show the wrong
        // hits.
        m_pages.clear();
        m_pageAge.clear();
        orderByIds();
    } else {
        arrangeRows(m_rows, m_sortColumn, m_sortOrder);
    }
    endResetModel();
}

int ResultListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int ResultListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const
{
    const SearchHit* found = index.isValid() ? hit(index.row()) : nullptr;
    if (!found)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return found->entry.name;
        case FolderColumn:
            return folderText(found->entry);
        case DiskColumn:
            return diskText(found->disk);
        case SizeColumn:
            // Folders show an empty size rather than 0.
            return found->entry.type == EntryType::File ? sizeText(static_cast<double>(found->entry.size)) : QString();
        case DateColumn:
            return found->entry.date;
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (index.column() != NameColumn)
            return {};
        // m_icons[0] is the directory icon and m_icons[1] the file icon, matching the
        // constructor's argument order.
        return m_icons[found->entry.type == EntryType::File ? 1 : 0];
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case KeyRole:
        return key(index.row());
    case Qt::FontRole:
        // Only the display row is checked, which is why sort and refills clear m_markedRow.
        if (index.row() == m_markedRow && m_markShown)
            return m_markedFont;
        return {};
    case Qt::ForegroundRole:
        if (index.row() == m_markedRow && m_markShown)
            return QColor(255, 0, 0);
        return {};
    default:
        return {};
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // There are no row headings; only column headings have text.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return tr("Results");
    case FolderColumn:
        return tr("Folder");
    case DiskColumn:
        return tr("Disk");
    case SizeColumn:
        return tr("Size");
    case DateColumn:
        return tr("Date");
    default:
        return {};
    }
}

} // namespace orvandel
