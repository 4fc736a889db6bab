// File > Add Drive or Folder... and the disk pop-up's Rescan Disk...: any
// folder as a disk, and a disk read again.

#include "ui/kit/EscapeWatch.h"
#include "core/drives/PathKind.h"
#include "core/tasks/DiskReaders.h"
#include "core/tasks/DiskReadingChoices.h"
#include "core/tasks/DiskRescan.h"
#include "core/tasks/DiskSource.h"
#include "core/tasks/GivenSerial.h"
#include "core/tasks/LocateDisk.h"
#include "core/tree/NodeTexts.h"
#include "ui/kit/Prompter.h"
#include "ui/kit/SerialQuestion.h"
#include "ui/main/ChecksumStatusLine.h"
#include "ui/main/InsideOptionsMenu.h"
#include "ui/main/frmMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>

namespace orvandel {

// Asks for a folder and hands it on; an empty answer means the chooser was cancelled, so nothing
// is added.
void frmMain::chooseDriveOrFolder()
{
    if (isBusy())
        return;
    const QString folder = m_prompter->askFolder(this, tr("Add Drive or Folder"));
    if (folder.isEmpty())
        return;
    addDriveOrFolder(folder);
}

// Checks isBusy itself because it can also be reached without the chooser, and the BusyScope holds
// the busy state until every prompt below has been answered.
void frmMain::addDriveOrFolder(const QString& folder)
{
    if (isBusy())
        return;
    const BusyScope busy(m_busyState);
    // at.found is false when the folder cannot be identified, and at.reason then holds the text
    // used in the messages below.
    DiskAtPath at = diskAtPath(folder, *m_drives, *m_folders);
    bool serialGivenByUser = false;
    // A serial is asked for only when the folder was not identified and takesGivenSerial accepts
    // it; any other unidentified folder goes straight to the message at the end.
    if (!at.found && takesGivenSerial(folder, *m_drives)) {
        // Nothing in the system tells who the folder is, even the kernel:
        // the user names it with a serial, as add --serial does.
        const std::optional<std::int32_t> serial = askGivenSerial(*m_prompter, this, folder, at.reason);
        if (!serial) {
            m_statusLine->setText(tr("Nothing was added: no serial was given for %1.").arg(folder));
            return;
        }
        // The result can still come back not found, and then it gets the same message as any other
        // unidentified folder.
        at = folderUnderGivenSerial(folder, *serial, at);
        serialGivenByUser = true;
    }
    if (!at.found) {
        m_prompter->inform(this, tr("%1 cannot be added: %2.").arg(folder, at.reason),
                           Prompter::Icon::Exclamation);
        return;
    }
    // The flag tells addDisk that the serial came from the user, not from the folder.
    addDisk(at, serialGivenByUser);
}

namespace {

// The window's answers while a disk's volume is looked for: it asks the user.
class WindowLocateQuestions : public LocateQuestions {
public:
    // beforeAsking runs before each dialog this class opens; locateDiskVolume uses it to end its
    // Escape watch.
    WindowLocateQuestions(QWidget* window, Prompter& prompter, bool verifying, std::function<void()> beforeAsking)
        : m_window(window), m_prompter(prompter), m_verifying(verifying), m_beforeAsking(std::move(beforeAsking))
    {
    }

    std::optional<QString> placeOfMissingVolume(const DiskRecord& disk, const QString&) override
    {
        m_beforeAsking();
        // askChoice returns the index of the chosen button (0 is the folder, 1 the image), so any
        // other value is taken as Cancel.
        enum Choice { Folder, Image };
        const int choice = m_prompter.askChoice(
            m_window,
            frmMain::tr("The volume \"%1\" (serial %2) of the disk %3 is not in any drive nor among the mounted "
                        "file systems. Insert or mount it and choose the folder it is in, or choose its disk image "
                        "file.")
                .arg(disk.label)
                .arg(disk.serial)
                .arg(diskNodeText(disk)),
            {frmMain::tr("Choose Folder..."), frmMain::tr("Choose Image...")}, Prompter::Icon::Exclamation);
        // Cancel leaves everything as it was, as cancelling the chooser does.
        if (choice != Folder && choice != Image)
            return std::nullopt;
        // verifying only changes the chooser's caption, Verify Disk or Rescan Disk.
        const QString caption = (m_verifying ? frmMain::tr("Verify Disk: \"%1\" (serial %2)")
                                             : frmMain::tr("Rescan Disk: \"%1\" (serial %2)"))
                                    .arg(disk.label)
                                    .arg(disk.serial);
        const QString path =
            choice == Folder
                ? m_prompter.askFolder(m_window, caption)
                : m_prompter.askOpenFile(
                      m_window, caption,
                      frmMain::tr("Disk images (*.iso *.img *.udf *.bin *.ISO *.IMG *.UDF *.BIN);;All files (*)"));
        // An empty path means the chooser was cancelled, and it is handled like Cancel on the
        // first question.
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }

    // Answering yes lets the path be read as this disk even though its identity cannot be checked;
    // no stops the search there.
    bool readUnverifiableFolder(const QString& path, const DiskRecord& disk, const DiskOrigin& origin) override
    {
        m_beforeAsking();
        return m_prompter.askYesNo(m_window,
                                   frmMain::tr("Nothing tells whether %1 holds the disk %2: the disk was added from "
                                               "%3, whose file system gives no identity to check it by. Read %1 as "
                                               "the disk %2 all the same?")
                                       .arg(path, diskNodeText(disk), origin.path),
                                   Prompter::Icon::Exclamation);
    }

private:
    QWidget* m_window;
    Prompter& m_prompter;
    bool m_verifying;
    std::function<void()> m_beforeAsking;
};

} // namespace

// Fills at only on Found. Every outcome other than Found and Cancelled has already been reported
// to the user here and is returned as NotFound, which the caller only has to return on.
frmMain::Located frmMain::locateDiskVolume(const QString& cdid, bool verifying, DiskAtPath& at)
{
    // Escape while the drives and mounts are searched cancels too; the
    // watch ends before any dialog, which takes Escape for itself.
    std::optional<EscapeWatch> escape(std::in_place);
    // Resetting the optional before a dialog opens stops the watch from taking the user's Escape
    // meant for the dialog.
    WindowLocateQuestions questions(this, *m_prompter, verifying, [&escape] { escape.reset(); });
    m_statusLine->setText(tr("Looking for the disk..."));
    // Lets the status text paint before the search blocks the loop.
    QCoreApplication::processEvents();
    const LocateResult located =
        locateDisk(*m_conn, DiskId::fromText(cdid), std::nullopt, *m_drives, *m_folders, questions, [&] {
            QCoreApplication::processEvents();
            m_statusLine->clear();
            return escape && escape->pressed();
        });
    // The watch ends here, before any message below takes Escape.
    escape.reset();
    switch (located.outcome) {
    case LocateResult::Outcome::Found:
        at = located.at;
        return Located::Found;
    case LocateResult::Outcome::Cancelled:
        return Located::Cancelled;
    case LocateResult::Outcome::CatalogueUnreadable:
        m_statusLine->clear();
        m_prompter->inform(this, tr("The catalogue cannot be read: %1").arg(located.error),
                           Prompter::Icon::Exclamation);
        break;
    // The disk was removed elsewhere, so the list is read again and the removed disk leaves the
    // tree.
    case LocateResult::Outcome::NoSuchDisk:
        m_statusLine->clear();
        m_prompter->inform(this, tr("This disk is no longer in the catalogue."), Prompter::Icon::Exclamation);
        refreshDisks();
        break;
    // No message is shown here for this outcome.
    case LocateResult::Outcome::NotFound:
        break;
    case LocateResult::Outcome::LeftAsItWas:
        m_statusLine->setText(tr("The disk was left as it was."));
        break;
    case LocateResult::Outcome::NotReadable:
        m_prompter->inform(this, tr("%1 cannot be read as a disk: %2.").arg(located.path, located.reason),
                           Prompter::Icon::Exclamation);
        break;
    case LocateResult::Outcome::NotThisDisk:
        m_prompter->inform(this,
                           tr("%1 holds the volume of serial %2, not the disk %3 (\"%4\", serial "
                              "%5); the disk was left as it was.")
                               .arg(located.path)
                               .arg(located.at.serial)
                               .arg(diskNodeText(located.disk), located.disk.label)
                               .arg(located.disk.serial),
                           Prompter::Icon::Exclamation);
        break;
    }
    return Located::NotFound;
}

// Works on the disk whose key is stored in the custom label action's data, and keeps the window
// busy through both the search and the read.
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
    // A cancelled search gets the same status text as a cancelled rescan.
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
    // says for disks added from now on. Escape cancels the walk (the disk
    // keeps its old entries) or stops the content pass.
    std::optional<EscapeWatch> escape;
    RescanProgress progress;
    // Only the walk and the content pass have an Escape watch; every other step ends it, so Escape
    // is free for anything else shown between them.
    progress.step = [&](RescanProgress::Step step) {
        if (step == RescanProgress::Step::WalkBegins || step == RescanProgress::Step::ContentBegins)
            escape.emplace();
        else
            escape.reset();
        // The status line is painted before the walk starts, so the text shows before the first
        // path is reported.
        if (step == RescanProgress::Step::WalkBegins) {
            m_statusLine->setText(tr("Reading Disk..."));
            QCoreApplication::processEvents();
        }
    };
    // reading and summing use the watch without checking it, so they must only be called between a
    // Begins step and the next step. Each returns false to stop once Escape is pressed.
    progress.reading = [&](const QString& lastPath) {
        m_statusLine->setText(tr("Reading: ") + lastPath + tr("   (Esc cancels)"));
        QCoreApplication::processEvents();
        return !escape->pressed();
    };
    progress.summing = [&](const ContentProgress& figures) {
        m_statusLine->setText(contentProgressText(figures) + tr("   (Esc cancels)"));
        QCoreApplication::processEvents();
        return !escape->pressed();
    };
    const DiskRescanResult read = orvandel::rescanDisk(*m_conn, cdid, at, ReadingChanges{}, progress);
    // When the catalogue cannot be read there is no rescan result to show, so the command ends
    // with the message.
    if (read.outcome == DiskRescanResult::Outcome::CatalogueUnreadable) {
        m_prompter->inform(this, tr("The catalogue cannot be read: %1").arg(read.error), Prompter::Icon::Exclamation);
        return;
    }
    const RescanResult& result = read.rescan;
    const QString status = rescanStatusText(result);
    // Only a committed rescan changed the catalogue, so only then are the tree and the current
    // results read again.
    if (result.committed) {
        refreshDisks();
        refreshResultsAfterChange();
    }
    // The checksum summary is added only when the content pass produced sums.
    m_statusLine->setText(read.sums ? status + QLatin1Char(' ') + checksumStatusLine(*read.sums) : status);
    // A rescan that neither committed nor was cancelled failed, so its status text is also shown
    // in a message box.
    if (!result.committed && !result.cancelled)
        m_prompter->inform(this, status, Prompter::Icon::Exclamation);
}

} // namespace orvandel
