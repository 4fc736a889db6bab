// The disk pop-up's commands: Edit Custom Label and Remove disk info.

#include "app/Prompter.h"
#include "app/frmMain.h"
#include "labels/InputText.h"
#include "labels/frmInput.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace orvandel {

void frmMain::mnuEditLabel_Click()
{
    if (!m_conn || m_busy)
        return;
    const QString cdid = mnuInfo->data().toString();
    if (const auto labels = m_conn->labels(cdid))
        InputText = labels->first;

    frmInput dialog(this);
    dialog.exec();
    if (InputText == kCancelSentinel)
        return;
    if (!m_conn->setCustomLabel(cdid, InputText))
        m_prompter->inform(this, QStringLiteral("The label could not be stored: %1").arg(m_conn->lastError()),
                           Prompter::Icon::Exclamation);
    RefreshCDs();
}

void frmMain::mnuRemCD_Click()
{
    if (!m_conn || m_busy)
        return;
    const QString cdid = mnuInfo->data().toString();
    if (!m_prompter->askYesNo(this,
                              QStringLiteral("This operation could not be unrolled!\r\n"
                                             "Are you sure, Do you realy want to delete selected disk?"),
                              Prompter::Icon::Information))
        return;
    if (!m_conn->removeDisk(cdid))
        m_prompter->inform(this, QStringLiteral("The disk could not be removed: %1").arg(m_conn->lastError()),
                           Prompter::Icon::Exclamation);
    RefreshCDs();
    refreshResultsAfterChange();
}

void frmMain::refreshResultsAfterChange()
{
    Label1->clear();
    Text3->clear();
    if (!Text1->text().trimmed().isEmpty())
        Command2_Click();
    else
        clearResults();
}

} // namespace orvandel
