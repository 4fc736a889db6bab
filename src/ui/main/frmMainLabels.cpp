// The disk pop-up's commands, Edit Custom Label and Remove disk info: the
// label dialog and what the window shows again afterwards.

#include "ui/main/frmMain.h"
#include "ui/dialogs/frmInput.h"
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
            // The dialog offers the stored label; when that could not be
            // read, what it offered last.
            return askLabel(stored.value_or(m_labelToOffer));
        });
    showDiskChange(outcome);
}

std::optional<QString> frmMain::askLabel(const QString& offered)
{
    frmInput dialog(this, offered);
    dialog.exec();
    m_labelToOffer = dialog.answer().value_or(QString());
    return dialog.answer();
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
