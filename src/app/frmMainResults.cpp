// Result clicks and hover information: the result list and the tree lead
// each other to the entry under the pointer or the click.

#include "app/DiskTree.h"
#include "app/EntryTexts.h"
#include "app/HoverPath.h"
#include "app/frmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

namespace orvandel {

QString hoverPath;

// Returns the key stored under kResultKeyRole in column 0. A null item gives an empty key, and
// resultDisk then takes an empty disk ID from it.
QString frmMain::resultKey(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kResultKeyRole).toString() : QString();
}

// The row index under kResultRowRole points into m_resultHits. A missing index gives empty text,
// and so does an index past its end, as after clearResults has emptied the hits.
QString frmMain::resultTag(const QTreeWidgetItem* item) const
{
    if (!item)
        return {};
    const QVariant index = item->data(0, kResultRowRole);
    if (!index.isValid() || index.toULongLong() >= m_resultHits.size())
        return {};
    return searchInformationText(m_resultHits[index.toULongLong()]);
}

QString frmMain::resultDisk(const QTreeWidgetItem* item) const
{
    // If the row has no valid index into m_resultHits, the disk is the part of the key before the
    // first backslash. For example, a key of "CD01\dir\a.txt" gives "CD01".
    const QVariant index = item ? item->data(0, kResultRowRole) : QVariant();
    if (!index.isValid() || index.toULongLong() >= m_resultHits.size())
        return resultKey(item).section(QLatin1Char('\\'), 0, 0);
    return m_resultHits[index.toULongLong()].disk.cdid;
}

QString frmMain::nodeTag(const QTreeWidgetItem* node) const
{
    // An entry node of the loaded disk gets the full information text, with the loaded disk's key,
    // tag and text. Disk nodes, and nodes whose index finds no entry, fall back to DiskTree::tag.
    const EntryRecord* row = m_loaded.entry(DiskTree::entryIndex(node));
    if (!row)
        return DiskTree::tag(node);
    return entryInformationText(*row, m_loaded.key(), m_loaded.tag(), m_loaded.text());
}

QTreeWidgetItem* frmMain::hoverNode() const
{
    // The hovered node is remembered by key and tree generation. A generation that no longer
    // matches means the tree was rebuilt, so null is returned instead of a stale node.
    if (!m_hoverNode.set || m_hoverNode.generation != m_treeGeneration)
        return nullptr;
    // Looking the key up again returns whichever node carries that key now.
    return m_diskTree->node(m_hoverNode.key);
}

QTreeWidgetItem* frmMain::hoverItem() const
{
    // A raw item pointer is kept, so the generation check is what stops a pointer into a cleared
    // list from being used.
    if (!m_hoverItem.set || m_hoverItem.generation != m_listGeneration)
        return nullptr;
    return m_hoverItem.item;
}

void frmMain::clearResults()
{
    m_results->clear();
    m_resultHits.clear();
    // Bumping the generation invalidates m_hoverItem and any keyboard check that eventFilter has
    // already queued.
    ++m_listGeneration;
}

void frmMain::setHoverNode(QTreeWidgetItem* node)
{
    // A null node is recorded with set false, so hoverNode returns null and the next tree move
    // treats its node as the first.
    m_hoverNode = {DiskTree::key(node), m_treeGeneration, node != nullptr};
}

void frmMain::onResultClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString key = resultKey(item);
    const QString tag = resultTag(item);
    // Set before any tree work, so that a disk reloaded by rebuildDiskTree opens and marks this
    // entry when the load completes.
    pendingKey = key;
    m_results->setEnabled(false);

    if (QTreeWidgetItem* node = entryNode(key)) {
        node->setExpanded(true);
        m_diskTree->setCurrentItem(node);
        setHoverNode(node);
        revealNode(node);
    } else {
        // If the entry has no node and its disk is not loaded (no children), the disk is rebuilt.
        // A loaded disk that lacks the entry leaves the tree untouched.
        QTreeWidgetItem* disk = m_diskTree->node(key.section(QLatin1Char('\\'), 0, 0));
        if (disk && disk->childCount() == 0) {
            disk->setExpanded(false);
            rebuildDiskTree(disk);
        }
    }
    // Whatever had to happen in the tree, the panel and the path box show
    // the result that was clicked, so Copy never copies another entry's path.
    m_infoPanel->setText(tag);
    m_pathBox->setText(pathTextOf(tag));
    m_results->setEnabled(true);
    m_results->setFocus();
}

void frmMain::onTreeMouseMove(QPoint position)
{
    QTreeWidgetItem* node = m_diskTree->itemAt(position);
    if (!node) {
        m_diskTree->setToolTip(QString());
        return;
    }
    const QString key = DiskTree::key(node);
    QTreeWidgetItem* remembered = hoverNode();
    // A null result while set is still true means the tree was rebuilt since the last move, so the
    // code falls through and shows the new node.
    if (!remembered) {
        // The first node reached is only remembered.
        if (!m_hoverNode.set) {
            setHoverNode(node);
            return;
        }
    } else if (DiskTree::key(remembered) == key) {
        return;
    }
    setHoverNode(node);
    // A key without a backslash is a disk node: it gets a tool tip. Entry nodes update the info
    // panel but not the path box.
    if (!key.contains(QLatin1Char('\\')))
        m_diskTree->setToolTip(QStringLiteral("Disk Name: ") + DiskTree::tag(node));
    else
        m_infoPanel->setText(nodeTag(node));
}

void frmMain::onResultsMouseMove(QPoint position)
{
    QTreeWidgetItem* item = m_results->itemAt(position);
    if (!item) {
        m_results->setToolTip(QString());
        return;
    }
    QTreeWidgetItem* remembered = hoverItem();
    if (!remembered) {
        if (!m_hoverItem.set) {
            m_hoverItem = {item, m_listGeneration, true};
            return;
        }
    } else if (remembered == item) {
        return;
    }

    // A stale or absent remembered item is left alone, because the list may no longer hold it.
    if (remembered) {
        QFont normal = remembered->font(0);
        normal.setBold(false);
        remembered->setFont(0, normal);
        remembered->setForeground(0, QColor(Qt::black));
    }
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    // The hovered row is drawn bold and red until the pointer reaches another row, which resets
    // this one to normal weight and black.
    item->setForeground(0, QColor(255, 0, 0));
    m_hoverItem = {item, m_listGeneration, true};
    const QString key = resultKey(item);

    // Named from the result's own row: a result that shares its key with
    // another keeps a provisional key, which names no disk.
    m_results->setToolTip(QStringLiteral("Disk ID: ") + resultDisk(item));
    const QString tag = resultTag(item);
    m_infoPanel->setText(tag);
    hoverPath = pathTextOf(tag);
    // Hovering leads the tree only to entries of the loaded disk, which entryNode can make. It
    // never loads another disk.
    if (QTreeWidgetItem* node = entryNode(key)) {
        node->setExpanded(true);
        m_diskTree->setCurrentItem(node);
        setHoverNode(node);
        revealNode(node);
    }
    m_results->setFocus();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // While busy, every event goes straight to the base class, so no hover, press or key handling
    // runs during a rebuild or a search.
    if (isBusy())
        return QMainWindow::eventFilter(watched, event);
    if (watched == m_diskTree->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Handed on, the press would select or open whatever node the
            // rebuilt tree now shows under the pointer.
            if (onTreeMousePress(mouse->button(), mouse->position().toPoint()))
                return true;
        } else if (event->type() == QEvent::MouseMove) {
            onTreeMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        }
    } else if (watched == m_results->viewport() && event->type() == QEvent::MouseMove) {
        onResultsMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (watched == m_results && event->type() == QEvent::KeyPress) {
        // A result chosen with the keyboard counts as a click once the list
        // has moved its selection.
        const QString before = resultKey(m_results->currentItem());
        const quint64 generation = m_listGeneration;
        // A zero-delay shot runs after the list has handled the key and moved its current item. It
        // acts only if the list was not cleared since then and the current key actually changed.
        QTimer::singleShot(0, this, [this, before, generation] {
            QTreeWidgetItem* current = m_results->currentItem();
            if (current && generation == m_listGeneration && resultKey(current) != before)
                onResultClick(current);
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::wireBrowsing()
{
    // Mouse tracking makes move events arrive without a button held, which both hover handlers
    // need.
    m_diskTree->viewport()->setMouseTracking(true);
    m_diskTree->viewport()->installEventFilter(this);
    m_results->viewport()->setMouseTracking(true);
    m_results->viewport()->installEventFilter(this);
    m_results->installEventFilter(this);
    // A directory of the loaded disk gets its nodes when it is first opened.
    connect(m_diskTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // Disk nodes carry a negative index. The key prefix check keeps expansion from making
        // nodes for any disk but the loaded one.
        const int index = DiskTree::entryIndex(item);
        if (index >= 0 && m_loaded.isLoaded() && DiskTree::key(item).startsWith(m_loaded.key()))
            makeChildNodes(index);
    });
    connect(m_results, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { onResultClick(item); });
}

} // namespace orvandel
