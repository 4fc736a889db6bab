#pragma once

#include "core/catalogue/Records.h"
#include "core/walk/DiskWalk.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orvandel {

class Catalogue;
class FolderIdentifier;
class Module1d;

// What a path holds, as a disk.
struct DiskAtPath {
    bool found = false;
    QString reason; // one clause, when not found
    std::int32_t serial = 0;
    bool derived = false; // the serial is a hash (see FolderIdentity)
    QString volumeLabel;
    WalkSource source;
    DiskOrigin origin; // path as given; kind and identity as worked out
};

// Works out what path is: a disk image file (read without mounting), a
// volume the drive layer knows (a disc: its own serial), or any other folder
// (FolderIdentifier: a file system's root or a folder below one). A disc
// that cannot be read is not found, and neither is a folder of a file
// system without a lasting identity: reason says why.
DiskAtPath diskAtPath(const QString& path, Module1d& drives, const FolderIdentifier& folders);

// Whether `at` holds the disk: the same identity when the disk's origin
// recorded one, else the same serial.
bool holdsDisk(const DiskAtPath& at, const DiskRecord& disk, const std::optional<DiskOrigin>& origin);

// A folder taken as the disk at the user's word: a disk added from a folder
// under a serial the user chose, whose file system has no lasting identity
// to check it by. not found when folder is no folder.
DiskAtPath folderTakenAsDisk(const QString& folder, const DiskRecord& disk, const DiskOrigin& origin);

// Where the disk's volume can be read now: the place it was last read from
// when that still holds it, else a disc in a drive with its serial, else a
// mounted file system holding it (for a folder: the same folder of the same
// file system, mounted wherever it is now). not found, with a reason naming
// the volume by label and serial, when none holds it.
DiskAtPath findDiskVolume(const DiskRecord& disk, const std::optional<DiskOrigin>& origin, Module1d& drives,
                          const FolderIdentifier& folders);

// What adding a disk of this serial and identity would meet in the catalogue.
struct AddCheck {
    enum class Verdict {
        New,               // add it
        AlreadyIncluded,   // the same disk, complete: "Already included!"
        ReplaceIncomplete, // the same disk, whose reading never finished: replace it
        SerialTaken,       // a derived serial that another disk carries: offer freshSerial
        Unreadable,        // the catalogue cannot be read (error says why)
    };
    Verdict verdict = Verdict::New;
    std::optional<DiskRecord> existing; // the disk met, for every verdict but New and Unreadable
    std::int32_t freshSerial = 0;       // for SerialTaken: the first free derived serial
    QString error;
};

// A disk whose origin has the identity is the same disk whatever its
// serial; a serial of the volume's own met again is the same disk; a hashed
// serial met again on a disk of another identity is a collision.
AddCheck checkNewDisk(Catalogue& catalogue, std::int32_t serial, bool derived, const QString& identity);

} // namespace orvandel
