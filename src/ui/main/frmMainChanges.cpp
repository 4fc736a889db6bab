// Changes made to the catalogue elsewhere: another program (orvandel-cli
// add, another window) or one of this window's own workers. The disk list
// follows them without taking the user from where they are.

#include "ui/models/CatalogueChangeWatch.h"
#include "core/tree/NodeTexts.h"
#include "ui/main/frmMain.h"
#include "ui/models/DiskTree.h"
#include "ui/models/ImageList.h"

#include <QEvent>
#include <QScrollBar>
#include <QSet>

namespace orvandel {

namespace {

bool liesIn(const QTreeWidgetItem* node, const QTreeWidgetItem* top)
{
    while (node && node != top)
        node = node->parent();
    return node == top;
}

} // namespace

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A user coming back from a terminal expects what they just did there.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_changeWatch)
        m_changeWatch->look();
}

void frmMain::refreshDisksKeepingPlace()
{
    if (!m_conn)
        return;
    m_changeWatch->markSeen();
    std::vector<DiskRecord> disks;
    if (!m_conn->disks(disks))
        return;
    QSet<QString> present;
    for (const DiskRecord& disk : disks)
        present.insert(disk.cdid.text());

    // The row at the top of the view stays there, whatever comes or goes above it.
    QTreeWidgetItem* anchor = m_diskTree->itemAt(0, 0);
    const int across = m_diskTree->horizontalScrollBar()->value();

    for (int i = m_diskTree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* node = m_diskTree->topLevelItem(i);
        const QString key = DiskTree::key(node);
        if (present.contains(key))
            continue;
        if (m_loaded.isLoaded() && m_loaded.key() == key)
            m_loaded.clear();
        if (liesIn(anchor, node))
            anchor = nullptr;
        m_diskTree->removeNode(node);
    }

    // The disks that stay keep their order (by serial), so a new disk goes in
    // where the list has another one or none.
    for (int i = 0; i < static_cast<int>(disks.size()); ++i) {
        const DiskRecord& disk = disks[static_cast<std::size_t>(i)];
        QTreeWidgetItem* node = m_diskTree->topLevelItem(i);
        if (node && DiskTree::key(node) == disk.cdid.text()) {
            const QString text = diskNodeText(disk);
            if (node->text(0) != text || DiskTree::tag(node) != disk.label) {
                node->setText(0, text);
                DiskTree::setTag(node, disk.label);
                if (m_loaded.isLoaded() && m_loaded.key() == disk.cdid.text())
                    m_loaded.relabel(disk.label, text);
            }
            continue;
        }
        if (m_diskTree->contains(disk.cdid.text())) {
            // Not in the order the tree has it: a change no one makes by
            // hand, for which the whole list is read again.
            refreshDisks();
            return;
        }
        node = m_diskTree->createNode(disk.cdid.text(), diskNodeText(disk), kImageDisk);
        if (!node)
            continue;
        DiskTree::setTag(node, disk.label);
        m_diskTree->insertTopLevelItem(i, node);
    }

    if (anchor) {
        m_diskTree->scrollToItem(anchor, QAbstractItemView::PositionAtTop);
        m_diskTree->horizontalScrollBar()->setValue(across);
    }
}

} // namespace orvandel
