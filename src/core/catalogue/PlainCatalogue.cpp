/*
 * Opens a catalogue for the Qt-free search only after checks show it is a current one: a regular
 * file, opened read-write and not fallen back to read-only, with its busy timeout set before the
 * checks run. The checks then ask for all three main tables, the stored schema version, the main
 * columns, every derived object and a WAL journal. Any failed step closes the connection and
 * returns nullptr, so the full program takes the run.
 */
#include "core/catalogue/PlainCatalogue.h"

#include "core/catalogue/LayoutCheck.h"
#include "core/catalogue/SchemaLayout.h"

#include <sys/stat.h>
#include <unistd.h>

namespace orvandel {

namespace {

bool isRegularFile(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The first column of a statement's first row as text, or nullopt.
std::optional<std::string> singleText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    std::optional<std::string> value;
    // When prepare fails the statement stays null and finalizing it does nothing, so a bad query
    // and a query with no row both give nullopt.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // A NULL column gives an empty string, not nullopt, so a NULL Value is told apart from a
        // missing row.
        value = text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0))) : std::string();
    }
    sqlite3_finalize(statement);
    return value;
}

bool isCurrentCatalogue(sqlite3* db)
{
    // A nullopt result compares unequal to "3", so a failed count also rejects the catalogue.
    if (singleText(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('CDs', 'Files', 'DBinfo')") !=
        "3")
        return false;
    // The version is compared as text, so a stored "07" does not match a kSchemaVersion of 7.
    if (singleText(db, "SELECT Value FROM DBinfo WHERE Name = 'SchemaVersion'") != std::to_string(kSchemaVersion))
        return false;
    if (!hasMainTableColumns(db))
        return false;
    const std::optional<std::string> journal = singleText(db, "PRAGMA journal_mode");
    return missingDerivedObjectNames(db).empty() && journal && (*journal == "wal" || *journal == "WAL");
}

} // namespace

sqlite3* openForPlainSearch(const std::string& path)
{
    if (!isRegularFile(path))
        return nullptr;
    sqlite3* db = nullptr;
    // The flags lack SQLITE_OPEN_CREATE, so a missing file is not created. A file SQLite could
    // only open read-only is refused as well.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_db_readonly(db, "main") == 1) {
        // The handle is closed even after a failed open, because SQLite may hand one back on
        // error.
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Set before the checks, so their queries wait on another connection's lock instead of failing
    // at once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (!isCurrentCatalogue(db)) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

} // namespace orvandel
