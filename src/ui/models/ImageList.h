#pragma once

#include <QIcon>

namespace orvandel {

// The images nodes and result items refer to by number.
enum ImageIndex : int {
    kImageDisk = 1,
    kImageOpenDirectory = 2,
    kImageDirectory = 3,
    kImageFile = 4,
    kImageArchive = 5,     // a file whose members the catalogue holds: it opens like a folder
    kImageOpenArchive = 6,
};
inline constexpr int kLastImage = kImageOpenArchive;

// The image of an entry's node and its image while expanded (0: the same).
struct EntryImages {
    int image = kImageFile;
    int expandedImage = 0;
};
// A directory's images, a file's, or an archive's: a file row with rows
// below it (its members).
EntryImages entryImages(bool isFile, bool hasChildren);

// The icon for an image number; a null icon for 0 or an unknown number.
QIcon imageListIcon(int index);

} // namespace orvandel
