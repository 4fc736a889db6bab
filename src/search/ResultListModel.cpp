/*
 * Holds a search's hits as table rows, each with its tree key and its position in the search, and
 * reorders them by column. orderOf builds one key per row and sorts row indices, breaking ties by
 * search position; arrangeRows then moves hits, keys and positions together into that order, so
 * the three vectors stay parallel. The model shows the rows to views, keeps one marked row drawn
 * bold and red, and resets its views whenever rows are replaced or reordered, which forgets the
 * mark.
 */
#include "search/ResultListModel.h"

#include "app/EntryTexts.h"
#include "reader/EntryDate.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

#include <QColor>

namespace orvandel {

namespace {

// The folder a hit lies in, as the path box writes paths.
QString folderText(const EntryRecord& entry)
{
    // Example: "\docs\a.txt" gives "X:\docs"; "\a.txt" (backslash at 0) or a path with no
    // backslash gives "X:\".
    const qsizetype last = entry.fullPath.lastIndexOf(QLatin1Char('\\'));
    return last > 0 ? QStringLiteral("X:") + entry.fullPath.left(last) : QStringLiteral("X:\\");
}

QString diskText(const DiskRecord& disk)
{
    // A non-empty customLabel is shown in place of the disk's label.
    return disk.customLabel.isEmpty() ? disk.label : disk.customLabel;
}

} // namespace

ResultRows ResultRows::inSearchOrder(std::vector<SearchHit> hits, std::vector<QString> keys)
{
    ResultRows rows;
    rows.hits = std::move(hits);
    rows.keys = std::move(keys);
    // keys is padded with empty strings or cut to the number of hits, so every row has a key.
    rows.keys.resize(rows.hits.size());
    rows.searchPositions.resize(rows.hits.size());
    // Positions start as 0, 1, 2, ..., the order every later sort falls back to on ties.
    std::iota(rows.searchPositions.begin(), rows.searchPositions.end(), 0);
    return rows;
}

namespace {

std::vector<int> orderOf(const ResultRows& rows, int column, Qt::SortOrder order)
{
    const std::vector<SearchHit>& hits = rows.hits;
    const std::vector<int>& positions = rows.searchPositions;
    std::vector<int> result(hits.size());
    std::iota(result.begin(), result.end(), 0);
    // Each row's sort key is made once: comparing made keys is cheap, making
    // them (folding case, reading a date) is not.
    const auto sortBy = [&](const auto& keyOf) {
        using Key = decltype(keyOf(hits.front(), 0));
        std::vector<Key> keys;
        keys.reserve(hits.size());
        for (std::size_t i = 0; i < hits.size(); ++i)
            keys.push_back(keyOf(hits[i], static_cast<int>(i)));
        // Rows with equal keys keep the search's order whichever way the
        // column is sorted, and whatever order an earlier sort left behind.
        const bool ascending = order == Qt::AscendingOrder;
        // Descending flips only the key comparisons, not the position tie-break: two rows of equal
        // size found at positions 3 and 8 show 3 first either way.
        std::sort(result.begin(), result.end(), [&](int a, int b) {
            const Key& left = keys[static_cast<std::size_t>(a)];
            const Key& right = keys[static_cast<std::size_t>(b)];
            if (left < right)
                return ascending;
            if (right < left)
                return !ascending;
            return positions[static_cast<std::size_t>(a)] < positions[static_cast<std::size_t>(b)];
        });
    };
    // With no hits the identity order is returned without building keys.
    if (hits.empty())
        return result;
    switch (column) {
    case ResultListModel::NameColumn:
        sortBy([](const SearchHit& hit, int) { return hit.entry.name.toCaseFolded(); });
        break;
    case ResultListModel::FolderColumn:
        sortBy([](const SearchHit& hit, int) {
            // Rows in the same folder are ordered by name.
            return std::make_pair(folderText(hit.entry).toCaseFolded(), hit.entry.name.toCaseFolded());
        });
        break;
    case ResultListModel::DiskColumn:
        sortBy([](const SearchHit& hit, int) { return diskText(hit.disk).toCaseFolded(); });
        break;
    case ResultListModel::SizeColumn:
        // Folders carry no size of their own; they come before every file.
        sortBy([](const SearchHit& hit, int) {
            // Folders key as -1, so they come first when ascending and last when descending.
            return hit.entry.type == EntryType::File ? hit.entry.size : std::int64_t{-1};
        });
        break;
    case ResultListModel::DateColumn: {
        EntryDateReader dates;
        sortBy([&dates](const SearchHit& hit, int) {
            // A date text that cannot be read keys as the smallest value, sorting with the
            // earliest.
            return dates.read(hit.entry.date).value_or(std::numeric_limits<std::int64_t>::min());
        });
        break;
    }
    default:
        // Any other column, including -1, keys by search position, which brings the search's order
        // back.
        sortBy([&positions](const SearchHit&, int row) { return positions[static_cast<std::size_t>(row)]; });
        break;
    }
    return result;
}

} // namespace

void arrangeRows(ResultRows& rows, int column, Qt::SortOrder order)
{
    // The search's order has only one direction; descending by position would reverse it.
    if (column < 0)
        order = Qt::AscendingOrder;
    const std::vector<int> sequence = orderOf(rows, column, order);
    ResultRows arranged;
    arranged.hits.reserve(sequence.size());
    arranged.keys.reserve(sequence.size());
    arranged.searchPositions.reserve(sequence.size());
    // Values are moved out of rows, which is then replaced whole by arranged.
    for (const int row : sequence) {
        const auto at = static_cast<std::size_t>(row);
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
    setRows(ResultRows::inSearchOrder(std::move(hits), std::move(keys)), -1, Qt::AscendingOrder);
}

void ResultListModel::setRows(ResultRows rows, int column, Qt::SortOrder order)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_markedRow = -1;
    // Rows are taken as already ordered by (column, order); they are rearranged only when that
    // differs from the model's chosen sort. setResults passes -1, so with column 2 chosen its rows
    // get ordered by column 2. With no column chosen, direction alone does not matter.
    if (column != m_sortColumn || (m_sortColumn >= 0 && order != m_sortOrder))
        arrangeRows(m_rows, m_sortColumn, m_sortOrder);
    endResetModel();
}

void ResultListModel::clear()
{
    setResults({}, {});
}

const SearchHit* ResultListModel::hit(int row) const
{
    return hasRow(row) ? &m_rows.hits[static_cast<std::size_t>(row)] : nullptr;
}

QString ResultListModel::key(int row) const
{
    return hasRow(row) ? m_rows.keys[static_cast<std::size_t>(row)] : QString();
}

QString ResultListModel::informationText(int row) const
{
    const SearchHit* found = hit(row);
    return found ? searchInformationText(*found) : QString();
}

QString ResultListModel::diskOf(int row) const
{
    const SearchHit* found = hit(row);
    return found ? found->disk.cdid : QString();
}

void ResultListModel::markRow(int row, bool show)
{
    // Nothing changes and no signal is sent when the row is absent or already marked the same way.
    if (!hasRow(row) || (row == m_markedRow && show == m_markShown))
        return;
    const int before = m_markedRow;
    m_markedRow = row;
    m_markShown = show;
    m_everMarked = true;
    // The row marked before is repainted plain, unless it is the row being marked again.
    if (before >= 0 && before != row)
        emitRowChanged(before);
    emitRowChanged(row);
}

void ResultListModel::emitRowChanged(int row)
{
    // Only the font and colour roles change, across every column of the row.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::FontRole, Qt::ForegroundRole});
}

void ResultListModel::sort(int column, Qt::SortOrder order)
{
    // A column outside the table becomes -1, bringing back the search's order.
    m_sortColumn = column >= 0 && column < ColumnCount ? column : -1;
    m_sortOrder = m_sortColumn >= 0 ? order : Qt::AscendingOrder;
    // The rows change places wholesale: views start afresh rather than
    // follow each row, and a mark would now stand on another hit.
    beginResetModel();
    m_markedRow = -1;
    arrangeRows(m_rows, m_sortColumn, m_sortOrder);
    endResetModel();
}

int ResultListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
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
            // Folders show no size.
            return found->entry.type == EntryType::File ? sizeText(static_cast<double>(found->entry.size)) : QString();
        case DateColumn:
            return found->entry.date;
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (index.column() != NameColumn)
            return {};
        // Index 1 is the file icon; every other type gets the directory icon.
        return m_icons[found->entry.type == EntryType::File ? 1 : 0];
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case KeyRole:
        return key(index.row());
    case Qt::FontRole:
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
