#pragma once

#include "archive/Sqlite.h"

namespace orvandel {

// Version of the catalogue layout this program writes. Stored both in DBinfo
// (row "SchemaVersion") and in SQLite's user_version so a newer file is refused
// instead of being misread.
inline constexpr int kSchemaVersion = 1;

// Creates the three tables, their indexes and the DBinfo row in an empty
// database. Returns false, leaving the error in db, when any statement fails.
bool createSchema(Database& db);

// Reads the schema version a catalogue file carries; 0 when the file has no
// DBinfo version (not one of ours).
int storedSchemaVersion(Database& db);

} // namespace orvandel
