#include "CliAdd.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/StartupPaths.h"
#include "core/drives/PathKind.h"
#include "core/tasks/ContentCheck.h"
#include "core/tasks/DiskReaders.h"
#include "core/tasks/DiskReadingChoices.h"
#include "core/tasks/DiskRescan.h"
#include "core/tasks/DiskSource.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

namespace orvandel {

namespace {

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

std::optional<CliExit> locateDiskForCommand(Catalogue& catalogue, Module1d& drives, const FolderIdentifier& folders,
                                            const CliArguments& arguments, CliOutput& output, DiskRecord& diskFound,
                                            DiskAtPath& at)
{
    const QString cdid = arguments.operands.value(0);
    std::optional<DiskRecord> disk;
    std::optional<DiskOrigin> origin;
    const DiskId key = DiskId::fromText(cdid);
    if (!catalogue.diskWithKey(key, disk) || (disk && !catalogue.diskOrigin(key, origin))) {
        output.message(QStringLiteral("The catalogue cannot be read: %1")
                           .arg(storeFailureText(catalogue.lastFailure(), catalogue.lastError())));
        return exitFor(catalogue.lastFailure());
    }
    if (!disk) {
        output.message(QStringLiteral("There is no disk %1.").arg(cdid));
        return CliExit::Refused;
    }
    diskFound = *disk;

    if (arguments.nativeOperands.size() > 1) {
        const QByteArray nativePath = arguments.nativeOperands[1];
        const QString shownPath = shownNativeText(nativePath);
        const std::optional<QString> path = exactPathText(nativePath);
        if (!path) {
            output.message(QStringLiteral("%1 is not valid UTF-8; give the disk's path in a form that is.")
                               .arg(shownPath));
            return CliExit::BadInput;
        }
        if (pathKind(*path) == PathKind::Directory && origin && origin->kind == OriginKind::Folder &&
            origin->identity.isEmpty()) {
            // The disk's file system gave it no identity, so no folder can
            // show it is this disk: only the user can say so, and a folder
            // read as the wrong disk loses the disk's entries.
            const bool samePlace = QDir::cleanPath(QFileInfo(*path).absoluteFilePath()) == origin->path;
            if (!samePlace && !arguments.force) {
                output.message(QStringLiteral("Nothing tells whether %1 holds disk %2 (\"%3\", serial %4): the disk "
                                              "was added from %5, whose file system gives no identity to check it "
                                              "by; the disk was left as it was. To read %1 as disk %2 all the same, "
                                              "run the command again with --force.")
                                   .arg(shownPath, cdid, disk->label)
                                   .arg(disk->serial)
                                   .arg(origin->path));
                return CliExit::Refused;
            }
            at = folderTakenAsDisk(*path, *disk, *origin);
        } else {
            at = diskAtPath(*path, drives, folders);
        }
        if (!at.found) {
            output.message(QStringLiteral("%1 cannot be read as a disk: %2.").arg(shownPath, at.reason));
            return CliExit::BadInput;
        }
        if (!holdsDisk(at, *disk, origin)) {
            output.message(QStringLiteral("%1 holds the volume of serial %2, not disk %3 (\"%4\", serial %5); "
                                          "the disk was left as it was.")
                               .arg(shownPath)
                               .arg(at.serial)
                               .arg(cdid, disk->label)
                               .arg(disk->serial));
            return CliExit::Refused;
        }
    } else {
        at = findDiskVolume(*disk, origin, drives, folders);
        if (!at.found) {
            const bool verifying = arguments.command == QLatin1String("verify");
            output.message(QStringLiteral("Disk %1 cannot be %2: %3. Insert or mount it, or give its folder, "
                                          "mount point or image: %4 %1 PATH.")
                               .arg(cdid,
                                    verifying ? QStringLiteral("verified") : QStringLiteral("rescanned"),
                                    at.reason, arguments.command));
            return CliExit::Refused;
        }
    }
    return std::nullopt;
}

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
    const std::optional<ReadingChoices> before = diskReadingChoices(catalogue, DiskId::fromText(cdid));
    if (!before) {
        output.message(QStringLiteral("The catalogue cannot be read: %1").arg(catalogue.lastError()));
        return CliExit::BadInput;
    }
    const ReadingChoices choices =
        changedChoices(*before, ReadingChanges{arguments.archives, arguments.details, arguments.checksums});
    const InsideOptions inside = insideOptionsFor(choices);

    output.progress(QStringLiteral("Reading Disk..."));
    const WalkSource source = walkWithInsides(at.source, at.origin, at.origin.path, inside);
    const RescanResult result = rescanIntoCatalogue(catalogue, cdid, source, at.volumeLabel, at.origin, choices,
                                                    [&output](const QString& lastPath) {
                                                        output.progress(QStringLiteral("Reading: ") + lastPath);
                                                        return true;
                                                    });
    output.finishProgress();
    const QString status = rescanStatusText(result);
    if (!result.committed) {
        if (result.failure != StoreFailure::None) {
            output.message(QStringLiteral("Rescan failed: %1; the disk was left as it was.")
                               .arg(storeFailureText(result.failure, result.error)));
            return exitFor(result.failure);
        }
        output.message(status);
        return CliExit::Refused;
    }

    // Files new or changed have no checksum yet, nor those a reading cut
    // short never reached: only they are read.
    std::optional<ChecksumResult> sums;
    if (choices.checksums) {
        const QLocale locale;
        ContentPassSettings settings;
        settings.keepStoredSums = true;
        sums = checksumIntoCatalogue(
            catalogue, cdid, contentWalkFor(at.origin.kind, at.origin.path),
            [&](const ContentProgress& progress) {
                output.progress(contentProgressText(progress, locale));
                return true;
            },
            settings);
        output.finishProgress();
    }

    QJsonArray changes;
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
    return sums && !sums->error.isEmpty() ? CliExit::BadInput : CliExit::Done;
}

} // namespace orvandel
