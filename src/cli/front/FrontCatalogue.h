#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

namespace orvandel {

// Finding and opening the catalogue for a plain search without Qt. Each
// function answers only where its answer is certainly the one the full
// program would reach; nullopt or nullptr hands the run to the full
// program, which creates, upgrades, repairs or refuses with its messages.

// path made absolute against currentDirectory and cleaned as QDir::cleanPath
// cleans it ("." and empty parts dropped, ".." taking the part before it);
// nullopt when ".." would climb above the root.
std::optional<std::string> cleanAbsolutePath(std::string_view path, std::string_view currentDirectory);

// The catalogue used when no --archive is given (see defaultCatalogueDirectory):
// beside the program unless it is installed or its directory cannot be
// written, else in the user's data directory, from XDG_DATA_HOME or HOME
// (either may be null). nullopt when the environment leaves it unclear.
std::optional<std::string> defaultCataloguePath(std::string_view applicationDirectory, const char* xdgDataHome,
                                                const char* home);

// Owns an open catalogue connection.
struct CatalogueConnection {
    sqlite3* db = nullptr;
    CatalogueConnection() = default;
    explicit CatalogueConnection(sqlite3* open) : db(open) {}
    ~CatalogueConnection() { sqlite3_close_v2(db); }
    CatalogueConnection(const CatalogueConnection&) = delete;
    CatalogueConnection& operator=(const CatalogueConnection&) = delete;
};

// Opens the catalogue at path for a search when it is a current catalogue
// the full program would open without a word: a regular, writable file of
// this version, with every table, column and derived object in place and its
// journal in WAL mode. nullptr otherwise.
sqlite3* openForPlainSearch(const std::string& path);

} // namespace orvandel
