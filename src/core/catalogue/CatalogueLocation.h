#pragma once

#include "core/catalogue/ProgramPlaces.h"

#include <QString>

namespace orvandel {

// The catalogue path for a directory: the directory, a separator unless the
// text already ends in one (a drive or file-system root), then "archive.mdb".
QString archivePathFor(const QString& directory);

// Where the catalogue lives when no --archive is given: beside the program,
// or in the user's application-data directory (created when missing) when
// the program is installed (see isInstalledLayout) or its directory cannot
// be written.
QString defaultCatalogueDirectory(const QString& applicationDirectory, const QString& userDataDirectory);

// The directory of the files the program ships (the catalogue template, the
// help pages): the program's own directory when the template lies there (a
// build, a copy run in place), else PREFIX/share/orvandel for a program
// installed in PREFIX/bin when the template lies there. The program's own
// directory when neither holds it.
QString shippedFilesDirectory(const QString& applicationDirectory);

// isInstalledProgram for a directory named as Qt names it.
bool isInstalledLayout(const QString& applicationDirectory);

} // namespace orvandel
