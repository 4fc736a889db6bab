#pragma once

#include "core/images/ImageTree.h"

#include <QString>

#include <memory>

namespace orvandel {

// How the names of an ISO 9660 image are shown, in the order Linux chooses
// when it mounts the image: Rock Ridge names in the primary tree when the
// image has them, else the Joliet tree, else the primary tree's own names.
enum class IsoNames { RockRidge, Joliet, Primary };

// The directory tree of the ISO 9660 image at imagePath, read with libisofs
// as Linux mounts it: names chosen as IsoNames says (Joliet and primary
// names mapped as the kernel maps them), every directory in its on-disc
// record order, a file split into several extents listed once with its whole
// length, relocated deep directories shown where they belong, a symbolic
// link listed as a file as long as its target text. hasJoliet tells whether
// the image carries a Joliet descriptor. Returns null with *error set (what
// is wrong, worded to follow the file's name: "cannot be read: ...") when
// the tree cannot be read at all.
std::unique_ptr<ImageTree> openIsoTree(const QString& imagePath, bool hasJoliet, QString* error,
                                       IsoNames* names = nullptr);

} // namespace orvandel
