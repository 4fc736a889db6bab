/*
 * Routes a disk to its readers by the kind of its origin: files are read inside either through the
 * file system or through the image library, and contents are walked over an image or a folder.
 */
#include "core/tasks/DiskReaders.h"

#include "core/images/ImageFile.h"

#include <utility>

namespace orvandel {

WalkSource walkWithInsides(WalkSource plain, const DiskOrigin& origin, const QString& readPath,
                           const InsideOptions& options)
{
    switch (origin.kind) {
    case OriginKind::Volume:
    case OriginKind::Folder:
        return withInsides(std::move(plain), readPath, options);
    case OriginKind::Image:
        return withImageInsides(std::move(plain), readPath, options);
    case OriginKind::Unknown:
        break;
    }
    // An unknown origin, or a kind outside the enum, gets the walk back unchanged.
    return plain;
}

ContentWalk contentWalkFor(OriginKind kind, const QString& path)
{
    if (kind == OriginKind::Image)
        return imageContentWalk(path);
    return folderContentWalk(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
}

} // namespace orvandel
