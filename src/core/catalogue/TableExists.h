#pragma once

#include "core/catalogue/Sqlite.h"

namespace orvandel {

// True when the catalogue holds a table of this name. The tables made the
// first time something is stored in them (checksums, links, what is inside
// files) are asked for this way before they are read.
bool hasTable(const Database& db, const char* name);

} // namespace orvandel
