/*
 * Turns a path into a DiskAtPath, finds where a catalogued disk can be read now, and checks what
 * adding a disk would meet in the catalogue. diskAtPath tries a disk image file, then the drive
 * layer's serial, then FolderIdentifier, and stops at the first that answers. findDiskVolume
 * passes each candidate place through diskAtPath and accepts the first one that holdsDisk
 * confirms. checkNewDisk looks the disk up by identity and then by serial to reach its verdict.
 */
#include "core/tasks/DiskSource.h"

#include "core/catalogue/Catalogue.h"
#include "core/drives/FolderIdentity.h"
#include "core/drives/Module1d.h"
#include "core/drives/PathKind.h"
#include "core/images/ImageFile.h"

#include <QDir>
#include <QFileInfo>

namespace orvandel {

// Each early return leaves found false with reason set; only the image, disc and identified-folder
// branches set found, serial and source.
DiskAtPath diskAtPath(const QString& path, Module1d& drives, const FolderIdentifier& folders)
{
    DiskAtPath at;
    const PathKind kind = pathKind(path);
    if (kind == PathKind::Missing) {
        at.reason = QStringLiteral("%1 does not exist").arg(path);
        return at;
    }
    if (const QString refusal = refusalForKind(kind, path); !refusal.isEmpty()) {
        at.reason = refusal;
        return at;
    }
    if (kind == PathKind::RegularFile) {
        DiskImageOpening opening = openDiskImage(path);
        if (!opening.image) {
            at.reason = opening.error;
            return at;
        }
        at.found = true;
        at.serial = opening.image->identity.serial;
        at.volumeLabel = opening.image->identity.label;
        at.source = std::move(opening.image->source);
        at.origin = {OriginKind::Image, QFileInfo(path).absoluteFilePath(), QString()};
        return at;
    }

    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The drive layer names a volume by its mount point followed by "/".
    const QString root = folder == QLatin1String("/") ? folder : folder + QLatin1Char('/');
    // A serial of 0 is taken as "no volume the drive layer can read here", so the path falls
    // through to the unreadable check and then to FolderIdentifier.
    if (const std::int32_t discSerial = drives.GetVolSerial(root); discSerial != 0) {
        at.found = true;
        at.serial = discSerial;
        at.volumeLabel = drives.GetVolLabel(root);
        at.source = directoryWalkSource(root);
        at.origin = {OriginKind::Volume, folder, QString()};
        return at;
    }
    // A disc that cannot be read must not be stored under a serial that is
    // not its own.
    if (const QString reason = drives.unreadableReason(root); !reason.isEmpty()) {
        at.reason = reason;
        return at;
    }
    // Reached only for folders the drive layer neither reads nor refuses.
    const FolderIdentity identity = folders.identify(folder);
    if (!identity.found) {
        at.reason = identity.reason;
        return at;
    }
    at.found = true;
    at.serial = identity.serial;
    at.derived = identity.derived;
    at.volumeLabel = identity.label;
    at.source = directoryWalkSource(root);
    // A folder whose relative path is "/" is a file system's root and is recorded as a Volume; a
    // deeper folder is recorded as a Folder. The identity is kept in both cases so the folder can
    // be found again wherever it is mounted.
    at.origin = {identity.relativePath == QLatin1String("/") ? OriginKind::Volume : OriginKind::Folder,
                 folder, identity.identity};
    return at;
}

bool holdsDisk(const DiskAtPath& at, const DiskRecord& disk, const std::optional<DiskOrigin>& origin)
{
    if (!at.found)
        return false;
    // Identity decides only when both sides carry one; otherwise the serial decides. So a disc
    // found by the drive layer, which has no identity, still matches by serial.
    if (origin && !origin->identity.isEmpty() && !at.origin.identity.isEmpty())
        return origin->identity == at.origin.identity;
    return at.serial == disk.serial;
}

DiskAtPath folderTakenAsDisk(const QString& folder, const DiskRecord& disk, const DiskOrigin& origin)
{
    DiskAtPath at;
    if (pathKind(folder) != PathKind::Directory) {
        at.reason = QStringLiteral("%1 is not a folder").arg(folder);
        return at;
    }
    const QString cleaned = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    at.found = true;
    at.serial = disk.serial;
    // The serial comes from the disk record, not from the folder, so holdsDisk always accepts the
    // result by serial.
    at.source = directoryWalkSource(cleaned == QLatin1String("/") ? cleaned : cleaned + QLatin1Char('/'));
    at.origin = {origin.kind, cleaned, origin.identity};
    return at;
}

DiskAtPath findDiskVolume(const DiskRecord& disk, const std::optional<DiskOrigin>& origin, Module1d& drives,
                          const FolderIdentifier& folders)
{
    // The recorded place is tried first, but only while it still exists on disk.
    if (origin && !origin->path.isEmpty() && pathKind(origin->path) != PathKind::Missing) {
        DiskAtPath at = diskAtPath(origin->path, drives, folders);
        if (holdsDisk(at, disk, origin))
            return at;
        // A folder recorded without an identity cannot be identified, so diskAtPath fails there,
        // and the folder is taken as the disk unchecked.
        if (!at.found && origin->kind == OriginKind::Folder && origin->identity.isEmpty())
            return folderTakenAsDisk(origin->path, disk, *origin);
    }
    for (const QString& root : drives.GetCDDrives()) {
        // Only drives reporting the disk's serial are read; holdsDisk still rejects one whose
        // identity differs.
        if (!root.isEmpty() && drives.GetVolSerial(root) == disk.serial) {
            DiskAtPath at = diskAtPath(root, drives, folders);
            if (holdsDisk(at, disk, origin))
                return at;
        }
    }
    const QString identity = origin ? origin->identity : QString();
    for (const QString& root : folders.mountedRoots()) {
        const FolderIdentity mounted = folders.identify(root);
        if (!mounted.found)
            continue;
        QString folder;
        if (!identity.isEmpty()) {
            // "type key /": the same file system is known by all but the last "/".
            const QString filesystem = mounted.identity.chopped(1);
            // Example: mounted identity "T K /" gives the file system "T K ", and the origin
            // identity "T K /photos" leaves "/photos". With root "/media/d" the folder tried is
            // "/media/d/photos".
            if (identity.startsWith(filesystem) && identity.mid(filesystem.size()).startsWith(QLatin1Char('/')))
                folder = QDir::cleanPath(root + QLatin1Char('/') + identity.mid(filesystem.size()));
        } else if (mounted.serial == disk.serial) {
            folder = root;
        }
        if (folder.isEmpty())
            continue;
        DiskAtPath at = diskAtPath(folder, drives, folders);
        if (holdsDisk(at, disk, origin))
            return at;
    }
    // Reached when no recorded place, drive or mount held the disk.
    DiskAtPath missing;
    missing.reason = QStringLiteral("the volume \"%1\" (serial %2) is not in any drive nor among the mounted "
                                    "file systems")
                         .arg(disk.label)
                         .arg(disk.serial);
    return missing;
}

AddCheck checkNewDisk(Catalogue& catalogue, std::int32_t serial, bool derived, const QString& identity)
{
    AddCheck check;
    auto unreadable = [&] {
        check.verdict = AddCheck::Verdict::Unreadable;
        check.error = catalogue.lastError();
        return check;
    };
    // Identity is checked before serial, so a disk with the same identity is the same disk even
    // under a different serial.
    if (!identity.isEmpty()) {
        if (!catalogue.diskWithIdentity(identity, check.existing))
            return unreadable();
        if (check.existing) {
            check.verdict = check.existing->complete ? AddCheck::Verdict::AlreadyIncluded
                                                     : AddCheck::Verdict::ReplaceIncomplete;
            return check;
        }
    }
    if (!catalogue.diskWithSerial(serial, check.existing))
        return unreadable();
    // No disk carries this serial, so the verdict stays New.
    if (!check.existing)
        return check;
    // A hashed serial found here belongs to a disk whose identity differs, because the identity
    // lookup above found none. freshSerial then probes candidates with the callback, which returns
    // true while a candidate is taken.
    if (derived && !identity.isEmpty()) {
        bool failed = false;
        check.freshSerial = freshSerial(identity, [&](std::int32_t candidate) {
            const std::optional<int> count = catalogue.countSerial(candidate);
            // A catalogue that cannot be read ends the search at once.
            failed = failed || !count;
            return count && *count > 0;
        });
        if (failed)
            return unreadable();
        check.verdict = AddCheck::Verdict::SerialTaken;
        return check;
    }
    // A serial of the volume's own that is met again names the same disk.
    check.verdict = check.existing->complete ? AddCheck::Verdict::AlreadyIncluded
                                             : AddCheck::Verdict::ReplaceIncomplete;
    return check;
}

} // namespace orvandel
