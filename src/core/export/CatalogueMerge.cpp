/*
 * Copies the disks of another catalogue file into this one, refusing the whole file, a single disk
 * or nothing, and reporting which. mergeCatalogue first checks the path, opens the other file,
 * checks its schema version and soundness, and compares the CDs and Files tables with this
 * catalogue's own shapes to get the columns both have. It then lists the other file's disks and,
 * for each one, reads and checks its row, opens a DiskTransaction, skips it when its serial is
 * already here, stores it and streams its entries through DiskCopy, and commits only once every
 * entry was read and stored.
 */
#include "core/export/CatalogueMerge.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/DiskCopy.h"
#include "core/catalogue/OtherCatalogueFile.h"
#include "core/catalogue/Schema.h"
#include "core/export/ForeignRowChecks.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace orvandel {

namespace {

// The columns both files have, except the keys the engine hands out here.
// Only names this catalogue's own tables carry ever reach a statement.
QStringList sharedColumns(const QStringList& ours, const QStringList& theirs, const QStringList& keys)
{
    // Keeps our order and our spelling of each name, matched without regard to case: ours {CDID,
    // CDLabel, Notes}, theirs {cdid, cdlabel} and keys {CDID} give {CDLabel}.
    QStringList shared;
    for (const QString& column : ours) {
        if (!keys.contains(column, Qt::CaseInsensitive) && theirs.contains(column, Qt::CaseInsensitive))
            shared << column;
    }
    return shared;
}

MergeResult refused(const QString& path, const QString& why)
{
    MergeResult result;
    // Only the file name, not its folder, appears in the message.
    result.message = QStringLiteral("%1 cannot be imported: %2").arg(QFileInfo(path).fileName(), why);
    return result;
}

QString readFailure(const QString& path, Database& other)
{
    // The low byte of an extended result code is its primary code, so every extended form of
    // SQLITE_TOOBIG gets the length message.
    if ((other.errorCode() & 0xff) == SQLITE_TOOBIG)
        return QStringLiteral("%1 cannot be imported: it holds a value longer than %2 bytes, which no catalogue holds.")
            .arg(QFileInfo(path).fileName())
            .arg(kLongestForeignValue);
    return QStringLiteral("%1 cannot be read: %2").arg(QFileInfo(path).fileName(), other.errorMessage());
}

// A text of the other file's row for a message, whatever it holds.
QString shownText(sqlite3_stmt* row, int column)
{
    // A negative column is one the two files do not share; a value that is not text, such as an
    // integer or a blob, also shows as empty.
    if (column < 0 || sqlite3_column_type(row, column) != SQLITE_TEXT)
        return {};
    // At most the first 200 bytes are taken, which keeps a long value from swamping a message.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                             std::min(sqlite3_column_bytes(row, column), 200));
}

} // namespace

MergeResult mergeCatalogue(Catalogue& catalogue, const QString& otherPath, const MergeProgress& progress)
{
    const QFileInfo info(otherPath);
    if (!info.exists())
        return refused(otherPath, QStringLiteral("there is no such file."));
    if (!info.isFile())
        return refused(otherPath, QStringLiteral("it is not a file."));
    // Canonical paths resolve links and relative parts, so a link to the catalogue in use is
    // refused as well.
    if (info.canonicalFilePath() == QFileInfo(catalogue.path()).canonicalFilePath())
        return refused(otherPath, QStringLiteral("it is the catalogue in use."));

    Database other;
    QString why;
    if (!openOtherCatalogue(otherPath, other, &why))
        return refused(otherPath, why);
    const int version = storedSchemaVersion(other);
    if (version <= 0)
        return refused(otherPath, QStringLiteral("it is not an Orvandel catalogue."));
    if (version > kSchemaVersion)
        return refused(otherPath, QStringLiteral("it was written by a newer version of the program."));
    // The Unreadable case goes through readFailure, so a value too long to read gets its own
    // wording rather than the engine's.
    switch (checkOtherFile(other)) {
    case OtherFileCheck::Unreadable: {
        MergeResult failed;
        failed.message = readFailure(otherPath, other);
        return failed;
    }
    case OtherFileCheck::Damaged:
        return refused(otherPath, QStringLiteral("it is damaged."));
    case OtherFileCheck::Sound:
        break;
    }

    std::vector<ColumnShape> ourDiskShapes;
    std::vector<ColumnShape> ourFileShapes;
    // Our own column shapes are the yardstick for both tableShapeFault and the ForeignRowCheck
    // objects below.
    if (!columnShapes(catalogue, "CDs", ourDiskShapes) || !columnShapes(catalogue, "Files", ourFileShapes))
        return refused(otherPath, QStringLiteral("this catalogue cannot be read: %1").arg(catalogue.lastError()));
    QStringList theirDiskColumns;
    QStringList theirFileColumns;
    // Both tableShapeFault calls run when the list is built, before the loop looks at either
    // result; the first non-empty fault refuses the file, and on success their column names are
    // filled in.
    for (const QString& fault :
         {tableShapeFault(other, "CDs", {QStringLiteral("CDID"), QStringLiteral("CDSerial")}, ourDiskShapes,
                          theirDiskColumns),
          tableShapeFault(other, "Files",
                          {QStringLiteral("ID"), QStringLiteral("CDID"), QStringLiteral("Name"),
                           QStringLiteral("FullPath"), QStringLiteral("Type")},
                          ourFileShapes, theirFileColumns)}) {
        if (!fault.isEmpty())
            return refused(otherPath, fault);
    }
    QStringList ourDiskColumns;
    for (const ColumnShape& shape : ourDiskShapes)
        ourDiskColumns << shape.name;
    QStringList ourFileColumns;
    for (const ColumnShape& shape : ourFileShapes)
        ourFileColumns << shape.name;
    // CDID is left out of the disk columns, and ID, CDID and Parent out of the entry columns, so
    // none of them is copied by name.
    const QStringList diskColumns = sharedColumns(ourDiskColumns, theirDiskColumns, {QStringLiteral("CDID")});
    const QStringList fileColumns =
        sharedColumns(ourFileColumns, theirFileColumns,
                      {QStringLiteral("ID"), QStringLiteral("CDID"), QStringLiteral("Parent")});

    // Two disks of one key or one serial cannot both be the disk their entries name.
    QSet<std::int64_t> repeatedKeys;
    QSet<std::int64_t> repeatedSerials;
    if (!repeatedDiskValues(other, repeatedKeys, repeatedSerials)) {
        MergeResult failed;
        failed.message = readFailure(otherPath, other);
        return failed;
    }

    // Read from the other file: the disks with the columns to copy, then each disk's entries.
    // The disks' rows are listed first and each read on its own, so that a
    // value too long to read refuses its disk alone.
    std::vector<std::int64_t> diskRows;
    if (!diskRowsOf(other, diskRows)) {
        MergeResult failed;
        failed.message = readFailure(otherPath, other);
        return failed;
    }
    // The statements are prepared from both column lists; a read failure is worded by the other
    // file and a write failure by this catalogue.
    DiskCopy copy(catalogue, other, diskColumns, fileColumns);
    if (!copy.canRead())
        return refused(otherPath, other.errorMessage());
    if (!copy.canWrite())
        return refused(otherPath, QStringLiteral("this catalogue cannot be written: %1").arg(catalogue.lastError()));

    const Statement& readDisks = copy.disk();
    const Statement& readFiles = copy.entry();
    sqlite3_stmt* const diskRow = readDisks.raw();
    sqlite3_stmt* const fileRow = readFiles.raw();
    // The disk statement has CDID at column 0 and CDSerial at 1, so its shared columns start at 2;
    // the entry statement has ID at 0, so its shared columns start at 1.
    const ForeignRowCheck diskCheck(diskColumns, ourDiskShapes, 2);
    const ForeignRowCheck fileCheck(fileColumns, ourFileShapes, 1);
    // Maps a shared disk column to its statement column: with diskColumns {CDLabel, Complete},
    // CDLabel is 2 and Complete 3, and a column that is not shared gives -1 and leaves that field
    // at its default.
    const auto columnOf = [&](const char* name) {
        const qsizetype at = diskColumns.indexOf(QLatin1String(name));
        return at < 0 ? -1 : static_cast<int>(at) + 2;
    };
    const int labelColumn = columnOf("CDLabel");
    const int customColumn = columnOf("CustomLable");
    const int completeColumn = columnOf("Complete");

    MergeResult result;
    const auto refuse = [&](MergedDisk merged, const QString& reason) {
        merged.reason = reason;
        result.refused.push_back(std::move(merged));
    };
    for (const std::int64_t diskRowId : diskRows) {
        MergedDisk merged;
        // Any failure other than a too-long value ends the whole merge, and disks already
        // committed stay. A too-long value refuses this disk alone, shown by its row id because
        // its CDID could not be read.
        if (const int rc = copy.readDisk(diskRowId); rc != SQLITE_ROW) {
            if ((other.errorCode() & 0xff) != SQLITE_TOOBIG) {
                result.message = readFailure(otherPath, other);
                return result;
            }
            merged.shownCdid = QString::number(diskRowId);
            refuse(merged, QStringLiteral("it holds a value longer than %1 bytes.").arg(kLongestForeignValue));
            continue;
        }
        // sqlite3_column_text turns a non-text CDID into text as well, so every disk gets
        // something to show, cut to 40 bytes.
        merged.shownCdid = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(diskRow, 0)),
                                             std::min(sqlite3_column_bytes(diskRow, 0), 40));
        // Labels are filled here from text values only, so a disk refused below still has a label
        // in its message.
        merged.disk.label = shownText(diskRow, labelColumn);
        merged.disk.customLabel = shownText(diskRow, customColumn);
        const std::int64_t key = readDisks.int64(0);
        if (sqlite3_column_type(diskRow, 0) == SQLITE_INTEGER)
            merged.disk.cdid = DiskId(key);
        // The serial is kept only as a whole number within the int32 range; any other value leaves
        // the record's default.
        if (sqlite3_column_type(diskRow, 1) == SQLITE_INTEGER && readDisks.int64(1) >= INT32_MIN &&
            readDisks.int64(1) <= INT32_MAX)
            merged.disk.serial = static_cast<std::int32_t>(readDisks.int64(1));
        // The first fault found wins, in this order: the row check, a key that is not a whole
        // number, a repeated key, then a repeated serial.
        QString fault = diskCheck.fault(diskRow);
        if (fault.isEmpty() && sqlite3_column_type(diskRow, 0) != SQLITE_INTEGER)
            fault = QStringLiteral("its CDID is not a whole number.");
        if (fault.isEmpty() && repeatedKeys.contains(key))
            fault = QStringLiteral("another disk of the file has its CDID %1.").arg(key);
        // The full 64-bit value is looked up, so a serial outside the int32 range is still matched
        // against the other disks.
        if (fault.isEmpty() && repeatedSerials.contains(readDisks.int64(1)))
            fault = QStringLiteral("another disk of the file has its serial.");
        if (!fault.isEmpty()) {
            refuse(merged, fault);
            continue;
        }
        // The row passed its checks, so the full values are read now in place of the shortened
        // ones shown in messages.
        if (labelColumn >= 0)
            merged.disk.label = readDisks.text(labelColumn);
        if (customColumn >= 0)
            merged.disk.customLabel = readDisks.text(customColumn);
        if (completeColumn >= 0)
            merged.disk.complete = readDisks.int64(completeColumn) != 0;

        // Ends the whole merge with a message naming this disk; result keeps the disks added and
        // skipped before it.
        const auto stop = [&](const QString& cause) {
            result.message = QStringLiteral("The disk %1 (serial %2) could not be imported: %3")
                                 .arg(merged.disk.label)
                                 .arg(merged.disk.serial)
                                 .arg(cause);
            return result;
        };
        // The serial is looked for inside the transaction that stores the
        // disk: one stored meanwhile by another program is seen, never
        // refused by the engine with its own words.
        DiskTransaction transaction(catalogue);
        if (!transaction.isOpen())
            return stop(catalogue.lastError());
        // The serial is looked up inside this disk's transaction; one or more disks here with that
        // serial skips it, and the transaction is left without a commit.
        const std::optional<std::int64_t> serialHere = copy.disksHereWithSerial(merged.disk.serial);
        if (!serialHere)
            return stop(catalogue.lastError());
        if (*serialHere > 0) {
            result.skipped.push_back(merged);
            continue;
        }
        // The other file's count of this disk's entries, taken before copying, is what the number
        // of stored entries must match further on.
        const std::optional<std::int64_t> entriesThere = copy.entriesThere(key);
        if (!entriesThere) {
            result.message = readFailure(otherPath, other);
            return result;
        }

        const std::optional<std::int64_t> newKey = copy.storeDisk();
        if (!newKey)
            return stop(catalogue.lastError());

        // Entries are read by the disk's key in the other file and stored under the key it just
        // got here.
        copy.startEntries(key);
        int fileRc;
        std::optional<std::int64_t> lastId;
        QString entryFault;
        while ((fileRc = copy.nextEntry()) == SQLITE_ROW) {
            // The check assumes entries arrive in ascending ID order, so any ID not above the
            // previous one counts as a repeat: IDs 5, 7, 7 refuse the disk on the third.
            if (sqlite3_column_type(fileRow, 0) != SQLITE_INTEGER)
                entryFault = QStringLiteral("an entry's ID is not a whole number.");
            else if (lastId && readFiles.int64(0) <= *lastId)
                entryFault = QStringLiteral("two entries have the ID %1.").arg(readFiles.int64(0));
            else
                entryFault = fileCheck.fault(fileRow);
            if (!entryFault.isEmpty())
                break;
            lastId = readFiles.int64(0);
            if (!copy.storeEntry(*newKey))
                return stop(catalogue.lastError());
            // Progress is reported after the 4096th, 8192nd and each further multiple of 4096
            // entries.
            if (++merged.entries % 4096 == 0 && progress)
                progress(merged.disk, merged.entries);
        }
        // A faulty entry stops the reading, resets the count so the refused disk shows none
        // stored, and moves on without a commit.
        if (!entryFault.isEmpty()) {
            copy.stopEntries();
            merged.entries = 0;
            refuse(merged, entryFault);
            continue;
        }
        if (fileRc != SQLITE_DONE) {
            copy.stopEntries();
            if ((other.errorCode() & 0xff) != SQLITE_TOOBIG) {
                result.message = readFailure(otherPath, other);
                return result;
            }
            merged.entries = 0;
            refuse(merged, QStringLiteral("an entry holds a value longer than %1 bytes.").arg(kLongestForeignValue));
            continue;
        }
        // The reason is written before the count is reset: 998 entries read out of 1000 gives "998
        // of its 1000 entries were read."
        if (merged.entries != *entriesThere) {
            refuse(merged, QStringLiteral("%1 of its %2 entries were read.").arg(merged.entries).arg(*entriesThere));
            merged.entries = 0;
            continue;
        }
        QString linkError;
        // The new CDID is recorded and the disk listed as added only after finishDisk and the
        // commit have both succeeded.
        if (!copy.finishDisk(*newKey, &linkError))
            return stop(linkError);
        if (!transaction.commit())
            return stop(catalogue.lastError());
        merged.newCdid = QString::number(*newKey);
        // A last call reports the disk's full entry count, whatever multiple of 4096 came before
        // it.
        if (progress)
            progress(merged.disk, merged.entries);
        result.added.push_back(merged);
    }
    endReading(other);
    // Skipped disks do not make the result fail; only refused ones do.
    result.ok = result.refused.empty();
    QStringList lines;
    // One line per refused disk, so the message stays empty when no disk was refused.
    for (const MergedDisk& disk : result.refused)
        lines << QStringLiteral("The disk %1 (CDID %2 in %3) was not imported: %4")
                     .arg(disk.disk.label, disk.shownCdid, info.fileName(), disk.reason);
    result.message = lines.join(QLatin1Char('\n'));
    return result;
}

} // namespace orvandel
