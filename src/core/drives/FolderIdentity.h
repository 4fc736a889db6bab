#pragma once

#include "core/drives/KernelVolumeFacts.h"
#include "core/drives/LinuxBlockDevices.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace orvandel {

// Who a drive or a folder is to the catalogue: the serial it is stored
// under and the text that names it for good.
struct FolderIdentity {
    bool found = false;    // serial and identity hold values; otherwise reason says why not
    std::int32_t serial = 0; // never 0 when found
    // The serial is a hash, not the volume's own: something else can have
    // the same one, so a disk of that serial is not necessarily this folder.
    bool derived = false;
    // The file system's type and key (its UUID, its volume serial or a
    // share's source) and the folder below that file system's root, "/" for
    // the root: "vfat 1234-ABCD /Photos". The same after a remount anywhere
    // else, and different for any other folder.
    QString identity;
    QString label;        // the volume label at a file system's root; the folder's own name below it
    QString fsType;       // as the mount table names it
    QString relativePath; // the folder below the file system's root, "/" for the root
    QString reason;       // one clause for the user when not found
};

// Works out the identity of a folder of the running system (or of a fixture
// laid out as one: the mount table, sysfs, device nodes, loop backing files
// and the udev database are all read below systemRoot, while the folder
// itself and the mount points are real paths, as for LinuxModule1d).
//
// The root of a mounted file system takes the file system's own serial:
//   FAT, exFAT, NTFS         the volume serial of the boot sector (libblkid);
//   ISO 9660, UDF            the disc's descriptors, as Add New Disk reads them;
//   any other with a UUID    a hash of the UUID (filesystemSerialFromUuid);
//   a network share          a hash of its type and source ("server:/export").
// A folder below a root takes derivedSerial(identity). The boot sector is
// read through the block device (or a loop device's backing image); when
// the device cannot be opened (only the disk group may read it), the values
// the device manager recorded when it probed the same boot sector with
// libblkid stand in. Without those, the kernel is asked through the folder
// itself (`kernel`): the UUID it tells (Linux 6.9 and later) is taken as
// libblkid's, giving the same identity and serial as a readable device
// would; where it tells none, the file system id statfs gives serves as an
// identity of its own kind ("ext4 fsid:24bd63e133016761 /", its serial
// derived) unless it is 0 or the device's number. Only then does the reason
// say why the device cannot be read. A file system with no lasting identity
// (tmpfs, overlay, proc, ...) is not found.
class FolderIdentifier {
public:
    explicit FolderIdentifier(QString systemRoot = QStringLiteral("/"),
                              KernelVolumeQuery kernel = askKernelAboutVolume);

    FolderIdentity identify(const QString& folder) const;

    // The mount points of every whole file system mounted (each point once,
    // as the last mount there shows it), in mount-table order.
    std::vector<QString> mountedRoots() const;

private:
    QString m_systemRoot;
    LinuxBlockDevices m_devices;
    KernelVolumeQuery m_kernel;
};

// A serial hashed from text: the first 4 bytes, big-endian, of the SHA-1 of
// its UTF-8 bytes (the next 4 when those are 0, and so on). attempt > 0
// hashes the text followed by "#attempt", for another serial of the same
// text. Never 0.
std::int32_t derivedSerial(const QString& text, int attempt = 0);

// The first of derivedSerial(identity, 1), (identity, 2), ... that isTaken
// rejects not: a fresh serial for a folder whose own serial already names
// another disk. The same catalogue always offers the same one.
std::int32_t freshSerial(const QString& identity, const std::function<bool(std::int32_t)>& isTaken);

} // namespace orvandel
