#pragma once

#include "core/catalogue/SchemaLayout.h"
#include "core/catalogue/Sqlite.h"

#include <QString>

#include <cstdint>

namespace orvandel {

// The index on Size holds the files of this size and more; a statement that
// wants it must carry the term "Size >= 1048576" word for word.
inline constexpr std::int64_t kSizeIndexFrom = 1048576;

// Creates the three tables, their indexes and the DBinfo row in an empty
// database. Returns false, leaving the error in db, when any statement fails.
bool createSchema(Database& db);

// Reads the schema version a catalogue file carries; 0 when the file has no
// DBinfo version (not one of ours).
int storedSchemaVersion(Database& db);

// Brings a catalogue of an older version up to kSchemaVersion in one
// transaction; linking every entry to its folder (version 4) reads and
// writes every row. On failure nothing is changed and the reason is
// returned in *error.
bool upgradeSchema(Database& db, int fromVersion, QString* error);

// True when CDs, Files and DBinfo carry the columns every version has had:
// only then is a file of an older version one of ours to upgrade.
bool hasBaseTables(Database& db);

// True when the four tables carry every column the program reads and writes.
bool hasMainTables(Database& db);

// The derived objects the program relies on: the name index with its two
// triggers and the FilesByDisk and FilesBySize indexes. Empty when all are present and the name
// index answers a query; otherwise names what is missing or damaged.
QString missingDerivedObjects(Database& db);

// Makes the name index, its triggers and the FilesByDisk and FilesBySize indexes anew from the rows, in
// one transaction; nothing changes when it fails (the reason goes to *error).
bool rebuildDerivedObjects(Database& db, QString* error);

} // namespace orvandel
