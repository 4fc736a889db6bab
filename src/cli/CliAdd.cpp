#include "CliAdd.h"

#include "archive/Catalogue.h"
#include "reader/DiskScan.h"
#include "reader/ImageFile.h"
#include "reader/Module1d.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

namespace orvandel {

namespace {

struct DiskToAdd {
    std::int32_t serial = 0;
    QString volumeLabel;
    WalkSource source;
};

// Works out what PATH is and where its serial comes from; on refusal sets
// exit and returns nothing.
std::optional<DiskToAdd> diskAt(const QString& path, Module1d& drives, const CliArguments& arguments,
                                CliOutput& output, CliExit& exit)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        if (arguments.serial) {
            output.message(QStringLiteral("--serial is for a folder; %1 brings its own serial").arg(path));
            exit = CliExit::BadInput;
            return std::nullopt;
        }
        DiskImageOpening opening = openDiskImage(path);
        if (!opening.image) {
            output.message(opening.error);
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
            output.message(QStringLiteral("--serial is for a folder; %1 is a disk with its own serial").arg(path));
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
                           .arg(path));
        exit = CliExit::Refused;
        return std::nullopt;
    }
    return DiskToAdd{*arguments.serial, QString(), directoryWalkSource(root)};
}

} // namespace

CliExit runAdd(Catalogue& catalogue, Module1d& drives, const CliArguments& arguments, CliOutput& output)
{
    const QString path = arguments.operands.value(0);
    if (!QFileInfo::exists(path)) {
        output.message(QStringLiteral("%1 does not exist.").arg(path));
        return CliExit::BadInput;
    }
    CliExit exit = CliExit::Done;
    const std::optional<DiskToAdd> disk = diskAt(path, drives, arguments, output, exit);
    if (!disk)
        return exit;

    const std::optional<int> count = catalogue.countSerial(disk->serial);
    if (!count) {
        output.message(QStringLiteral("The catalogue cannot be read: %1").arg(catalogue.lastError()));
        return CliExit::BadInput;
    }
    if (*count != 0) {
        output.message(QStringLiteral("Already included!"));
        return CliExit::Refused;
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
