// File > Print > Tree View and List View: the main window's tree through
// the tree print command.

#include "app/DiskTree.h"
#include "app/frmMain.h"
#include "print/TreePrintCommand.h"
#include "print/TreeWidgetSource.h"

#include <QLabel>

namespace orvandel {

void frmMain::printTree(int connectorStyle, const QString& statusText)
{
    m_statusLine->setText(statusText);
    // The printout shows every entry of the loaded disk, opened or not.
    makeAllNodes();
    const TreeWidgetSource widgetTree(*m_diskTree);
    EntryTreeSource tree(widgetTree, !m_loaded.entries().empty());
    QString label = m_loaded.text();
    if (m_conn)
        if (const auto labels = m_conn->labels(m_loaded.key()))
            label = labels->first.isEmpty() ? labels->second : labels->first;
    TreePrintCommand command(*m_prompter, this);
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
