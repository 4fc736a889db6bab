// The disk tree: clicks on disks and entries, the rebuild of one disk's tree
// from its stored paths, and the disk pop-up.

#include "app/DiskTree.h"
#include "app/EntryTexts.h"
#include "app/ImageList.h"
#include "app/UserText.h"
#include "app/frmMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>

namespace orvandel {

namespace {

// The rebuild yields only when both limits are met: on every 200th row, and then only if 30 ms
// have passed.
constexpr int kRowsPerYield = 200;
constexpr int kYieldIntervalMs = 30;

QString rebuildProgressText(std::int64_t position, std::int64_t count)
{
    // For example, row 150 of 600 gives 25%. A count of zero or less gives 0 rather than a
    // division by zero.
    const auto percent = count > 0 ? qRound64(100.0 * static_cast<double>(position) / static_cast<double>(count)) : 0;
    return QCoreApplication::translate("orvandel::frmMain",
                                       "Reloading and Restructuring files tree...%1 from %2, %3%")
        .arg(position)
        .arg(count)
        .arg(percent);
}

} // namespace

bool frmMain::hasNode(const QString& key) const
{
    // True when the node already exists, or when the key is an entry of the loaded disk that
    // entryNode could make.
    return m_diskTree->contains(key) || m_loaded.indexOfKey(key) >= 0;
}

QTreeWidgetItem* frmMain::entryNode(const QString& key)
{
    if (QTreeWidgetItem* node = m_diskTree->node(key))
        return node;
    const int index = m_loaded.indexOfKey(key);
    if (index < 0)
        return nullptr;
    // Makes each missing ancestor's children in the order parentsToMake gives, so the entry's own
    // node exists by the final look-up. A key outside the loaded disk gives null.
    for (int parent : m_loaded.parentsToMake(index))
        makeChildNodes(parent);
    return m_diskTree->node(key);
}

void frmMain::makeAllNodes()
{
    // Top-down order ensures each directory's node exists before its children are made. Parents
    // already made are skipped by makeChildNodes.
    for (int parent : m_loaded.directoriesTopDown())
        makeChildNodes(parent);
}

void frmMain::makeChildNodes(int parent)
{
    // A parent index of -1 stands for the disk itself, whose node is keyed by the loaded disk's
    // key.
    if (!m_loaded.isLoaded() || m_loaded.childrenMade(parent))
        return;
    QTreeWidgetItem* parentNode = m_diskTree->node(parent < 0 ? m_loaded.key() : m_loaded.keyOf(parent));
    // Returning before marking lets a later call retry once the parent's node exists.
    if (!parentNode)
        return;
    // Marked before the loop, so a directory's children are made at most once even when several
    // paths reach it.
    m_loaded.markChildrenMade(parent);
    const std::vector<int>& children = m_loaded.childrenOf(parent);
    QList<QTreeWidgetItem*> made;
    made.reserve(static_cast<qsizetype>(children.size()));
    for (int child : children) {
        const EntryRecord& row = m_loaded.entries()[static_cast<std::size_t>(child)];
        const EntryImages images = entryImages(row.type == EntryType::File, m_loaded.hasChildren(child));
        QTreeWidgetItem* node = m_diskTree->createNode(m_loaded.key() + row.fullPath, row.name, images.image,
                                                       images.expandedImage);
        // A node that createNode refuses is skipped and gets no entry index.
        if (!node)
            continue;
        DiskTree::setEntryIndex(node, child);
        if (m_loaded.hasChildren(child))
            node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        made.append(node);
    }
    // All children are added in one call instead of one insertion per row.
    parentNode->addChildren(made);
}

void frmMain::removeChildNodes(QTreeWidgetItem* node)
{
    m_diskTree->removeChildren(node);
}

QString frmMain::parentPath(const QString& path) const
{
    return orvandel::parentPath(path);
}

QString frmMain::sizeText(double bytes) const
{
    return orvandel::sizeText(bytes);
}

bool frmMain::onTreeMousePress(Qt::MouseButton button, QPoint position)
{
    QTreeWidgetItem* node = m_diskTree->itemAt(position);
    if (!node) {
        m_diskTree->setToolTip(QString());
        return false;
    }
    const QString key = DiskTree::key(node);
    // An entry node updates the panel and path box, and the press is handed on so the tree selects
    // it as usual.
    if (key.contains(QLatin1Char('\\'))) {
        const QString tag = nodeTag(node);
        m_infoPanel->setText(tag);
        m_pathBox->setText(pathTextOf(tag));
        return false;
    }
    if (button == Qt::LeftButton) {
        // A disk whose nodes are already made is handled by the tree itself.
        if (node->childCount() > 0)
            return false;
        node->setExpanded(false);
        m_infoPanel->clear();
        rebuildDiskTree(node);
        // The press goes no further, so the clicked disk is made the
        // current row here: the arrow keys start from it.
        m_diskTree->setCurrentItem(node);
        // Returning true swallows the press, so the tree does not act on the rebuilt rows now
        // under the pointer.
        return true;
    }
    if (button == Qt::RightButton)
        showDiskOptions(node, position);
    return false;
}

void frmMain::showDiskOptions(QTreeWidgetItem* disk, QPoint position)
{
    m_volumeNameAction->setText(menuCaptionOf(tr("Disk Name: ") + DiskTree::tag(disk)));
    m_customLabelAction->setText(menuCaptionOf(tr("Custom Label: ") + disk->text(0)));
    m_customLabelAction->setData(DiskTree::key(disk));
    m_diskMenu->setDefaultAction(m_removeDiskAction);
    m_diskMenu->popup(m_diskTree->viewport()->mapToGlobal(position));
}

void frmMain::rebuildDiskTree(QTreeWidgetItem* disk)
{
    if (!disk)
        return;
    // The previous busy state is restored at the end, so a rebuild started during other busy work
    // does not end that work's busy state.
    const bool wasBusy = isBusy();
    setBusy(true);
    m_diskTree->setEnabled(false);

    // Every disk's children are removed, so at most one disk's entries exist as nodes at a time.
    for (int i = 0; i < m_diskTree->topLevelItemCount(); ++i)
        removeChildNodes(m_diskTree->topLevelItem(i));
    m_diskTree->startGeneration();

    const QString diskKey = DiskTree::key(disk);
    m_loaded.load(diskKey, DiskTree::tag(disk), disk->text(0));
    if (m_conn) {
        if (auto cursor = m_conn->diskEntries(diskKey, Catalogue::EntryOrder::AsStored)) {
            const std::int64_t count = cursor->count();
            // A negative count reserves nothing and starts no progress bar.
            m_loaded.reserve(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
            if (count > 0)
                m_busyState.startProgress(static_cast<qsizetype>(count));
            EntryRecord row;
            std::int64_t position = 0;
            QElapsedTimer sinceYield;
            sinceYield.start();
            while (cursor->next(row)) {
                ++position;
                m_loaded.add(std::move(row));
                // The status line and the progress bar are only seen when the
                // window paints, so they are written when it gets the chance;
                // a repaint costs as much as hundreds of rows, so the window
                // gets one every few dozen milliseconds rather than every 200 rows.
                if (position % kRowsPerYield == 0 && sinceYield.elapsed() >= kYieldIntervalMs) {
                    sinceYield.restart();
                    m_busyState.tick(static_cast<qsizetype>(position), rebuildProgressText(position, count));
                }
            }
            // Written once more at the end, since the last yield may lie up to 199 rows before the
            // final row.
            if (position > 0)
                m_statusLine->setText(rebuildProgressText(position, count));
        }
    }
    // The entries are arranged before the disk's top-level children (parent -1) are made from
    // them.
    m_loaded.arrange();
    makeChildNodes(-1);
    m_busyState.done();
    disk->setExpanded(true);

    // A key left by onResultClick is opened and marked in the new tree. It is cleared whether or
    // not its node could be made.
    if (!pendingKey.isEmpty()) {
        if (QTreeWidgetItem* node = entryNode(pendingKey)) {
            node->setExpanded(true);
            revealNode(node);
            m_diskTree->markNode(node);
        }
        pendingKey.clear();
    }

    m_diskTree->setEnabled(true);
    setBusy(wasBusy);
    m_statusLine->clear();
}

void frmMain::revealNode(QTreeWidgetItem* node)
{
    // Every ancestor up to the top is expanded before the node is scrolled into view.
    for (QTreeWidgetItem* ancestor = node->parent(); ancestor; ancestor = ancestor->parent())
        ancestor->setExpanded(true);
    m_diskTree->showNode(node);
}

} // namespace orvandel
