/*
 * Opens a page by handing pageUrl's URL for the path to QDesktopServices.
 */
#include "ui/kit/PageOpener.h"

#include "core/text/PagePaths.h"

#include <QDesktopServices>

namespace orvandel {

bool DesktopPageOpener::openPage(const QString& path)
{
    return QDesktopServices::openUrl(pageUrl(path));
}

} // namespace orvandel
