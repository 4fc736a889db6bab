#pragma once

#include <QIcon>

namespace orvandel {

// The images nodes and result items refer to by number.
enum ImageIndex : int {
    kImageDisk = 1,
    kImageOpenDirectory = 2,
    kImageDirectory = 3,
    kImageFile = 4,
};

// The icon for an image number; a null icon for 0 or an unknown number.
QIcon imageListIcon(int index);

} // namespace orvandel
