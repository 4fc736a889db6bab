/*
 * Stores and reads per-file checksums, per-disk summing progress and verification results in side
 * tables that are created on the first write. Readers check first that the tables exist and return
 * empty results when they are absent, so an older catalogue reads as never summed. Each write on a
 * Catalogue goes through writeInTransaction, which opens an immediate transaction, creates the
 * tables when missing, runs the write, and then commits or rolls back. A trigger drops a file's
 * checksum when its size or date changes, and diskChecksumInfo counts files stored beyond UpToID
 * as unsummed.
 */
#include "core/catalogue/ChecksumTables.h"

#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/TableExists.h"

#include "core/catalogue/LinkTables.h"
#include "core/catalogue/Sqlite.h"

#include <QDate>
#include <QStringList>

#include <functional>

namespace orvandel {

namespace {

// FileChecksums: one 16-byte checksum per file entry. DiskChecksums: per
// disk, whether every file was read (AllSummed) and up to which entry ID
// (a rescan's new rows have higher IDs, as Files never reuses one), and
// the last verification's date and counts. VerifiedDamage: the files the
// last verification did not find intact; a new file has no entry and
// only its path. A changed entry (another size or date) loses its checksum
// through the trigger, and its disk is no longer fully summed.
constexpr const char* kCreateTables = R"sql(
CREATE TABLE IF NOT EXISTS FileChecksums (
    FileID INTEGER PRIMARY KEY REFERENCES Files(ID) ON DELETE CASCADE,
    Sum    BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS DiskChecksums (
    CDID       INTEGER PRIMARY KEY REFERENCES CDs(CDID) ON DELETE CASCADE,
    AllSummed  INTEGER NOT NULL DEFAULT 0,
    UpToID     INTEGER NOT NULL DEFAULT 0,
    VerifiedOn TEXT,
    Intact     INTEGER NOT NULL DEFAULT 0,
    Changed    INTEGER NOT NULL DEFAULT 0,
    Missing    INTEGER NOT NULL DEFAULT 0,
    Added      INTEGER NOT NULL DEFAULT 0,
    Unreadable INTEGER NOT NULL DEFAULT 0,
    Unchecked  INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS VerifiedDamage (
    CDID     INTEGER NOT NULL REFERENCES CDs(CDID) ON DELETE CASCADE,
    FileID   INTEGER REFERENCES Files(ID) ON DELETE CASCADE,
    FullPath TEXT NOT NULL,
    State    TEXT NOT NULL,
    Offset   INTEGER NOT NULL DEFAULT -1
);
CREATE INDEX IF NOT EXISTS VerifiedDamageByDisk ON VerifiedDamage (CDID);
CREATE INDEX IF NOT EXISTS VerifiedDamageByFile ON VerifiedDamage (FileID);
CREATE TRIGGER IF NOT EXISTS FileChecksumsOnChange AFTER UPDATE OF Size, Date ON Files
WHEN old.Size IS NOT new.Size OR old.Date IS NOT new.Date BEGIN
    DELETE FROM FileChecksums WHERE FileID = old.ID;
    UPDATE DiskChecksums SET AllSummed = 0 WHERE CDID = old.CDID;
END;
)sql";

// The bytes are copied into a QByteArray because the engine's pointer stays valid only until the
// statement steps or resets again. A NULL column gives an empty array.
QByteArray blobOf(const Statement& query, int column)
{
    const void* data = sqlite3_column_blob(query.raw(), column);
    const int size = sqlite3_column_bytes(query.raw(), column);
    return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
}

} // namespace

// These names are the text stored in VerifiedDamage.State. If one changes, earlier rows no longer
// match in fileStateFromName, and damagedFiles reads them as Changed.
QString fileStateName(FileState state)
{
    switch (state) {
    case FileState::Intact:
        return QStringLiteral("intact");
    case FileState::Changed:
        return QStringLiteral("changed");
    case FileState::Missing:
        return QStringLiteral("missing");
    case FileState::New:
        return QStringLiteral("new");
    case FileState::Unreadable:
        return QStringLiteral("unreadable");
    case FileState::Unchecked:
        break;
    }
    // Unchecked reaches this return, and so does any value outside the enum.
    return QStringLiteral("unchecked");
}

// Reverses fileStateName by trying each state in turn. Any text that no state produces gives
// nullopt.
std::optional<FileState> fileStateFromName(const QString& name)
{
    for (FileState state : {FileState::Intact, FileState::Changed, FileState::Missing, FileState::New,
                            FileState::Unreadable, FileState::Unchecked}) {
        if (fileStateName(state) == name)
            return state;
    }
    return std::nullopt;
}

bool ensureChecksumTables(Database& db)
{
    // Every statement in kCreateTables uses IF NOT EXISTS, so running it on a catalogue that
    // already has the tables changes nothing.
    return db.exec(kCreateTables);
}

bool hasChecksumTables(Database& db)
{
    // DiskChecksums stands in for the whole set here, while checksumsOf and checksumsOfDisk test
    // FileChecksums itself.
    return hasTable(db, "DiskChecksums");
}

bool storeChecksums(Database& db, const std::vector<std::pair<std::int64_t, QByteArray>>& sums)
{
    // OR REPLACE keeps one sum per FileID, so summing a file again overwrites its earlier sum. The
    // loop stops at the first failing row, and the rows before it stay written unless the caller's
    // transaction is rolled back.
    Statement insert = db.prepare("INSERT OR REPLACE INTO FileChecksums (FileID, Sum) VALUES (?, ?)");
    if (!insert.isValid())
        return false;
    for (const auto& [id, sum] : sums) {
        insert.bind(1, id);
        // SQLITE_TRANSIENT makes the engine copy the bytes, because sum's buffer is only lent for
        // this call.
        sqlite3_bind_blob(insert.raw(), 2, sum.constData(), static_cast<int>(sum.size()), SQLITE_TRANSIENT);
        if (!insert.run())
            return false;
        // The statement must be reset before it can be bound and run again for the next pair.
        insert.reset();
    }
    return true;
}

bool markDiskSummed(Database& db, std::int64_t cdid, bool allSummed, std::int64_t upToId)
{
    // On conflict only AllSummed and UpToID are updated, so an existing row keeps its verification
    // columns. A new row takes their defaults.
    Statement upsert = db.prepare("INSERT INTO DiskChecksums (CDID, AllSummed, UpToID) VALUES (?, ?, ?) "
                                  "ON CONFLICT (CDID) DO UPDATE SET AllSummed = excluded.AllSummed, "
                                  "UpToID = excluded.UpToID");
    if (!upsert.isValid())
        return false;
    upsert.bind(1, cdid);
    upsert.bind(2, std::int64_t{allSummed ? 1 : 0});
    upsert.bind(3, upToId);
    return upsert.run();
}

bool checksumsOfDisk(Database& db, std::int64_t cdid, QHash<std::int64_t, QByteArray>& out)
{
    // out is emptied first, so a catalogue without the tables yields an empty map and true.
    out.clear();
    if (!hasTable(db, "FileChecksums"))
        return true;
    Statement query = db.prepare("SELECT s.FileID, s.Sum FROM FileChecksums s JOIN Files f ON f.ID = s.FileID "
                                 "WHERE f.CDID = ?");
    if (!query.isValid())
        return false;
    query.bind(1, cdid);
    int step = SQLITE_ROW;
    // True only when the rows end with SQLITE_DONE. A read error partway returns false and leaves
    // the rows read so far in out.
    while ((step = query.step()) == SQLITE_ROW)
        out.insert(query.int64(0), blobOf(query, 1));
    return step == SQLITE_DONE;
}

bool checksumsOf(Database& db, const std::vector<std::int64_t>& ids, QHash<std::int64_t, QByteArray>& out)
{
    // Unlike checksumsOfDisk, this adds to out without clearing it. An ID without a stored sum is
    // simply absent from out.
    if (!hasTable(db, "FileChecksums"))
        return true;
    Statement query = db.prepare("SELECT Sum FROM FileChecksums WHERE FileID = ?");
    if (!query.isValid())
        return false;
    for (std::int64_t id : ids) {
        query.bind(1, id);
        const int step = query.step();
        if (step == SQLITE_ROW)
            out.insert(id, blobOf(query, 0));
        else if (step != SQLITE_DONE)
            return false;
        query.reset();
    }
    return true;
}

bool filesSharingChecksums(Database& db, std::int64_t minSize, std::vector<std::int64_t>& ids)
{
    ids.clear();
    if (!hasChecksumTables(db))
        return true;
    // Sums are grouped by checksum and size together, so files count as sharing only when both
    // match. Two 10-byte files with the same sum are returned when minSize is 10 or less, but a
    // 10-byte and a 20-byte file with the same sum are not. Every member of each group is
    // returned.
    Statement query = db.prepare(
        "SELECT f.ID FROM FileChecksums s JOIN Files f ON f.ID = s.FileID "
        "JOIN (SELECT s2.Sum AS Sum, f2.Size AS Size FROM FileChecksums s2 JOIN Files f2 ON f2.ID = s2.FileID "
        "WHERE f2.Size >= ? GROUP BY s2.Sum, f2.Size HAVING COUNT(*) > 1) d ON d.Sum = s.Sum AND d.Size = f.Size");
    if (!query.isValid())
        return false;
    query.bind(1, minSize);
    int step = SQLITE_ROW;
    while ((step = query.step()) == SQLITE_ROW)
        ids.push_back(query.int64(0));
    return step == SQLITE_DONE;
}

bool storeVerification(Database& db, std::int64_t cdid, const QString& date, const VerificationCounts& counts,
                       const std::vector<DamagedFile>& damaged)
{
    Statement upsert = db.prepare(
        "INSERT INTO DiskChecksums (CDID, VerifiedOn, Intact, Changed, Missing, Added, Unreadable, Unchecked) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (CDID) DO UPDATE SET VerifiedOn = excluded.VerifiedOn, "
        "Intact = excluded.Intact, Changed = excluded.Changed, Missing = excluded.Missing, Added = excluded.Added, "
        "Unreadable = excluded.Unreadable, Unchecked = excluded.Unchecked");
    // The disk's previous damage rows are deleted before the new ones are inserted, so
    // VerifiedDamage holds only the latest verification. The upsert leaves the summing columns as
    // they were.
    Statement clear = db.prepare("DELETE FROM VerifiedDamage WHERE CDID = ?");
    Statement insert =
        db.prepare("INSERT INTO VerifiedDamage (CDID, FileID, FullPath, State, Offset) VALUES (?, ?, ?, ?, ?)");
    if (!upsert.isValid() || !clear.isValid() || !insert.isValid())
        return false;
    upsert.bind(1, cdid);
    upsert.bind(2, date);
    upsert.bind(3, counts.intact);
    upsert.bind(4, counts.changed);
    upsert.bind(5, counts.missing);
    upsert.bind(6, counts.added);
    upsert.bind(7, counts.unreadable);
    upsert.bind(8, counts.unchecked);
    clear.bind(1, cdid);
    if (!upsert.run() || !clear.run())
        return false;
    for (const DamagedFile& file : damaged) {
        insert.bind(1, cdid);
        // A fileId of 0 or less marks a file without an entry and is stored as NULL. damagedFiles
        // reads it back as 0 through IFNULL.
        if (file.fileId > 0)
            insert.bind(2, file.fileId);
        else
            insert.bindNull(2);
        insert.bind(3, file.fullPath);
        insert.bind(4, fileStateName(file.state));
        insert.bind(5, file.offset);
        if (!insert.run())
            return false;
        insert.reset();
    }
    return true;
}

std::optional<DiskChecksumInfo> diskChecksumInfo(Database& db, std::int64_t cdid)
{
    DiskChecksumInfo info;
    // Without the tables, the default DiskChecksumInfo is returned, which reads as never summed.
    // nullopt comes only from a failed query.
    if (!hasChecksumTables(db))
        return info;
    // Entries added after the checksums were taken have higher IDs; a
    // symbolic link among them has nothing to sum.
    Statement query = db.prepare(
        hasLinkTables(db)
            ? "SELECT AllSummed AND NOT EXISTS (SELECT 1 FROM Files WHERE CDID = d.CDID AND ID > d.UpToID AND Type = 1 "
              "AND ID NOT IN (SELECT ID FROM EntryLinks WHERE Kind = 1)), "
              "UpToID, VerifiedOn, Intact, Changed, Missing, Added, Unreadable, Unchecked "
              "FROM DiskChecksums d WHERE CDID = ?"
            : "SELECT AllSummed AND NOT EXISTS (SELECT 1 FROM Files WHERE CDID = d.CDID AND ID > d.UpToID AND Type = 1), "
              "UpToID, VerifiedOn, Intact, Changed, Missing, Added, Unreadable, Unchecked "
              "FROM DiskChecksums d WHERE CDID = ?");
    if (!query.isValid())
        return std::nullopt;
    query.bind(1, cdid);
    const int step = query.step();
    if (step == SQLITE_DONE)
        return info;
    if (step != SQLITE_ROW)
        return std::nullopt;
    // summed needs an UpToID above 0. allSummed also needs column 0: AllSummed is set and no file
    // entry lies beyond UpToID, apart from IDs that EntryLinks lists with Kind 1. Example:
    // AllSummed 1, UpToID 500, and a rescan adds file ID 501, so allSummed becomes false while
    // summed stays true.
    info.summed = query.int64(1) > 0;
    info.allSummed = info.summed && query.int64(0) != 0;
    // A NULL VerifiedOn means the disk was never verified, and verifiedOn stays empty.
    if (sqlite3_column_type(query.raw(), 2) != SQLITE_NULL)
        info.verifiedOn = query.text(2);
    info.counts.intact = query.int64(3);
    info.counts.changed = query.int64(4);
    info.counts.missing = query.int64(5);
    info.counts.added = query.int64(6);
    info.counts.unreadable = query.int64(7);
    info.counts.unchecked = query.int64(8);
    return info;
}

bool damagedFiles(Database& db, std::int64_t cdid, std::vector<DamagedFile>& out)
{
    out.clear();
    if (!hasChecksumTables(db))
        return true;
    Statement query = db.prepare("SELECT IFNULL(FileID, 0), FullPath, State, Offset FROM VerifiedDamage "
                                 "WHERE CDID = ? ORDER BY rowid");
    if (!query.isValid())
        return false;
    query.bind(1, cdid);
    int step = SQLITE_ROW;
    while ((step = query.step()) == SQLITE_ROW) {
        DamagedFile file;
        file.fileId = query.int64(0);
        file.fullPath = query.text(1);
        // rowid order returns the files in the order storeVerification inserted them. An
        // unrecognised State text is read as Changed.
        file.state = fileStateFromName(query.text(2)).value_or(FileState::Changed);
        file.offset = query.int64(3);
        out.push_back(std::move(file));
    }
    return step == SQLITE_DONE;
}

QString verificationLine(const DiskChecksumInfo& info, const QLocale& locale)
{
    if (!info.verifiedOn)
        return QString();
    const QDate date = QDate::fromString(*info.verifiedOn, Qt::ISODate);
    // A stored date that is not in ISO form is shown exactly as stored.
    const QString shownDate = date.isValid() ? locale.toString(date, QLocale::ShortFormat) : *info.verifiedOn;
    QStringList parts;
    const auto add = [&](std::int64_t count, FileState state) {
        if (count > 0)
            parts << locale.toString(static_cast<qlonglong>(count)) + QLatin1Char(' ') + fileStateName(state);
    };
    add(info.counts.intact, FileState::Intact);
    add(info.counts.changed, FileState::Changed);
    add(info.counts.missing, FileState::Missing);
    add(info.counts.added, FileState::New);
    add(info.counts.unreadable, FileState::Unreadable);
    add(info.counts.unchecked, FileState::Unchecked);
    // Zero counts are left out. Three intact and one missing gives "Verified <date>: 3 intact, 1
    // missing", and all zeros give "no files".
    if (parts.isEmpty())
        parts << QStringLiteral("no files");
    return QStringLiteral("Verified %1: %2").arg(shownDate, parts.join(QStringLiteral(", ")));
}

bool hasChecksumTables(Catalogue& catalogue)
{
    // Each Catalogue overload passes the catalogue's connection and the disk key's raw value to
    // the Database form above.
    return hasChecksumTables(CatalogueConnection::of(catalogue));
}

bool checksumsOfDisk(Catalogue& catalogue, DiskId cdid, QHash<std::int64_t, QByteArray>& out)
{
    return checksumsOfDisk(CatalogueConnection::of(catalogue), cdid.value(), out);
}

bool checksumsOf(Catalogue& catalogue, const std::vector<std::int64_t>& ids, QHash<std::int64_t, QByteArray>& out)
{
    return checksumsOf(CatalogueConnection::of(catalogue), ids, out);
}

bool filesSharingChecksums(Catalogue& catalogue, std::int64_t minSize, std::vector<std::int64_t>& ids)
{
    return filesSharingChecksums(CatalogueConnection::of(catalogue), minSize, ids);
}

std::optional<DiskChecksumInfo> diskChecksumInfo(Catalogue& catalogue, DiskId cdid)
{
    return diskChecksumInfo(CatalogueConnection::of(catalogue), cdid.value());
}

bool damagedFiles(Catalogue& catalogue, DiskId cdid, std::vector<DamagedFile>& out)
{
    return damagedFiles(CatalogueConnection::of(catalogue), cdid.value(), out);
}

namespace {

// Writes through the connection in one short transaction.
bool writeInTransaction(Catalogue& catalogue, const std::function<bool(Database&)>& write, QString* error,
                        StoreFailure* failure)
{
    Database& db = CatalogueConnection::of(catalogue);
    // BEGIN IMMEDIATE takes the write lock at once, so a lock held elsewhere fails here rather
    // than partway through. The tables are created inside the same transaction, so a rollback
    // undoes their creation as well. error and failure must not be null.
    if (db.exec("BEGIN IMMEDIATE") && ensureChecksumTables(db) && write(db) && db.exec("COMMIT"))
        return true;
    *error = catalogue.lastError();
    *failure = catalogue.lastFailure();
    // The error is captured before ROLLBACK, so a failing rollback, such as after a failed BEGIN,
    // does not change what is reported.
    db.exec("ROLLBACK");
    return false;
}

} // namespace

bool markDiskSummingStarted(Catalogue& catalogue, DiskId cdid, QString* error, StoreFailure* failure)
{
    return writeInTransaction(
        catalogue,
        [&](Database& db) {
            // Records the disk's highest entry ID as UpToID with AllSummed 0, so entries a later
            // rescan adds show up as unsummed. A disk with no entries gets 0 and reads as not
            // summed.
            Statement last = db.prepare("SELECT COALESCE(MAX(ID), 0) FROM Files WHERE CDID = ?");
            if (!last.isValid())
                return false;
            last.bind(1, cdid.value());
            return last.step() == SQLITE_ROW && markDiskSummed(db, cdid.value(), false, last.int64(0));
        },
        error, failure);
}

bool storeChecksumsAndLinks(Catalogue& catalogue, const std::vector<std::pair<std::int64_t, QByteArray>>& sums,
                            const std::vector<std::int64_t>& symbolicLinks, QString* error, StoreFailure* failure)
{
    return writeInTransaction(
        catalogue,
        [&](Database& db) {
            LinkWriter links(db);
            for (const std::int64_t id : symbolicLinks) {
                // Links and sums are written in one transaction, so either both are kept or
                // neither is.
                if (!links.store(id, LinkIdentity{true, 0, 0}))
                    return false;
            }
            return storeChecksums(db, sums);
        },
        error, failure);
}

bool markDiskSummed(Catalogue& catalogue, DiskId cdid, bool allSummed, std::int64_t upToId, QString* error,
                    StoreFailure* failure)
{
    // Unlike the Database overload, this one commits on its own in a fresh transaction.
    return writeInTransaction(
        catalogue, [&](Database& db) { return markDiskSummed(db, cdid.value(), allSummed, upToId); }, error, failure);
}

bool storeVerification(Catalogue& catalogue, DiskId cdid, const QString& date, const VerificationCounts& counts,
                       const std::vector<DamagedFile>& damaged, QString* error, StoreFailure* failure)
{
    return writeInTransaction(
        catalogue, [&](Database& db) { return storeVerification(db, cdid.value(), date, counts, damaged); }, error,
        failure);
}

} // namespace orvandel
