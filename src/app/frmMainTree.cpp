// The disk tree: clicks on disks and entries, the rebuild of one disk's tree
// from its stored paths, and the disk pop-up.

#include "app/DiskTree.h"
#include "app/EntryTexts.h"
#include "app/ImageList.h"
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

bool frmMain::DoesNodeExsist(const QString& key) const
{
    return cds->contains(key);
}

void frmMain::emptynode(QTreeWidgetItem* node)
{
    cds->removeChildren(node);
}

QString frmMain::GetDir(const QString& path) const
{
    return orvandel::GetDir(path);
}

QString frmMain::makesize(double bytes) const
{
    return orvandel::makesize(bytes);
}

void frmMain::cds_MouseDown(Qt::MouseButton button, QPoint position)
{
    QTreeWidgetItem* node = cds->itemAt(position);
    if (!node) {
        cds->setToolTip(QString());
        return;
    }
    const QString key = DiskTree::key(node);
    if (key.contains(QLatin1Char('\\'))) {
        const QString tag = nodeTag(node);
        Label1->setText(tag);
        Text3->setText(pathTextOf(tag));
        return;
    }
    if (button == Qt::LeftButton) {
        if (node->childCount() > 0)
            return;
        node->setExpanded(false);
        Label1->clear();
        rebuildDiskTree(node);
    } else if (button == Qt::RightButton) {
        showDiskOptions(node, position);
    }
}

void frmMain::showDiskOptions(QTreeWidgetItem* disk, QPoint position)
{
    mnuInfo2->setText(QStringLiteral("Disk Name: ") + DiskTree::tag(disk));
    mnuInfo->setText(QStringLiteral("Custom Label: ") + disk->text(0));
    mnuInfo->setData(DiskTree::key(disk));
    mnuCDOptions->setDefaultAction(mnuRemCD);
    mnuCDOptions->popup(cds->viewport()->mapToGlobal(position));
}

void frmMain::rebuildDiskTree(QTreeWidgetItem* disk)
{
    if (!disk)
        return;
    const bool wasBusy = m_busy;
    setBusy(true);
    cds->setEnabled(false);

    for (int i = 0; i < cds->topLevelItemCount(); ++i)
        emptynode(cds->topLevelItem(i));
    ++m_treeGeneration;

    const QString diskKey = DiskTree::key(disk);
    m_loaded = {diskKey, DiskTree::tag(disk), disk->text(0), {}};
    std::vector<QTreeWidgetItem*> nodes;
    if (m_conn) {
        if (auto cursor = m_conn->diskEntries(diskKey, Catalogue::EntryOrder::AsStored)) {
            const std::int64_t count = cursor->count();
            m_loaded.entries.reserve(static_cast<std::size_t>(count));
            nodes.reserve(static_cast<std::size_t>(count));
            if (count > 0)
                pb->setMaximum(static_cast<int>(std::min<std::int64_t>(count, INT_MAX)));
            EntryRecord row;
            std::int64_t position = 0;
            QElapsedTimer sinceYield;
            sinceYield.start();
            while (cursor->next(row)) {
                ++position;
                const bool isFile = row.type == EntryType::File;
                QTreeWidgetItem* node = cds->createNode(diskKey + row.fullPath, row.name,
                                                        isFile ? kImageFile : kImageDirectory,
                                                        isFile ? 0 : kImageOpenDirectory);
                if (node) {
                    DiskTree::setEntryIndex(node, static_cast<int>(m_loaded.entries.size()));
                    nodes.push_back(node);
                    m_loaded.entries.push_back(std::move(row));
                }
                // The status line and the progress bar are only seen when the
                // window paints, so they are written when it gets the chance;
                // a repaint costs as much as hundreds of rows, so the window
                // gets one every few dozen milliseconds rather than every 200 rows.
                if (position % kRowsPerYield == 0 && sinceYield.elapsed() >= kYieldIntervalMs) {
                    sinceYield.restart();
                    pb->setValue(static_cast<int>(std::min<std::int64_t>(position, INT_MAX)));
                    Label2->setText(rebuildProgressText(position, count));
                    QCoreApplication::processEvents();
                }
            }
            if (position > 0)
                Label2->setText(rebuildProgressText(position, count));
        }
    }
    hangEntryNodes(disk, nodes);
    pb->setValue(0);
    disk->setExpanded(true);

    if (!pendingKey.isEmpty()) {
        if (QTreeWidgetItem* node = cds->node(pendingKey)) {
            node->setExpanded(true);
            revealNode(node);
            setHoverNode(node);
        }
        pendingKey.clear();
    }

    cds->setEnabled(true);
    setBusy(wasBusy);
    Label2->clear();
}

void frmMain::hangEntryNodes(QTreeWidgetItem* disk, const std::vector<QTreeWidgetItem*>& nodes)
{
    // Each node goes under the node of its parent path, or under the disk
    // when that path has no node (an entry at the root, or one whose parent
    // is missing). Siblings are ordered by path without regard to letter
    // case, as the catalogue lists a disk; sorting each directory's few
    // children is far cheaper than sorting the whole disk.
    std::vector<std::vector<QTreeWidgetItem*>> children(nodes.size() + 1);
    for (QTreeWidgetItem* node : nodes) {
        const EntryRecord& row = m_loaded.entries[static_cast<std::size_t>(DiskTree::entryIndex(node))];
        QTreeWidgetItem* parent = cds->node(m_loaded.key + orvandel::GetDir(row.fullPath));
        const int parentIndex = parent && parent != node ? DiskTree::entryIndex(parent) : -1;
        children[static_cast<std::size_t>(parentIndex + 1)].push_back(node);
    }
    auto byPath = [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const QString& left = m_loaded.entries[static_cast<std::size_t>(DiskTree::entryIndex(a))].fullPath;
        const QString& right = m_loaded.entries[static_cast<std::size_t>(DiskTree::entryIndex(b))].fullPath;
        return compareNamesNoCase(left, right) < 0;
    };
    for (std::size_t slot = 0; slot < children.size(); ++slot) {
        std::vector<QTreeWidgetItem*>& group = children[slot];
        if (group.empty())
            continue;
        std::stable_sort(group.begin(), group.end(), byPath);
        QTreeWidgetItem* parent = slot == 0 ? disk : nodes[slot - 1];
        parent->addChildren(QList<QTreeWidgetItem*>(group.begin(), group.end()));
    }
}

void frmMain::revealNode(QTreeWidgetItem* node)
{
    for (QTreeWidgetItem* ancestor = node->parent(); ancestor; ancestor = ancestor->parent())
        ancestor->setExpanded(true);
    cds->scrollToItem(node);
}

} // namespace orvandel
