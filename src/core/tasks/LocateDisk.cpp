#include "core/tasks/LocateDisk.h"

#include "core/catalogue/Catalogue.h"
#include "core/drives/PathKind.h"

#include <QDir>
#include <QFileInfo>

namespace orvandel {

namespace {

// Reads path as the disk, refusing a place that does not hold it.
LocateResult readAt(LocateResult result, const QString& path, Module1d& drives, const FolderIdentifier& folders,
                    LocateQuestions& questions)
{
    const std::optional<DiskOrigin>& origin = result.origin;
    if (pathKind(path) == PathKind::Directory && origin && origin->kind == OriginKind::Folder &&
        origin->identity.isEmpty()) {
        // The disk's file system gave it no identity, so no folder can show
        // it is this disk: only the user can say so, and a folder read as the
        // wrong disk loses the disk's entries. The folder it was added from
        // is the disk.
        const bool samePlace = QDir::cleanPath(QFileInfo(path).absoluteFilePath()) == origin->path;
        if (!samePlace && !questions.readUnverifiableFolder(path, result.disk, *origin)) {
            result.outcome = LocateResult::Outcome::LeftAsItWas;
            result.path = path;
            return result;
        }
        result.at = folderTakenAsDisk(path, result.disk, *origin);
    } else {
        result.at = diskAtPath(path, drives, folders);
    }
    if (!result.at.found) {
        result.outcome = LocateResult::Outcome::NotReadable;
        result.path = path;
        result.reason = result.at.reason;
        return result;
    }
    if (!holdsDisk(result.at, result.disk, origin)) {
        result.outcome = LocateResult::Outcome::NotThisDisk;
        result.path = path;
        return result;
    }
    result.outcome = LocateResult::Outcome::Found;
    return result;
}

} // namespace

LocateResult locateDisk(Catalogue& catalogue, DiskId cdid, const std::optional<QString>& givenPath,
                        Module1d& drives, const FolderIdentifier& folders, LocateQuestions& questions,
                        const std::function<bool()>& stopAsked)
{
    LocateResult result;
    std::optional<DiskRecord> disk;
    if (!catalogue.diskWithKey(cdid, disk) || (disk && !catalogue.diskOrigin(cdid, result.origin))) {
        result.outcome = LocateResult::Outcome::CatalogueUnreadable;
        result.error = catalogue.lastError();
        result.failure = catalogue.lastFailure();
        return result;
    }
    if (!disk) {
        result.outcome = LocateResult::Outcome::NoSuchDisk;
        return result;
    }
    result.disk = *disk;
    if (givenPath)
        return readAt(std::move(result), *givenPath, drives, folders, questions);

    result.at = findDiskVolume(result.disk, result.origin, drives, folders);
    if (stopAsked()) {
        result.outcome = LocateResult::Outcome::Cancelled;
        return result;
    }
    if (result.at.found) {
        result.outcome = LocateResult::Outcome::Found;
        return result;
    }
    // The user knows where the disk is when the program does not.
    result.reason = result.at.reason;
    const std::optional<QString> place = questions.placeOfMissingVolume(result.disk, result.reason);
    if (!place) {
        result.outcome = LocateResult::Outcome::NotFound;
        return result;
    }
    return readAt(std::move(result), *place, drives, folders, questions);
}

} // namespace orvandel
