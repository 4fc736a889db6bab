#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace orvandel {

// What the kernel tells about the file system holding a folder when asked
// through the folder itself: nothing here needs the right to read the
// device the file system lies on.
struct KernelVolumeFacts {
    // The file system's UUID as FS_IOC_GETFSUUID gives it (Linux 6.9 and
    // later): 16 bytes for a UUID, 4 for a FAT volume ID (little-endian, as
    // on disk). Empty when the kernel or the file system gives none.
    QByteArray uuid;
    // The label FS_IOC_GETFSLABEL gives; empty when there is none.
    QString label;
    // statfs's f_fsid, its two words as the kernel fills them. Both 0 when
    // the file system fills in none.
    std::array<std::uint32_t, 2> filesystemId{};
};

// Asks the kernel about the file system holding folder. A question the
// kernel cannot answer (an older kernel, a file system that keeps no UUID,
// a folder that cannot be opened) leaves its field empty; nothing is read
// from the file system's contents.
KernelVolumeFacts askKernelAboutVolume(const QString& folder);

// Where a folder identifier gets its kernel answers: askKernelAboutVolume on
// the running system, a table of answers in tests.
using KernelVolumeQuery = std::function<KernelVolumeFacts(const QString& folder)>;

} // namespace orvandel
