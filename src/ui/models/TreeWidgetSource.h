#pragma once

#include "core/tree/TreeSource.h"

#include <QHash>

class QTreeWidget;
class QTreeWidgetItem;

namespace orvandel {

// The nodes of a QTreeWidget (column 0's text), for the tree printer. The
// widget is not owned and must outlive this object; its items must not change
// while a walk is under way.
class TreeWidgetSource : public TreeSource {
public:
    explicit TreeWidgetSource(const QTreeWidget& tree);

    bool hasNodes() const override;
    Node firstNode() const override;
    // The selected item, or null when none is selected.
    Node selectedNode() const override;
    QString text(Node node) const override;
    Node firstChild(Node node) const override;
    Node nextSibling(Node node) const override;

private:
    const QTreeWidget& m_tree;
    // Per parent, the row last handed out by nextSibling: a walk asks for the
    // siblings of one parent in order, and QTreeWidgetItem only finds a
    // child's row by searching its parent's whole list.
    mutable QHash<const QTreeWidgetItem*, int> m_lastRow;
};

} // namespace orvandel
