/*
 * Finds and opens the catalogue for a plain search using only POSIX calls and the SQLite C API.
 * defaultCataloguePath chooses between the program's own directory and the user's data directory,
 * cleaning paths with cleanAbsolutePath. openForPlainSearch opens a writable file and keeps it
 * only when isCurrentCatalogue finds the expected tables, schema version, columns, derived objects
 * and WAL journal. Any doubt ends in nullopt or nullptr, and the connection returned is the
 * caller's to close, for instance through CatalogueConnection.
 */
#include "FrontCatalogue.h"

#include "archive/SchemaLayout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace orvandel {

namespace {

// stat follows symbolic links, so a link to a regular file counts, while a missing path or a
// directory does not.
bool isRegularFile(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A slash is added only when the directory lacks a trailing one; an empty directory gives "/name".
std::string joined(std::string_view directory, std::string_view name)
{
    std::string path(directory);
    if (path.empty() || path.back() != '/')
        path += '/';
    return path += name;
}

// The first column of a statement's first row as text, or nullopt.
std::optional<std::string> singleText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    std::optional<std::string> value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // A NULL value gives an empty string, which is distinct from nullopt; nullopt means no
        // row, or a statement that would not prepare. The length comes from sqlite3_column_bytes,
        // so text with embedded NUL bytes is kept whole.
        value = text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0))) : std::string();
    }
    sqlite3_finalize(statement);
    return value;
}

// Only preparing is tried. A statement naming a missing table or column fails to prepare, so the
// schema is checked without running anything.
bool compiles(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    const bool ok = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
    sqlite3_finalize(statement);
    return ok;
}

// Each derived object must appear in sqlite_master exactly once with its type and name, and the
// one statement is reset and rebound for each object. After that, kNameIndexProbe must prepare and
// then step to a row or to done.
bool hasDerivedObjects(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = ? AND name = ?", -1, &statement,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    bool all = true;
    for (const DerivedObject& object : kDerivedObjects) {
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, object.type, -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, object.name, -1, SQLITE_STATIC);
        // Once all is false, && skips stepping for the objects that remain.
        all = all && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int64(statement, 0) == 1;
    }
    sqlite3_finalize(statement);
    sqlite3_stmt* probe = nullptr;
    if (all) {
        const int rc = sqlite3_prepare_v2(db, kNameIndexProbe, -1, &probe, nullptr) == SQLITE_OK
                           ? sqlite3_step(probe)
                           : SQLITE_ERROR;
        all = rc == SQLITE_ROW || rc == SQLITE_DONE;
    }
    sqlite3_finalize(probe);
    return all;
}

bool isCurrentCatalogue(sqlite3* db)
{
    // Comparing the optional with a string gives false for nullopt, so a query that fails also
    // rejects the file.
    if (singleText(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('CDs', 'Files', 'DBinfo')") !=
        "3")
        return false;
    if (singleText(db, "SELECT Value FROM DBinfo WHERE Name = 'SchemaVersion'") != std::to_string(kSchemaVersion))
        return false;
    for (const char* columns : kMainTableColumns) {
        if (!compiles(db, columns))
            return false;
    }
    const std::optional<std::string> journal = singleText(db, "PRAGMA journal_mode");
    // Only WAL is accepted, in either letter case.
    return hasDerivedObjects(db) && journal && (*journal == "wal" || *journal == "WAL");
}

} // namespace

std::optional<std::string> cleanAbsolutePath(std::string_view path, std::string_view currentDirectory)
{
    // A relative path is joined to currentDirectory first, and an empty path gives the current
    // directory itself. For example, "a/../b/./c" against "/x" becomes "/x/b/c", while "../.."
    // against "/x" gives nullopt.
    const std::string absolute = !path.empty() && path.front() == '/' ? std::string(path) : joined(currentDirectory, path);
    std::vector<std::string_view> parts;
    std::string_view rest = absolute;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string cleaned;
    for (const std::string_view part : parts)
        (cleaned += '/') += part;
    // When every part is cancelled, as in "/a/..", the result is the root "/".
    return cleaned.empty() ? std::string("/") : cleaned;
}

std::optional<std::string> defaultCataloguePath(std::string_view applicationDirectory, const char* xdgDataHome,
                                                const char* home)
{
    constexpr std::string_view kTemplate = "archive.temp";
    constexpr std::string_view kCatalogue = "archive.mdb";
    const std::string directory(applicationDirectory);
    // The shared directory is ../share/orvandel beside the program, cleaned as if from the root.
    const std::optional<std::string> shared = cleanAbsolutePath(joined(directory, "../share/orvandel"), "/");
    // The program counts as installed only when archive.temp is missing beside it and present in
    // that shared directory.
    const bool installed =
        !isRegularFile(joined(directory, kTemplate)) && shared && isRegularFile(joined(*shared, kTemplate));
    // The catalogue goes beside the program only when it is not installed and this process can
    // write that directory.
    if (!installed && ::access(directory.c_str(), W_OK) == 0)
        return joined(directory, kCatalogue);
    std::string data;
    // An empty XDG_DATA_HOME counts as unset, and then HOME's .local/share is used.
    if (xdgDataHome && *xdgDataHome) {
        data = xdgDataHome;
    } else if (home && *home) {
        data = std::string(home) + "/.local/share";
    }
    // A relative XDG_DATA_HOME is read differently by different Qt versions.
    if (data.empty() || data.front() != '/')
        return std::nullopt;
    data += "/Orvandel/Orvandel";
    const std::optional<std::string> cleaned = cleanAbsolutePath(data, "/");
    // A ".." that climbs above the root also gives nullopt, which leaves the choice to the full
    // program.
    return cleaned ? std::optional<std::string>(joined(*cleaned, kCatalogue)) : std::nullopt;
}

sqlite3* openForPlainSearch(const std::string& path)
{
    // Only an existing regular file is opened; SQLITE_OPEN_READWRITE without SQLITE_OPEN_CREATE
    // never makes a new one.
    if (!isRegularFile(path))
        return nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_db_readonly(db, "main") == 1) {
        // sqlite3_close_v2 accepts the handle even after a failed open, so the connection is
        // closed on every path out.
        sqlite3_close_v2(db);
        return nullptr;
    }
    // The busy timeout is set before the schema queries run, so a catalogue that another process
    // holds is waited for up to kBusyTimeoutMs instead of failing at once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (!isCurrentCatalogue(db)) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

} // namespace orvandel
