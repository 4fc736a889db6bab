#include "CliAdd.h"

#include "app/StartupPaths.h"
#include "archive/Catalogue.h"
#include "reader/DiskRescan.h"
#include "reader/DiskSource.h"
#include "reader/InsideWalk.h"
#include "reader/PathKind.h"

#include <QJsonArray>
#include <QJsonObject>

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
    if (!catalogue.diskWithKey(cdid, disk) || (disk && !catalogue.diskOrigin(cdid, origin))) {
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
        at = diskAtPath(*path, drives, folders);
        if (!at.found && pathKind(*path) == PathKind::Directory && origin &&
            origin->kind == QLatin1String("folder") && origin->identity.isEmpty())
            at = folderTakenAsDisk(*path, *disk, *origin);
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

    output.progress(QStringLiteral("Reading Disk..."));
    // An image's files are read through the image library.
    const WalkSource source = at.origin.kind == QLatin1String("image")
                                  ? withImageInsides(at.source, at.origin.path, InsideOptions())
                                  : withInsides(at.source, at.origin.path, InsideOptions());
    const RescanResult result =
        rescanIntoCatalogue(catalogue, cdid, source, at.volumeLabel, at.origin, [&output](const QString& lastPath) {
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

    QJsonArray changes;
    for (const EntryChange& change : result.changes) {
        output.record({changeMark(change.kind), change.fullPath});
        changes.append(QJsonObject{{QStringLiteral("change"), changeName(change.kind)},
                                   {QStringLiteral("path"), change.fullPath}});
    }
    output.line(status);
    output.document(QJsonObject{
        {QStringLiteral("cdid"), cdid},
        {QStringLiteral("serial"), disk->serial},
        {QStringLiteral("from"), at.origin.path},
        {QStringLiteral("added"), static_cast<qint64>(result.counts.added)},
        {QStringLiteral("removed"), static_cast<qint64>(result.counts.removed)},
        {QStringLiteral("changed"), static_cast<qint64>(result.counts.changed)},
        {QStringLiteral("changes"), changes},
        {QStringLiteral("status"), status},
    });
    return CliExit::Done;
}

} // namespace orvandel
