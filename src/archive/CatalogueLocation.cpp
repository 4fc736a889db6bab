#include "archive/CatalogueLocation.h"

#include <QDir>
#include <QFileInfo>

namespace orvandel {

QString archivePathFor(const QString& directory)
{
    QString path = directory;
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    return path + QLatin1String(kArchiveFileName);
}

QString defaultCatalogueDirectory(const QString& applicationDirectory, const QString& userDataDirectory)
{
    // The catalogue's journal is written next to it, so the directory itself
    // must be writable, not only the file.
    if (QFileInfo(applicationDirectory).isWritable())
        return applicationDirectory;
    QDir().mkpath(userDataDirectory);
    return userDataDirectory;
}

} // namespace orvandel
