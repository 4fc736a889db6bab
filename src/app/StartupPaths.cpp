/*
 * Parses the program's arguments into the catalogue path, the template path and the
 * start-minimised flag, falling back to the default catalogue directory when no catalogue is
 * named.
 */
#include "app/StartupPaths.h"

#include "archive/CatalogueLocation.h"

#include <QCommandLineParser>
#include <QDir>

namespace orvandel {

StartupPaths resolveStartupPaths(const QStringList& arguments, const QString& applicationDirectory,
                                 const QString& userDataDirectory)
{
    QCommandLineParser parser;
    const QCommandLineOption archive(QStringLiteral("archive"), QStringLiteral("Open the catalogue at PATH."),
                                     QStringLiteral("PATH"));
    parser.addOption(archive);
    const QCommandLineOption minimized(QStringLiteral("minimized"), QStringLiteral("Start with the window minimised."));
    parser.addOption(minimized);

    StartupPaths paths;
    // This is set before parsing, so the template path is filled in even when an error is
    // returned.
    paths.templatePath = QDir(applicationDirectory).filePath(QLatin1String(kTemplateFileName));
    // parse takes the first argument as the program's name. An unknown option fails here and
    // leaves archivePath empty.
    if (!parser.parse(arguments)) {
        paths.error = parser.errorText();
        return paths;
    }
    paths.minimized = parser.isSet(minimized);
    if (parser.isSet(archive))
        paths.archivePath = QDir::cleanPath(QDir::current().absoluteFilePath(parser.value(archive)));
    else
        paths.archivePath = archivePathFor(defaultCatalogueDirectory(applicationDirectory, userDataDirectory));
    return paths;
}

} // namespace orvandel
