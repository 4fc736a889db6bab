#pragma once

#include "core/drives/VolumeIdentity.h"
#include "core/walk/ContentRead.h"
#include "core/walk/DiskWalk.h"
#include "core/walk/FileWalk.h"

#include <QString>

#include <optional>

namespace orvandel {

// A disk image file ready to be catalogued without mounting it.
struct DiskImage {
    QString path;            // as given
    VolumeIdentity identity; // serial and label as the drive layer reads them from the mounted image
    QString fileSystem;      // the tree that is walked, for messages: "UDF", "ISO 9660 with Joliet names", ...
    WalkSource source;       // the image's rows, exactly as the walk of the mounted image gives them
    ContentWalk contents;    // the image's files with their contents, under the same paths
    FileWalkSource files;    // source's rows, each batch with how to open its files' contents
};

struct DiskImageOpening {
    std::optional<DiskImage> image;
    QString error; // when image is empty: the file's path and what is wrong with it, one sentence
};

// Checks the file at path and prepares its walk. Linux mounts an image's
// UDF file system when it has one it can follow (a bridge disc's ISO 9660
// side is then ignored), else its ISO 9660 one; serial and label come from
// the same volume (readVolumeIdentity), so an image and the disc it was made
// from give the same serial. Refused, with nothing read beyond the check:
// a path that is missing, a folder, empty or unreadable; a file holding
// neither file system; a UDF disc written in increments (said so); an image
// shorter than its ISO 9660 volume or its UDF partitions say it is
// (truncated); an image whose file system or root directory the image
// libraries cannot read. Damage found deeper during the walk is left to the
// walk's summary. The check reads the whole root directory, and the first
// run of the source walks on from that reading instead of reading it again.
// The source may be run any number of times, on any thread (one run at a
// time); openDiskImage itself may run on any thread.
DiskImageOpening openDiskImage(const QString& path);

// openDiskImage, after refusing at once, without opening it, a path that
// refusalForKind refuses.
DiskImageOpening openRegularDiskImage(const QString& path);

// The files of the image at path with their contents (see DiskImage); an
// image that cannot be opened walks nothing and says why in the damage.
ContentWalk imageContentWalk(const QString& path);

} // namespace orvandel
