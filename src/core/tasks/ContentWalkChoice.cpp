/*
 * Picks the content walk for a disk from a kind given as text: an image file, or otherwise a
 * folder.
 */
#include "core/tasks/ContentWalkChoice.h"

#include "core/images/ImageFile.h"

namespace orvandel {

ContentWalk contentWalkFor(const QString& kind, const QString& path)
{
    if (kind == QLatin1String("image"))
        return imageContentWalk(path);
    // A folder path always ends in a slash, e.g. "/mnt/a" becomes "/mnt/a/".
    return folderContentWalk(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
}

} // namespace orvandel
