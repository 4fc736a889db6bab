#pragma once

#include "reader/DiskWalk.h"

#include <QString>

#include <cstdint>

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

    // A descriptor of the regular file (the caller closes it), or -1.
    int open(const QString& fullPath) const;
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
// counted in the summary's archivesUnreadable; the walk goes on.
WalkSource withInsides(WalkSource inner, const QString& root, const InsideOptions& options);

} // namespace orvandel
