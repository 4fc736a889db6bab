#pragma once

#include "core/catalogue/AsciiNameTest.h"

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvandel {


// One hit of a plain search, as its text line shows it.
struct PlainHit {
    std::int64_t cdid = 0;
    std::string_view fullPath;
    std::string_view date;
    bool directory = false;
    std::int64_t size = 0;
};

// Every entry whose name holds term (ASCII, three characters or more), over
// all disks, in the catalogue's order: the rows the name index names, each
// name checked. onHit is called for each. False when the catalogue failed
// partway (sqlite3_errmsg tells why); hits already handed over stand.
bool searchPlainTerm(sqlite3* db, std::string_view term, const std::function<void(const PlainHit&)>& onHit);

} // namespace orvandel
