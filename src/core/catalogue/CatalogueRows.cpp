/*
 * Turns result rows into EntryRecord and DiskRecord values by fixed column positions, and maps
 * engine result codes to short reasons for the user. Every caller's SELECT list must put its
 * columns in these positions.
 */
#include "core/catalogue/CatalogueRows.h"

namespace orvandel {

EntryRecord readEntry(const Statement& row)
{
    EntryRecord entry;
    entry.id = row.int64(0);
    entry.cdid = DiskId(row.int64(1));
    entry.name = row.text(2);
    entry.date = row.text(3);
    entry.fullPath = row.text(4);
    // A Type of 0 marks a directory, and any other value is read as a file.
    entry.type = row.int64(5) == 0 ? EntryType::Directory : EntryType::File;
    entry.size = row.int64(6);
    return entry;
}

DiskRecord readDisk(const Statement& row, int first)
{
    DiskRecord disk;
    // The disk columns start at first, so with first = 2 CDID is read from column 2 and Complete
    // from column 6.
    disk.cdid = DiskId(row.int64(first));
    disk.serial = static_cast<std::int32_t>(row.int64(first + 1));
    disk.label = row.text(first + 2);
    disk.customLabel = row.text(first + 3);
    disk.complete = row.int64(first + 4) != 0;
    return disk;
}

QString engineReason(int code, const QString& engineMessage)
{
    // Masking with 0xff drops the extended part of the code, so an extended code such as
    // SQLITE_BUSY_SNAPSHOT is reported as SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("it is not a catalogue file");
    case SQLITE_CORRUPT:
        return QStringLiteral("the file is damaged");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("it is locked by another program");
    case SQLITE_READONLY:
        return QStringLiteral("it cannot be written (a read-only file or medium)");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("permission denied");
    default:
        return engineMessage;
    }
}

} // namespace orvandel
