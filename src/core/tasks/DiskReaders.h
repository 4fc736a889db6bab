#pragma once

#include "core/catalogue/Records.h"
#include "core/insides/InsideWalk.h"
#include "core/walk/ContentRead.h"
#include "core/walk/DiskWalk.h"

#include <QString>

namespace orvandel {

// Which readers read a disk, by what it was read from; every use case
// chooses them here, so adding, rescanning and verifying read a disk alike.

// The walk plain, with what options asks read inside its files: a volume's
// or a folder's files opened through the system below readPath (where the
// disk is read now, most often origin.path), an image's through the image
// library from the image file at readPath. plain itself for a disk whose
// origin is unknown: nothing says where its files could be opened.
WalkSource walkWithInsides(WalkSource plain, const DiskOrigin& origin, const QString& readPath,
                           const InsideOptions& options);

// The content walk for a disk read from path as kind (an image: the image
// file read without mounting; anything else: the folder at path). An image
// that cannot be opened walks nothing and says why in the damage.
ContentWalk contentWalkFor(OriginKind kind, const QString& path);

} // namespace orvandel
