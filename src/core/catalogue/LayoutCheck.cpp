/*
 * Judges a catalogue file's layout on a bare sqlite3 connection, only preparing and reading
 * statements. Columns are checked by compiling each statement in kMainTableColumns, since
 * preparing fails when a named table or column is absent. Derived objects are looked up by type
 * and name in sqlite_master, and the name index is probed by actually stepping kNameIndexProbe.
 */
#include "core/catalogue/LayoutCheck.h"

#include "core/catalogue/SchemaLayout.h"

#include <algorithm>

namespace orvandel {

namespace {

bool compiles(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    // The statement is only prepared, never stepped. Finalizing a null statement after a failed
    // prepare does nothing.
    const bool ok = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
    sqlite3_finalize(statement);
    return ok;
}

} // namespace

bool hasMainTableColumns(sqlite3* db)
{
    return std::all_of(std::begin(kMainTableColumns), std::end(kMainTableColumns),
                       [db](const char* columns) { return compiles(db, columns); });
}

std::vector<std::string> missingDerivedObjectNames(sqlite3* db)
{
    std::vector<std::string> missing;
    sqlite3_stmt* statement = nullptr;
    const bool prepared = sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = ? AND name = ?", -1,
                                             &statement, nullptr) == SQLITE_OK;
    // If the lookup could not be prepared, present stays false, so every derived object is
    // reported missing.
    for (const DerivedObject& object : kDerivedObjects) {
        bool present = false;
        if (prepared) {
            // The statement is reset so it can be bound and stepped again for each object.
            sqlite3_reset(statement);
            sqlite3_bind_text(statement, 1, object.type, -1, SQLITE_STATIC);
            sqlite3_bind_text(statement, 2, object.name, -1, SQLITE_STATIC);
            present = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int64(statement, 0) == 1;
        }
        if (!present)
            missing.emplace_back(object.name);
    }
    sqlite3_finalize(statement);
    // The probe runs only when FileNames is listed. ROW and DONE both mean the index can be read;
    // any other code adds the damaged marker after the missing names.
    if (std::find(missing.begin(), missing.end(), "FileNames") == missing.end()) {
        sqlite3_stmt* probe = nullptr;
        const int rc = sqlite3_prepare_v2(db, kNameIndexProbe, -1, &probe, nullptr) == SQLITE_OK ? sqlite3_step(probe)
                                                                                                  : SQLITE_ERROR;
        sqlite3_finalize(probe);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            missing.emplace_back("FileNames (damaged)");
    }
    return missing;
}

} // namespace orvandel
