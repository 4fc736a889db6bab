// File > Add New Disk: the drive pop-up, the duplicate check, the custom
// label, the disk row and the walk that stores the disk's entries.

#include "ui/kit/EscapeWatch.h"
#include "core/drives/Module1d.h"
#include "core/tasks/AddDisk.h"
#include "core/tasks/DiskScan.h"
#include "core/tasks/DiskSource.h"
#include "core/tree/NodeTexts.h"
#include "ui/dialogs/frmInput.h"
#include "ui/kit/Prompter.h"
#include "ui/kit/TAVXpButton.h"
#include "ui/kit/UserText.h"
#include "ui/main/InsideOptionsMenu.h"
#include "ui/main/ChecksumStatusLine.h"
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
    // Returns at once while another long operation holds the window, so the drive pop-up never
    // opens over one.
    if (isBusy())
        return;
    QAction* chosen = nullptr;
    {
        const BusyScope busy(m_busyState);
        buildDriveEntries();
        chosen = m_driveMenu->exec(centralWidget()->mapToGlobal(QPoint(0, 0)));
        // Only drive entries are found here: a dismissed menu gives null, and the cancel,
        // no-drive, folder and image entries are not in m_driveActions. The entry's position is
        // the index, so the third drive entry adds drive 2.
        const auto entry = std::find(m_driveActions.begin(), m_driveActions.end(), chosen);
        if (chosen && entry != m_driveActions.end())
            addDiskFromDrive(static_cast<int>(entry - m_driveActions.begin()));
        // Runs inside the busy scope whether or not a drive was chosen, so the next pop-up starts
        // again from element 0 alone.
        clearDriveEntries();
    }
    // The other ways ask for their own folder or file once this one is over.
    if (chosen && chosen == m_driveFolderAction)
        chooseDriveOrFolder();
    else if (chosen && chosen == m_driveImageAction)
        chooseDiskImage();
}

// Element 0 is reused for the first drive and one action is appended for each further drive. Each
// caption is the root, a colon and either the serial text or " cannot be read". An entry shows
// only when its root is non-empty and either its serial is non-zero or the drive layer gives a
// reason it cannot be read.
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
        // An empty root is never passed to the drive layer; it counts as serial 0 and its entry
        // stays hidden.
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
    // With no drives the loop never touches element 0, so it is hidden here and its text from an
    // earlier build is never shown.
    if (drives.empty())
        m_driveActions[0]->setVisible(false);
    // When no entry is visible, the no-drive note and the folder and image alternatives appear in
    // their place; otherwise all three are hidden.
    const bool anyDisk = std::any_of(m_driveActions.begin(), m_driveActions.end(),
                                     [](const QAction* entry) { return entry->isVisible(); });
    m_noDriveAction->setVisible(!anyDisk);
    m_driveFolderAction->setVisible(!anyDisk);
    m_driveImageAction->setVisible(!anyDisk);
}

void frmMain::clearDriveEntries()
{
    // Element 0 is kept; the others were made by buildDriveEntries(), and deleting a QAction takes
    // it out of the menu.
    while (m_driveActions.size() > 1) {
        delete m_driveActions.back();
        m_driveActions.pop_back();
    }
}

// Indexes outside the entry list are ignored. The serial is read again when the entry is chosen
// rather than taken from the caption; serial 0 ends in a message, with the drive layer's reason
// when it gives one.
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
    // A disk from a drive is never given a derived serial, and its origin records the cleaned root
    // as a volume.
    addDisk(serial, false, m_drives->GetVolLabel(root), directoryWalkSource(root),
            DiskOrigin{OriginKind::Volume, QDir::cleanPath(root), QString()});
}

bool frmMain::addDisk(std::int32_t serial, const QString& volumeLabel, const WalkSource& source)
{
    // No origin is recorded, so this form is for callers that do not say where the disk was read
    // from.
    return addDisk(serial, false, volumeLabel, source, DiskOrigin{});
}

bool frmMain::addDisk(std::int32_t serial, bool derived, const QString& volumeLabel, const WalkSource& source,
                      const DiskOrigin& origin)
{
    // Marked found so the shared add treats it like a disk located at a path; the user gave no
    // serial.
    DiskAtPath disk;
    disk.found = true;
    disk.serial = serial;
    disk.derived = derived;
    disk.volumeLabel = volumeLabel;
    disk.source = source;
    disk.origin = origin;
    return addDisk(disk, false);
}

namespace {

// The window's answers to the questions of an add: it asks the user.
class WindowAddQuestions : public AddQuestions {
public:
    // Keeps a reference to disk, so it must not outlive the DiskAtPath it was built from; in
    // addDisk it lives only for the call.
    WindowAddQuestions(QWidget* window, Prompter& prompter, const DiskAtPath& disk,
                       std::function<std::optional<QString>()> askLabel)
        : m_window(window), m_prompter(prompter), m_disk(disk), m_askLabel(std::move(askLabel))
    {
    }

    // The message names the serial worked out, the folder or volume path, the disk already holding
    // it and the fresh serial; a Yes answer adds under the fresh one.
    bool useFreshSerial(const DiskRecord& holder, std::int32_t freshSerial) override
    {
        return m_prompter.askYesNo(m_window,
                                   frmMain::tr("The serial %1 worked out for %2 already belongs to the disk %3, "
                                               "which is another volume or folder. Add %2 under the fresh "
                                               "serial %4?")
                                       .arg(m_disk.serial)
                                       .arg(m_disk.origin.path, diskNodeText(holder))
                                       .arg(freshSerial),
                                   Prompter::Icon::Exclamation);
    }
    bool replaceIncomplete(const DiskRecord& incomplete) override
    {
        return m_prompter.askYesNo(m_window,
                                   frmMain::tr("The disk %1 is already in the catalogue but incomplete: its "
                                               "reading did not finish. Replace it with a new reading?")
                                       .arg(diskNodeText(incomplete)),
                                   Prompter::Icon::Exclamation);
    }
    // Delegates to the window, which offers the last label the user gave (m_labelToOffer).
    std::optional<QString> customLabel() override { return m_askLabel(); }

private:
    QWidget* m_window;
    Prompter& m_prompter;
    const DiskAtPath& m_disk;
    std::function<std::optional<QString>()> m_askLabel;
};

} // namespace

bool frmMain::addDisk(const DiskAtPath& disk, bool serialGivenByUser)
{
    // Without an open catalogue the add is refused with the reason recorded at start-up.
    if (!m_conn) {
        m_prompter->inform(this, tr("No disk can be added: %1").arg(m_startupError),
                           Prompter::Icon::Exclamation);
        return false;
    }
    AddOptions options;
    options.inside = rememberedInsideOptions();
    options.readContents = m_readContentsAction->isChecked();
    options.serialGivenByUser = serialGivenByUser;
    // The add options come from the remembered inside options and the Read Contents check of the
    // disk pop-up.
    WindowAddQuestions questions(this, *m_prompter, disk, [this] { return askLabel(m_labelToOffer); });

    // The window is busy while the disk is read, not while it asks; Escape
    // stops the walk (the disk stays, marked incomplete, as after any walk
    // that did not finish) or the content pass (the checksums read so far
    // are kept).
    std::optional<BusyScope> busy;
    std::optional<EscapeWatch> escape;
    AddProgress progress;
    progress.step = [&](AddProgress::Step step) {
        switch (step) {
        case AddProgress::Step::WalkBegins:
        case AddProgress::Step::ContentBegins:
            // Busy and Escape are taken only for the walk and the content pass; emplace drops any
            // scope still held before taking a new one.
            busy.emplace(m_busyState);
            escape.emplace();
            if (step == AddProgress::Step::WalkBegins) {
                m_statusLine->setText(tr("Reading Disk..."));
                QCoreApplication::processEvents();
            }
            break;
        case AddProgress::Step::WalkEnded:
        case AddProgress::Step::ContentEnded:
            escape.reset();
            busy.reset();
            break;
        }
    };
    progress.reading = [&](const QString& lastPath) {
        m_statusLine->setText(tr("Reading: ") + lastPath);
        QCoreApplication::processEvents();
    };
    // Reads as false whenever no walk or content pass is running, since then no Escape watch
    // exists.
    progress.stopAsked = [&escape] { return escape && escape->pressed(); };
    progress.summing = [&](const ContentProgress& figures) {
        m_statusLine->setText(contentProgressText(figures) + tr("   (Esc cancels)"));
        QCoreApplication::processEvents();
        // Returning false asks the content pass to stop after the sums read so far.
        return !escape->pressed();
    };
    const AddResult added = orvandel::addDisk(*m_conn, disk, options, questions, progress);

    // Every outcome but Added returns false; only the ones listed with a message tell the user
    // anything here.
    switch (added.outcome) {
    case AddResult::Outcome::CatalogueUnreadable:
        m_prompter->inform(this, tr("The catalogue cannot be read: %1").arg(added.error), Prompter::Icon::Exclamation);
        return false;
    case AddResult::Outcome::AlreadyIncluded: {
        // The box says only that; the status line says which disk it is,
        // so that the user can find the disk the volume was taken for.
        const DiskRecord& met = *added.existing;
        // A disk without a custom label is named by its volume label, e.g. a custom label of
        // "Backups" wins over the volume label "DISK1".
        m_statusLine->setText(tr("Already included as the disk \"%1\" (serial %2).")
                                  .arg(met.customLabel.isEmpty() ? met.label : met.customLabel,
                                       serialText(met.serial)));
        m_prompter->inform(this, tr("Already included!"), Prompter::Icon::Exclamation);
        return false;
    }
    // These end without any message from this method.
    case AddResult::Outcome::SerialTaken:
    case AddResult::Outcome::IncompleteKept:
    case AddResult::Outcome::NoLabel:
        return false;
    case AddResult::Outcome::IncompleteNotRemoved:
        m_prompter->inform(this, tr("The incomplete disk could not be removed: %1").arg(added.error),
                           Prompter::Icon::Exclamation);
        return false;
    case AddResult::Outcome::NotStored:
        m_prompter->inform(this, tr("The disk could not be stored: %1").arg(added.error), Prompter::Icon::Exclamation);
        // The disk list is rebuilt even though the add failed.
        refreshDisks();
        return false;
    case AddResult::Outcome::Added:
        break;
    }
    // The scan summary, followed by the checksum line only when a content pass produced sums.
    QString status = scanStatusText(added.scan);
    if (added.sums)
        status += QLatin1Char(' ') + checksumStatusLine(*added.sums);
    m_statusLine->setText(status);
    refreshDisks();
    return true;
}

} // namespace orvandel
