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
    const qsizetype last = entry.fullPath.lastIndexOf(QLatin1Char('\\'));
    return last > 0 ? QStringLiteral("X:") + entry.fullPath.left(last) : QStringLiteral("X:\\");
}

QString diskText(const DiskRecord& disk)
{
    return disk.customLabel.isEmpty() ? disk.label : disk.customLabel;
}

} // namespace

ResultListModel::ResultListModel(QIcon directoryIcon, QIcon fileIcon, QObject* parent)
    : QAbstractTableModel(parent), m_icons{std::move(directoryIcon), std::move(fileIcon)}
{
    m_markedFont.setBold(true);
}

void ResultListModel::setResults(std::vector<SearchHit> hits, std::vector<QString> keys)
{
    beginResetModel();
    m_hits = std::move(hits);
    m_keys = std::move(keys);
    m_keys.resize(m_hits.size());
    m_searchPositions.resize(m_hits.size());
    std::iota(m_searchPositions.begin(), m_searchPositions.end(), 0);
    m_markedRow = -1;
    if (m_sortColumn >= 0)
        arrange();
    endResetModel();
}

void ResultListModel::clear()
{
    setResults({}, {});
}

const SearchHit* ResultListModel::hit(int row) const
{
    return hasRow(row) ? &m_hits[static_cast<std::size_t>(row)] : nullptr;
}

QString ResultListModel::key(int row) const
{
    return hasRow(row) ? m_keys[static_cast<std::size_t>(row)] : QString();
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
    if (!hasRow(row) || (row == m_markedRow && show == m_markShown))
        return;
    const int before = m_markedRow;
    m_markedRow = row;
    m_markShown = show;
    m_everMarked = true;
    if (before >= 0 && before != row)
        emitRowChanged(before);
    emitRowChanged(row);
}

void ResultListModel::emitRowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::FontRole, Qt::ForegroundRole});
}

void ResultListModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column >= 0 && column < ColumnCount ? column : -1;
    m_sortOrder = m_sortColumn >= 0 ? order : Qt::AscendingOrder;
    // The rows change places wholesale: views start afresh rather than
    // follow each row, and a mark would now stand on another hit.
    beginResetModel();
    m_markedRow = -1;
    arrange();
    endResetModel();
}

void ResultListModel::arrange()
{
    const std::vector<int> order = orderBy(m_sortColumn, m_sortOrder);
    std::vector<SearchHit> hits;
    std::vector<QString> keys;
    std::vector<int> positions;
    hits.reserve(order.size());
    keys.reserve(order.size());
    positions.reserve(order.size());
    for (const int row : order) {
        const auto at = static_cast<std::size_t>(row);
        hits.push_back(std::move(m_hits[at]));
        keys.push_back(std::move(m_keys[at]));
        positions.push_back(m_searchPositions[at]);
    }
    m_hits = std::move(hits);
    m_keys = std::move(keys);
    m_searchPositions = std::move(positions);
}

std::vector<int> ResultListModel::orderBy(int column, Qt::SortOrder order) const
{
    std::vector<int> rows(m_hits.size());
    std::iota(rows.begin(), rows.end(), 0);
    // Each row's sort key is made once: comparing made keys is cheap, making
    // them (folding case, reading a date) is not.
    const auto sortBy = [&](const auto& keyOf) {
        using Key = decltype(keyOf(m_hits.front(), 0));
        std::vector<Key> keys;
        keys.reserve(m_hits.size());
        for (std::size_t i = 0; i < m_hits.size(); ++i)
            keys.push_back(keyOf(m_hits[i], static_cast<int>(i)));
        // Rows with equal keys keep the search's order whichever way the
        // column is sorted, and whatever order an earlier sort left behind.
        const bool ascending = order == Qt::AscendingOrder;
        std::sort(rows.begin(), rows.end(), [&](int a, int b) {
            const Key& left = keys[static_cast<std::size_t>(a)];
            const Key& right = keys[static_cast<std::size_t>(b)];
            if (left < right)
                return ascending;
            if (right < left)
                return !ascending;
            return m_searchPositions[static_cast<std::size_t>(a)] < m_searchPositions[static_cast<std::size_t>(b)];
        });
    };
    if (m_hits.empty())
        return rows;
    switch (column) {
    case NameColumn:
        sortBy([](const SearchHit& hit, int) { return hit.entry.name.toCaseFolded(); });
        break;
    case FolderColumn:
        sortBy([](const SearchHit& hit, int) {
            return std::make_pair(folderText(hit.entry).toCaseFolded(), hit.entry.name.toCaseFolded());
        });
        break;
    case DiskColumn:
        sortBy([](const SearchHit& hit, int) { return diskText(hit.disk).toCaseFolded(); });
        break;
    case SizeColumn:
        // Folders carry no size of their own; they come before every file.
        sortBy([](const SearchHit& hit, int) {
            return hit.entry.type == EntryType::File ? hit.entry.size : std::int64_t{-1};
        });
        break;
    case DateColumn: {
        EntryDateReader dates;
        sortBy([&dates](const SearchHit& hit, int) {
            return dates.read(hit.entry.date).value_or(std::numeric_limits<std::int64_t>::min());
        });
        break;
    }
    default:
        sortBy([this](const SearchHit&, int row) { return m_searchPositions[static_cast<std::size_t>(row)]; });
        break;
    }
    return rows;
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
            return found->entry.type == EntryType::File ? sizeText(static_cast<double>(found->entry.size)) : QString();
        case DateColumn:
            return found->entry.date;
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (index.column() != NameColumn)
            return {};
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
        return QStringLiteral("Results");
    case FolderColumn:
        return QStringLiteral("Folder");
    case DiskColumn:
        return QStringLiteral("Disk");
    case SizeColumn:
        return QStringLiteral("Size");
    case DateColumn:
        return QStringLiteral("Date");
    default:
        return {};
    }
}

} // namespace orvandel
