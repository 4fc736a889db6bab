#include "CliAdd.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/StartupPaths.h"
#include "core/drives/FolderIdentity.h"
#include "core/drives/Module1d.h"
#include "core/drives/PathKind.h"
#include "core/images/ImageFile.h"
#include "core/insides/InsideWalk.h"
#include "core/tasks/AddDisk.h"
#include "core/tasks/ContentCheck.h"
#include "core/tasks/DiskReaders.h"
#include "core/tasks/DiskReadingChoices.h"
#include "core/tasks/DiskScan.h"
#include "core/tasks/DiskSource.h"
#include "core/tasks/GivenSerial.h"
#include "core/text/EnglishCount.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvandel {

namespace {

// Works out what PATH is and where its serial comes from; on refusal sets
// exit and returns nothing. Messages name the path as shownPath.
std::optional<DiskAtPath> diskAt(const QString& path, const QString& shownPath, Module1d& drives,
                                const FolderIdentifier& folders, const CliArguments& arguments, CliOutput& output,
                                CliExit& exit)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        if (arguments.serial) {
            output.message(QStringLiteral("--serial is for a folder; %1 brings its own serial").arg(shownPath));
            exit = CliExit::BadInput;
            return std::nullopt;
        }
        DiskImageOpening opening = openDiskImage(path);
        if (!opening.image) {
            output.message(opening.error.replace(path, shownPath));
            exit = CliExit::BadInput;
            return std::nullopt;
        }
        DiskAtPath image;
        image.found = true;
        image.serial = opening.image->identity.serial;
        image.volumeLabel = opening.image->identity.label;
        image.source = std::move(opening.image->source);
        image.origin = DiskOrigin{OriginKind::Image, info.absoluteFilePath(), QString()};
        return image;
    }

    // The drive layer names a volume by its mount point followed by "/".
    const QString folder = QDir::cleanPath(info.absoluteFilePath());
    const QString root = folder + QLatin1Char('/');
    const std::int32_t volumeSerial = drives.GetVolSerial(root);
    if (volumeSerial != 0 && arguments.serial) {
        output.message(QStringLiteral("--serial is for a folder; %1 is a disk with its own serial").arg(shownPath));
        exit = CliExit::BadInput;
        return std::nullopt;
    }
    DiskAtPath at = diskAtPath(path, drives, folders);
    // A disk that cannot be read must not be stored under a serial that is
    // not its own, not even one given with --serial.
    if (const QString reason = drives.unreadableReason(root); !reason.isEmpty()) {
        output.message(QStringLiteral("%1 cannot be added: %2.").arg(path, reason));
        exit = CliExit::Refused;
        return std::nullopt;
    }
    if (arguments.serial)
        return folderUnderGivenSerial(folder, *arguments.serial, at);
    if (!at.found) {
        output.message(QStringLiteral("%1 has no volume serial of its own: %2. Give it one with --serial N.")
                           .arg(shownPath, at.reason.replace(path, shownPath)));
        exit = CliExit::Refused;
        return std::nullopt;
    }
    return at;
}

// A path whose bytes are not UTF-8 cannot be carried in a QString: it is
// opened once by its bytes (O_PATH opens nothing for reading, so a path
// that changed into a pipe meanwhile cannot block) and reached through the
// descriptor's /proc entry, which leads to the same file or folder.
class DescriptorPath {
public:
    explicit DescriptorPath(const QByteArray& nativePath)
        : m_fd(::open(nativePath.constData(), O_PATH | O_CLOEXEC))
    {
    }
    ~DescriptorPath()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DescriptorPath(const DescriptorPath&) = delete;
    DescriptorPath& operator=(const DescriptorPath&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }

private:
    int m_fd = -1;
};

// The command line's answers to the questions of an add: the label it was
// given, an incomplete disk always replaced (adding it again is the way to
// complete it), and a serial another disk carries never taken over (the
// message says how to add under a fresh one).
class CommandLineAnswers : public AddQuestions {
public:
    CommandLineAnswers(QString label, CliOutput& output) : m_label(std::move(label)), m_output(output) {}

    bool useFreshSerial(const DiskRecord&, std::int32_t) override { return false; }
    bool replaceIncomplete(const DiskRecord& incomplete) override
    {
        m_output.message(QStringLiteral("Replacing disk %1 (serial %2), which is incomplete: its reading did not finish.")
                             .arg(incomplete.cdid.text())
                             .arg(incomplete.serial));
        return true;
    }
    std::optional<QString> customLabel() override { return m_label; }

private:
    QString m_label;
    CliOutput& m_output;
};

} // namespace

CliExit runAdd(Catalogue& catalogue, Module1d& drives, const FolderIdentifier& folders, const CliArguments& arguments,
               CliOutput& output)
{
    const QByteArray nativePath = arguments.nativeOperands.value(0);
    const QString shownPath = shownNativeText(nativePath);
    const PathKind kind = pathKind(nativePath);
    if (kind == PathKind::Missing) {
        output.message(QStringLiteral("%1 does not exist.").arg(shownPath));
        return CliExit::BadInput;
    }
    if (const QString refusal = refusalForKind(kind, shownPath); !refusal.isEmpty()) {
        output.message(refusal);
        return CliExit::BadInput;
    }
    std::optional<QString> path = exactPathText(nativePath);
    std::optional<DescriptorPath> descriptor;
    if (!path) {
        descriptor.emplace(nativePath);
        if (!descriptor->isOpen()) {
            output.message(QStringLiteral("%1 cannot be opened: %2")
                               .arg(shownPath, QString::fromLocal8Bit(std::strerror(errno))));
            return CliExit::BadInput;
        }
        path = descriptor->path();
    }
    CliExit exit = CliExit::Done;
    std::optional<DiskAtPath> disk = diskAt(*path, shownPath, drives, folders, arguments, output, exit);
    if (!disk)
        return exit;
    // A path reached through its descriptor is no place to find the disk again.
    if (descriptor)
        disk->origin.path = shownPath;

    AddOptions options;
    if (arguments.archives && !*arguments.archives)
        options.inside.archives = InsideOptions::Archives::Never;
    options.inside.details = arguments.details.value_or(true);
    options.readContents = arguments.checksums;
    // With --serial the user has said which disk this is: only its serial counts.
    options.serialGivenByUser = arguments.serial.has_value();
    options.readPath = *path;
    CommandLineAnswers answers(arguments.label.trimmed(), output);
    const QLocale locale;
    AddProgress progress;
    progress.step = [&output](AddProgress::Step step) {
        if (step == AddProgress::Step::WalkBegins)
            output.progress(QStringLiteral("Reading Disk..."));
        else if (step == AddProgress::Step::WalkEnded || step == AddProgress::Step::ContentEnded)
            output.finishProgress();
    };
    progress.reading = [&output](const QString& lastPath) { output.progress(QStringLiteral("Reading: ") + lastPath); };
    progress.summing = [&output, &locale](const ContentProgress& figures) {
        output.progress(contentProgressText(figures, locale));
        return true;
    };
    const AddResult added = addDisk(catalogue, *disk, options, answers, progress);
    switch (added.outcome) {
    case AddResult::Outcome::CatalogueUnreadable:
        output.message(QStringLiteral("The catalogue cannot be read: %1").arg(storeFailureText(added.failure, added.error)));
        return exitFor(added.failure);
    case AddResult::Outcome::AlreadyIncluded:
        output.message(QStringLiteral("Already included!"));
        return CliExit::Refused;
    case AddResult::Outcome::SerialTaken:
        output.message(QStringLiteral("The serial %1 worked out for %2 already belongs to disk %3 (%4), which is "
                                      "another volume or folder. To add %2 under the fresh serial %5, run the "
                                      "command again with --serial %5.")
                           .arg(disk->serial)
                           .arg(shownPath, added.existing->cdid.text(), added.existing->label)
                           .arg(added.freshSerial));
        return CliExit::Refused;
    case AddResult::Outcome::IncompleteKept:
    case AddResult::Outcome::NoLabel:
        // The command line always replaces an incomplete disk and always has a label.
        return CliExit::Refused;
    case AddResult::Outcome::IncompleteNotRemoved:
        output.message(QStringLiteral("The incomplete disk could not be removed: %1")
                           .arg(storeFailureText(added.failure, added.error)));
        return exitFor(added.failure);
    case AddResult::Outcome::NotStored:
        output.message(QStringLiteral("The disk could not be stored: %1").arg(storeFailureText(added.failure, added.error)));
        return exitFor(added.failure);
    case AddResult::Outcome::Added:
        break;
    }
    if (!added.originStored)
        output.message(QStringLiteral("Where the disk was read from could not be stored: %1").arg(added.originError));
    if (!added.choicesStored)
        output.message(QStringLiteral("How the disk is read could not be stored: %1").arg(added.choicesError));
    const QString* cdid = &added.cdid;
    const ScanResult& result = added.scan;
    const std::optional<ChecksumResult>& sums = added.sums;
    const QString& customLabel = added.customLabel;

    // "Added" is said only of a disk whose rows reached the file: a script
    // reading standard output must never take a failed add for a success.
    if (!result.writeError.isEmpty()) {
        output.message(QStringLiteral("Disk %1 could not be stored whole: %2. %3 stored; the disk is marked "
                                      "incomplete, and adding it again completes it.")
                           .arg(*cdid, storeFailureText(result.writeFailure, result.writeError),
                                result.rowsStored == 1 ? QStringLiteral("1 entry was")
                                                       : QStringLiteral("%1 entries were").arg(result.rowsStored)));
        return exitFor(result.writeFailure);
    }
    const QString status = scanStatusText(result);
    const QString storedLabel =
        catalogue.labels(DiskId::fromText(*cdid)).value_or(std::pair<QString, QString>()).second;
    output.line(QStringLiteral("Added disk %1 (serial %2, label %3): %4.")
                    .arg(*cdid)
                    .arg(added.serial)
                    .arg(storedLabel, englishCount(result.rowsStored, "entry", "entries")));
    output.line(status);
    QJsonObject document{
        {QStringLiteral("cdid"), *cdid},
        {QStringLiteral("serial"), added.serial},
        {QStringLiteral("label"), storedLabel},
        {QStringLiteral("customLabel"), customLabel},
        {QStringLiteral("entries"), static_cast<qint64>(result.rowsStored)},
        {QStringLiteral("status"), status},
    };
    if (sums) {
        const QString sumStatus = checksumStatusText(*sums);
        for (const DamagedFile& file : sums->unreadable)
            output.record({fileStateName(file.state), QString::number(file.offset), file.fullPath});
        QJsonArray listProblems;
        for (const ListedSumProblem& problem : sums->listProblems) {
            output.record({QStringLiteral("listed"), problem.listPath, problem.fullPath, problem.problem});
            listProblems.append(QJsonObject{{QStringLiteral("list"), problem.listPath},
                                            {QStringLiteral("path"), problem.fullPath},
                                            {QStringLiteral("problem"), problem.problem}});
        }
        output.line(sumStatus);
        document.insert(QStringLiteral("checksums"),
                        QJsonObject{{QStringLiteral("files"), static_cast<qint64>(sums->filesSummed)},
                                    {QStringLiteral("complete"), sums->allSummed},
                                    {QStringLiteral("unreadable"), static_cast<qint64>(sums->unreadable.size())},
                                    {QStringLiteral("listProblems"), listProblems},
                                    {QStringLiteral("status"), sumStatus}});
        if (!sums->error.isEmpty()) {
            output.document(document);
            return CliExit::BadInput;
        }
    }
    output.document(document);
    return CliExit::Done;
}

} // namespace orvandel
