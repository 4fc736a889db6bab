/*
 * Carries out the rescan command and the disk-locating step it shares with verify.
 * locateDiskForCommand turns the CDID and the optional path operand into a located disk, or into a
 * message and an exit code for each way the search can fail. runRescan then rereads the disk
 * through rescanDisk, showing progress on standard error. It reports each added, removed or
 * changed entry, the totals and, when checksums were summed, the files that could not be read.
 * Every result is both written as text and gathered into one JSON object, and CliOutput lets only
 * the chosen mode through.
 */
#include "CliAdd.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/StartupPaths.h"
#include "core/drives/PathKind.h"
#include "core/tasks/ContentCheck.h"
#include "core/tasks/DiskReaders.h"
#include "core/tasks/DiskReadingChoices.h"
#include "core/tasks/DiskRescan.h"
#include "core/tasks/DiskSource.h"
#include "core/tasks/LocateDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

namespace orvandel {

namespace {

// The one-character mark written before each changed path in text output; Changed and any value
// outside the switch get "~".
QString changeMark(EntryChange::Kind kind)
{
    switch (kind) {
    case EntryChange::Kind::Added:
        return QStringLiteral("+");
    case EntryChange::Kind::Removed:
        return QStringLiteral("-");
    case EntryChange::Kind::Changed:
        break;
    }
    return QStringLiteral("~");
}

// The word put in the JSON "change" field; as in changeMark, anything but Added or Removed counts
// as changed.
QString changeName(EntryChange::Kind kind)
{
    switch (kind) {
    case EntryChange::Kind::Added:
        return QStringLiteral("added");
    case EntryChange::Kind::Removed:
        return QStringLiteral("removed");
    case EntryChange::Kind::Changed:
        break;
    }
    return QStringLiteral("changed");
}

} // namespace

namespace {

// The command line's answers while a disk's volume is looked for: it asks
// nobody. A volume found nowhere is refused, and a folder that cannot be
// told to be the disk is read as the disk only with --force.
class CommandLineLocateAnswers : public LocateQuestions {
public:
    explicit CommandLineLocateAnswers(bool force) : m_force(force) {}
    std::optional<QString> placeOfMissingVolume(const DiskRecord&, const QString&) override { return std::nullopt; }
    // The answer depends on --force alone; the folder, the record and the origin are not looked
    // at.
    bool readUnverifiableFolder(const QString&, const DiskRecord&, const DiskOrigin&) override { return m_force; }

private:
    bool m_force;
};

} // namespace

// Fills diskFound and at, and returns nullopt, only when the disk was found. Every other outcome
// writes its own message and returns the exit code the command should end with. Operand 0 is the
// CDID; the optional operand 1 is the path to read it from.
std::optional<CliExit> locateDiskForCommand(Catalogue& catalogue, Module1d& drives, const FolderIdentifier& folders,
                                            const CliArguments& arguments, CliOutput& output, DiskRecord& diskFound,
                                            DiskAtPath& at)
{
    const QString cdid = arguments.operands.value(0);
    std::optional<QString> path;
    QString shownPath;
    // The path is taken from the native bytes. shownNativeText gives the form used in messages,
    // and when exactPathText gives none the command ends with BadInput instead of reading some
    // other path.
    if (arguments.nativeOperands.size() > 1) {
        const QByteArray nativePath = arguments.nativeOperands[1];
        shownPath = shownNativeText(nativePath);
        path = exactPathText(nativePath);
        if (!path) {
            output.message(QStringLiteral("%1 is not valid UTF-8; give the disk's path in a form that is.")
                               .arg(shownPath));
            return CliExit::BadInput;
        }
    }
    CommandLineLocateAnswers answers(arguments.force);
    // Without a second operand, path stays nullopt and shownPath stays empty, so a message that
    // names shownPath shows nothing in its place.
    const LocateResult located = locateDisk(catalogue, DiskId::fromText(cdid), path, drives, folders, answers);
    const DiskRecord& disk = located.disk;
    switch (located.outcome) {
    case LocateResult::Outcome::Found:
        diskFound = disk;
        at = located.at;
        return std::nullopt;
    case LocateResult::Outcome::CatalogueUnreadable:
        output.message(
            QStringLiteral("The catalogue cannot be read: %1").arg(storeFailureText(located.failure, located.error)));
        // A busy catalogue ends with Busy, which tells the caller to try again; any other read
        // failure ends with BadInput.
        return exitFor(located.failure);
    case LocateResult::Outcome::NoSuchDisk:
        output.message(QStringLiteral("There is no disk %1.").arg(cdid));
        return CliExit::Refused;
    case LocateResult::Outcome::LeftAsItWas:
        // The origin's path is left empty when locateDisk gave no origin.
        output.message(QStringLiteral("Nothing tells whether %1 holds disk %2 (\"%3\", serial %4): the disk "
                                      "was added from %5, whose file system gives no identity to check it "
                                      "by; the disk was left as it was. To read %1 as disk %2 all the same, "
                                      "run the command again with --force.")
                           .arg(shownPath, cdid, disk.label)
                           .arg(disk.serial)
                           .arg(located.origin ? located.origin->path : QString()));
        return CliExit::Refused;
    case LocateResult::Outcome::NotReadable:
        output.message(QStringLiteral("%1 cannot be read as a disk: %2.").arg(shownPath, located.reason));
        return CliExit::BadInput;
    case LocateResult::Outcome::NotThisDisk:
        output.message(QStringLiteral("%1 holds the volume of serial %2, not disk %3 (\"%4\", serial %5); "
                                      "the disk was left as it was.")
                           .arg(shownPath)
                           .arg(located.at.serial)
                           .arg(cdid, disk.label)
                           .arg(disk.serial));
        return CliExit::Refused;
    case LocateResult::Outcome::Cancelled:
    case LocateResult::Outcome::NotFound:
        break;
    }
    // Cancelled, NotFound and any outcome outside the switch end here. The message names the
    // command, so each command suggests its own retry, e.g. "Disk 12 cannot be verified: ...
    // verify 12 PATH."
    const bool verifying = arguments.command == QLatin1String("verify");
    output.message(QStringLiteral("Disk %1 cannot be %2: %3. Insert or mount it, or give its folder, "
                                  "mount point or image: %4 %1 PATH.")
                       .arg(cdid, verifying ? QStringLiteral("verified") : QStringLiteral("rescanned"),
                            located.reason, arguments.command));
    return CliExit::Refused;
}

// The disk record is built in place inside an optional and filled through *disk by
// locateDiskForCommand; afterwards only its serial is read.
CliExit runRescan(Catalogue& catalogue, Module1d& drives, const FolderIdentifier& folders,
                  const CliArguments& arguments, CliOutput& output)
{
    const QString cdid = arguments.operands.value(0);
    std::optional<DiskRecord> disk(std::in_place);
    DiskAtPath at;
    if (const std::optional<CliExit> refused =
            locateDiskForCommand(catalogue, drives, folders, arguments, output, *disk, at))
        return *refused;

    // The disk is read as it was read before, unless the options say otherwise.
    const QLocale locale;
    // The callbacks steer the single progress line. The start of the walk shows "Reading Disk...",
    // each path read and each set of summing figures replaces the line, and the end of the walk or
    // of content summing clears it.
    RescanProgress progress;
    progress.step = [&output](RescanProgress::Step step) {
        if (step == RescanProgress::Step::WalkBegins)
            output.progress(QStringLiteral("Reading Disk..."));
        else if (step == RescanProgress::Step::WalkEnded || step == RescanProgress::Step::ContentEnded)
            output.finishProgress();
    };
    progress.reading = [&output](const QString& lastPath) {
        output.progress(QStringLiteral("Reading: ") + lastPath);
        return true;
    };
    progress.summing = [&output, &locale](const ContentProgress& figures) {
        output.progress(contentProgressText(figures, locale));
        return true;
    };
    const DiskRescanResult read = rescanDisk(
        catalogue, cdid, at, ReadingChanges{arguments.archives, arguments.details, arguments.checksums}, progress);
    // An unreadable catalogue ends here with BadInput whatever the failure, and read.error is
    // shown as it is, not passed through storeFailureText.
    if (read.outcome == DiskRescanResult::Outcome::CatalogueUnreadable) {
        output.message(QStringLiteral("The catalogue cannot be read: %1").arg(read.error));
        return CliExit::BadInput;
    }
    const RescanResult& result = read.rescan;
    const QString status = rescanStatusText(result);
    // Nothing was committed. A store failure is told with its cause and ends with its own exit
    // code; any other reason is told by the status text and ends with Refused.
    if (!result.committed) {
        if (result.failure != StoreFailure::None) {
            output.message(QStringLiteral("Rescan failed: %1; the disk was left as it was.")
                               .arg(storeFailureText(result.failure, result.error)));
            return exitFor(result.failure);
        }
        output.message(status);
        return CliExit::Refused;
    }
    // When sums holds nothing, the checksum records, the checksum status line and the "checksums"
    // member are all left out.
    const std::optional<ChecksumResult>& sums = read.sums;

    QJsonArray changes;
    // Each change becomes both a text record such as "+<TAB>PATH" and a JSON object. In JSON mode
    // CliOutput drops the records; in text mode the array is never written.
    for (const EntryChange& change : result.changes) {
        output.record({changeMark(change.kind), change.fullPath});
        changes.append(QJsonObject{{QStringLiteral("change"), changeName(change.kind)},
                                   {QStringLiteral("path"), change.fullPath}});
    }
    output.line(status);
    QJsonObject document{
        {QStringLiteral("cdid"), cdid},
        {QStringLiteral("serial"), disk->serial},
        {QStringLiteral("from"), at.origin.path},
        {QStringLiteral("added"), static_cast<qint64>(result.counts.added)},
        {QStringLiteral("removed"), static_cast<qint64>(result.counts.removed)},
        {QStringLiteral("changed"), static_cast<qint64>(result.counts.changed)},
        {QStringLiteral("changes"), changes},
        {QStringLiteral("status"), status},
    };
    if (sums) {
        const QString sumStatus = checksumStatusText(*sums);
        for (const DamagedFile& file : sums->unreadable)
            output.record({fileStateName(file.state), QString::number(file.offset), file.fullPath});
        output.line(sumStatus);
        document.insert(QStringLiteral("checksums"),
                        QJsonObject{{QStringLiteral("files"), static_cast<qint64>(sums->filesSummed)},
                                    {QStringLiteral("complete"), sums->allSummed},
                                    {QStringLiteral("unreadable"), static_cast<qint64>(sums->unreadable.size())},
                                    {QStringLiteral("status"), sumStatus}});
    }
    output.document(document);
    // A checksum error leaves the rescan committed and its report written, but the exit code
    // becomes BadInput; without sums the command ends with Done.
    return sums && !sums->error.isEmpty() ? CliExit::BadInput : CliExit::Done;
}

} // namespace orvandel
