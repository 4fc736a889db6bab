#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace orvandel {

// The checks of a catalogue's layout, on a bare connection, so the catalogue
// and the Qt-free search front judge a file by the same code.

// True when the four main tables carry every column the program reads and
// writes (kMainTableColumns all compile).
bool hasMainTableColumns(sqlite3* db);

// The names of the derived objects (kDerivedObjects) missing from the file,
// in their order, with "FileNames (damaged)" when the name index is listed
// but cannot be read; empty when every one is in place.
std::vector<std::string> missingDerivedObjectNames(sqlite3* db);

} // namespace orvandel
