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
    if (!isInstalledLayout(applicationDirectory) && QFileInfo(applicationDirectory).isWritable())
        return applicationDirectory;
    QDir().mkpath(userDataDirectory);
    return userDataDirectory;
}

namespace {

QString installedFilesDirectory(const QString& applicationDirectory)
{
    // Relative to the program, so an install under any prefix (or unpacked
    // into a scratch root) finds its own files.
    return QDir::cleanPath(applicationDirectory + QStringLiteral("/../share/orvandel"));
}

bool holdsTemplate(const QString& directory)
{
    return QFileInfo(QDir(directory).filePath(QLatin1String(kTemplateFileName))).isFile();
}

} // namespace

bool isInstalledLayout(const QString& applicationDirectory)
{
    return !holdsTemplate(applicationDirectory) && holdsTemplate(installedFilesDirectory(applicationDirectory));
}

QString shippedFilesDirectory(const QString& applicationDirectory)
{
    return isInstalledLayout(applicationDirectory) ? installedFilesDirectory(applicationDirectory)
                                                   : applicationDirectory;
}

} // namespace orvandel
