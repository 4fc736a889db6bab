/*
 * Compacts or empties the catalogue file by building a replacement under a scratch name, checking
 * it, and swapping it in with renames while the catalogue is closed. Every failure path removes
 * its scratch file, undoes the renames made so far, and goes through failure, which reopens a
 * closed catalogue and adds any reopen error to the message. Compress keeps the old file as
 * "<path>.bak", and sets any older backup aside until the swap succeeds. Reset first saves a
 * checked snapshot as archive.reset beside the catalogue, then puts a catalogue made from the
 * template in its place. Only a failed final reopen returns without restoring anything, and it
 * names the backup.
 */
#include "archive/Maintenance.h"

#include "archive/CatalogueLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvandel {

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Another program that still has the catalogue open keeps its journal beside
// it; moving the file away under it would lose that program's last writes.
bool heldByAnotherProgram(const QString& path)
{
    // Checked after this program has closed its own handle, so a journal still present belongs to
    // another program.
    return QFileInfo::exists(path + QStringLiteral("-wal"));
}

MaintenanceResult failure(Catalogue& catalogue, const QString& message)
{
    QString reopenError;
    // Reopens only a catalogue already closed by the caller. Failures before the close keep the
    // open catalogue as it is.
    if (!catalogue.isOpen() && !catalogue.reopen(&reopenError))
        return {false, message + QLatin1Char(' ') + reopenError};
    return {false, message};
}

// A compacted snapshot of the open catalogue at scratch, checked to be sound.
bool writeCheckedSnapshot(Catalogue& catalogue, const QString& scratch, QString* why)
{
    // Any scratch file left from an earlier attempt is removed before compacting into the same
    // name.
    QFile::remove(scratch);
    if (!catalogue.compactInto(scratch)) {
        *why = catalogue.lastError();
        QFile::remove(scratch);
        return false;
    }
    if (!Catalogue::isSoundFile(scratch)) {
        *why = QStringLiteral("the compacted copy failed its check");
        QFile::remove(scratch);
        return false;
    }
    return true;
}

} // namespace

QString compactBackupPath(const QString& archivePath)
{
    return archivePath + QLatin1String(kCompactBackupSuffix);
}

QString resetBackupPath(const QString& archivePath)
{
    // For example, "/data/archive.mdb" gives "/data/archive.reset", in the catalogue's own
    // directory.
    return QFileInfo(archivePath).dir().filePath(QLatin1String(kResetBackupFileName));
}

MaintenanceResult compressCatalogue(Catalogue& catalogue)
{
    const QString path = catalogue.path();
    const QString backup = compactBackupPath(path);
    // The scratch file is made beside the catalogue, so putting it in place is a rename rather
    // than a copy.
    const QString scratch = path + QStringLiteral(".compacting");
    const QString unchanged =
        QStringLiteral("The catalogue is unchanged in %1.").arg(native(path));

    QString why;
    if (!writeCheckedSnapshot(catalogue, scratch, &why))
        return failure(catalogue, QStringLiteral("Compress DB failed: %1. %2").arg(why, unchanged));

    // Closed before any rename, because the catalogue file is moved away next.
    catalogue.close();
    if (heldByAnotherProgram(path)) {
        QFile::remove(scratch);
        return failure(catalogue, QStringLiteral("Compress DB failed: the catalogue is open in another program. %1")
                                      .arg(unchanged));
    }
    // The previous backup is only set aside, and dropped once the new files are in place.
    const QString previousBackup = backup + QStringLiteral(".previous");
    QFile::remove(previousBackup);
    if (QFileInfo::exists(backup) && !QFile::rename(backup, previousBackup)) {
        QFile::remove(scratch);
        return failure(catalogue, QStringLiteral("Compress DB failed: the old backup %1 cannot be replaced. %2")
                                      .arg(native(backup), unchanged));
    }
    if (!QFile::rename(path, backup)) {
        // Puts the set-aside backup back under its old name.
        QFile::rename(previousBackup, backup);
        QFile::remove(scratch);
        return failure(catalogue, QStringLiteral("Compress DB failed: %1 cannot be renamed. %2")
                                      .arg(native(path), unchanged));
    }
    if (!QFile::rename(scratch, path)) {
        // Renames are undone in reverse order: the original file back to its path first, then the
        // older backup back to the backup name.
        QFile::rename(backup, path);
        QFile::rename(previousBackup, backup);
        QFile::remove(scratch);
        return failure(catalogue, QStringLiteral("Compress DB failed: the compacted copy cannot be put in place. %1")
                                      .arg(unchanged));
    }
    // The older backup is dropped only now that the compacted file is in place.
    QFile::remove(previousBackup);

    QString reopenError;
    // On this failure the swapped files stay as they are, and the message tells where the previous
    // catalogue now lies.
    if (!catalogue.reopen(&reopenError)) {
        return {false, QStringLiteral("The compacted catalogue %1 cannot be opened (%2). The previous one is kept as %3.")
                           .arg(native(path), reopenError, native(backup))};
    }
    return {true, {}};
}

MaintenanceResult resetCatalogue(Catalogue& catalogue, const QString& templatePath)
{
    const QString path = catalogue.path();
    const QString backup = resetBackupPath(path);
    const QString scratchBackup = backup + QStringLiteral(".saving");
    const QString unchanged = QStringLiteral("The catalogue is unchanged in %1.").arg(native(path));

    // The backup is a consistent snapshot, whatever another program still holds.
    QString why;
    // Taken while the catalogue is still open, like the compress snapshot.
    if (!writeCheckedSnapshot(catalogue, scratchBackup, &why))
        return failure(catalogue, QStringLiteral("Reset Archive failed: the catalogue could not be saved (%1). %2")
                                      .arg(why, unchanged));
    // The old reset backup is dropped only after the new snapshot has passed its check.
    QFile::remove(backup);
    if (!QFile::rename(scratchBackup, backup)) {
        QFile::remove(scratchBackup);
        return failure(catalogue, QStringLiteral("Reset Archive failed: %1 cannot be written. %2")
                                      .arg(native(backup), unchanged));
    }

    // The empty catalogue is made complete under another name, then renamed
    // over the old one in one step.
    const QString fresh = path + QStringLiteral(".empty");
    QFile::remove(fresh);
    QString createError;
    // Built before the close, so if the template cannot be used the catalogue is still open and
    // unchanged.
    if (!Catalogue::createFromTemplate(fresh, templatePath, &createError)) {
        return failure(catalogue, QStringLiteral("Reset Archive failed: no empty catalogue could be made (%1). %2")
                                      .arg(createError, unchanged));
    }
    catalogue.close();
    // A failed rename is treated as a failure only if the file is still there. A catalogue already
    // missing lets the reset go on.
    if (!QFile::rename(path, path + QStringLiteral(".replaced")) && QFileInfo::exists(path)) {
        QFile::remove(fresh);
        return failure(catalogue, QStringLiteral("Reset Archive failed: %1 cannot be replaced. %2")
                                      .arg(native(path), unchanged));
    }
    // A journal left beside the old file must never be applied to the new one.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    if (!QFile::rename(fresh, path)) {
        // The old catalogue is renamed back into place. Its journal files were already removed.
        QFile::rename(path + QStringLiteral(".replaced"), path);
        QFile::remove(fresh);
        return failure(catalogue, QStringLiteral("Reset Archive failed: the empty catalogue cannot be put in place. %1")
                                      .arg(unchanged));
    }
    // The replaced catalogue is deleted only once the new one holds the path. Its data survives in
    // the reset backup.
    QFile::remove(path + QStringLiteral(".replaced"));

    QString reopenError;
    // As in compress, a failed reopen leaves the new file in place and points to the backup.
    if (!catalogue.reopen(&reopenError)) {
        return {false, QStringLiteral("The new catalogue %1 cannot be opened (%2). The previous one is kept as %3.")
                           .arg(native(path), reopenError, native(backup))};
    }
    return {true, {}};
}

} // namespace orvandel
