/*
 * Carries out the verify command. It finds the disk through locateDiskForCommand, rereads its
 * contents with verifyDisk from the place where it was found, and reports each damaged file, each
 * problem in a listed checksum file and a status line. These go out either as tab-separated text
 * or as one JSON object. Progress is shown on standard error while the contents are read and is
 * cleared before any result or message is written.
 */
#include "CliAdd.h"

#include "core/catalogue/Catalogue.h"
#include "core/tasks/ContentCheck.h"
#include "core/tasks/DiskReaders.h"
#include "core/tasks/DiskSource.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

namespace orvandel {

namespace {

// One JSON object per problem: the path of the checksum list, the path of the entry in it and the
// problem in words.
QJsonArray listProblemsJson(const std::vector<ListedSumProblem>& problems)
{
    QJsonArray array;
    for (const ListedSumProblem& problem : problems) {
        array.append(QJsonObject{{QStringLiteral("list"), problem.listPath},
                                 {QStringLiteral("path"), problem.fullPath},
                                 {QStringLiteral("problem"), problem.problem}});
    }
    return array;
}

} // namespace

CliExit runVerify(Catalogue& catalogue, Module1d& drives, const FolderIdentifier& folders,
                  const CliArguments& arguments, CliOutput& output)
{
    const QString cdid = arguments.operands.value(0);
    DiskRecord disk;
    DiskAtPath at;
    if (const std::optional<CliExit> refused =
            locateDiskForCommand(catalogue, drives, folders, arguments, output, disk, at))
        return *refused;

    // The volume is read where it was found, as the walk reads it.
    const QString readFrom = at.origin.path;
    const QLocale locale;
    // The progress line is set before verifyDisk starts and cleared after it returns, whatever the
    // outcome, so no message below lands on a progress line.
    output.progress(QStringLiteral("Reading contents..."));
    const VerifyResult result =
        verifyDisk(catalogue, cdid, contentWalkFor(at.origin.kind, readFrom), [&](const ContentProgress& progress) {
            output.progress(contentProgressText(progress, locale));
            return true;
        });
    output.finishProgress();
    const QString status = verifyStatusText(result, locale);
    // Nothing was stored. A store failure is told with its cause and ends with its own exit code;
    // otherwise the status text tells why, and a cancelled check ends with Refused while any other
    // failure ends with BadInput.
    if (!result.stored) {
        if (result.failure != StoreFailure::None) {
            output.message(QStringLiteral("The verification could not be stored: %1")
                               .arg(storeFailureText(result.failure, result.error)));
            return exitFor(result.failure);
        }
        output.message(status);
        return result.cancelled ? CliExit::Refused : CliExit::BadInput;
    }

    QJsonArray files;
    for (const DamagedFile& file : result.damaged) {
        // Only an unreadable file carries its byte offset, between the state and the path. Its
        // text record therefore has three fields while any other has two, and only its JSON object
        // gains "offset".
        QStringList fields{fileStateName(file.state)};
        QJsonObject object{{QStringLiteral("state"), fileStateName(file.state)},
                           {QStringLiteral("path"), file.fullPath}};
        if (file.state == FileState::Unreadable) {
            fields << QString::number(file.offset);
            object.insert(QStringLiteral("offset"), static_cast<qint64>(file.offset));
        }
        fields << file.fullPath;
        output.record(fields);
        files.append(object);
    }
    // Problems in listed checksum files follow as four-field records that begin with "listed",
    // which keeps them apart from the file records.
    for (const ListedSumProblem& problem : result.listProblems)
        output.record({QStringLiteral("listed"), problem.listPath, problem.fullPath, problem.problem});
    output.line(status);
    output.document(QJsonObject{
        {QStringLiteral("cdid"), cdid},
        {QStringLiteral("serial"), disk.serial},
        {QStringLiteral("from"), readFrom},
        {QStringLiteral("date"), result.date},
        {QStringLiteral("intact"), static_cast<qint64>(result.counts.intact)},
        {QStringLiteral("changed"), static_cast<qint64>(result.counts.changed)},
        {QStringLiteral("missing"), static_cast<qint64>(result.counts.missing)},
        {QStringLiteral("new"), static_cast<qint64>(result.counts.added)},
        {QStringLiteral("unreadable"), static_cast<qint64>(result.counts.unreadable)},
        {QStringLiteral("unchecked"), static_cast<qint64>(result.counts.unchecked)},
        {QStringLiteral("files"), files},
        {QStringLiteral("listProblems"), listProblemsJson(result.listProblems)},
        {QStringLiteral("status"), status},
    });
    // Damaged, missing or unreadable files do not change the exit code: a stored verification
    // always ends with Done.
    return CliExit::Done;
}

} // namespace orvandel
