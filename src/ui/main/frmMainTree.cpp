// The disk tree: clicks on disks and entries, the rebuild of one disk's tree
// one folder at a time, and the disk pop-up.

#include "ui/models/DiskTree.h"
#include "core/tree/EntryTexts.h"
#include "ui/kit/UserText.h"
#include "ui/main/frmMain.h"
#include "ui/models/ImageList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>

namespace orvandel {

bool frmMain::hasNode(const QString& key) const
{
    if (m_diskTree->contains(key))
        return true;
    const QString& diskKey = m_loaded.key();
    if (!m_loaded.isLoaded() || key.size() <= diskKey.size() || !key.startsWith(diskKey) ||
        key.at(diskKey.size()) != QLatin1Char('\\'))
        return false;
    return locateEntry(key.mid(diskKey.size())) >= 0;
}

void frmMain::readChildren(int parent) const
{
    if (!m_loaded.isLoaded() || m_loaded.childrenRead(parent))
        return;
    const std::int64_t folder = m_loaded.folderId(parent);
    if (folder < 0)
        return;
    std::vector<FolderEntry> rows;
    // A folder that cannot be read shows empty, as a disk that cannot be read does.
    if (m_conn && !m_conn->folderEntries(DiskId::fromText(m_loaded.key()), folder, rows))
        rows.clear();
    m_loaded.addChildren(parent, std::move(rows));
}

int frmMain::locateEntry(const QString& fullPath) const
{
    const int known = m_loaded.indexOfPath(fullPath);
    if (known >= 0 || !m_loaded.isLoaded())
        return known;
    // An entry lies in the folder of its parent path, or at the top of the
    // disk when that path has no entry.
    const QString folderPath = orvandel::parentPath(fullPath);
    const int folder = folderPath == fullPath ? -1 : locateEntry(folderPath);
    readChildren(folder);
    if (folder >= 0 && m_loaded.indexOfPath(fullPath) < 0)
        readChildren(-1);
    return m_loaded.indexOfPath(fullPath);
}

QTreeWidgetItem* frmMain::entryNode(const QString& key)
{
    if (QTreeWidgetItem* node = m_diskTree->node(key))
        return node;
    const QString& diskKey = m_loaded.key();
    if (!m_loaded.isLoaded() || key.size() <= diskKey.size() || !key.startsWith(diskKey) ||
        key.at(diskKey.size()) != QLatin1Char('\\'))
        return nullptr;
    const int index = locateEntry(key.mid(diskKey.size()));
    if (index < 0)
        return nullptr;
    for (int parent : m_loaded.parentsToMake(index))
        makeChildNodes(parent);
    return m_diskTree->node(key);
}

void frmMain::makeChildNodes(int parent)
{
    if (!m_loaded.isLoaded() || m_loaded.childrenMade(parent))
        return;
    QTreeWidgetItem* parentNode = m_diskTree->node(parent < 0 ? m_loaded.key() : m_loaded.keyOf(parent));
    if (!parentNode)
        return;
    readChildren(parent);
    m_loaded.markChildrenMade(parent);
    const std::vector<int>& children = m_loaded.childrenOf(parent);
    QList<QTreeWidgetItem*> made;
    made.reserve(static_cast<qsizetype>(children.size()));
    m_diskTree->reserveNodes(static_cast<qsizetype>(children.size()));
    for (int child : children) {
        const EntryRecord& row = m_loaded.entries()[static_cast<std::size_t>(child)];
        const EntryImages images = entryImages(row.type == EntryType::File, m_loaded.hasChildren(child));
        QTreeWidgetItem* node = m_diskTree->createNode(m_loaded.key() + row.fullPath, row.name, images.image,
                                                       images.expandedImage);
        if (!node)
            continue;
        DiskTree::setEntryIndex(node, child);
        if (m_loaded.hasChildren(child))
            node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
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
    if (isEntryNode(node)) {
        showEntryOf(node);
        return false;
    }
    if (button == Qt::LeftButton) {
        if (node->childCount() > 0)
            return false;
        openDisk(node);
        return true;
    }
    if (button == Qt::RightButton)
        showDiskOptions(node, position);
    return false;
}

bool frmMain::isEntryNode(const QTreeWidgetItem* node)
{
    return DiskTree::key(node).contains(QLatin1Char('\\'));
}

void frmMain::showEntryOf(const QTreeWidgetItem* node)
{
    const QString tag = nodeTag(node);
    m_infoPanel->setText(tag);
    m_pathBox->setText(pathTextOf(tag));
}

void frmMain::openDisk(QTreeWidgetItem* disk)
{
    // The tree is disabled while it is rebuilt, which sends the focus on;
    // keys pressed next belong in the tree they just opened.
    const bool hadFocus = m_diskTree->hasFocus();
    disk->setExpanded(false);
    m_infoPanel->clear();
    rebuildDiskTree(disk);
    if (hadFocus)
        m_diskTree->setFocus();
    // A disk's only information is how its last verification went.
    m_infoPanel->setText(diskVerificationText(DiskTree::key(disk)));
    // The arrow keys start from the disk just opened, however it was asked for.
    m_diskTree->setCurrentItem(disk);
}

void frmMain::onTreeKeyMove(QTreeWidgetItem* node)
{
    if (isBusy())
        return;
    // Walking past a disk only tells about it; loading each one passed over
    // would throw away the tree the user is walking through.
    if (isEntryNode(node))
        showEntryOf(node);
    else
        m_infoPanel->setText(diskVerificationText(DiskTree::key(node)));
}

void frmMain::showDiskOptions(QTreeWidgetItem* disk, QPoint position)
{
    m_volumeNameAction->setText(menuCaptionOf(tr("Disk Name: ") + DiskTree::tag(disk)));
    m_customLabelAction->setText(menuCaptionOf(tr("Custom Label: ") + disk->text(0)));
    m_customLabelAction->setData(DiskTree::key(disk));
    prepareChecksumEntries(DiskTree::key(disk));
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
    m_diskTree->startGeneration();

    const QString diskKey = DiskTree::key(disk);
    m_loaded.load(diskKey, DiskTree::tag(disk), disk->text(0));
    // Only the top of the disk is read now; each folder is read when it is
    // opened or an entry in it is asked for.
    makeChildNodes(-1);
    m_busyState.done();
    disk->setExpanded(true);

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
    for (QTreeWidgetItem* ancestor = node->parent(); ancestor; ancestor = ancestor->parent())
        ancestor->setExpanded(true);
    m_diskTree->showNode(node);
}

} // namespace orvandel
