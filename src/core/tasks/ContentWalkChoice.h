#pragma once

#include "core/walk/ContentRead.h"

#include <QString>

namespace orvandel {

// The content walk for a disk read from path as kind ("image": the image
// file read without mounting; "volume" or "folder": the folder at path).
// An image that cannot be opened walks nothing and says why in the damage.
ContentWalk contentWalkFor(const QString& kind, const QString& path);

} // namespace orvandel
