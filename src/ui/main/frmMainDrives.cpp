// File > Add Drive or Folder... and the disk pop-up's Rescan Disk...: any
// folder as a disk, and a disk read again.

#include "ui/kit/EscapeWatch.h"
#include "core/drives/PathKind.h"
#include "core/tasks/DiskReaders.h"
#include "core/tasks/DiskReadingChoices.h"
#include "core/tasks/DiskRescan.h"
#include "core/tasks/DiskSource.h"
#include "core/tasks/GivenSerial.h"
#include "core/tree/NodeTexts.h"
#include "ui/kit/Prompter.h"
#include "ui/kit/SerialQuestion.h"
#include "ui/main/InsideOptionsMenu.h"
#include "ui/main/frmMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>

namespace orvandel {

void frmMain::chooseDriveOrFolder()
{
    if (isBusy())
        return;
    const QString folder = m_prompter->askFolder(this, tr("Add Drive or Folder"));
    if (folder.isEmpty())
        return;
    addDriveOrFolder(folder);
}

void frmMain::addDriveOrFolder(const QString& folder)
{
    if (isBusy())
        return;
    const BusyScope busy(m_busyState);
    DiskAtPath at = diskAtPath(folder, *m_drives, *m_folders);
    bool serialGivenByUser = false;
    if (!at.found && takesGivenSerial(folder, *m_drives)) {
        // Nothing in the system tells who the folder is, even the kernel:
        // the user names it with a serial, as add --serial does.
        const std::optional<std::int32_t> serial = askGivenSerial(*m_prompter, this, folder, at.reason);
        if (!serial) {
            m_statusLine->setText(tr("Nothing was added: no serial was given for %1.").arg(folder));
            return;
        }
        at = folderUnderGivenSerial(folder, *serial, at);
        serialGivenByUser = true;
    }
    if (!at.found) {
        m_prompter->inform(this, tr("%1 cannot be added: %2.").arg(folder, at.reason),
                           Prompter::Icon::Exclamation);
        return;
    }
    addDisk(at, serialGivenByUser);
}

frmMain::Located frmMain::locateDiskVolume(const QString& cdid, bool verifying, DiskAtPath& at)
{
    std::optional<DiskRecord> disk;
    std::optional<DiskOrigin> origin;
    const DiskId key = DiskId::fromText(cdid);
    if (!m_conn->diskWithKey(key, disk) || (disk && !m_conn->diskOrigin(key, origin))) {
        m_prompter->inform(this, tr("The catalogue cannot be read: %1").arg(m_conn->lastError()),
                           Prompter::Icon::Exclamation);
        return Located::NotFound;
    }
    if (!disk) {
        m_prompter->inform(this, tr("This disk is no longer in the catalogue."), Prompter::Icon::Exclamation);
        refreshDisks();
        return Located::NotFound;
    }

    {
        // Escape while the drives and mounts are searched cancels too; the
        // watch ends before any dialog, which takes Escape for itself.
        const EscapeWatch escape;
        m_statusLine->setText(tr("Looking for the disk..."));
        QCoreApplication::processEvents();
        at = findDiskVolume(*disk, origin, *m_drives, *m_folders);
        QCoreApplication::processEvents();
        m_statusLine->clear();
        if (escape.pressed())
            return Located::Cancelled;
    }
    if (!at.found) {
        // The user knows where the disk is when the program does not.
        enum Choice { Folder, Image };
        const int choice = m_prompter->askChoice(
            this,
            tr("The volume \"%1\" (serial %2) of the disk %3 is not in any drive nor among the mounted "
               "file systems. Insert or mount it and choose the folder it is in, or choose its disk image file.")
                .arg(disk->label)
                .arg(disk->serial)
                .arg(diskNodeText(*disk)),
            {tr("Choose Folder..."), tr("Choose Image...")}, Prompter::Icon::Exclamation);
        // Cancel leaves everything as it was, as cancelling the chooser does.
        if (choice != Folder && choice != Image)
            return Located::NotFound;
        const bool pickFolder = choice == Folder;
        const QString caption = (verifying ? tr("Verify Disk: \"%1\" (serial %2)")
                                           : tr("Rescan Disk: \"%1\" (serial %2)"))
                                    .arg(disk->label)
                                    .arg(disk->serial);
        const QString path =
            pickFolder
                ? m_prompter->askFolder(this, caption)
                : m_prompter->askOpenFile(
                      this, caption,
                      tr("Disk images (*.iso *.img *.udf *.bin *.ISO *.IMG *.UDF *.BIN);;All files (*)"));
        if (path.isEmpty())
            return Located::NotFound;
        if (pathKind(path) == PathKind::Directory && origin && origin->kind == OriginKind::Folder &&
            origin->identity.isEmpty()) {
            // The disk's file system gave it no identity, so no folder can
            // show it is this disk: only the user can say so.
            if (!m_prompter->askYesNo(this,
                                      tr("Nothing tells whether %1 holds the disk %2: the disk was added from %3, "
                                         "whose file system gives no identity to check it by. Read %1 as the "
                                         "disk %2 all the same?")
                                          .arg(path, diskNodeText(*disk), origin->path),
                                      Prompter::Icon::Exclamation)) {
                m_statusLine->setText(tr("The disk was left as it was."));
                return Located::NotFound;
            }
            at = folderTakenAsDisk(path, *disk, *origin);
        } else {
            at = diskAtPath(path, *m_drives, *m_folders);
        }
        if (!at.found) {
            m_prompter->inform(this, tr("%1 cannot be read as a disk: %2.").arg(path, at.reason),
                               Prompter::Icon::Exclamation);
            return Located::NotFound;
        }
        if (!holdsDisk(at, *disk, origin)) {
            m_prompter->inform(this,
                               tr("%1 holds the volume of serial %2, not the disk %3 (\"%4\", serial "
                                  "%5); the disk was left as it was.")
                                   .arg(path)
                                   .arg(at.serial)
                                   .arg(diskNodeText(*disk), disk->label)
                                   .arg(disk->serial),
                               Prompter::Icon::Exclamation);
            return Located::NotFound;
        }
    }
    return Located::Found;
}

void frmMain::rescanDisk()
{
    if (!m_conn || isBusy())
        return;
    const BusyScope busy(m_busyState);
    const QString cdid = m_customLabelAction->data().toString();
    DiskAtPath at;
    switch (locateDiskVolume(cdid, false, at)) {
    case Located::Found:
        break;
    case Located::Cancelled: {
        RescanResult cancelled;
        cancelled.cancelled = true;
        m_statusLine->setText(rescanStatusText(cancelled));
        return;
    }
    case Located::NotFound:
        return;
    }

    // The disk is read as it was read before, whatever the Options menu
    // says for disks added from now on.
    const std::optional<ReadingChoices> choices = diskReadingChoices(*m_conn, DiskId::fromText(cdid));
    if (!choices) {
        m_prompter->inform(this, tr("The catalogue cannot be read: %1").arg(m_conn->lastError()),
                           Prompter::Icon::Exclamation);
        return;
    }
    const InsideOptions inside = insideOptionsFor(*choices);
    m_statusLine->setText(tr("Reading Disk..."));
    QCoreApplication::processEvents();
    RescanResult result;
    {
        const EscapeWatch escape;
        const WalkSource source = walkWithInsides(at.source, at.origin, at.origin.path, inside);
        result = rescanIntoCatalogue(*m_conn, cdid, source, at.volumeLabel, at.origin, *choices,
                                     [&](const QString& lastPath) {
                                         m_statusLine->setText(tr("Reading: ") + lastPath + tr("   (Esc cancels)"));
                                         QCoreApplication::processEvents();
                                         return !escape.pressed();
                                     });
    }
    const QString status = rescanStatusText(result);
    if (result.committed) {
        refreshDisks();
        refreshResultsAfterChange();
    }
    m_statusLine->setText(status);
    if (!result.committed && !result.cancelled)
        m_prompter->inform(this, status, Prompter::Icon::Exclamation);
    // Files new or changed, and those a reading cut short never reached,
    // get their checksums.
    if (result.committed && choices->checksums)
        readContents(cdid, at.origin, true);
}

} // namespace orvandel
