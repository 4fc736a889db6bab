#pragma once

#include "core/catalogue/Records.h"
#include "core/catalogue/Sqlite.h"
#include "core/tasks/DiskSource.h"

#include <QString>

#include <functional>
#include <optional>

namespace orvandel {

class Catalogue;
class FolderIdentifier;
class Module1d;

// Questions only the user can answer while a disk's volume is looked for.
class LocateQuestions {
public:
    virtual ~LocateQuestions() = default;
    // The disk's volume is in no drive nor among the mounted file systems
    // (reason says so): where it is now, a folder or an image file, or
    // nullopt to leave the disk as it is.
    virtual std::optional<QString> placeOfMissingVolume(const DiskRecord& disk, const QString& reason) = 0;
    // Nothing can tell whether the folder at path holds the disk: the disk
    // was added from origin.path, whose file system gives no identity to
    // check it by. True to read path as the disk all the same.
    virtual bool readUnverifiableFolder(const QString& path, const DiskRecord& disk, const DiskOrigin& origin) = 0;
};

struct LocateResult {
    enum class Outcome {
        Found,               // at holds the disk's volume
        CatalogueUnreadable, // error, failure
        NoSuchDisk,          // the catalogue holds no disk of that key
        Cancelled,           // the user stopped the search
        NotFound,            // the volume is nowhere and the user gave no place: reason
        LeftAsItWas,         // the user would not read an unverifiable folder as the disk: path
        NotReadable,         // path cannot be read as a disk: path, reason
        NotThisDisk,         // path holds another volume: path, at.serial
    };
    Outcome outcome = Outcome::NotFound;
    DiskRecord disk;
    std::optional<DiskOrigin> origin;
    DiskAtPath at;
    QString path;   // the place the user gave, when it was refused
    QString reason; // one clause
    QString error;
    StoreFailure failure = StoreFailure::None;
};

// Where the disk's volume can be read now: at givenPath when one is given,
// else where findDiskVolume finds it, else where the user says it is. A
// folder whose file system gives no identity is read as the disk when it is
// the very folder the disk was added from, or when the user says so; any
// other place must hold the disk (holdsDisk). stopAsked is asked once the
// drives and mounts are searched: true cancels. The window and the command
// line both locate a disk through it, for a rescan and for a verification.
LocateResult locateDisk(Catalogue& catalogue, DiskId cdid, const std::optional<QString>& givenPath,
                        Module1d& drives, const FolderIdentifier& folders, LocateQuestions& questions,
                        const std::function<bool()>& stopAsked = [] { return false; });

} // namespace orvandel
