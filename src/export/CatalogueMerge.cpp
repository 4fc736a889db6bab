/*
 * Copies the disks of another catalogue file into this one. It first refuses any file that is
 * missing, not a regular file, the catalogue in use, not a database, without a schema version,
 * from a newer version or failing quick_check. It then reads the column lists of both files and
 * builds the read and insert statements from the columns they share. Each disk whose serial is not
 * here yet is copied with its Files rows in its own Transaction. The disk's rows go into the
 * full-text FileNames table, and their Parent links are rebuilt before commit. A failed disk rolls
 * back alone, and the disks committed before it stay in the result.
 */
#include "export/CatalogueMerge.h"

#include "archive/Catalogue.h"
#include "archive/ParentLinks.h"
#include "archive/Schema.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace orvandel {

namespace {

// Column names, in the table's order.
QStringList columnsOf(Database& db, const char* table)
{
    QStringList columns;
    Statement query = db.prepare("SELECT name FROM pragma_table_info(?)");
    query.bind(1, QString::fromLatin1(table));
    // An empty list comes back when the statement could not be prepared; the required-column
    // checks then refuse the other file.
    while (query.isValid() && query.step() == SQLITE_ROW)
        columns << query.text(0);
    return columns;
}

// The columns both files have, except the keys the engine hands out here.
// Only names this catalogue's own tables carry ever reach a statement.
QStringList sharedColumns(const QStringList& ours, const QStringList& theirs, const QStringList& keys)
{
    QStringList shared;
    // Keeps this file's spelling and order, matching names case-insensitively: ours {ID, Name,
    // Size}, theirs {id, name, Path} and keys {ID} give {Name}.
    for (const QString& column : ours) {
        if (!keys.contains(column, Qt::CaseInsensitive) && theirs.contains(column, Qt::CaseInsensitive))
            shared << column;
    }
    return shared;
}

QString quoted(const QStringList& columns, const QString& prefix = {})
{
    QStringList names;
    for (const QString& column : columns)
        names << prefix + QLatin1Char('"') + column + QLatin1Char('"');
    return names.join(QLatin1String(", "));
}

QString placeholders(qsizetype count)
{
    QStringList marks;
    // placeholders(3) gives "?, ?, ?", one parameter per copied column.
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1String(", "));
}

Statement prepare(Database& db, const QString& sql)
{
    // Database::prepare takes UTF-8 bytes, so the built SQL text is converted here.
    return db.prepare(sql.toUtf8().constData());
}

MergeResult refused(const QString& path, const QString& why)
{
    MergeResult result;
    // Only the file name is shown, not its folder; ok stays false and both disk lists stay empty.
    result.message = QStringLiteral("%1 cannot be imported: %2").arg(QFileInfo(path).fileName(), why);
    return result;
}

// Moves one column value from a row of the other file to a parameter here,
// keeping its type (a size stored as text stays text).
void carry(sqlite3_stmt* from, int column, sqlite3_stmt* to, int parameter)
{
    // sqlite3_bind_value binds a copy of the column value, so the value stays valid after the read
    // statement steps on.
    sqlite3_bind_value(to, parameter, sqlite3_column_value(from, column));
}

class Transaction {
public:
    // BEGIN IMMEDIATE takes the write lock at once, so no other writer can slip in between the
    // disk row and its entries; m_open records whether it worked.
    explicit Transaction(Database& db) : m_db(db), m_open(db.exec("BEGIN IMMEDIATE")) {}
    ~Transaction()
    {
        // Any early return while the transaction is open undoes the disk partly written.
        if (m_open)
            m_db.exec("ROLLBACK");
    }
    bool isOpen() const { return m_open; }
    bool commit()
    {
        // Cleared first, so the destructor never rolls back a committed transaction; if COMMIT
        // fails, the rollback is done here instead.
        m_open = false;
        if (m_db.exec("COMMIT"))
            return true;
        m_db.exec("ROLLBACK");
        return false;
    }

private:
    Database& m_db;
    bool m_open;
};

} // namespace

MergeResult mergeCatalogue(Catalogue& catalogue, const QString& otherPath, const MergeProgress& progress)
{
    const QFileInfo info(otherPath);
    if (!info.exists())
        return refused(otherPath, QStringLiteral("there is no such file."));
    if (!info.isFile())
        return refused(otherPath, QStringLiteral("it is not a file."));
    // canonicalFilePath resolves links and relative parts, so the catalogue in use reached by
    // another path is refused too.
    if (info.canonicalFilePath() == QFileInfo(catalogue.path()).canonicalFilePath())
        return refused(otherPath, QStringLiteral("it is the catalogue in use."));

    // A catalogue no program has open has no journal files beside it; it is
    // read as immutable, so reading leaves no journal files behind either.
    // One in use is read through its journal, which its user keeps.
    const bool inUse = QFileInfo::exists(otherPath + QStringLiteral("-wal")) ||
                       QFileInfo::exists(otherPath + QStringLiteral("-shm")) ||
                       QFileInfo::exists(otherPath + QStringLiteral("-journal"));
    Database other;
    // The immutable URI parameter is only honoured when the name is a file: URI opened with
    // SQLITE_OPEN_URI; a file in use is opened by its plain path.
    const QString name = inUse ? otherPath
                               : QString::fromUtf8(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded()) +
                                     QStringLiteral("?immutable=1");
    if (!other.open(name, SQLITE_OPEN_READONLY | (inUse ? 0 : SQLITE_OPEN_URI)))
        return refused(otherPath, other.errorMessage());
    {
        // Reading the schema is the first read: a file that is not a database fails here.
        Statement probe = other.prepare("SELECT COUNT(*) FROM sqlite_master");
        if (!probe.isValid() || probe.step() != SQLITE_ROW)
            return refused(otherPath, QStringLiteral("it is not a catalogue (%1).").arg(other.errorMessage()));
    }
    const int version = storedSchemaVersion(other);
    if (version <= 0)
        return refused(otherPath, QStringLiteral("it is not an Orvandel catalogue."));
    if (version > kSchemaVersion)
        return refused(otherPath, QStringLiteral("it was written by a newer version of the program."));
    {
        Statement check = other.prepare("PRAGMA quick_check");
        // quick_check returns the single row "ok" for a sound file; any other first row means
        // damage.
        if (!check.isValid() || check.step() != SQLITE_ROW || check.text(0) != QLatin1String("ok"))
            return refused(otherPath, QStringLiteral("it is damaged."));
    }

    Database& here = catalogue.database();
    const QStringList theirDiskColumns = columnsOf(other, "CDs");
    const QStringList theirFileColumns = columnsOf(other, "Files");
    for (const char* needed : {"CDID", "CDSerial"}) {
        if (!theirDiskColumns.contains(QLatin1String(needed), Qt::CaseInsensitive))
            return refused(otherPath, QStringLiteral("it is not an Orvandel catalogue (no CDs.%1).").arg(QLatin1String(needed)));
    }
    for (const char* needed : {"CDID", "Name", "FullPath", "Type"}) {
        if (!theirFileColumns.contains(QLatin1String(needed), Qt::CaseInsensitive))
            return refused(otherPath, QStringLiteral("it is not an Orvandel catalogue (no Files.%1).").arg(QLatin1String(needed)));
    }
    // CDID is left out so this catalogue assigns the disk its own key; for Files, ID is assigned
    // here, CDID is bound to the new key and Parent is relinked afterwards.
    const QStringList diskColumns =
        sharedColumns(columnsOf(here, "CDs"), theirDiskColumns, {QStringLiteral("CDID")});
    const QStringList fileColumns =
        sharedColumns(columnsOf(here, "Files"), theirFileColumns,
                      {QStringLiteral("ID"), QStringLiteral("CDID"), QStringLiteral("Parent")});

    // Read from the other file: the disks with the columns to copy, then each disk's entries.
    Statement readDisks = prepare(other, QStringLiteral("SELECT CDID, CDSerial, %1 FROM CDs ORDER BY CDSerial")
                                             .arg(quoted(diskColumns)));
    Statement readFiles = prepare(other, QStringLiteral("SELECT %1 FROM Files WHERE CDID = ? ORDER BY ID")
                                             .arg(quoted(fileColumns)));
    Statement insertDisk = prepare(here, QStringLiteral("INSERT INTO CDs (%1) VALUES (%2)")
                                             .arg(quoted(diskColumns), placeholders(diskColumns.size())));
    Statement insertFile = prepare(here, QStringLiteral("INSERT INTO Files (CDID, %1) VALUES (?, %2)")
                                             .arg(quoted(fileColumns), placeholders(fileColumns.size())));
    Statement index = here.prepare("INSERT INTO FileNames (rowid, Name) SELECT ID, Name FROM Files WHERE CDID = ?");
    Statement serialHere = here.prepare("SELECT COUNT(*) FROM CDs WHERE CDSerial = ?");
    if (!readDisks.isValid() || !readFiles.isValid())
        return refused(otherPath, other.errorMessage());
    if (!insertDisk.isValid() || !insertFile.isValid() || !index.isValid() || !serialHere.isValid())
        return refused(otherPath, QStringLiteral("this catalogue cannot be written: %1").arg(here.errorMessage()));

    sqlite3_stmt* const diskRow = readDisks.raw();
    sqlite3_stmt* const fileRow = readFiles.raw();
    // indexOf gives -1 for a missing column, so the result is 1 and the checks below read it only
    // from 2 up. Example: diskColumns {CDLabel, Complete} gives label 2, complete 3 and custom 1
    // (not read).
    const int labelColumn = static_cast<int>(diskColumns.indexOf(QLatin1String("CDLabel"))) + 2;
    const int customColumn = static_cast<int>(diskColumns.indexOf(QLatin1String("CustomLable"))) + 2;
    const int completeColumn = static_cast<int>(diskColumns.indexOf(QLatin1String("Complete"))) + 2;

    MergeResult result;
    int rc;
    while ((rc = readDisks.step()) == SQLITE_ROW) {
        MergedDisk merged;
        merged.disk.cdid = readDisks.text(0);
        // The stored serial is narrowed to 32 bits; the serial lookup below binds this narrowed
        // value.
        merged.disk.serial = static_cast<std::int32_t>(readDisks.int64(1));
        if (labelColumn >= 2)
            merged.disk.label = readDisks.text(labelColumn);
        if (customColumn >= 2)
            merged.disk.customLabel = readDisks.text(customColumn);
        if (completeColumn >= 2)
            merged.disk.complete = readDisks.int64(completeColumn) != 0;

        // Reset before binding, because the statement was stepped for the previous disk.
        serialHere.reset();
        serialHere.bind(1, static_cast<std::int64_t>(merged.disk.serial));
        if (serialHere.step() != SQLITE_ROW) {
            result.message = QStringLiteral("This catalogue cannot be read: %1").arg(here.errorMessage());
            return result;
        }
        // A serial already here means the disk is skipped whole; its newCdid stays empty.
        if (serialHere.int64(0) > 0) {
            result.skipped.push_back(merged);
            continue;
        }

        // Sets the message and returns a copy of result, so the disks added before this one are
        // still reported; the Transaction's destructor then rolls back this disk.
        const auto stop = [&](const QString& why) {
            result.message = QStringLiteral("The disk %1 (serial %2) could not be imported: %3")
                                 .arg(merged.disk.label)
                                 .arg(merged.disk.serial)
                                 .arg(why);
            return result;
        };
        Transaction transaction(here);
        if (!transaction.isOpen())
            return stop(here.errorMessage());
        insertDisk.reset();
        // Read columns 0 and 1 are CDID and CDSerial, so shared column i sits at i + 2 and goes to
        // parameter i + 1.
        for (int i = 0; i < diskColumns.size(); ++i)
            carry(diskRow, i + 2, insertDisk.raw(), i + 1);
        if (!insertDisk.run())
            return stop(here.errorMessage());
        // The rowid of the disk row just inserted; it becomes the CDID of every copied entry and
        // of the FileNames rows.
        const std::int64_t newKey = sqlite3_last_insert_rowid(here.handle());

        readFiles.reset();
        // Their own key selects the disk's entries in the other file.
        readFiles.bind(1, readDisks.int64(0));
        int fileRc;
        while ((fileRc = readFiles.step()) == SQLITE_ROW) {
            insertFile.reset();
            // Parameter 1 is the new CDID, so shared column i, read at i, goes to parameter i + 2.
            insertFile.bind(1, newKey);
            for (int i = 0; i < fileColumns.size(); ++i)
                carry(fileRow, i, insertFile.raw(), i + 2);
            if (!insertFile.run())
                return stop(here.errorMessage());
            // Reported at 4096, 8192 and so on, and only when a callback was given.
            if (++merged.entries % 4096 == 0 && progress)
                progress(merged.disk, merged.entries);
        }
        // Any code but SQLITE_DONE means the other file failed mid-read; the disk is rolled back.
        if (fileRc != SQLITE_DONE)
            return stop(other.errorMessage());
        index.reset();
        // Only the rows of this disk are added to FileNames, under the same rowid as their Files
        // row.
        index.bind(1, newKey);
        if (!index.run())
            return stop(here.errorMessage());
        // Their links name their keys; the rows are linked anew to the keys they got here.
        ParentLinks links(here, newKey);
        QString why;
        if (!links.linkPending(&why))
            return stop(why);
        if (!transaction.commit())
            return stop(here.errorMessage());
        // Set only after a successful commit, so an added disk always has its key.
        merged.newCdid = QString::number(newKey);
        // A last call with the full count, which also covers disks with fewer than 4096 entries.
        if (progress)
            progress(merged.disk, merged.entries);
        result.added.push_back(merged);
    }
    // The disk loop ended early on a read error; the disks already committed stay in added.
    if (rc != SQLITE_DONE) {
        result.message = QStringLiteral("%1 cannot be read: %2").arg(QFileInfo(otherPath).fileName(), other.errorMessage());
        return result;
    }
    // Reached only after every disk was copied or skipped.
    result.ok = true;
    return result;
}

} // namespace orvandel
