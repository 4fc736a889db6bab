// orvandel-cli-catalogue and orvandel-cli-disks: the commands orvandel-cli
// does not answer itself, for scripts and servers.

#ifdef ORVANDEL_CLI_DISKS
#include "CliAdd.h"
#endif
#include "CliArguments.h"
#include "CliCommands.h"
#include "CliExport.h"
#include "CliOutput.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/IntegrityCheck.h"
#include "core/catalogue/Maintenance.h"
#include "core/catalogue/StartupPaths.h"
#ifdef ORVANDEL_CLI_DISKS
#include "core/drives/FolderIdentity.h"
#include "core/drives/Module1d.h"
#else
#include <QFile>
#include <unistd.h>
#endif

#include <QCoreApplication>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace orvandel;

namespace {

// The commands that read volumes and images, which only orvandel-cli-disks
// links the libraries for.
bool readsVolumes(const QString& command)
{
    return command == QLatin1String("add") || command == QLatin1String("rescan") ||
           command == QLatin1String("verify");
}

CliExit run(Catalogue& catalogue, const CliArguments& arguments, CliOutput& output)
{
    const QString& command = arguments.command;
    const QStringList& operands = arguments.operands;
#ifdef ORVANDEL_CLI_DISKS
    if (readsVolumes(command)) {
        const auto drives = makeSystemModule1d();
        const FolderIdentifier folders;
        if (command == QLatin1String("verify"))
            return runVerify(catalogue, *drives, folders, arguments, output);
        return command == QLatin1String("add") ? runAdd(catalogue, *drives, folders, arguments, output)
                                               : runRescan(catalogue, *drives, folders, arguments, output);
    }
#endif
    if (command == QLatin1String("list"))
        return runList(catalogue, output);
    if (command == QLatin1String("search"))
        return runSearch(catalogue, operands[0], output);
    if (command == QLatin1String("duplicates"))
        return runDuplicates(catalogue, arguments.minSize, output);
    if (command == QLatin1String("tree"))
        return runTree(catalogue, operands[0], output);
    if (command == QLatin1String("label"))
        return runLabel(catalogue, operands[0], operands[1], output);
    if (command == QLatin1String("remove"))
        return runRemove(catalogue, operands[0], output);
    if (command == QLatin1String("export"))
        return runExport(catalogue, arguments, output);
    if (command == QLatin1String("merge"))
        return runMerge(catalogue, arguments, output);
    if (command == QLatin1String("overview"))
        return runOverview(catalogue, arguments, output);
    if (command == QLatin1String("clear"))
        return runClear(catalogue, output);
    return runCompact(catalogue, output);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The same names as the window, so both find the same catalogue.
    QCoreApplication::setApplicationName(QStringLiteral("Orvandel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orvandel"));

    // argv itself: QCoreApplication::arguments() puts U+FFFD in place of
    // bytes that are not UTF-8, and a path read from it names another file.
    const CliArguments arguments = parseCliArguments(nativeArguments(argc, argv).mid(1));
    CliOutput output(arguments.json);
    if (arguments.help) {
        std::fputs(cliUsage().toUtf8().constData(), stdout);
        return static_cast<int>(CliExit::Done);
    }
    if (!arguments.error.isEmpty()) {
        output.message(arguments.error);
        std::fputs(cliUsage().toUtf8().constData(), stderr);
        return static_cast<int>(CliExit::BadInput);
    }

#ifndef ORVANDEL_CLI_DISKS
    if (readsVolumes(arguments.command)) {
        // The same arguments, byte for byte, to the program beside this one
        // that reads disks; it takes this process's place.
        const QByteArray disks =
            QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/orvandel-cli-disks"));
        argv[0] = const_cast<char*>(disks.constData());
        execv(disks.constData(), argv);
        output.message(QStringLiteral("%1 cannot be started (%2), so disks cannot be added, rescanned or verified.")
                           .arg(QFile::decodeName(disks), QString::fromLocal8Bit(std::strerror(errno))));
        return static_cast<int>(CliExit::BadInput);
    }
#endif

    QStringList startup{QCoreApplication::applicationFilePath()};
    if (!arguments.archive.isEmpty()) {
        // The catalogue's code opens, creates, backs up and renames its file
        // by text paths; bytes that are not UTF-8 cannot be carried to it.
        const std::optional<QString> archive = exactPathText(arguments.archive);
        if (!archive) {
            output.message(QStringLiteral("The catalogue path %1 is not valid UTF-8, so it cannot be opened by that "
                                          "name; give a catalogue path that is.")
                               .arg(shownNativeText(arguments.archive)));
            return static_cast<int>(CliExit::BadInput);
        }
        startup << QStringLiteral("--archive") << *archive;
    }
    const StartupPaths paths =
        resolveStartupPaths(startup, QCoreApplication::applicationDirPath(),
                            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!paths.error.isEmpty()) {
        output.message(paths.error);
        return static_cast<int>(CliExit::BadInput);
    }
    QString error;
    StoreFailure failure = StoreFailure::None;
    const auto catalogue = Catalogue::openOrCreate(
        paths.archivePath, paths.templatePath, &error,
        [&output](const QString& notice) { output.message(notice); }, {}, &failure);
    if (!catalogue) {
        // The refusal already names the file and the reason.
        output.message(error);
        return static_cast<int>(exitFor(failure));
    }
    removeLeftoverBackupScratch(paths.archivePath);
    // The file is checked while the command runs; a damaged catalogue is
    // reported before the program ends, whatever the command made of it.
    // A search is the exception: it reads only the index pages and rows of
    // its hits, where SQLite reports damage itself, and a check of every
    // page of a catalogue of millions of entries would take a thousand
    // times longer than the search.
    std::optional<IntegrityCheck> check;
    if (arguments.command != QLatin1String("search"))
        check.emplace(paths.archivePath);
    CliExit exit = run(*catalogue, arguments, output);
    const QString damage = check ? check->wait() : QString();
    if (!damage.isEmpty()) {
        output.message(damage);
        exit = CliExit::BadInput;
    }
    return static_cast<int>(exit);
}
