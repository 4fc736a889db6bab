#pragma once

#include "core/search/Duplicates.h"

#include <QDialog>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvandel {

// The groups of duplicate files, largest wasted size first: one line per
// group (name, size, copies, wasted), below it one line per copy (disk and
// folder), and below a copy one line per other name of its file. Choosing
// a copy or a name asks the main window to show it, as a click on a search
// result does.
class DuplicatesWindow : public QDialog {
    Q_OBJECT
public:
    explicit DuplicatesWindow(QWidget* parent = nullptr);

    void setGroups(std::vector<DuplicateGroup> groups);
    QTreeWidget* groupList() const { return m_list; }

signals:
    // key leads to the copy's node in the tree; informationText describes it.
    void copyChosen(const QString& key, const QString& informationText);

private:
    void choose(QTreeWidgetItem* item);

    QLabel* m_summary = nullptr;
    QTreeWidget* m_list = nullptr;
    std::vector<DuplicateGroup> m_groups;
};

} // namespace orvandel
