#include "search/ResultListModel.h"

#include "app/EntryTexts.h"

#include <QColor>

namespace orvandel {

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
    m_markedRow = -1;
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

int ResultListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int ResultListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const
{
    const SearchHit* found = index.isValid() ? hit(index.row()) : nullptr;
    if (!found)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return found->entry.name;
    case Qt::DecorationRole:
        return m_icons[found->entry.type == EntryType::File ? 1 : 0];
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
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return QStringLiteral("Results");
    return {};
}

} // namespace orvandel
