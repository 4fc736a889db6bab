// The disk tree: clicks on disks and entries, the rebuild of one disk's tree
// from its stored paths, and the disk pop-up.

#include "app/DiskTree.h"
#include "app/EntryTexts.h"
#include "app/ImageList.h"
#include "app/UserText.h"
#include "app/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>

namespace orvandel {

namespace {

constexpr int kRowsPerYield = 200;
constexpr int kYieldIntervalMs = 30;

QString rebuildProgressText(std::int64_t position, std::int64_t count)
{
    const auto percent = count > 0 ? qRound64(100.0 * static_cast<double>(position) / static_cast<double>(count)) : 0;
    return QStringLiteral("Reloading and Restructuring files tree...%1 from %2, %3%")
        .arg(position)
        .arg(count)
        .arg(percent);
}

} // namespace

bool frmMain::hasNode(const QString& key) const
{
    if (m_diskTree->contains(key))
        return true;
    return !m_loaded.key.isEmpty() && key.startsWith(m_loaded.key) && key.size() > m_loaded.key.size() &&
           key.at(m_loaded.key.size()) == QLatin1Char('\\') && m_loaded.indexOfPath.contains(key.mid(m_loaded.key.size()));
}

QTreeWidgetItem* frmMain::entryNode(const QString& key)
{
    if (QTreeWidgetItem* node = m_diskTree->node(key))
        return node;
    if (!hasNode(key))
        return nullptr;
    const int index = m_loaded.indexOfPath.value(key.mid(m_loaded.key.size())) - 1;
    // Make the missing generations from the top down.
    std::vector<int> chain;
    for (int at = m_loaded.parentOf[static_cast<std::size_t>(index)]; at >= 0;
         at = m_loaded.parentOf[static_cast<std::size_t>(at)])
        chain.push_back(at);
    makeChildNodes(-1);
    for (auto parent = chain.rbegin(); parent != chain.rend(); ++parent)
        makeChildNodes(*parent);
    return m_loaded.nodes[static_cast<std::size_t>(index)];
}

void frmMain::makeAllNodes()
{
    if (m_loaded.disk == nullptr)
        return;
    std::vector<int> pending{-1};
    while (!pending.empty()) {
        const int parent = pending.back();
        pending.pop_back();
        makeChildNodes(parent);
        for (int child : m_loaded.childrenOf[static_cast<std::size_t>(parent + 1)])
            if (!m_loaded.childrenOf[static_cast<std::size_t>(child + 1)].empty())
                pending.push_back(child);
    }
}

void frmMain::makeChildNodes(int parent)
{
    const auto slot = static_cast<std::size_t>(parent + 1);
    if (m_loaded.disk == nullptr || slot >= m_loaded.childrenMade.size() || m_loaded.childrenMade[slot])
        return;
    QTreeWidgetItem* parentNode = parent < 0 ? m_loaded.disk : m_loaded.nodes[static_cast<std::size_t>(parent)];
    if (!parentNode)
        return;
    m_loaded.childrenMade[slot] = true;
    QList<QTreeWidgetItem*> made;
    made.reserve(static_cast<qsizetype>(m_loaded.childrenOf[slot].size()));
    for (int child : m_loaded.childrenOf[slot]) {
        const EntryRecord& row = m_loaded.entries[static_cast<std::size_t>(child)];
        const bool isFile = row.type == EntryType::File;
        QTreeWidgetItem* node =
            m_diskTree->createNode(m_loaded.key + row.fullPath, row.name,
                                   isFile ? kImageFile : kImageDirectory, isFile ? 0 : kImageOpenDirectory);
        if (!node)
            continue;
        DiskTree::setEntryIndex(node, child);
        if (!m_loaded.childrenOf[static_cast<std::size_t>(child + 1)].empty())
            node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        m_loaded.nodes[static_cast<std::size_t>(child)] = node;
        made.append(node);
    }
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
    if (key.contains(QLatin1Char('\\'))) {
        const QString tag = nodeTag(node);
        m_infoPanel->setText(tag);
        m_pathBox->setText(pathTextOf(tag));
        return false;
    }
    if (button == Qt::LeftButton) {
        if (node->childCount() > 0)
            return false;
        node->setExpanded(false);
        m_infoPanel->clear();
        rebuildDiskTree(node);
        // The press goes no further, so the clicked disk is made the
        // current row here: the arrow keys start from it.
        m_diskTree->setCurrentItem(node);
        return true;
    }
    if (button == Qt::RightButton)
        showDiskOptions(node, position);
    return false;
}

void frmMain::showDiskOptions(QTreeWidgetItem* disk, QPoint position)
{
    m_volumeNameAction->setText(menuCaptionOf(QStringLiteral("Disk Name: ") + DiskTree::tag(disk)));
    m_customLabelAction->setText(menuCaptionOf(QStringLiteral("Custom Label: ") + disk->text(0)));
    m_customLabelAction->setData(DiskTree::key(disk));
    m_diskMenu->setDefaultAction(m_removeDiskAction);
    m_diskMenu->popup(m_diskTree->viewport()->mapToGlobal(position));
}

void frmMain::rebuildDiskTree(QTreeWidgetItem* disk)
{
    if (!disk)
        return;
    const bool wasBusy = isBusy();
    setBusy(true);
    m_diskTree->setEnabled(false);

    for (int i = 0; i < m_diskTree->topLevelItemCount(); ++i)
        removeChildNodes(m_diskTree->topLevelItem(i));
    ++m_treeGeneration;

    const QString diskKey = DiskTree::key(disk);
    m_loaded = {};
    m_loaded.key = diskKey;
    m_loaded.tag = DiskTree::tag(disk);
    m_loaded.text = disk->text(0);
    m_loaded.disk = disk;
    if (m_conn) {
        if (auto cursor = m_conn->diskEntries(diskKey, Catalogue::EntryOrder::AsStored)) {
            const std::int64_t count = cursor->count();
            m_loaded.entries.reserve(static_cast<std::size_t>(count));
            m_loaded.indexOfPath.reserve(static_cast<qsizetype>(count));
            if (count > 0)
                m_progress->setMaximum(static_cast<int>(std::min<std::int64_t>(count, INT_MAX)));
            EntryRecord row;
            std::int64_t position = 0;
            QElapsedTimer sinceYield;
            sinceYield.start();
            while (cursor->next(row)) {
                ++position;
                // A path met twice keeps its first row, as a tree keeps one node per key.
                int& slot = m_loaded.indexOfPath[row.fullPath];
                if (slot == 0) {
                    m_loaded.entries.push_back(std::move(row));
                    slot = static_cast<int>(m_loaded.entries.size()); // position + 1: 0 marks a new path
                }
                // The status line and the progress bar are only seen when the
                // window paints, so they are written when it gets the chance;
                // a repaint costs as much as hundreds of rows, so the window
                // gets one every few dozen milliseconds rather than every 200 rows.
                if (position % kRowsPerYield == 0 && sinceYield.elapsed() >= kYieldIntervalMs) {
                    sinceYield.restart();
                    m_progress->setValue(static_cast<int>(std::min<std::int64_t>(position, INT_MAX)));
                    m_statusLine->setText(rebuildProgressText(position, count));
                    QCoreApplication::processEvents();
                }
            }
            if (position > 0)
                m_statusLine->setText(rebuildProgressText(position, count));
        }
    }
    arrangeLoadedDisk();
    makeChildNodes(-1);
    m_progress->setValue(0);
    disk->setExpanded(true);

    if (!pendingKey.isEmpty()) {
        if (QTreeWidgetItem* node = entryNode(pendingKey)) {
            node->setExpanded(true);
            revealNode(node);
            setHoverNode(node);
        }
        pendingKey.clear();
    }

    m_diskTree->setEnabled(true);
    setBusy(wasBusy);
    m_statusLine->clear();
}

void frmMain::arrangeLoadedDisk()
{
    // Each entry belongs under the entry of its parent path, or under the
    // disk when that path has no entry (an entry at the root, or one whose
    // parent is missing). Siblings are ordered by path without regard to
    // letter case, as the catalogue lists a disk; sorting each directory's
    // few children is far cheaper than sorting the whole disk.
    const std::size_t count = m_loaded.entries.size();
    m_loaded.parentOf.assign(count, -1);
    m_loaded.childrenOf.assign(count + 1, {});
    m_loaded.nodes.assign(count, nullptr);
    m_loaded.childrenMade.assign(count + 1, false);
    for (std::size_t index = 0; index < count; ++index) {
        const int parent =
            m_loaded.indexOfPath.value(orvandel::parentPath(m_loaded.entries[index].fullPath)) - 1;
        const int parentIndex = parent == static_cast<int>(index) ? -1 : parent;
        m_loaded.parentOf[index] = parentIndex;
        m_loaded.childrenOf[static_cast<std::size_t>(parentIndex + 1)].push_back(static_cast<int>(index));
    }
    auto byPath = [this](int a, int b) {
        return compareNamesNoCase(m_loaded.entries[static_cast<std::size_t>(a)].fullPath,
                                  m_loaded.entries[static_cast<std::size_t>(b)].fullPath) < 0;
    };
    for (std::vector<int>& group : m_loaded.childrenOf)
        if (group.size() > 1)
            std::stable_sort(group.begin(), group.end(), byPath);
}

void frmMain::revealNode(QTreeWidgetItem* node)
{
    for (QTreeWidgetItem* ancestor = node->parent(); ancestor; ancestor = ancestor->parent())
        ancestor->setExpanded(true);
    m_diskTree->scrollToItem(node);
}

} // namespace orvandel
