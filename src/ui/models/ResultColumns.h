#pragma once

#include <QList>
#include <QObject>

#include <vector>

class QTreeView;

namespace orvandel {

// What one column of a list asks for: the width its heading and the rows in
// sight need, and the width it may be squeezed to when the list is too
// narrow for every column (equal to wanted for a column that must show whole).
struct ColumnWant {
    int wanted = 0;
    int floor = 0;
};

// The widths of columns in a list available pixels wide: each column gets
// what it wants when all fit; otherwise the widest squeezable columns give
// way first, cut to one common width, no column going below its floor. The
// widths may add up to more than available when the floors do.
std::vector<int> fittedColumnWidths(const std::vector<ColumnWant>& columns, int available);

// The widths of the window's result list columns: each column as wide as
// its heading and the rows in sight need, within the list's width, and the
// last one taking what the others leave. The names, folders and disk labels
// give up room when the list is too narrow; sizes and dates always show
// whole. A column the user has sized keeps the user's width, in this run and
// the next (kept in the user's settings); the others follow the contents
// whenever the rows or the list's width change.
class ResultColumns : public QObject {
    Q_OBJECT
public:
    // Takes the widths the user set in an earlier run; the view must have
    // its model. wholeColumns always show whole (sizes, dates).
    ResultColumns(QTreeView* view, QList<int> wholeColumns);

    // Keeps the widths the user set for the next run.
    void save() const;
    // Sizes the columns the user has not sized to their contents now.
    void fit();
    bool isUserSized(int column) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore();
    // What each column asks for, measured on the heading and the rows in sight.
    std::vector<ColumnWant> wants() const;
    int lastColumn() const;

    QTreeView* m_view;
    // Kept apart from the view: while the view is taken down its viewport
    // still sends events, and the view can no longer be asked for it.
    QObject* m_viewport = nullptr;
    QList<int> m_wholeColumns;
    std::vector<bool> m_userSized;
    // Set while this class sizes the columns, so that only the user's
    // sizing counts as the user's.
    bool m_fitting = false;
};

} // namespace orvandel
