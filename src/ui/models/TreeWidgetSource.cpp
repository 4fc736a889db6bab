/*
 * Lets the tree printer walk a QTreeWidget through TreeSource: each Node is a QTreeWidgetItem
 * pointer cast back by item(), text comes from column 0, and top-level items count as children of
 * the widget's invisible root, so nextSibling treats every level alike.
 */
#include "ui/models/TreeWidgetSource.h"

#include <QTreeWidget>

namespace orvandel {

namespace {

const QTreeWidgetItem* item(TreeSource::Node node)
{
    return static_cast<const QTreeWidgetItem*>(node);
}

} // namespace

TreeWidgetSource::TreeWidgetSource(const QTreeWidget& tree) : m_tree(tree) {}

bool TreeWidgetSource::hasNodes() const
{
    return m_tree.topLevelItemCount() > 0;
}

TreeSource::Node TreeWidgetSource::firstNode() const
{
    return m_tree.topLevelItem(0);
}

TreeSource::Node TreeWidgetSource::selectedNode() const
{
    const QList<QTreeWidgetItem*> selected = m_tree.selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QString TreeWidgetSource::text(Node node) const
{
    return item(node)->text(0);
}

TreeSource::Node TreeWidgetSource::firstChild(Node node) const
{
    return item(node)->child(0);
}

TreeSource::Node TreeWidgetSource::nextSibling(Node node) const
{
    const QTreeWidgetItem* current = item(node);
    const QTreeWidgetItem* parent = current->parent();
    if (!parent)
        parent = m_tree.invisibleRootItem();

    // A stored row that still points at this item skips indexOfChild's search. For child 0 the
    // search gives 0, so 1 is stored and child 1 is returned; the call for child 1 then matches
    // the stored 1 straight away.
    int row = m_lastRow.value(parent, -1);
    if (row < 0 || parent->child(row) != current)
        row = parent->indexOfChild(const_cast<QTreeWidgetItem*>(current));
    if (row < 0)
        return nullptr;
    m_lastRow.insert(parent, row + 1);
    return parent->child(row + 1);
}

} // namespace orvandel
