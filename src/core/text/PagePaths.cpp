#include "core/text/PagePaths.h"

namespace orvandel {

QString pagePath(const QString& programDirectory, const QString& pageName)
{
    if (programDirectory.isEmpty())
        return pageName;
    // Qt reports directories with '/', but a root like "C:\" may still arrive
    // from the platform as it stands.
    if (programDirectory.endsWith(QLatin1Char('/')) || programDirectory.endsWith(QLatin1Char('\\')))
        return programDirectory + pageName;
    return programDirectory + QLatin1Char('/') + pageName;
}

QString helpPagePath(const QString& programDirectory)
{
    return pagePath(programDirectory, kHelpPageName);
}

QString donatePagePath(const QString& programDirectory)
{
    return pagePath(programDirectory, kDonatePageName);
}

QUrl pageUrl(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace orvandel
