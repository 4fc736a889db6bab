/*
 * Works out where the catalogue and the shipped files live, starting from the program's directory.
 * Qt paths go to the ProgramPlaces functions as native byte strings, and the answers come back
 * through QFile::decodeName. When the installed-layout answer is absent, the program's own
 * directory is used.
 */
#include "core/catalogue/CatalogueLocation.h"

#include <QDir>
#include <QFile>

namespace orvandel {

namespace {

// QFile::encodeName gives the bytes the file system uses, so the narrow-string helpers see the
// same path the operating system would.
std::string nativeText(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

QString archivePathFor(const QString& directory)
{
    QString path = directory;
    // Both separators are checked, so a root such as "/" or "C:\" gets no second one, while
    // "/data" becomes "/data/".
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    return path + QLatin1String(kArchiveFileName);
}

QString defaultCatalogueDirectory(const QString& applicationDirectory, const QString& userDataDirectory)
{
    if (keepsCatalogueBesideProgram(nativeText(applicationDirectory)))
        return applicationDirectory;
    QDir().mkpath(userDataDirectory);
    return userDataDirectory;
}

bool isInstalledLayout(const QString& applicationDirectory)
{
    return isInstalledProgram(nativeText(applicationDirectory));
}

QString shippedFilesDirectory(const QString& applicationDirectory)
{
    if (!isInstalledLayout(applicationDirectory))
        return applicationDirectory;
    const std::optional<std::string> installed = installedFilesDirectory(nativeText(applicationDirectory));
    // When installedFilesDirectory gives nullopt, the program's own directory is used.
    return installed ? QFile::decodeName(QByteArray::fromStdString(*installed)) : applicationDirectory;
}

} // namespace orvandel
