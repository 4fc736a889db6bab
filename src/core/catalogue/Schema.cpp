#include "core/catalogue/Schema.h"

#include "core/catalogue/LayoutCheck.h"

#include "core/catalogue/ParentLinks.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace orvandel {

namespace {

// CDID and ID use AUTOINCREMENT so that a key is never handed out twice, even
// after the disk that had it was removed: a stale key must never name another
// disk. CDs.Complete is 0 while a disk's walk has not stored its last row.
constexpr const char* kCreateTables = R"sql(
CREATE TABLE CDs (
    CDID        INTEGER PRIMARY KEY AUTOINCREMENT,
    CDSerial    INTEGER NOT NULL UNIQUE,
    CDLabel     TEXT    NOT NULL DEFAULT '',
    CustomLable TEXT    NOT NULL DEFAULT '',
    Complete    INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE Files (
    ID       INTEGER PRIMARY KEY AUTOINCREMENT,
    CDID     INTEGER NOT NULL REFERENCES CDs(CDID) DEFERRABLE INITIALLY DEFERRED,
    Name     TEXT    NOT NULL,
    Date     TEXT    NOT NULL DEFAULT '',
    FullPath TEXT    NOT NULL,
    Type     INTEGER NOT NULL,
    Size     INTEGER NOT NULL DEFAULT 0,
    Parent   INTEGER
);
CREATE TABLE DBinfo (
    Name  TEXT PRIMARY KEY,
    Value TEXT
);
)sql";

// Where each disk was read from, so that a rescan can find it again: Kind is
// 'volume' (a mounted disk or a drive root), 'folder' or 'image'; Path the
// mount point, folder or image file as the system named it then; Identity
// the file system and folder the disk stands for (see FolderIdentity), empty
// for a disc or an image, whose serial alone names them. A disk removed takes
// its row with it.
constexpr const char* kCreateOrigins = R"sql(
CREATE TABLE DiskOrigins (
    CDID     INTEGER PRIMARY KEY REFERENCES CDs(CDID) ON DELETE CASCADE,
    Kind     TEXT NOT NULL,
    Path     TEXT NOT NULL,
    Identity TEXT NOT NULL DEFAULT ''
);
CREATE INDEX DiskOriginsByIdentity ON DiskOrigins (Identity);
)sql";

// Everything below can be made again from the rows of Files. Files is
// indexed by disk and folder (Parent, see ParentLinks): one folder's
// children are read without reading the rest of its disk, a whole disk is
// a range of the same index, and appends during a walk stay cheap; rows are
// ordered when they are read.
//
// FileNames indexes every name by its three-character pieces (case folded
// for every alphabet), so a substring search never reads every row. Rows
// enter it in bulk from the entry writer, one statement per commit: the
// index writes out its pending data at every statement that touches it, so
// one insert statement per row (a trigger) would make a walk ten times
// slower. Triggers keep it in step with deletes and renames. It keeps
// neither positions (detail=none) nor per-row sizes (columnsize=0): a
// search asks for rows holding every three-character piece of the term and
// checks each candidate's name itself, and nothing ranks results, so both
// would only cost writes and space. Files is never
// written with INSERT OR REPLACE, which would bypass the delete trigger.
constexpr const char* kCreateDerived = R"sql(
CREATE INDEX FilesByDisk ON Files (CDID, Parent);
CREATE INDEX FilesBySize ON Files (Size) WHERE Size >= 1048576;
CREATE VIRTUAL TABLE FileNames USING fts5 (
    Name, content = 'Files', content_rowid = 'ID', tokenize = 'trigram case_sensitive 0',
    detail = none, columnsize = 0
);
CREATE TRIGGER FileNamesDelete AFTER DELETE ON Files BEGIN
    INSERT INTO FileNames (FileNames, rowid, Name) VALUES ('delete', old.ID, old.Name);
END;
CREATE TRIGGER FileNamesUpdate AFTER UPDATE OF Name ON Files BEGIN
    INSERT INTO FileNames (FileNames, rowid, Name) VALUES ('delete', old.ID, old.Name);
    INSERT INTO FileNames (rowid, Name) VALUES (new.ID, new.Name);
END;
)sql";

constexpr const char* kDropDerived = R"sql(
DROP TRIGGER IF EXISTS FileNamesDelete;
DROP TRIGGER IF EXISTS FileNamesUpdate;
DROP INDEX IF EXISTS FilesByDisk;
DROP INDEX IF EXISTS FilesBySize;
DROP TABLE IF EXISTS FileNames;
)sql";

// A search by size alone (size:>700mb) reads this index instead of every
// row. It holds only files of kSizeIndexFrom bytes and more: most files on a
// disk are small, and indexing them would make every walk's inserts a third
// slower for searches that rarely ask about them.
constexpr const char* kCreateSizeIndex = R"sql(
CREATE INDEX IF NOT EXISTS FilesBySize ON Files (Size) WHERE Size >= 1048576;
)sql";
static_assert(kSizeIndexFrom == 1048576, "the index statements above carry the same bound");

// A version 1 catalogue has every disk read to its end as far as it can
// tell, so its disks keep the default: complete.
constexpr const char* kUpgradeFrom1 = R"sql(
ALTER TABLE CDs ADD COLUMN Complete INTEGER NOT NULL DEFAULT 1;
)sql";

// Version 4 links every entry to its folder's row. The column is added
// empty (NULL: not linked) and filled disk by disk in the same transaction;
// FilesByDisk is made again on (CDID, Parent), which serves both.
constexpr const char* kUpgradeFrom3 = R"sql(
ALTER TABLE Files ADD COLUMN Parent INTEGER;
DROP INDEX IF EXISTS FilesByDisk;
CREATE INDEX FilesByDisk ON Files (CDID, Parent);
)sql";

// The failing statement's error goes to *error before the rollback replaces it.
bool runInTransaction(Database& db, const QByteArray& sql, QString* error = nullptr)
{
    if (db.exec("BEGIN IMMEDIATE") && db.exec(sql.constData()) && db.exec("COMMIT"))
        return true;
    if (error)
        *error = db.errorMessage();
    db.exec("ROLLBACK");
    return false;
}

QByteArray versionStamp()
{
    return QByteArrayLiteral("INSERT OR REPLACE INTO DBinfo (Name, Value) VALUES ('SchemaVersion', '") +
           QByteArray::number(kSchemaVersion) + QByteArrayLiteral("');\nPRAGMA user_version = ") +
           QByteArray::number(kSchemaVersion) + ';';
}

} // namespace

bool createSchema(Database& db)
{
    return runInTransaction(db, QByteArray(kCreateTables) + kCreateOrigins + kCreateDerived + versionStamp());
}

int storedSchemaVersion(Database& db)
{
    Statement query = db.prepare("SELECT Value FROM DBinfo WHERE Name = 'SchemaVersion'");
    if (!query.isValid() || query.step() != SQLITE_ROW)
        return 0;
    return query.text(0).toInt();
}

bool upgradeSchema(Database& db, int fromVersion, QString* error)
{
    QByteArray steps;
    if (fromVersion < 2)
        steps += kUpgradeFrom1;
    // Disks of an older catalogue have no origin: a rescan looks for them by serial.
    if (fromVersion < 3) {
        steps += kCreateOrigins;
        steps += kCreateSizeIndex;
    }
    if (fromVersion < 4)
        steps += kUpgradeFrom3;
    auto fail = [&] {
        if (error && error->isEmpty())
            *error = db.errorMessage();
        db.exec("ROLLBACK");
        return false;
    };
    if (!db.exec("BEGIN IMMEDIATE"))
        return fail();
    if (!db.exec(steps.constData()))
        return fail();
    if (fromVersion < 4) {
        std::vector<std::int64_t> disks;
        {
            Statement query = db.prepare("SELECT CDID FROM CDs ORDER BY CDID");
            if (!query.isValid())
                return fail();
            int rc;
            while ((rc = query.step()) == SQLITE_ROW)
                disks.push_back(query.int64(0));
            if (rc != SQLITE_DONE)
                return fail();
        }
        // Rows of a disk that is no longer in CDs are linked too, so that no
        // row is left unlinked.
        {
            Statement query = db.prepare("SELECT DISTINCT CDID FROM Files WHERE CDID NOT IN (SELECT CDID FROM CDs)");
            if (!query.isValid())
                return fail();
            int rc;
            while ((rc = query.step()) == SQLITE_ROW)
                disks.push_back(query.int64(0));
            if (rc != SQLITE_DONE)
                return fail();
        }
        for (const std::int64_t cdid : disks) {
            ParentLinks links(db, cdid);
            if (!links.linkPending(error))
                return fail();
        }
    }
    if (!db.exec(versionStamp().constData()) || !db.exec("COMMIT"))
        return fail();
    return true;
}

bool hasBaseTables(Database& db)
{
    for (const char* columns : {"SELECT CDID, CDSerial, CDLabel, CustomLable FROM CDs LIMIT 0",
                                "SELECT ID, CDID, Name, Date, FullPath, Type, Size FROM Files LIMIT 0",
                                "SELECT Name, Value FROM DBinfo LIMIT 0"}) {
        if (!db.prepare(columns).isValid())
            return false;
    }
    return true;
}

bool hasMainTables(Database& db)
{
    return hasMainTableColumns(db.handle());
}

QString missingDerivedObjects(Database& db)
{
    QStringList missing;
    for (const std::string& name : missingDerivedObjectNames(db.handle()))
        missing << QString::fromStdString(name);
    return missing.join(QLatin1String(", "));
}

bool rebuildDerivedObjects(Database& db, QString* error)
{
    return runInTransaction(db, QByteArray(kDropDerived) + kCreateDerived +
                                    "INSERT INTO FileNames (FileNames) VALUES ('rebuild');",
                            error);
}

} // namespace orvandel
