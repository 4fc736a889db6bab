#pragma once

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>

#include <gtest/gtest.h>

namespace orvandel::testing {

// Expects every heading of list, and every cell of the rows in sight, to
// show whole: each column at least as wide as Qt's own measure of its
// heading and of its widest row in sight, and wider than the text itself
// (in bold, as the row under the pointer is drawn) with the name's icon.
inline void expectEveryColumnShowsWhole(const QTreeView& list)
{
    const QHeaderView* header = list.header();
    // Public in the item view, where the tree view measures its rows in sight.
    const QAbstractItemView& view = list;
    const QAbstractItemModel* model = list.model();
    const QFontMetrics headingMetrics(header->font());
    QFont bold = list.font();
    bold.setBold(true);
    const QFontMetrics cellMetrics(bold);
    const int rowsInSight = list.viewport()->height() / std::max(1, list.sizeHintForRow(0)) + 1;
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString heading = model->headerData(column, Qt::Horizontal).toString();
        const int width = header->sectionSize(column);
        EXPECT_GE(width, header->sectionSizeHint(column)) << "heading " << heading.toStdString();
        EXPECT_GT(width, headingMetrics.horizontalAdvance(heading)) << "heading " << heading.toStdString();
        EXPECT_GE(width, view.sizeHintForColumn(column)) << "rows of " << heading.toStdString();
        for (int row = 0; row < model->rowCount() && row < rowsInSight; ++row) {
            const QModelIndex cell = model->index(row, column);
            const int icon = cell.data(Qt::DecorationRole).isNull() ? 0 : list.iconSize().width();
            EXPECT_GT(width, cellMetrics.horizontalAdvance(cell.data().toString()) + std::max(icon, 0))
                << heading.toStdString() << " of row " << row << ": " << cell.data().toString().toStdString();
        }
    }
}

} // namespace orvandel::testing
