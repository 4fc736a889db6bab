#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvandel {

struct StartupPaths {
    QString archivePath;  // the catalogue to open
    QString templatePath; // archive.temp among the shipped files (shippedFilesDirectory)
    bool minimized = false; // --minimized: start with the window minimised (used by the restart after a reset)
    QString addPath;      // a disk image or a volume's folder to add once the window is up (--add PATH or PATH)
    QString error;        // set when the arguments cannot be used
};

// Works out the catalogue from the program's arguments: --archive PATH when
// given, otherwise archive.mdb in the program's directory (or in the user's
// application-data directory when the program is installed or its directory
// is read-only).
StartupPaths resolveStartupPaths(const QStringList& arguments, const QString& applicationDirectory,
                                 const QString& userDataDirectory);

// The same from the arguments as the system passed them (argv, after
// QApplication took its own options). QCoreApplication::arguments() puts
// U+FFFD in place of bytes that are not UTF-8, and a path read from it names
// another file; here an argument that cannot be handed on byte for byte is
// refused, with an error that names it, and no catalogue is chosen.
StartupPaths resolveStartupPaths(const QList<QByteArray>& nativeArguments, const QString& applicationDirectory,
                                 const QString& userDataDirectory);

// The arguments (without the program's name) for the instance that starts
// after Reset Archive, from the arguments this one got (with its name): the
// same catalogue, minimised, and nothing to add (a disk added at start-up
// would otherwise come back into the emptied catalogue).
QStringList restartArguments(const QStringList& arguments);

// argv[0] to argv[argc - 1] as byte strings.
QList<QByteArray> nativeArguments(int argc, const char* const* argv);

// The text that stands for exactly these bytes when handed to the file
// system (QFile::encodeName gives them back); nullopt when the bytes are not
// valid UTF-8, which Qt, in any locale, cannot carry through a QString.
std::optional<QString> exactPathText(const QByteArray& nativePath);

// Bytes from the command line as a message shows them: valid UTF-8 as it
// is, every other byte as "/" and two upper-case hex digits (0xFF is "/FF").
QString shownNativeText(const QByteArray& bytes);

} // namespace orvandel
