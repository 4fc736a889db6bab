#include "CliAdd.h"

#include "app/StartupPaths.h"
#include "archive/Catalogue.h"
#include "reader/DiskScan.h"
#include "reader/ImageFile.h"
#include "reader/Module1d.h"
#include "reader/PathKind.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvandel {

namespace {

struct DiskToAdd {
    std::int32_t serial = 0;
    QString volumeLabel;
    WalkSource source;
};

// Works out what PATH is and where its serial comes from; on refusal sets
// exit and returns nothing. Messages name the path as shownPath.
std::optional<DiskToAdd> diskAt(const QString& path, const QString& shownPath, Module1d& drives,
                                const CliArguments& arguments, CliOutput& output, CliExit& exit)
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
        return DiskToAdd{opening.image->identity.serial, opening.image->identity.label,
                         std::move(opening.image->source)};
    }

    // The drive layer names a volume by its mount point followed by "/".
    const QString root = QDir::cleanPath(info.absoluteFilePath()) + QLatin1Char('/');
    const std::int32_t volumeSerial = drives.GetVolSerial(root);
    if (volumeSerial != 0) {
        if (arguments.serial) {
            output.message(
                QStringLiteral("--serial is for a folder; %1 is a disk with its own serial").arg(shownPath));
            exit = CliExit::BadInput;
            return std::nullopt;
        }
        return DiskToAdd{volumeSerial, drives.GetVolLabel(root), directoryWalkSource(root)};
    }
    // A disk that cannot be read must not be stored under a serial that is
    // not its own, not even one given with --serial.
    if (const QString reason = drives.unreadableReason(root); !reason.isEmpty()) {
        output.message(QStringLiteral("%1 cannot be added: %2.").arg(path, reason));
        exit = CliExit::Refused;
        return std::nullopt;
    }
    if (!arguments.serial) {
        output.message(QStringLiteral("%1 is a folder, not a mounted disk: a folder has no volume serial. "
                                      "Give it one with --serial N.")
                           .arg(shownPath));
        exit = CliExit::Refused;
        return std::nullopt;
    }
    return DiskToAdd{*arguments.serial, QString(), directoryWalkSource(root)};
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

} // namespace

CliExit runAdd(Catalogue& catalogue, Module1d& drives, const CliArguments& arguments, CliOutput& output)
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
    const std::optional<DiskToAdd> disk = diskAt(*path, shownPath, drives, arguments, output, exit);
    if (!disk)
        return exit;

    std::optional<DiskRecord> existing;
    if (!catalogue.diskWithSerial(disk->serial, existing)) {
        output.message(QStringLiteral("The catalogue cannot be read: %1").arg(catalogue.lastError()));
        return CliExit::BadInput;
    }
    if (existing && existing->complete) {
        output.message(QStringLiteral("Already included!"));
        return CliExit::Refused;
    }
    if (existing) {
        // A disk whose walk never finished holds only part of the disk:
        // adding it again is the way to complete it.
        output.message(QStringLiteral("Replacing disk %1 (serial %2), which is incomplete: its reading did not finish.")
                           .arg(existing->cdid)
                           .arg(existing->serial));
        if (!catalogue.removeDisk(existing->cdid)) {
            output.message(QStringLiteral("The incomplete disk could not be removed: %1").arg(catalogue.lastError()));
            return CliExit::BadInput;
        }
    }

    const QString customLabel = arguments.label.trimmed();
    const std::optional<QString> cdid = storeDisk(catalogue, disk->serial, disk->volumeLabel, customLabel);
    if (!cdid) {
        output.message(QStringLiteral("The disk could not be stored: %1").arg(catalogue.lastError()));
        return CliExit::BadInput;
    }
    output.progress(QStringLiteral("Reading Disk..."));
    const ScanResult result = scanIntoCatalogue(catalogue, *cdid, disk->source, [&output](const QString& lastPath) {
        output.progress(QStringLiteral("Reading: ") + lastPath);
    });
    output.finishProgress();

    const QString status = scanStatusText(result);
    const QString storedLabel = catalogue.labels(*cdid).value_or(std::pair<QString, QString>()).second;
    output.line(QStringLiteral("Added disk %1 (serial %2, label %3): %4 entries.")
                    .arg(*cdid)
                    .arg(disk->serial)
                    .arg(storedLabel)
                    .arg(result.rowsStored));
    output.line(status);
    output.document(QJsonObject{
        {QStringLiteral("cdid"), *cdid},
        {QStringLiteral("serial"), disk->serial},
        {QStringLiteral("label"), storedLabel},
        {QStringLiteral("customLabel"), customLabel},
        {QStringLiteral("entries"), static_cast<qint64>(result.rowsStored)},
        {QStringLiteral("status"), status},
    });
    return result.writeError.isEmpty() ? CliExit::Done : CliExit::BadInput;
}

} // namespace orvandel
