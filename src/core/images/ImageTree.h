#pragma once

#include "core/walk/DiskWalk.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvandel {

// One entry of a directory on an image, as a mounted image would show it.
struct ImageEntry {
    QString name;
    bool isDirectory = false;
    bool isSymbolicLink = false;          // a Rock Ridge link, as long as its target text
    std::int64_t size = 0;                // bytes; 0 for a directory
    std::optional<std::int64_t> modified; // seconds since the epoch; empty when it could not be read
    std::shared_ptr<void> directory;      // for a directory: what ImageTree::list opens
    std::shared_ptr<void> file;           // for a file, when the tree can read contents: what openFile opens
};

class ContentFile;

// A file system inside an image, listed one directory at a time by one of
// the image libraries.
class ImageTree {
public:
    virtual ~ImageTree() = default;

    virtual std::shared_ptr<void> root() = 0;

    // Lists a directory in the order the mounted image lists it, "." and ".."
    // left out, appending at most limit entries (so that a directory claiming
    // more entries than the image has room for costs no more than the room).
    // Returns false with *problem set when the directory cannot be read to
    // its end; entries then hold what was read before the failure, and an
    // entry whose own record cannot be read is left out. *loopsBack is set
    // when the directory is one already listed, so that listing it would
    // walk the same part of the tree again (its entries are then left empty).
    virtual bool list(const std::shared_ptr<void>& directory, std::vector<ImageEntry>& entries, QString* problem,
                      bool* loopsBack, std::int64_t limit) = 0;

    // Opens a listed file's content for reading; null, with *error set,
    // when it cannot be read.
    virtual std::unique_ptr<ContentFile> openFile(const ImageEntry& entry, QString* error);
};

// Walks tree breadth-first into catalogue rows exactly as DiskWalker walks a
// mounted volume (same FullPath, Name, Date, Type and Size rules, a
// directory's row before its contents). lastEntryPath is the image's path
// followed by the entry's path inside it, with "/" separators. The walk
// stops at a directory that loops back, below kMaxImageDepth levels, and
// after maxEntries rows; each of these, and every directory that cannot be
// read, is reported in the summary's damage text, which says how much of the
// image could not be read.
inline constexpr int kMaxImageDepth = 1024;
// onFile, when given, meets each file's row with its entry just before the
// row joins its batch, and returns false to stop the walk.
WalkSummary walkImageTree(ImageTree& tree, const QString& imagePath, std::int64_t maxEntries,
                          const std::function<bool(WalkBatch&&)>& onBatch,
                          const std::function<bool(const NewEntry& row, const ImageEntry& entry)>& onFile = {});

} // namespace orvandel
