#pragma once

#include "core/catalogue/ProgramPlaces.h"

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

namespace orvandel {

// Opening the catalogue for a plain search without Qt (finding it is
// ProgramPlaces.h's). It answers only where its answer is certainly the one
// the full program would reach; nullptr hands the run to the full program,
// which creates, upgrades, repairs or refuses with its messages.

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
