// The disk pop-up's commands: Edit Custom Label and Remove disk info.

#include "app/Prompter.h"
#include "app/frmMain.h"
#include "labels/InputText.h"
#include "labels/frmInput.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>

namespace orvandel {

void frmMain::editCustomLabel()
{
    if (!m_conn || m_busy)
        return;
    const QString cdid = m_customLabelAction->data().toString();
    // The first of the pair is the custom label and pre-fills the dialog through InputText; when
    // the labels cannot be read and the disk still exists, the dialog opens with whatever
    // InputText held.
    if (const auto labels = m_conn->labels(cdid))
        InputText = labels->first;
    else if (diskIsGone(cdid))
        return;

    frmInput dialog(this);
    dialog.exec();
    // frmInput leaves this sentinel in InputText when the user cancels, so nothing is stored.
    if (InputText == kCancelSentinel)
        return;
    if (!m_conn->setCustomLabel(cdid, InputText)) {
        // Read before diskIsGone, whose own query could replace the connection's last error.
        const QString reason = m_conn->lastError();
        if (diskIsGone(cdid))
            return;
        m_prompter->inform(this, QStringLiteral("The label could not be stored: %1").arg(reason),
                           Prompter::Icon::Exclamation);
    }
    refreshDisks();
}

bool frmMain::diskIsGone(const QString& cdid)
{
    // Another connection (the command-line tool, a second window) may have
    // removed the disk while this window still lists it.
    std::vector<DiskRecord> disks;
    // When the list cannot be read, the disk counts as present, so the caller goes on and reports
    // its own error.
    if (!m_conn->disks(disks))
        return false;
    if (std::any_of(disks.begin(), disks.end(), [&cdid](const DiskRecord& disk) { return disk.cdid == cdid; }))
        return false;
    m_prompter->inform(this, QStringLiteral("This disk is no longer in the catalogue."), Prompter::Icon::Exclamation);
    refreshDisks();
    refreshResultsAfterChange();
    return true;
}

void frmMain::removeDisk()
{
    if (!m_conn || m_busy)
        return;
    const QString cdid = m_customLabelAction->data().toString();
    if (!m_prompter->askYesNo(this,
                              QStringLiteral("This operation could not be unrolled!\r\n"
                                             "Are you sure, Do you realy want to delete selected disk?"),
                              Prompter::Icon::Information))
        return;
    // The lists are refreshed even after a failed removal, so the window shows what the catalogue
    // really holds.
    if (!m_conn->removeDisk(cdid))
        m_prompter->inform(this, QStringLiteral("The disk could not be removed: %1").arg(m_conn->lastError()),
                           Prompter::Icon::Exclamation);
    refreshDisks();
    refreshResultsAfterChange();
}

void frmMain::refreshResultsAfterChange()
{
    m_infoPanel->clear();
    m_pathBox->clear();
    // A non-blank search is run again so the results drop the entries of a removed disk; otherwise
    // the results are cleared.
    if (!m_searchBox->text().trimmed().isEmpty())
        find();
    else
        clearResults();
}

} // namespace orvandel
