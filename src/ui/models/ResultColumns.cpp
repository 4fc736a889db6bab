#include "ui/models/ResultColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QSettings>
#include <QTreeView>

#include <algorithm>
#include <numeric>

namespace orvandel {

namespace {

const QString kColumnWidthsKey = QStringLiteral("Results/ColumnWidths");
// Stored widths outside these bounds are not the user's.
constexpr int kMinimumColumnWidth = 20;
constexpr int kMaximumColumnWidth = 2000;
// Earlier versions stored these widths, their starting ones, whether the
// user had sized the columns or not; they are taken as not sized. A width of
// 0 is stored for a column that follows its contents.
constexpr int kEarlierStartingWidths[] = {150, 110, 60, 60};
// A squeezed name, folder or label keeps at least this much of itself (and
// always its heading) in sight.
constexpr int kSqueezedWidth = 60;

} // namespace

std::vector<int> fittedColumnWidths(const std::vector<ColumnWant>& columns, int available)
{
    // The squeezable columns are cut to one common width, never below
    // their floors: the widest give way first, and a narrow one keeps all
    // of itself as long as it can.
    const auto widthsCutTo = [&columns](int cut) {
        std::vector<int> widths;
        for (const ColumnWant& column : columns) {
            const int floor = std::min(column.floor, column.wanted);
            widths.push_back(std::clamp(cut, floor, column.wanted));
        }
        return widths;
    };
    const auto total = [](const std::vector<int>& widths) {
        return std::accumulate(widths.begin(), widths.end(), 0);
    };
    int widest = 0;
    for (const ColumnWant& column : columns)
        widest = std::max(widest, column.wanted);
    if (total(widthsCutTo(widest)) <= available)
        return widthsCutTo(widest);
    // The widest common width at which all fit.
    int fits = 0;
    int tooWide = widest;
    while (tooWide - fits > 1) {
        const int middle = fits + (tooWide - fits) / 2;
        if (total(widthsCutTo(middle)) <= available)
            fits = middle;
        else
            tooWide = middle;
    }
    std::vector<int> widths = widthsCutTo(fits);
    // What one more pixel for every cut column would overdo goes to the
    // first ones.
    int left = available - total(widths);
    for (std::size_t i = 0; i < widths.size() && left > 0; ++i) {
        if (widths[i] < columns[i].wanted) {
            ++widths[i];
            --left;
        }
    }
    return widths;
}

ResultColumns::ResultColumns(QTreeView* view, QList<int> wholeColumns)
    : QObject(view), m_view(view), m_wholeColumns(std::move(wholeColumns))
{
    QAbstractItemModel* model = view->model();
    m_userSized.assign(static_cast<std::size_t>(model->columnCount()), false);
    restore();
    connect(view->header(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
        const bool known = column >= 0 && static_cast<std::size_t>(column) < m_userSized.size();
        if (!m_fitting && known && column != lastColumn())
            m_userSized[static_cast<std::size_t>(column)] = true;
    });
    connect(model, &QAbstractItemModel::modelReset, this, &ResultColumns::fit);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ResultColumns::fit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ResultColumns::fit);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ResultColumns::fit);
    m_viewport = view->viewport();
    m_viewport->installEventFilter(this);
    fit();
}

bool ResultColumns::isUserSized(int column) const
{
    return column >= 0 && static_cast<std::size_t>(column) < m_userSized.size() &&
           m_userSized[static_cast<std::size_t>(column)];
}

int ResultColumns::lastColumn() const
{
    const QHeaderView* header = m_view->header();
    return header->logicalIndex(header->count() - 1);
}

void ResultColumns::restore()
{
    const QList<QVariant> saved = QSettings().value(kColumnWidthsKey).toList();
    const QScopedValueRollback fitting(m_fitting, true);
    const int stored = std::min(static_cast<int>(m_userSized.size()) - 1, static_cast<int>(saved.size()));
    for (int column = 0; column < stored; ++column) {
        const int width = saved[column].toInt();
        const bool earlierStart = column < static_cast<int>(std::size(kEarlierStartingWidths)) &&
                                  width == kEarlierStartingWidths[column];
        if (width < kMinimumColumnWidth || earlierStart)
            continue;
        m_userSized[static_cast<std::size_t>(column)] = true;
        m_view->setColumnWidth(column, std::min(width, kMaximumColumnWidth));
    }
}

void ResultColumns::save() const
{
    QList<QVariant> widths;
    for (int column = 0; column + 1 < static_cast<int>(m_userSized.size()); ++column)
        widths.append(isUserSized(column) ? m_view->columnWidth(column) : 0);
    QSettings().setValue(kColumnWidthsKey, widths);
}

std::vector<ColumnWant> ResultColumns::wants() const
{
    const QAbstractItemModel* model = m_view->model();
    const QHeaderView* header = m_view->header();
    const int columns = static_cast<int>(m_userSized.size());
    std::vector<ColumnWant> wants(static_cast<std::size_t>(columns));

    // The rows in sight, measured as the pointer's row is drawn (bold), so
    // that the row under the pointer is not cut either.
    QStyleOptionViewItem option;
    option.initFrom(m_view);
    option.widget = m_view;
    option.font = m_view->font();
    option.font.setBold(true);
    option.fontMetrics = QFontMetrics(option.font);
    const int iconSide = m_view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_view);
    option.decorationSize = m_view->iconSize().isValid() ? m_view->iconSize() : QSize(iconSide, iconSide);
    const int rows = model->rowCount();
    const QModelIndex top = m_view->indexAt(QPoint(0, 0));
    const QModelIndex bottom = m_view->indexAt(QPoint(0, m_view->viewport()->height() - 1));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : std::min(rows - 1, first + 100);

    for (int column = 0; column < columns; ++column) {
        ColumnWant& want = wants[static_cast<std::size_t>(column)];
        if (isUserSized(column)) {
            want.wanted = want.floor = m_view->columnWidth(column);
            continue;
        }
        const int heading = header->sectionSizeHint(column);
        want.wanted = heading;
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = model->index(row, column);
            const int cell = m_view->itemDelegateForIndex(index)->sizeHint(option, index).width();
            want.wanted = std::max(want.wanted, cell);
        }
        want.floor = m_wholeColumns.contains(column) ? want.wanted : std::max(heading, kSqueezedWidth);
    }
    return wants;
}

void ResultColumns::fit()
{
    if (m_fitting)
        return;
    const QScopedValueRollback fitting(m_fitting, true);
    const int available = m_view->viewport()->width();
    const std::vector<int> widths = fittedColumnWidths(wants(), available);
    const int last = lastColumn();
    // The last column takes the rest of the width; when not even the
    // squeezed columns fit, it keeps its own width and the list scrolls
    // sideways rather than cut a size or a date.
    const bool fits = std::accumulate(widths.begin(), widths.end(), 0) <= available;
    m_view->header()->setStretchLastSection(fits);
    for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
        if (!isUserSized(column) && (column != last || !fits))
            m_view->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    }
}

bool ResultColumns::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

} // namespace orvandel
