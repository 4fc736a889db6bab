// Result clicks and hover information: the result list and the tree lead
// each other to the entry under the pointer or the click.

#include "core/catalogue/NameSearch.h"
#include "core/tree/EntryTexts.h"
#include "ui/kit/HoverPath.h"
#include "ui/main/frmMain.h"
#include "ui/models/CatalogueChangeWatch.h"
#include "ui/models/DiskTree.h"
#include "ui/models/ResultListModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace orvandel {

QString hoverPath;

QString frmMain::resultKey(int row) const
{
    return m_resultModel->key(row);
}

QString frmMain::resultTag(int row) const
{
    const SearchHit* hit = m_resultModel->hit(row);
    return m_resultModel->informationText(row) +
           (hit && m_conn ? insideInformationLines(*m_conn, hit->entry.id) : QString());
}

QString frmMain::resultDisk(int row) const
{
    // Named from the result's own row: a result that shares its key with
    // another keeps a provisional key, which names no disk.
    return m_resultModel->diskOf(row);
}

QString frmMain::nodeTag(const QTreeWidgetItem* node) const
{
    const EntryRecord* row = m_loaded.entry(DiskTree::entryIndex(node));
    if (!row)
        return DiskTree::tag(node);
    return entryInformationText(*row, m_loaded.key(), m_loaded.tag(), m_loaded.text()) +
           (m_conn ? insideInformationLines(*m_conn, row->id) : QString());
}

QTreeWidgetItem* frmMain::hoverNode() const
{
    return m_diskTree->markedNode();
}

int frmMain::hoverRow() const
{
    return m_resultModel->markedRow();
}

void frmMain::clearResults()
{
    m_resultModel->clear();
}

void frmMain::onResultClick(int row)
{
    if (row < 0 || row >= m_resultModel->count())
        return;
    revealEntry(resultKey(row), resultTag(row));
    m_results->setFocus();
}

void frmMain::revealEntry(const QString& key, const QString& tag)
{
    // A result listed before its disk was removed elsewhere has no place in
    // the tree; the list keeps it until the next search.
    const QString diskKey = key.section(QLatin1Char('\\'), 0, 0);
    std::optional<DiskRecord> stored;
    if (m_conn && m_conn->diskWithKey(DiskId::fromText(diskKey), stored) && !stored) {
        m_infoPanel->setText(tag);
        m_pathBox->setText(pathTextOf(tag));
        m_statusLine->setText(tr("This result's disk has been removed from the catalogue."));
        if (m_changeWatch)
            m_changeWatch->look();
        return;
    }
    pendingKey = key;
    m_results->setEnabled(false);

    if (QTreeWidgetItem* node = entryNode(key)) {
        node->setExpanded(true);
        m_diskTree->setCurrentItem(node);
        m_diskTree->markNode(node);
        revealNode(node);
    } else {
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
    if (!remembered) {
        // The first node reached is only remembered.
        if (!m_diskTree->hasMarkedNode()) {
            m_diskTree->markNode(node);
            return;
        }
    } else if (DiskTree::key(remembered) == key) {
        return;
    }
    m_diskTree->markNode(node);
    if (!key.contains(QLatin1Char('\\')))
        m_diskTree->setToolTip(tr("Disk Name: ") + DiskTree::tag(node));
    else
        m_infoPanel->setText(nodeTag(node));
}

void frmMain::onResultsMouseMove(QPoint position)
{
    const QModelIndex index = m_results->indexAt(position);
    if (!index.isValid()) {
        m_results->setToolTip(QString());
        return;
    }
    const int row = index.row();
    const int remembered = m_resultModel->markedRow();
    if (remembered < 0) {
        // The first row ever reached is only remembered.
        if (!m_resultModel->hasMarkedRow()) {
            m_resultModel->markRow(row, false);
            return;
        }
    } else if (remembered == row) {
        return;
    }
    m_resultModel->markRow(row);
    const QString key = resultKey(row);

    m_results->setToolTip(tr("Disk ID: ") + resultDisk(row));
    const QString tag = resultTag(row);
    m_infoPanel->setText(tag);
    hoverPath = pathTextOf(tag);
    if (QTreeWidgetItem* node = entryNode(key)) {
        node->setExpanded(true);
        m_diskTree->setCurrentItem(node);
        m_diskTree->markNode(node);
        revealNode(node);
    }
    m_results->setFocus();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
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
        const QPersistentModelIndex before(m_results->currentIndex());
        QTimer::singleShot(0, this, [this, before] {
            const QModelIndex current = m_results->currentIndex();
            if (current.isValid() && current != before)
                onResultClick(current.row());
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::wireBrowsing()
{
    m_diskTree->viewport()->setMouseTracking(true);
    m_diskTree->viewport()->installEventFilter(this);
    m_results->viewport()->setMouseTracking(true);
    m_results->viewport()->installEventFilter(this);
    m_results->installEventFilter(this);
    // A directory of the loaded disk gets its nodes when it is first opened.
    connect(m_diskTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        const int index = DiskTree::entryIndex(item);
        if (index >= 0 && m_loaded.isLoaded() && DiskTree::key(item).startsWith(m_loaded.key()))
            makeChildNodes(index);
    });
    connect(m_diskTree, &DiskTree::diskOpenRequested, this, [this](QTreeWidgetItem* disk) {
        if (!isBusy())
            openDisk(disk);
    });
    connect(m_diskTree, &DiskTree::currentMovedByKey, this, &frmMain::onTreeKeyMove);
    connect(m_results, &QTreeView::clicked, this, [this](const QModelIndex& index) { onResultClick(index.row()); });
}

} // namespace orvandel
