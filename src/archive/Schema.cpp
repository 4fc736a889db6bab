#include "archive/Schema.h"

namespace orvandel {

namespace {

// CDID and ID use AUTOINCREMENT so that a key is never handed out twice, even
// after the disk that had it was removed: a stale key must never name another
// disk. The FullPath index orders without regard to letter case; a directory's
// path is a prefix of its contents' paths, so its row always sorts first.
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
CREATE INDEX FilesByDiskPath ON Files (CDID, FullPath COLLATE NOCASE);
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
