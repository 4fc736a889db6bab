// The disk tree: clicks on disks and entries, the rebuild of one disk's tree
// from its stored paths, and the disk pop-up.

#include "app/DiskTree.h"
#include "app/EntryTexts.h"
#include "app/ImageList.h"
#include "app/frmMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>

namespace orvandel {

namespace {

constexpr int kRowsPerYield = 200;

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
        Label1->setText(DiskTree::tag(node));
        Text3->setText(pathTextOf(DiskTree::tag(node)));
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
    const QString diskTag = DiskTree::tag(disk);
    const QString diskText = disk->text(0);
    const QLocale locale;
    // The disk node stays collapsed and the new nodes stay out of the live
    // tree until the end: hanging a finished subtree in costs one update,
    // where a hundred thousand single additions to a shown tree cost minutes.
    QList<QTreeWidgetItem*> topLevel;
    if (m_conn) {
        if (auto cursor = m_conn->diskEntries(diskKey)) {
            const std::int64_t count = cursor->count();
            if (count > 0)
                pb->setMaximum(static_cast<int>(std::min<std::int64_t>(count, INT_MAX)));
            EntryRecord row;
            std::int64_t position = 0;
            while (cursor->next(row)) {
                ++position;
                const bool isFile = row.type == EntryType::File;
                QTreeWidgetItem* node = cds->createNode(diskKey + row.fullPath, row.name,
                                                        isFile ? kImageFile : kImageDirectory,
                                                        isFile ? 0 : kImageOpenDirectory);
                if (node) {
                    DiskTree::setTag(node, entryInformationText(row, diskKey, diskTag, diskText, locale));
                    QTreeWidgetItem* parent = cds->node(diskKey + orvandel::GetDir(row.fullPath));
                    if (parent && parent != node)
                        parent->addChild(node);
                    else
                        topLevel.append(node);
                }
                // The status line and the progress bar are only seen when the
                // window paints, so they are written when it gets the chance.
                if (position % kRowsPerYield == 0) {
                    pb->setValue(static_cast<int>(std::min<std::int64_t>(position, INT_MAX)));
                    Label2->setText(rebuildProgressText(position, count));
                    QCoreApplication::processEvents();
                }
            }
            if (position > 0)
                Label2->setText(rebuildProgressText(position, count));
        }
    }
    disk->addChildren(topLevel);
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

void frmMain::revealNode(QTreeWidgetItem* node)
{
    for (QTreeWidgetItem* ancestor = node->parent(); ancestor; ancestor = ancestor->parent())
        ancestor->setExpanded(true);
    cds->scrollToItem(node);
}

} // namespace orvandel
