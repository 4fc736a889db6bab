/*
 * Turns the program's command line into a StartupPaths: the catalogue to open, the shipped
 * template, one disk image or folder to add, whether to start minimised, or an error. The
 * byte-string overload checks that each argument after the program's name decodes and re-encodes
 * to the same bytes, refuses the whole command line otherwise, and hands the text to the
 * QStringList overload, which does the parsing. restartArguments rebuilds a command line for the
 * instance started after a reset, and shownNativeText renders refused bytes for the error message.
 */
#include "core/catalogue/StartupPaths.h"

#include "core/catalogue/CatalogueLocation.h"
#include "core/text/TerminalText.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace orvandel {

QStringList restartArguments(const QStringList& arguments)
{
    QStringList again;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--archive") && i + 1 < arguments.size())
            again << argument << arguments[++i];
        else if (argument.startsWith(QLatin1String("--archive=")))
            again << argument;
    }
    return again << QStringLiteral("--minimized");
}

StartupPaths resolveStartupPaths(const QStringList& arguments, const QString& applicationDirectory,
                                 const QString& userDataDirectory)
{
    QCommandLineParser parser;
    const QCommandLineOption archive(
        QStringLiteral("archive"), QCoreApplication::translate("StartupPaths", "Open the catalogue at PATH."),
        QStringLiteral("PATH"));
    parser.addOption(archive);
    const QCommandLineOption minimized(
        QStringLiteral("minimized"),
        QCoreApplication::translate("StartupPaths", "Start with the window minimised."));
    parser.addOption(minimized);
    // "Open with" from a file manager passes the image as the one argument.
    const QCommandLineOption add(
        QStringLiteral("add"),
        QCoreApplication::translate("StartupPaths", "Add the disk image or folder at PATH."),
        QStringLiteral("PATH"));
    parser.addOption(add);
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QCoreApplication::translate("StartupPaths", "A disk image to add."));

    StartupPaths paths;
    // Set before parsing, so a result that carries an error still names the template.
    paths.templatePath =
        QDir(shippedFilesDirectory(applicationDirectory)).filePath(QLatin1String(kTemplateFileName));
    if (!parser.parse(arguments)) {
        paths.error = parser.errorText();
        return paths;
    }
    paths.minimized = parser.isSet(minimized);
    // --add values and positional paths are counted together, so "--add a.iso b.iso" is refused
    // with a count of 2, just as two positional paths are.
    QStringList toAdd = parser.values(add) + parser.positionalArguments();
    if (toAdd.size() > 1) {
        paths.error =
            QCoreApplication::translate(
                "StartupPaths", "Only one disk image or folder can be added at a time; %1 were given.")
                .arg(toAdd.size());
        return paths;
    }
    if (!toAdd.isEmpty())
        paths.addPath = QDir::cleanPath(QDir::current().absoluteFilePath(toAdd.first()));
    if (parser.isSet(archive))
        paths.archivePath = QDir::cleanPath(QDir::current().absoluteFilePath(parser.value(archive)));
    else
        paths.archivePath = archivePathFor(defaultCatalogueDirectory(applicationDirectory, userDataDirectory));
    return paths;
}

StartupPaths resolveStartupPaths(const QList<QByteArray>& nativeArguments, const QString& applicationDirectory,
                                 const QString& userDataDirectory)
{
    // The program's own name only names the program in the parser's texts.
    QStringList arguments{QFile::decodeName(nativeArguments.value(0))};
    // One argument that does not round-trip stops everything: the refused result carries only the
    // error, with no catalogue or template path.
    for (const QByteArray& argument : nativeArguments.mid(1)) {
        const std::optional<QString> text = exactPathText(argument);
        if (!text) {
            StartupPaths refused;
            refused.error =
                QCoreApplication::translate(
                    "StartupPaths", "The argument %1 is not valid UTF-8, so no file can be opened by that "
                                    "name; give the catalogue a path that is.")
                    .arg(shownNativeText(argument));
            return refused;
        }
        arguments << *text;
    }
    return resolveStartupPaths(arguments, applicationDirectory, userDataDirectory);
}

QList<QByteArray> nativeArguments(int argc, const char* const* argv)
{
    QList<QByteArray> arguments;
    // Each argument is copied up to its terminating NUL.
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

std::optional<QString> exactPathText(const QByteArray& nativePath)
{
    QString text = QFile::decodeName(nativePath);
    // Decoding and then encoding back must give the same bytes; any difference means the text
    // would name another file.
    if (QFile::encodeName(text) != nativePath)
        return std::nullopt;
    return text;
}

// At each position either utf8SequenceAt accepts a sequence, which is decoded whole, or one byte
// is shown as "/" and two hex digits, padded with a leading zero; "a\xFFb" becomes "a/FFb".
QString shownNativeText(const QByteArray& bytes)
{
    QString shown;
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    qsizetype at = 0;
    while (at < bytes.size()) {
        const auto length = static_cast<qsizetype>(utf8SequenceAt(view, static_cast<std::size_t>(at)));
        if (length > 0) {
            shown += QString::fromUtf8(bytes.mid(at, length));
            at += length;
        } else {
            shown += QLatin1Char('/') + QString::number(static_cast<unsigned char>(bytes[at]), 16)
                                            .toUpper()
                                            .rightJustified(2, QLatin1Char('0'));
            ++at;
        }
    }
    return shown;
}

} // namespace orvandel
