#pragma once

#include "archive/Catalogue.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QIcon>

#include <vector>

namespace orvandel {

// The rows of a result list, in the order they are shown.
struct ResultRows {
    std::vector<SearchHit> hits;
    std::vector<QString> keys;       // keys[i] leads to hits[i]'s node in the tree
    std::vector<int> searchPositions; // where hits[i] stood in the search's own order

    // Rows in the search's own order.
    static ResultRows inSearchOrder(std::vector<SearchHit> hits, std::vector<QString> keys);
};

// Orders rows by column (a ResultListModel::Column), ties kept in the
// search's order whichever the direction; a column below 0 brings back the
// search's own order. A plain function, so that a worker thread can order a
// large search before the window takes it over.
void arrangeRows(ResultRows& rows, int column, Qt::SortOrder order);

// The result list's rows: one per hit of the last search, in the order the
// search returned them. The rows are data, not widgets, so a search with
// hundreds of thousands of hits costs what its rows cost and a view shows
// only the ones in sight. The model also knows which row the pointer last
// marked (bold and red), since that mark belongs to a row, not to a widget.
class ResultListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The key that leads from a row to its entry's node in the tree.
    static constexpr int KeyRole = Qt::UserRole;

    // The name column comes first and keeps its heading "Results"; the
    // others say where each hit lives.
    enum Column { NameColumn, FolderColumn, DiskColumn, SizeColumn, DateColumn, ColumnCount };

    ResultListModel(QIcon directoryIcon, QIcon fileIcon, QObject* parent = nullptr);

    // Replaces every row; keys[i] is the key of hits[i]. The rows come in
    // the order last chosen with sort(), else in the order of hits.
    void setResults(std::vector<SearchHit> hits, std::vector<QString> keys);
    // Takes rows over as they are when they were ordered by (column, order)
    // and that is the order chosen now; otherwise orders them first.
    void setRows(ResultRows rows, int column, Qt::SortOrder order);
    void clear();

    int count() const { return static_cast<int>(m_rows.hits.size()); }
    // The hit behind row, or null when there is no such row.
    const SearchHit* hit(int row) const;
    // Empty when there is no such row.
    QString key(int row) const;
    // The information text of the row's entry, made when asked for.
    QString informationText(int row) const;
    // The identifier of the disk the row's entry lies on.
    QString diskOf(int row) const;

    // The row the pointer marked last, or -1. Refilling or emptying the list
    // forgets it, so a row of an earlier search never passes for the one now
    // under the pointer.
    int markedRow() const { return m_markedRow; }
    // Whether any row was marked since the model was made, refills or not.
    bool hasMarkedRow() const { return m_everMarked; }
    // Marks row and shows it bold and red; the row marked before is shown
    // plain again. With show false the row is marked but shown plain.
    void markRow(int row, bool show = true);
    // The marked row is shown in this font (the list's own, made bold).
    void setMarkedFont(const QFont& font) { m_markedFont = font; }

    // Orders the rows by column, ties kept in the search's order; a column
    // below 0 brings back the search's own order. Names, folders and disk
    // labels are compared without regard to case, sizes as numbers, dates as
    // the points in time their texts name.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool hasRow(int row) const { return row >= 0 && row < count(); }
    void emitRowChanged(int row);

    ResultRows m_rows;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QIcon m_icons[2];
    QFont m_markedFont;
    int m_markedRow = -1;
    bool m_markShown = false;
    bool m_everMarked = false;
};

} // namespace orvandel
