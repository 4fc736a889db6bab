/*
 * Carries out the disk pop-up's label edit and disk removal on a catalogue, reports failures
 * through the prompter, and returns an Outcome that tells the caller what to show again. isGone
 * backs the vanished-disk checks by listing the catalogue's disks afresh.
 */
#include "ui/main/DiskMenuCommands.h"

#include "core/catalogue/Catalogue.h"
#include "ui/kit/Prompter.h"

#include <QCoreApplication>
#include <algorithm>
#include <vector>

namespace orvandel {

DiskMenuCommands::Outcome DiskMenuCommands::editCustomLabel(const QString& cdid, const AskLabel& askLabel)
{
    std::optional<QString> stored;
    // If the labels cannot be read but the disk is still listed, the user is asked with no stored
    // label.
    if (const auto labels = m_catalogue.labels(DiskId::fromText(cdid)))
        stored = labels->first;
    else if (isGone(cdid))
        return Outcome::Gone;

    const std::optional<QString> label = askLabel(stored);
    if (!label)
        return Outcome::Cancelled;
    if (!m_catalogue.setCustomLabel(DiskId::fromText(cdid), *label)) {
        // The reason is taken before isGone, which queries the catalogue again.
        const QString reason = m_catalogue.lastError();
        if (isGone(cdid))
            return Outcome::Gone;
        m_prompter.inform(
            m_parent,
            QCoreApplication::translate("DiskMenuCommands", "The label could not be stored: %1").arg(reason),
            Prompter::Icon::Exclamation);
    }
    // Done is returned even after a failed store, since the user has already been told.
    return Outcome::Done;
}

DiskMenuCommands::Outcome DiskMenuCommands::removeDisk(const QString& cdid)
{
    if (!m_prompter.askYesNo(
            m_parent,
            QCoreApplication::translate("DiskMenuCommands",
                                        "This operation could not be unrolled!\r\n"
                                        "Are you sure, Do you realy want to delete selected disk?"),
            Prompter::Icon::Information))
        return Outcome::Cancelled;
    // Removal has no gone check: any failure is reported and Done is still returned.
    if (!m_catalogue.removeDisk(DiskId::fromText(cdid)))
        m_prompter.inform(m_parent,
                          QCoreApplication::translate("DiskMenuCommands", "The disk could not be removed: %1")
                              .arg(m_catalogue.lastError()),
                          Prompter::Icon::Exclamation);
    return Outcome::Done;
}

bool DiskMenuCommands::isGone(const QString& cdid)
{
    std::vector<DiskRecord> disks;
    // When the disk list itself cannot be read, the disk counts as present and nothing is shown.
    if (!m_catalogue.disks(disks))
        return false;
    if (std::any_of(disks.begin(), disks.end(), [&cdid](const DiskRecord& disk) { return disk.cdid.text() == cdid; }))
        return false;
    m_prompter.inform(
        m_parent, QCoreApplication::translate("DiskMenuCommands", "This disk is no longer in the catalogue."),
        Prompter::Icon::Exclamation);
    return true;
}

} // namespace orvandel
