#include "archive/Schema.h"

namespace orvandel {

namespace {

// CDID and ID use AUTOINCREMENT so that a key is never handed out twice, even
// after the disk that had it was removed: a stale key must never name another
// disk. Files is indexed by disk only, which keeps appends during a walk
// cheap; one disk's rows are ordered when they are read.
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
constexpr const char* kCreateSchema = R"sql(
BEGIN;
CREATE TABLE CDs (
    CDID        INTEGER PRIMARY KEY AUTOINCREMENT,
    CDSerial    INTEGER NOT NULL UNIQUE,
    CDLabel     TEXT    NOT NULL DEFAULT '',
    CustomLable TEXT    NOT NULL DEFAULT ''
);
CREATE TABLE Files (
    ID       INTEGER PRIMARY KEY AUTOINCREMENT,
    CDID     INTEGER NOT NULL REFERENCES CDs(CDID) DEFERRABLE INITIALLY DEFERRED,
    Name     TEXT    NOT NULL,
    Date     TEXT    NOT NULL DEFAULT '',
    FullPath TEXT    NOT NULL,
    Type     INTEGER NOT NULL,
    Size     INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX FilesByDisk ON Files (CDID);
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
CREATE TABLE DBinfo (
    Name  TEXT PRIMARY KEY,
    Value TEXT
);
INSERT INTO DBinfo (Name, Value) VALUES ('SchemaVersion', '1');
PRAGMA user_version = 1;
COMMIT;
)sql";

} // namespace

bool createSchema(Database& db)
{
    if (db.exec(kCreateSchema))
        return true;
    db.exec("ROLLBACK");
    return false;
}

int storedSchemaVersion(Database& db)
{
    Statement query = db.prepare("SELECT Value FROM DBinfo WHERE Name = 'SchemaVersion'");
    if (!query.isValid() || query.step() != SQLITE_ROW)
        return 0;
    return query.text(0).toInt();
}

} // namespace orvandel
