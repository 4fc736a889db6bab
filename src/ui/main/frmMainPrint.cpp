// File > Print > Tree View and List View: the main window's tree through
// the tree print command.

#include "ui/models/DiskTree.h"
#include "core/tree/StreamedDiskTree.h"
#include "ui/dialogs/TreePrintCommand.h"
#include "ui/main/frmMain.h"

#include <QLabel>

namespace orvandel {

void frmMain::printTree(int connectorStyle, const QString& statusText)
{
    m_statusLine->setText(statusText);
    // The printout shows every entry of the loaded disk, opened or not. They
    // are read folder by folder as the printer reaches them, not made into
    // nodes: a disk of millions of entries would otherwise be held whole.
    QStringList roots;
    int diskRoot = -1;
    for (int i = 0; i < m_diskTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* disk = m_diskTree->topLevelItem(i);
        roots << disk->text(0);
        if (m_loaded.isLoaded() && DiskTree::key(disk) == m_loaded.key())
            diskRoot = i;
    }
    const QString diskKey = m_loaded.key();
    StreamedDiskTree streamed(roots, diskRoot, [this, diskKey](std::int64_t folder, std::vector<FolderEntry>& rows) {
        return m_conn && m_conn->folderEntries(DiskId::fromText(diskKey), folder, rows);
    });
    EntryTreeSource tree(streamed, !m_loaded.entries().empty());
    QString label = m_loaded.text();
    if (m_conn)
        if (const auto labels = m_conn->labels(DiskId::fromText(m_loaded.key())))
            label = labels->first.isEmpty() ? labels->second : labels->first;
    TreePrintCommand command(*m_prompter, this, m_makePrinter);
    const QString status = command.print(tree, connectorStyle, label);
    if (!status.isEmpty())
        m_statusLine->setText(status);
}

void frmMain::printTreeView()
{
    printTree(kTreeConnectors, tr("Printing Tree View..."));
}

void frmMain::printListView()
{
    printTree(kFlatList, tr("Printing List View..."));
}

} // namespace orvandel
