#include "core/catalogue/Catalogue.h"

#include "core/catalogue/CatalogueRows.h"
#include "core/catalogue/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvandel {

namespace {

// Every refusal from configure is built here, so each one names the file in the platform's
// separators and ends with its reason.
QString refusal(const QString& path, const QString& reason)
{
    return QStringLiteral("The catalogue %1 cannot be used: %2.").arg(QDir::toNativeSeparators(path), reason);
}

QString scratchNameFor(const QString& path)
{
    // The process id keeps two processes that create the same catalogue off one scratch file; for
    // example, x.db in process 4242 gives x.db.new-4242.
    return path + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
}

// Checked without opening it for writing, so a good template is copied as it is.
bool isUsableTemplate(const QString& path)
{
    // The full integrity check runs first, so a template with a damaged page is refused before its
    // tables are read.
    if (!Catalogue::isSoundFile(path))
        return false;
    Database db;
    if (!db.open(path, SQLITE_OPEN_READONLY))
        return false;
    // All four tables, the name index FileNames included, must exist, and the stored version must
    // equal kSchemaVersion exactly; an older or newer template is never copied into place.
    Statement tables = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                  "name IN ('CDs', 'Files', 'DBinfo', 'FileNames')");
    return tables.isValid() && tables.step() == SQLITE_ROW && tables.int64(0) == 4 &&
           storedSchemaVersion(db) == kSchemaVersion;
}

} // namespace

// ---------------------------------------------------------------- EntryCursor

bool EntryCursor::next(EntryRecord& row)
{
    // Returns false both at the end and on an error; m_failed tells the two apart afterwards.
    const int rc = m_query.step();
    if (rc == SQLITE_ROW) {
        // Every row is of the one disk; its key text is shared, not made anew.
        row.id = m_query.int64(0);
        row.cdid = m_cdid;
        row.name = m_query.text(2);
        row.date = m_query.text(3);
        row.fullPath = m_query.text(4);
        // A stored type of 0 is a directory; any other value is read as a file.
        row.type = m_query.int64(5) == 0 ? EntryType::Directory : EntryType::File;
        row.size = m_query.int64(6);
        return true;
    }
    // SQLITE_DONE is the normal end. Any other code, such as SQLITE_INTERRUPT after interrupt(),
    // marks the walk as failed.
    m_failed = rc != SQLITE_DONE;
    return false;
}

// ---------------------------------------------------------------- Catalogue

Catalogue::~Catalogue() = default;

std::unique_ptr<Catalogue> Catalogue::open(const QString& path, QString* error, const RepairNotice& notice,
                                           const RepairNotice& upgrading, StoreFailure* failure)
{
    std::unique_ptr<Catalogue> catalogue(new Catalogue(path));
    // On failure the handle is already closed by fail, and the half-made object is dropped here.
    if (!catalogue->configure(error, notice, upgrading, failure))
        return nullptr;
    return catalogue;
}

bool Catalogue::configure(QString* error, const RepairNotice& notice, const RepairNotice& upgrading,
                          StoreFailure* failure)
{
    // Records the message and a failure kind, closes the handle and returns false, so each check
    // reads return fail(...). The kind is the argument when one is given, otherwise the last
    // engine failure, otherwise Damaged.
    auto fail = [&](const QString& reason, StoreFailure kind = StoreFailure::None) {
        if (error)
            *error = refusal(m_path, reason);
        if (failure) {
            *failure = kind != StoreFailure::None ? kind : m_db.failure();
            if (*failure == StoreFailure::None)
                *failure = StoreFailure::Damaged; // refused for what it holds: not ours, newer, ...
        }
        m_db.close();
        return false;
    };

    // Without SQLITE_OPEN_CREATE a missing file is an error, never a new empty file.
    const QFileInfo file(m_path);
    // A folder is tested first because isFile() is false for it as well, and the message would
    // then wrongly say the file does not exist.
    if (file.isDir())
        return fail(QStringLiteral("it is a folder, not a catalogue file"), StoreFailure::Other);
    if (!file.isFile())
        return fail(QStringLiteral("the file does not exist"), StoreFailure::Other);
    // The engine's own code and text become the reason when SQLite cannot open the file at all.
    if (!m_db.open(m_path, SQLITE_OPEN_READWRITE))
        return fail(engineReason(m_db.errorCode(), m_db.errorMessage()));
    if (sqlite3_db_readonly(m_db.handle(), "main") == 1)
        return fail(engineReason(SQLITE_READONLY, {}), StoreFailure::ReadOnly);
    // Waits up to kBusyTimeoutMs for another connection's lock instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(m_db.handle(), kBusyTimeoutMs);

    // Read before anything is written: a file that is not ours must stay untouched.
    Statement tables = m_db.prepare(
        "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('CDs', 'Files', 'DBinfo')");
    if (!tables.isValid() || tables.step() != SQLITE_ROW)
        return fail(engineReason(m_db.errorCode(), m_db.errorMessage()));
    // Three tables, not four: FileNames is left out here because a missing name index is made
    // again further down.
    if (tables.int64(0) != 3)
        return fail(QStringLiteral("it is not an Orvandel catalogue (its tables are missing)"));
    tables = Statement();

    // Example: a stored version of 0 is refused as carrying no version, kSchemaVersion + 1 as
    // newer, and anything from 1 to kSchemaVersion - 1 is upgraded below.
    const int version = storedSchemaVersion(m_db);
    if (version > kSchemaVersion)
        return fail(QStringLiteral("it was written by a newer version of Orvandel"));
    if (version < 1)
        return fail(QStringLiteral("it is not an Orvandel catalogue (it carries no version)"));
    // A file whose tables are not ours is refused before any upgrade writes to it.
    if (!hasBaseTables(m_db))
        return fail(QStringLiteral("it is not an Orvandel catalogue (its tables lack columns)"));
    if (version < kSchemaVersion) {
        // upgrading is optional; when it is given, it is told before the first write of the
        // upgrade.
        if (upgrading)
            upgrading(QStringLiteral("Updating the catalogue %1 to this version of Orvandel...")
                          .arg(QDir::toNativeSeparators(m_path)));
        QString why;
        if (!upgradeSchema(m_db, version, &why))
            return fail(QStringLiteral("it could not be brought up to this version's layout (%1)")
                            .arg(engineReason(m_db.errorCode(), why)));
    }
    // Checked after any upgrade, so the columns are tested against the layout the file has now.
    if (!hasMainTables(m_db))
        return fail(QStringLiteral("it is not an Orvandel catalogue (its tables lack columns)"));

    // The name index, its triggers and the two indexes on Files hold nothing of their own:
    // without them searches miss names and stored rows are not indexed, so
    // they are made again from the rows rather than refusing the catalogue.
    const QString missing = missingDerivedObjects(m_db);
    // The rebuild writes to the file, so it comes after every check that could still refuse it.
    if (!missing.isEmpty()) {
        if (notice)
            notice(QStringLiteral("The catalogue %1 lacks its name index or parts of it (%2); "
                                  "they will now be made again from the stored entries.")
                       .arg(QDir::toNativeSeparators(m_path), missing));
        QString why;
        if (!rebuildDerivedObjects(m_db, &why))
            return fail(QStringLiteral("its name index is missing or damaged and could not be made again (%1)")
                            .arg(engineReason(m_db.errorCode(), why)));
    }

    // WAL with synchronous=NORMAL: a committed row survives a crash of the
    // program, and readers never wait for the walk's writes.
    Statement journal = m_db.prepare("PRAGMA journal_mode = WAL");
    if (!journal.isValid() || journal.step() != SQLITE_ROW)
        return fail(engineReason(m_db.errorCode(), m_db.errorMessage()));
    if (journal.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("its journal cannot be written next to it"));
    journal = Statement();
    // Checkpoints flush the journal into the file with a sync each time; a
    // longer journal makes them rarer during a walk. A larger page cache keeps
    // the name index's pages in memory while a walk adds to it.
    if (!m_db.exec("PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON; PRAGMA wal_autocheckpoint = 4000; PRAGMA cache_size = -32768;"))
        return fail(engineReason(m_db.errorCode(), m_db.errorMessage()));
    return true;
}

bool Catalogue::createEmpty(const QString& path, QString* error)
{
    const QString scratch = scratchNameFor(path);
    // A scratch file left by an earlier run with the same pid is removed, so the schema is always
    // made in a new file.
    QFile::remove(scratch);
    {
        Database db;
        if (!db.open(scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) || !createSchema(db)) {
            if (error)
                *error = QStringLiteral("The catalogue %1 cannot be created: %2.")
                             .arg(QDir::toNativeSeparators(path), db.errorMessage());
            db.close();
            QFile::remove(scratch);
            return false;
        }
    }
    // The catalogue appears under its name only once it is complete; a failed rename leaves
    // nothing at path and removes the scratch file.
    if (!QFile::rename(scratch, path)) {
        QFile::remove(scratch);
        if (error)
            *error = QStringLiteral("The catalogue %1 cannot be created: the file cannot be written.")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool Catalogue::isSoundFile(const QString& path)
{
    Database db;
    if (!db.open(path, SQLITE_OPEN_READONLY))
        return false;
    // integrity_check answers a single row "ok" when it finds no damage; any other first row, or
    // an error, means the file is not sound.
    Statement check = db.prepare("PRAGMA integrity_check");
    return check.isValid() && check.step() == SQLITE_ROW && check.text(0) == QLatin1String("ok");
}

bool Catalogue::createFromTemplate(const QString& path, const QString& templatePath, QString* error)
{
    // The copy is checked under a scratch name, so a damaged template can
    // never become the catalogue; the schema stands in for it then.
    const QString scratch = scratchNameFor(path);
    QFile::remove(scratch);
    // Each step must succeed in turn: copy, set permissions, check the layout of the copy, then
    // rename. The permissions become owner read-write and read-only for everyone else, so a
    // template shipped read-only still gives a writable catalogue. The first failing step falls
    // back to an empty schema.
    if (!templatePath.isEmpty() && QFile::copy(templatePath, scratch) &&
        QFile::setPermissions(scratch, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther) &&
        isUsableTemplate(scratch) && QFile::rename(scratch, path))
        return true;
    QFile::remove(scratch);
    return createEmpty(path, error);
}

std::unique_ptr<Catalogue> Catalogue::openOrCreate(const QString& path, const QString& templatePath,
                                                   QString* error, const RepairNotice& notice,
                                                   const RepairNotice& upgrading, StoreFailure* failure)
{
    // Only a missing file is created; an existing one, even a damaged one, goes straight to open
    // and is refused or repaired there.
    if (!QFileInfo::exists(path) && !createFromTemplate(path, templatePath, error)) {
        if (failure)
            *failure = StoreFailure::Other;
        return nullptr;
    }
    return open(path, error, notice, upgrading, failure);
}

void Catalogue::close()
{
    m_db.close();
}

bool Catalogue::reopen(QString* error)
{
    // The same checks, upgrade and rebuild run again on the file now at m_path.
    m_db.close();
    return configure(error);
}

std::optional<std::int64_t> Catalogue::dataVersion()
{
    // data_version changes when another connection commits to the file, so comparing two reads
    // tells whether the catalogue changed under this connection.
    Statement query = m_db.prepare("PRAGMA data_version");
    if (!query.isValid() || query.step() != SQLITE_ROW)
        return std::nullopt;
    return query.int64(0);
}

bool Catalogue::disks(std::vector<DiskRecord>& out)
{
    out.clear();
    Statement query =
        m_db.prepare("SELECT CDID, CDSerial, CDLabel, CustomLable, Complete FROM CDs ORDER BY CDSerial");
    if (!query.isValid())
        return false;
    int rc;
    // A loop that ends on anything other than SQLITE_DONE returns false, leaving the rows read so
    // far in out.
    while ((rc = query.step()) == SQLITE_ROW)
        out.push_back(readDisk(query, 0));
    return rc == SQLITE_DONE;
}

bool Catalogue::diskWithSerial(std::int32_t serial, std::optional<DiskRecord>& found)
{
    found.reset();
    Statement query = m_db.prepare("SELECT CDID, CDSerial, CDLabel, CustomLable, Complete FROM CDs WHERE CDSerial = ?");
    if (!query.isValid())
        return false;
    query.bind(1, std::int64_t{serial});
    const int rc = query.step();
    if (rc == SQLITE_ROW)
        found = readDisk(query, 0);
    // No row is not a failure: found stays empty and true is returned.
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool Catalogue::diskWithKey(DiskId cdid, std::optional<DiskRecord>& found)
{
    found.reset();
    const std::int64_t key = cdid.value();
    Statement query = m_db.prepare("SELECT CDID, CDSerial, CDLabel, CustomLable, Complete FROM CDs WHERE CDID = ?");
    if (!query.isValid())
        return false;
    query.bind(1, key);
    const int rc = query.step();
    if (rc == SQLITE_ROW)
        found = readDisk(query, 0);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool Catalogue::diskWithIdentity(const QString& identity, std::optional<DiskRecord>& found)
{
    found.reset();
    // An empty identity matches nothing, and true is returned without a query.
    if (identity.isEmpty())
        return true;
    Statement query = m_db.prepare("SELECT CDs.CDID, CDSerial, CDLabel, CustomLable, Complete FROM CDs "
                                   "JOIN DiskOrigins ON DiskOrigins.CDID = CDs.CDID WHERE Identity = ? LIMIT 1");
    if (!query.isValid())
        return false;
    query.bind(1, identity);
    const int rc = query.step();
    if (rc == SQLITE_ROW)
        found = readDisk(query, 0);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool Catalogue::diskOrigin(DiskId cdid, std::optional<DiskOrigin>& found)
{
    found.reset();
    const std::int64_t key = cdid.value();
    Statement query = m_db.prepare("SELECT Kind, Path, Identity FROM DiskOrigins WHERE CDID = ?");
    if (!query.isValid())
        return false;
    query.bind(1, key);
    const int rc = query.step();
    if (rc == SQLITE_ROW)
        found = DiskOrigin{originKindOf(query.text(0)), query.text(1), query.text(2)};
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool Catalogue::setDiskOrigin(DiskId cdid, const DiskOrigin& origin)
{
    const std::int64_t key = cdid.value();
    // One row per disk: a second call for the same CDID overwrites its kind, path and identity.
    Statement upsert = m_db.prepare("INSERT INTO DiskOrigins (CDID, Kind, Path, Identity) VALUES (?, ?, ?, ?) "
                                    "ON CONFLICT (CDID) DO UPDATE SET Kind = excluded.Kind, Path = excluded.Path, "
                                    "Identity = excluded.Identity");
    if (!upsert.isValid())
        return false;
    upsert.bind(1, key);
    upsert.bind(2, originKindText(origin.kind));
    upsert.bind(3, origin.path);
    upsert.bind(4, origin.identity);
    return upsert.run();
}

bool Catalogue::touchInfo()
{
    // Reads one row only to learn whether the file can still be read; an empty DBinfo also counts
    // as success.
    Statement query = m_db.prepare("SELECT Name FROM DBinfo LIMIT 1");
    if (!query.isValid())
        return false;
    const int rc = query.step();
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

std::optional<int> Catalogue::countSerial(std::int32_t serial)
{
    Statement query = m_db.prepare("SELECT COUNT(*) FROM CDs WHERE CDSerial = ?");
    if (!query.isValid())
        return std::nullopt;
    query.bind(1, std::int64_t{serial});
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    return static_cast<int>(query.int64(0));
}

std::optional<DiskId> Catalogue::addDisk(std::int32_t serial, const QString& label, const QString& customLabel,
                                         bool complete)
{
    Statement insert = m_db.prepare("INSERT INTO CDs (CDSerial, CDLabel, CustomLable, Complete) VALUES (?, ?, ?, ?)");
    if (!insert.isValid())
        return std::nullopt;
    insert.bind(1, std::int64_t{serial});
    insert.bind(2, label);
    insert.bind(3, customLabel);
    insert.bind(4, std::int64_t{complete ? 1 : 0});
    if (!insert.run())
        return std::nullopt;
    // The new disk's key is the rowid SQLite just assigned on this connection.
    return DiskId(sqlite3_last_insert_rowid(m_db.handle()));
}

std::optional<EntryCursor> Catalogue::diskEntries(DiskId cdid, EntryOrder order)
{
    const std::int64_t key = cdid.value();
    // The count is read when the cursor is made, so m_count is fixed then even if rows change
    // while the cursor is walked.
    Statement count = m_db.prepare("SELECT COUNT(*) FROM Files WHERE CDID = ?");
    if (!count.isValid())
        return std::nullopt;
    count.bind(1, key);
    if (count.step() != SQLITE_ROW)
        return std::nullopt;

    EntryCursor cursor;
    cursor.m_count = count.int64(0);
    cursor.m_cdid = cdid;
    // Letter case is ignored, as the tree expects; a directory's path is a
    // prefix of its contents' paths, so the directory always comes first.
    cursor.m_query = m_db.prepare(order == EntryOrder::ByPath
                                      ? "SELECT ID, CDID, Name, Date, FullPath, Type, Size FROM Files "
                                        "WHERE CDID = ? ORDER BY FullPath COLLATE NOCASE, ID"
                                      : "SELECT ID, CDID, Name, Date, FullPath, Type, Size FROM Files "
                                        "WHERE CDID = ? ORDER BY ID");
    if (!cursor.m_query.isValid())
        return std::nullopt;
    // The query is bound but not yet stepped; the first next() runs it.
    cursor.m_query.bind(1, key);
    return cursor;
}

bool Catalogue::folderEntries(DiskId cdid, std::int64_t folder, std::vector<FolderEntry>& out)
{
    out.clear();
    const std::int64_t key = cdid.value();
    // Both the rows and the look below each of them go through the index
    // on (CDID, Parent): the cost follows the folder's size, not the disk's.
    // A file is looked below too: a listed archive holds its members.
    Statement query = m_db.prepare(
        "SELECT f.ID, f.CDID, f.Name, f.Date, f.FullPath, f.Type, f.Size, "
        "EXISTS (SELECT 1 FROM Files c WHERE c.CDID = f.CDID AND c.Parent = f.ID) "
        "FROM Files f WHERE f.CDID = ? AND f.Parent = ? ORDER BY f.ID");
    if (!query.isValid())
        return false;
    query.bind(1, key);
    query.bind(2, folder);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        FolderEntry row;
        row.entry.id = query.int64(0);
        row.entry.cdid = cdid;
        row.entry.name = query.text(2);
        row.entry.date = query.text(3);
        row.entry.fullPath = query.text(4);
        row.entry.type = query.int64(5) == 0 ? EntryType::Directory : EntryType::File;
        row.entry.size = query.int64(6);
        // The EXISTS column is 1 when any row of the same disk names this entry as its Parent.
        row.hasChildren = query.int64(7) != 0;
        out.push_back(std::move(row));
    }
    return rc == SQLITE_DONE;
}

void Catalogue::interrupt() const
{
    // Does nothing when no connection is open. Otherwise, statements running on the handle end
    // with SQLITE_INTERRUPT.
    if (sqlite3* handle = m_db.handle())
        sqlite3_interrupt(handle);
}

std::optional<std::pair<QString, QString>> Catalogue::labels(DiskId cdid)
{
    const std::int64_t key = cdid.value();
    Statement query = m_db.prepare("SELECT CustomLable, CDLabel FROM CDs WHERE CDID = ?");
    if (!query.isValid())
        return std::nullopt;
    query.bind(1, key);
    // A missing disk and a failed read both give nullopt.
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    return std::make_pair(query.text(0), query.text(1));
}

bool Catalogue::setCustomLabel(DiskId cdid, const QString& customLabel)
{
    const std::int64_t key = cdid.value();
    Statement update = m_db.prepare("UPDATE CDs SET CustomLable = ? WHERE CDID = ?");
    if (!update.isValid())
        return false;
    update.bind(1, customLabel);
    update.bind(2, key);
    // sqlite3_changes must be exactly 1, so a CDID with no row counts as a failure even though the
    // update itself ran.
    return update.run() && sqlite3_changes(m_db.handle()) == 1;
}

bool Catalogue::removeDisk(DiskId cdid)
{
    const std::int64_t key = cdid.value();
    // BEGIN IMMEDIATE takes the write lock at once, so both deletes commit together or not at all.
    if (!m_db.exec("BEGIN IMMEDIATE"))
        return false;
    Statement disk = m_db.prepare("DELETE FROM CDs WHERE CDID = ?");
    Statement entries = m_db.prepare("DELETE FROM Files WHERE CDID = ?");
    if (disk.isValid() && entries.isValid()) {
        disk.bind(1, key);
        entries.bind(1, key);
        if (disk.run() && entries.run() && m_db.exec("COMMIT"))
            return true;
    }
    // Also runs when COMMIT failed, ending the transaction that is still open.
    m_db.exec("ROLLBACK");
    return false;
}

bool Catalogue::clear()
{
    // Emptying the name index at once is far cheaper than one delete per row
    // through its trigger, so the trigger is set aside for the statement.
    if (m_db.exec("BEGIN IMMEDIATE;"
                  "DROP TRIGGER FileNamesDelete;"
                  "INSERT INTO FileNames (FileNames) VALUES ('delete-all');"
                  "DELETE FROM Files; DELETE FROM CDs;"
                  "CREATE TRIGGER FileNamesDelete AFTER DELETE ON Files BEGIN "
                  "INSERT INTO FileNames (FileNames, rowid, Name) VALUES ('delete', old.ID, old.Name); END;"
                  "COMMIT;"))
        return true;
    // On any failure the whole batch rolls back, the dropped trigger included, since schema
    // changes are part of the transaction in SQLite.
    m_db.exec("ROLLBACK");
    return false;
}

} // namespace orvandel
