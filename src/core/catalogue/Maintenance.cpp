#include "core/catalogue/Maintenance.h"

#include "core/catalogue/CatalogueBackup.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/catalogue/OutputPath.h"
#include "core/catalogue/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace orvandel {

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

MaintenanceResult failure(Catalogue& catalogue, const QString& message)
{
    QString reopenError;
    if (!catalogue.isOpen() && !catalogue.reopen(&reopenError))
        return {false, message + QLatin1Char(' ') + reopenError};
    return {false, message};
}

// Renames over an existing file in one step: the old backup stays until the
// new one is complete.
bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A consistent copy of the open catalogue under backup, written under a
// scratch name first so a failure never costs the previous backup. Only a
// regular file is replaced (or the one a symbolic link leads to, beside
// which the scratch file goes): a device, pipe or folder under the backup's
// name is left alone and the backup refused.
bool writeBackup(Catalogue& catalogue, const QString& backup, QString* why)
{
    const OutputPlan plan = planOutput(backup, OutputStreams::Refused);
    if (!plan.writesFile()) {
        *why = QStringLiteral("%1 cannot be written: %2").arg(native(backup), refusalText(plan));
        return false;
    }
    const QString scratch = plan.target + QStringLiteral(".saving");
    if (!snapshotInto(catalogue, scratch, why))
        return false;
    if (!stillPlanned(plan, backup)) {
        *why = QStringLiteral("%1 cannot be written: it was changed by another program meanwhile").arg(native(backup));
        QFile::remove(scratch);
        return false;
    }
    if (!replaceFile(scratch, plan.target)) {
        *why = QStringLiteral("%1 cannot be written: %2").arg(native(backup), QString::fromLocal8Bit(std::strerror(errno)));
        QFile::remove(scratch);
        return false;
    }
    return true;
}

// An empty catalogue at path with the given page size: the template's copy
// when it has that size, else one made from the schema.
bool writeEmptyCatalogue(const QString& path, const QString& templatePath, int pageSize, QString* why)
{
    QFile::remove(path);
    if (Catalogue::createFromTemplate(path, templatePath, why)) {
        Database made;
        if (made.open(path, SQLITE_OPEN_READONLY)) {
            Statement size = made.prepare("PRAGMA page_size");
            if (size.isValid() && size.step() == SQLITE_ROW && size.int64(0) == pageSize)
                return true;
        }
    }
    // A catalogue in WAL mode only takes a whole copy of its own page size.
    QFile::remove(path);
    Database db;
    const QByteArray pragma = "PRAGMA page_size = " + QByteArray::number(pageSize);
    if (db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) && db.exec(pragma.constData()) &&
        createSchema(db))
        return true;
    *why = db.errorMessage();
    db.close();
    QFile::remove(path);
    return false;
}

} // namespace

namespace {

// True when some process holds a lock on the file: SQLite locks a database
// with POSIX record locks for as long as it writes it.
bool isLockedByAnyone(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return true; // not ours to judge: leave it
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

} // namespace

void removeLeftoverBackupScratch(const QString& archivePath)
{
    for (const QString& backup : {compactBackupPath(archivePath), resetBackupPath(archivePath)}) {
        const QString scratch = backup + QStringLiteral(".saving");
        const QFileInfo file(scratch);
        if (!file.isFile() || file.isSymLink() || isLockedByAnyone(scratch))
            continue;
        QFile::remove(scratch);
        QFile::remove(scratch + QStringLiteral("-journal"));
    }
}

QString compactBackupPath(const QString& archivePath)
{
    return archivePath + QLatin1String(kCompactBackupSuffix);
}

QString resetBackupPath(const QString& archivePath)
{
    // Two catalogues in one folder must not share a backup; the default
    // catalogue keeps the name its users already know.
    const QFileInfo catalogue(archivePath);
    if (catalogue.fileName() == QLatin1String(kArchiveFileName))
        return catalogue.dir().filePath(QLatin1String(kResetBackupFileName));
    return archivePath + QLatin1String(kResetBackupSuffix);
}

MaintenanceResult compressCatalogue(Catalogue& catalogue)
{
    // The live file is never moved or replaced: another program that has it
    // open would go on writing into a file that is no longer the catalogue.
    const QString path = catalogue.path();
    const QString backup = compactBackupPath(path);
    const QString unchanged = QStringLiteral("The catalogue is unchanged in %1.").arg(native(path));

    QString why;
    if (!writeBackup(catalogue, backup, &why))
        return failure(catalogue, QStringLiteral("Compress DB failed: the backup could not be written (%1). %2")
                                      .arg(why, unchanged));
    if (!compactInPlace(catalogue, &why))
        return failure(catalogue, QStringLiteral("Compress DB failed: %1. %2 Its state before is kept as %3.")
                                      .arg(why, unchanged, native(backup)));
    return {true, {}};
}

MaintenanceResult resetCatalogue(Catalogue& catalogue, const QString& templatePath)
{
    const QString path = catalogue.path();
    const QString backup = resetBackupPath(path);
    const QString unchanged = QStringLiteral("The catalogue is unchanged in %1.").arg(native(path));

    QString why;
    if (!writeBackup(catalogue, backup, &why))
        return failure(catalogue, QStringLiteral("Reset Archive failed: the catalogue could not be saved (%1). %2")
                                      .arg(why, unchanged));

    // The empty catalogue is copied into the open file in one transaction,
    // so other programs see either the old catalogue or the empty one.
    const QString fresh = path + QStringLiteral(".empty");
    const int pageBytes = pageSize(catalogue);
    if (pageBytes == 0 || !writeEmptyCatalogue(fresh, templatePath, pageBytes, &why))
        return failure(catalogue, QStringLiteral("Reset Archive failed: no empty catalogue could be made (%1). %2")
                                      .arg(why, unchanged));
    const bool replaced = replaceContentsWith(catalogue, fresh, &why);
    QFile::remove(fresh);
    if (!replaced)
        return failure(catalogue, QStringLiteral("Reset Archive failed: %1. %2").arg(why, unchanged));
    return {true, {}};
}

} // namespace orvandel
