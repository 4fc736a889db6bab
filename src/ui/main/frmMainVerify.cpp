// Content checksums in the window: the Options menu's Read file contents
// when a disk is added, and the disk pop-up's Verify Disk... with the
// damaged files of the last verification.

#include "core/catalogue/NameSearch.h"
#include "core/tasks/ContentCheck.h"
#include "core/tasks/DiskReaders.h"
#include "core/tasks/DiskSource.h"
#include "core/tree/NodeTexts.h"
#include "ui/dialogs/VerificationWindow.h"
#include "ui/kit/EscapeWatch.h"
#include "ui/kit/Prompter.h"
#include "ui/main/ChecksumStatusLine.h"
#include "ui/main/frmMain.h"
#include "ui/models/DiskTree.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QSettings>

namespace orvandel {

namespace {

// Settings key under which the Options menu's Read file contents check is kept; it is read once
// when the checksum actions are wired and written on every toggle.
const QString kReadContentsKey = QStringLiteral("Options/ReadFileContents");

} // namespace

void frmMain::wireChecksums()
{
    // The saved state is applied before the toggled signal is connected, so restoring it does not
    // write the same value straight back.
    m_readContentsAction->setChecked(QSettings().value(kReadContentsKey, false).toBool());
    connect(m_readContentsAction, &QAction::toggled, this, [](bool on) { QSettings().setValue(kReadContentsKey, on); });
    connect(m_verifyDiskAction, &QAction::triggered, this, &frmMain::verifyDisk);
    // Damaged files takes the disk from the same action data that verifyDisk reads, so both act on
    // the disk whose pop-up was opened.
    connect(m_damagedFilesAction, &QAction::triggered, this,
            [this] { showDamagedFiles(m_customLabelAction->data().toString()); });
    m_verificationInfoAction->setVisible(false);
}

// Empty when there is no connection, the disk has no checksum information or none of its files
// were summed; a disk with checksums but no verification line falls back to saying whether all or
// only some files were summed.
QString frmMain::diskVerificationText(const QString& cdid) const
{
    if (!m_conn)
        return QString();
    const std::optional<DiskChecksumInfo> info = diskChecksumInfo(*m_conn, DiskId::fromText(cdid));
    if (!info || !info->summed)
        return QString();
    const QString verified = verificationLine(*info);
    if (!verified.isEmpty())
        return verified;
    return info->allSummed ? tr("Checksums of every file, never verified")
                           : tr("Checksums of some files, never verified");
}

// The information entry is shown only when there is text for it, and Damaged files is enabled only
// once the disk has a verification date.
void frmMain::prepareChecksumEntries(const QString& cdid)
{
    const QString text = diskVerificationText(cdid);
    m_verificationInfoAction->setText(text);
    m_verificationInfoAction->setVisible(!text.isEmpty());
    const std::optional<DiskChecksumInfo> info =
        m_conn ? diskChecksumInfo(*m_conn, DiskId::fromText(cdid)) : std::nullopt;
    m_damagedFilesAction->setEnabled(info && info->verifiedOn);
}

void frmMain::verifyDisk()
{
    // Does nothing while the window is busy, so a second verification cannot start inside the
    // first one's event pumping.
    if (!m_conn || isBusy())
        return;
    const QString cdid = m_customLabelAction->data().toString();
    VerifyResult result;
    {
        // The busy state lasts only until the closing brace, so the message box and the
        // damaged-files window below open with the window no longer busy.
        const BusyScope busy(m_busyState);
        DiskAtPath at;
        switch (locateDiskVolume(cdid, true, at)) {
        case Located::Found:
            break;
        case Located::Cancelled:
            result.cancelled = true;
            m_statusLine->setText(verifyStatusText(result));
            return;
        // A disk that was not found returns without touching the status line.
        case Located::NotFound:
            return;
        }
        m_statusLine->setText(tr("Reading contents..."));
        // The verification blocks the event loop, so events are pumped once here to paint this
        // text first.
        QCoreApplication::processEvents();
        const EscapeWatch escape;
        result = orvandel::verifyDisk(*m_conn, cdid, contentWalkFor(at.origin.kind, at.origin.path),
                                      [&](const ContentProgress& progress) {
                                          m_statusLine->setText(contentProgressText(progress) +
                                                                tr("   (Esc cancels)"));
                                          QCoreApplication::processEvents();
                                          return !escape.pressed();
                                      });
    }
    const QString status = verifyStatusText(result);
    m_statusLine->setText(status);
    // When nothing was stored, a failure is also shown in a message box, while a cancel stays only
    // on the status line.
    if (!result.stored) {
        if (!result.cancelled)
            m_prompter->inform(this, status, Prompter::Icon::Exclamation);
        return;
    }
    // The disk's information is its last verification: the panel showing
    // the disk must not go on saying it was never verified.
    if (const QTreeWidgetItem* current = m_diskTree->currentItem();
        current && !current->parent() && DiskTree::key(current) == cdid)
        m_infoPanel->setText(diskVerificationText(cdid));
    // The damaged-files window opens by itself only when this verification found damaged files.
    if (!result.damaged.empty())
        showDamagedFiles(cdid);
}

void frmMain::showDamagedFiles(const QString& cdid)
{
    if (!m_conn)
        return;
    std::vector<DamagedFile> files;
    std::optional<DiskRecord> disk;
    const DiskId diskId = DiskId::fromText(cdid);
    // A missing disk record counts as a failed read, like a failing query.
    if (!m_conn->diskWithKey(diskId, disk) || !disk || !damagedFiles(*m_conn, diskId, files)) {
        m_statusLine->setText(tr("The catalogue cannot be read: %1").arg(m_conn->lastError()));
        return;
    }
    // Only positive file IDs are looked up; other damaged files still get a row, with no entry.
    std::vector<std::int64_t> ids;
    for (const DamagedFile& file : files) {
        if (file.fileId > 0)
            ids.push_back(file.fileId);
    }
    // Hits keyed by entry ID let each damaged file find its entry in one lookup, while the rows
    // keep the order of the damaged files.
    QHash<std::int64_t, SearchHit> hits;
    entriesWithIds(*m_conn, ids, [&](const SearchHit& hit) { hits.insert(hit.entry.id, hit); });
    std::vector<DamagedRow> rows;
    rows.reserve(files.size());
    for (DamagedFile& file : files) {
        DamagedRow row{std::move(file), std::nullopt};
        if (const auto hit = hits.constFind(row.file.fileId); hit != hits.constEnd())
            row.entry = *hit;
        rows.push_back(std::move(row));
    }
    // The window is made once and reused, so entryChosen is connected only once.
    if (!m_verificationWindow) {
        m_verificationWindow = new VerificationWindow(this);
        connect(m_verificationWindow, &VerificationWindow::entryChosen, this,
                [this](const QString& key, const QString& tag) { revealEntry(key, tag); });
    }
    const std::optional<DiskChecksumInfo> info = diskChecksumInfo(*m_conn, diskId);
    m_verificationWindow->setFiles(diskNodeText(*disk), info ? verificationLine(*info) : QString(), std::move(rows));
    // Show, raise and activate bring a window that is already open back to the front with the new
    // list.
    m_verificationWindow->show();
    m_verificationWindow->raise();
    m_verificationWindow->activateWindow();
}

} // namespace orvandel
