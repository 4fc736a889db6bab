#pragma once

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/NameSearch.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QIcon>

#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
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

// Reads the entries with these IDs, each with its disk, in any order; an
// ID that names no entry is passed over. False when the catalogue cannot
// be read.
using HitReader =
    std::function<bool(std::vector<std::int64_t> ids, const std::function<void(const SearchHit&)>& onHit)>;

// The result list's rows: one per hit of the last search, in the order the
// search returned them. A search's hits are held either as rows (setResults,
// setRows) or, for a search of any size, as the IDs of their entries
// (startHits, appendHits): then only the rows a view asks for are read,
// through the model's HitReader, a page at a time into a small cache, so
// memory grows with the hits' IDs and the rows in sight, not with the rows'
// texts. The model also knows which row the pointer last marked (bold and
// red), since that mark belongs to a row, not to a widget.
class ResultListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The key that leads from a row to its entry's node in the tree.
    static constexpr int KeyRole = Qt::UserRole;

    // The name column comes first and keeps its heading "Results"; the
    // others say where each hit lives.
    enum Column { NameColumn, FolderColumn, DiskColumn, SizeColumn, DateColumn, ColumnCount };

    ResultListModel(QIcon directoryIcon, QIcon fileIcon, QObject* parent = nullptr);

    // Where rows held as IDs are read from.
    void setHitReader(HitReader reader) { m_reader = std::move(reader); }

    // Replaces every row; keys[i] is the key of hits[i]. The rows come in
    // the order last chosen with sort(), else in the order of hits.
    void setResults(std::vector<SearchHit> hits, std::vector<QString> keys);
    // Takes rows over as they are when they were ordered by (column, order)
    // and that is the order chosen now; otherwise orders them first.
    void setRows(ResultRows rows, int column, Qt::SortOrder order);
    void clear();

    // Empties the list for a search whose hits come by ID, in the search's
    // order, through appendHits(); views see each batch as it comes. The
    // order chosen with sort() is applied by finishHits(), once all are in.
    void startHits();
    // Adds hits by the IDs of their entries. provisional holds the indexes
    // into ids of hits whose key an earlier hit already had: they keep the
    // provisional key ("#" and the ID), as resultKeys gives them.
    void appendHits(const std::vector<std::int64_t>& ids, const std::vector<std::size_t>& provisional = {});
    void finishHits();

    int count() const { return static_cast<int>(m_count); }
    // The hit behind row, or null when there is no such row (or it can no
    // longer be read). Valid until the model is next asked for a row.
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
    // the points in time their texts name. Hits held as IDs are read once
    // each for their sort key.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool hasRow(int row) const { return row >= 0 && static_cast<std::size_t>(row) < m_count; }
    // The search position shown at row.
    std::size_t positionAt(int row) const;
    void emitRowChanged(int row);
    void resetStorage();
    void orderByIds();

    // Rows held whole (setResults, setRows), in the order shown.
    ResultRows m_rows;
    // Hits held as IDs, in the search's order, and the order shown (display
    // row to search position; empty while it is the search's own).
    std::vector<std::int64_t> m_ids;
    std::vector<std::uint32_t> m_order;
    std::vector<std::size_t> m_provisional; // search positions, ascending
    bool m_byId = false;
    std::size_t m_count = 0;

    // Recently read pages of rows held as IDs: page number to its rows.
    struct Page {
        std::vector<SearchHit> hits;
        std::vector<bool> found;
    };
    mutable std::unordered_map<std::size_t, Page> m_pages;
    mutable std::list<std::size_t> m_pageAge; // most recently used first
    const Page* page(std::size_t number) const;

    HitReader m_reader;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QIcon m_icons[2];
    QFont m_markedFont;
    int m_markedRow = -1;
    bool m_markShown = false;
    bool m_everMarked = false;
};

} // namespace orvandel
