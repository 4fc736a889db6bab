// File > Add New Disk: the drive pop-up, the duplicate check, the custom
// label, the disk row and the walk that stores the disk's entries.

#include "ui/kit/EscapeWatch.h"
#include "core/drives/Module1d.h"
#include "core/tasks/DiskReadingChoices.h"
#include "core/tasks/DiskScan.h"
#include "core/tasks/DiskSource.h"
#include "core/tree/NodeTexts.h"
#include "ui/dialogs/frmInput.h"
#include "ui/kit/Prompter.h"
#include "ui/kit/TAVXpButton.h"
#include "ui/kit/UserText.h"
#include "ui/main/InsideOptionsMenu.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include <algorithm>

#include "ui/models/DiskTree.h"

namespace orvandel {

void frmMain::addNewDisk()
{
    if (isBusy())
        return;
    QAction* chosen = nullptr;
    {
        const BusyScope busy(m_busyState);
        buildDriveEntries();
        chosen = m_driveMenu->exec(centralWidget()->mapToGlobal(QPoint(0, 0)));
        const auto entry = std::find(m_driveActions.begin(), m_driveActions.end(), chosen);
        if (chosen && entry != m_driveActions.end())
            addDiskFromDrive(static_cast<int>(entry - m_driveActions.begin()));
        clearDriveEntries();
    }
    // The other ways ask for their own folder or file once this one is over.
    if (chosen && chosen == m_driveFolderAction)
        chooseDriveOrFolder();
    else if (chosen && chosen == m_driveImageAction)
        chooseDiskImage();
}

void frmMain::buildDriveEntries()
{
    clearDriveEntries();
    const std::vector<QString> drives = m_drives->GetCDDrives();
    for (std::size_t i = 0; i < drives.size(); ++i) {
        if (i > 0) {
            QCoreApplication::processEvents();
            QAction* entry = m_driveMenu->addAction(QString());
            entry->setObjectName(QStringLiteral("mnuDrive"));
            m_driveActions.push_back(entry);
        }
        const QString& root = drives[i];
        const std::int32_t serial = root.isEmpty() ? 0 : m_drives->GetVolSerial(root);
        // A volume that is there but cannot be read is offered all the same,
        // so that choosing it says why it cannot be added.
        const bool unreadable = !root.isEmpty() && serial == 0 && !m_drives->unreadableReason(root).isEmpty();
        QAction* entry = m_driveActions[i];
        entry->setText(menuCaptionOf(root + QLatin1Char(':') +
                                     (unreadable ? tr(" cannot be read") : serialText(serial))));
        entry->setData(root);
        entry->setVisible(!root.isEmpty() && (serial != 0 || unreadable));
    }
    if (drives.empty())
        m_driveActions[0]->setVisible(false);
    const bool anyDisk = std::any_of(m_driveActions.begin(), m_driveActions.end(),
                                     [](const QAction* entry) { return entry->isVisible(); });
    m_noDriveAction->setVisible(!anyDisk);
    m_driveFolderAction->setVisible(!anyDisk);
    m_driveImageAction->setVisible(!anyDisk);
}

void frmMain::clearDriveEntries()
{
    while (m_driveActions.size() > 1) {
        delete m_driveActions.back();
        m_driveActions.pop_back();
    }
}

void frmMain::addDiskFromDrive(int index)
{
    if (index < 0 || index >= static_cast<int>(m_driveActions.size()))
        return;
    const QString root = m_driveActions[static_cast<std::size_t>(index)]->data().toString();

    const std::int32_t serial = m_drives->GetVolSerial(root);
    if (serial == 0) {
        const QString reason = m_drives->unreadableReason(root);
        m_prompter->inform(this,
                           reason.isEmpty() ? tr("The disk in %1 cannot be read.").arg(root)
                                            : tr("The disk in %1 cannot be added: %2.").arg(root, reason),
                           Prompter::Icon::Exclamation);
        return;
    }
    addDisk(serial, false, m_drives->GetVolLabel(root), directoryWalkSource(root),
            DiskOrigin{QStringLiteral("volume"), QDir::cleanPath(root), QString()});
}

bool frmMain::addDisk(std::int32_t serial, const QString& volumeLabel, const WalkSource& source)
{
    return addDisk(serial, false, volumeLabel, source, DiskOrigin{});
}

bool frmMain::addDisk(std::int32_t serial, bool derived, const QString& volumeLabel, const WalkSource& source,
                      const DiskOrigin& origin)
{
    if (!m_conn) {
        m_prompter->inform(this, tr("No disk can be added: %1").arg(m_startupError),
                           Prompter::Icon::Exclamation);
        return false;
    }
    AddCheck check = checkNewDisk(*m_conn, serial, derived, origin.identity);
    switch (check.verdict) {
    case AddCheck::Verdict::Unreadable:
        m_prompter->inform(this, tr("The catalogue cannot be read: %1").arg(check.error),
                           Prompter::Icon::Exclamation);
        return false;
    case AddCheck::Verdict::AlreadyIncluded: {
        // The box says only that; the status line says which disk it is,
        // so that the user can find the disk the volume was taken for.
        const DiskRecord& met = *check.existing;
        m_statusLine->setText(tr("Already included as the disk \"%1\" (serial %2).")
                                  .arg(met.customLabel.isEmpty() ? met.label : met.customLabel,
                                       serialText(met.serial)));
        m_prompter->inform(this, tr("Already included!"), Prompter::Icon::Exclamation);
        return false;
    }
    case AddCheck::Verdict::SerialTaken:
        // A serial worked out by a hash can meet another disk's by chance;
        // the folder is not that disk, so it may take another serial.
        if (!m_prompter->askYesNo(this,
                                  tr("The serial %1 worked out for %2 already belongs to the disk %3, "
                                     "which is another volume or folder. Add %2 under the fresh "
                                     "serial %4?")
                                      .arg(serial)
                                      .arg(origin.path, diskNodeText(*check.existing))
                                      .arg(check.freshSerial),
                                  Prompter::Icon::Exclamation))
            return false;
        serial = check.freshSerial;
        check.existing.reset();
        break;
    case AddCheck::Verdict::ReplaceIncomplete:
        // A disk whose reading never finished holds only part of the disk; it
        // is replaced by a new reading when the user agrees.
        if (!m_prompter->askYesNo(this,
                                  tr("The disk %1 is already in the catalogue but incomplete: its "
                                     "reading did not finish. Replace it with a new reading?")
                                      .arg(diskNodeText(*check.existing)),
                                  Prompter::Icon::Exclamation))
            return false;
        break;
    case AddCheck::Verdict::New:
        break;
    }
    const std::optional<DiskRecord>& existing = check.existing;

    const std::optional<QString> customLabel = askLabel(m_labelToOffer);
    if (!customLabel)
        return false;

    if (existing && !m_conn->removeDisk(existing->cdid)) {
        m_prompter->inform(this, tr("The incomplete disk could not be removed: %1").arg(m_conn->lastError()),
                           Prompter::Icon::Exclamation);
        return false;
    }
    const std::optional<QString> cdid = storeDisk(*m_conn, serial, volumeLabel, *customLabel);
    if (!cdid) {
        m_prompter->inform(this, tr("The disk could not be stored: %1").arg(m_conn->lastError()),
                           Prompter::Icon::Exclamation);
        refreshDisks();
        return false;
    }
    // Where it was read from only helps a later rescan find it: a disk
    // without it is still whole.
    if (!origin.kind.isEmpty())
        m_conn->setDiskOrigin(DiskId::fromText(*cdid), origin);
    // So is how it is read, kept for a rescan to read it the same way;
    // contents are read only from a disk whose origin is known.
    storeReadingChoices(*m_conn, DiskId::fromText(*cdid),
                        readingChoicesFor(rememberedInsideOptions(),
                                          m_readContentsAction->isChecked() && !origin.kind.isEmpty()));
    // A mounted volume's or a folder's files are opened through the system,
    // an image's through the image library.
    const bool mounted = origin.kind == QLatin1String("volume") || origin.kind == QLatin1String("folder");
    const bool image = origin.kind == QLatin1String("image");
    readDisk(*cdid, mounted ? withInsides(source, origin.path, rememberedInsideOptions())
                    : image ? withImageInsides(source, origin.path, rememberedInsideOptions())
                            : source);
    readContents(*cdid, origin);
    refreshDisks();
    return true;
}

void frmMain::readDisk(const QString& cdid, const QString& root)
{
    readDisk(cdid, withInsides(directoryWalkSource(root), root, rememberedInsideOptions()));
}

void frmMain::readDisk(const QString& cdid, const WalkSource& source)
{
    const BusyScope busy(m_busyState);
    // Escape stops the walk; the disk stays, marked incomplete, as after any
    // walk that did not finish.
    const EscapeWatch escape;
    m_statusLine->setText(tr("Reading Disk..."));
    QCoreApplication::processEvents();

    const WalkSource stoppable = [&source, &escape](const std::function<bool(WalkBatch&&)>& onBatch) {
        return source([&](WalkBatch&& batch) { return onBatch(std::move(batch)) && !escape.pressed(); });
    };
    const ScanResult result = scanIntoCatalogue(*m_conn, cdid, stoppable, [this](const QString& lastPath) {
        m_statusLine->setText(tr("Reading: ") + lastPath);
        QCoreApplication::processEvents();
    });

    m_statusLine->setText(scanStatusText(result));
}

} // namespace orvandel
