#pragma once

#include "core/walk/ContentRead.h"
#include "core/walk/DiskWalk.h"
#include "core/walk/FileWalk.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace orvandel {

// What the walk reads inside files besides their names, sizes and dates.
struct InsideOptions {
    enum class Archives {
        Never,
        Indexed, // zip, 7z and iso only: their member lists cost little to read
        All      // every kind, tar and its compressed forms only up to maxStreamedBytes
    };
    Archives archives = Archives::Indexed;
    std::int64_t maxStreamedBytes = 100LL * 1024 * 1024;
    bool details = true; // tags of music, photo and video files
};

// Opens files of a mounted volume or folder for reading by their FullPath
// below its root, never following a link and never leaving the root.
class VolumeFiles {
public:
    explicit VolumeFiles(const QString& root);
    ~VolumeFiles();
    VolumeFiles(const VolumeFiles&) = delete;
    VolumeFiles& operator=(const VolumeFiles&) = delete;

    // A descriptor of the regular file (the caller closes it), or -1;
    // *isLink (when given) tells whether that is because a symbolic link
    // stands on the path, most often the file itself.
    int open(const QString& fullPath, bool* isLink = nullptr) const;
    // The file's path in the system's own form, for the status line.
    QString systemPath(const QString& fullPath) const;

private:
    QString m_root;
    int m_rootFd = -1;
};

// The walk of inner, a mounted volume's or a folder's walk at root, with
// what options asks read inside its files: each listed archive's members
// follow its directory's rows as rows below the archive's own row (folders
// before their contents), and music, photo and video files carry their
// details. An archive that cannot be listed is stored as a plain file and
// counted in the summary's archivesUnreadable; one listed only in part (see
// ArchiveLimits) keeps what was listed and is counted in archivesTooDeep or
// archivesTooLong; the walk goes on. A symbolic link is never read inside,
// whatever its name, and is not counted.
// The files are read on readers threads beside the walk (-1: one per core,
// 0: on the walk's own thread); what is stored, in which order and under
// which IDs, is the same whatever their number.
WalkSource withInsides(WalkSource inner, const QString& root, const InsideOptions& options, int readers = -1);

// The same for any walk whose files can be opened, such as a disk image's;
// systemPath gives a row's path as the status line shows it.
WalkSource withInsides(FileWalkSource inner, std::function<QString(const QString&)> systemPath,
                       const InsideOptions& options, int readers = -1);

// The walk of the disk image at imagePath read without mounting, plain
// being its walk, with what options asks read inside its files, which the
// image library reads from the image. plain itself when nothing is asked
// or the image cannot be opened (its walk then says why).
WalkSource withImageInsides(WalkSource plain, const QString& imagePath, const InsideOptions& options);

} // namespace orvandel
