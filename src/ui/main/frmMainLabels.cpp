// The disk pop-up's commands, Edit Custom Label and Remove disk info: the
// label dialog and what the window shows again afterwards.

#include "ui/main/frmMain.h"
#include "ui/dialogs/frmInput.h"
#include "ui/kit/InputText.h"
#include "ui/main/DiskMenuCommands.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace orvandel {

void frmMain::editCustomLabel()
{
    if (!m_conn || isBusy())
        return;
    DiskMenuCommands commands(*m_conn, *m_prompter, this);
    const auto outcome = commands.editCustomLabel(
        m_customLabelAction->data().toString(), [this](const std::optional<QString>& stored) -> std::optional<QString> {
            // The dialog starts from InputText; when the stored label could
            // not be read it keeps whatever it last held.
            if (stored)
                InputText = *stored;
            frmInput dialog(this);
            dialog.exec();
            if (InputText == kCancelSentinel)
                return std::nullopt;
            return InputText;
        });
    showDiskChange(outcome);
}

void frmMain::removeDisk()
{
    if (!m_conn || isBusy())
        return;
    DiskMenuCommands commands(*m_conn, *m_prompter, this);
    // A removed disk takes its results with it, whether or not it was found.
    if (commands.removeDisk(m_customLabelAction->data().toString()) != DiskMenuCommands::Outcome::Cancelled) {
        refreshDisks();
        refreshResultsAfterChange();
    }
}

void frmMain::showDiskChange(DiskMenuCommands::Outcome outcome)
{
    switch (outcome) {
    case DiskMenuCommands::Outcome::Cancelled:
        return;
    case DiskMenuCommands::Outcome::Done:
        refreshDisks();
        return;
    case DiskMenuCommands::Outcome::Gone:
        refreshDisks();
        refreshResultsAfterChange();
        return;
    }
}

void frmMain::refreshResultsAfterChange()
{
    m_infoPanel->clear();
    m_pathBox->clear();
    if (!m_searchBox->text().trimmed().isEmpty())
        find();
    else
        clearResults();
}

} // namespace orvandel
