#pragma once

#include <QString>
#include <QStringList>

namespace orvandel {

struct StartupPaths {
    QString archivePath;  // the catalogue to open
    QString templatePath; // archive.temp beside the program
    bool minimized = false; // --minimized: start with the window minimised (used by the restart after a reset)
    QString error;        // set when the arguments cannot be used
};

// Works out the catalogue from the program's arguments: --archive PATH when
// given, otherwise archive.mdb in the program's directory (or in the user's
// application-data directory when the program's directory is read-only).
StartupPaths resolveStartupPaths(const QStringList& arguments, const QString& applicationDirectory,
                                 const QString& userDataDirectory);

} // namespace orvandel
