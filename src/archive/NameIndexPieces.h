#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace orvandel {

// The MATCH expression for a term's pieces (each already quoted): the pieces
// worth asking the name index (FileNames) for, joined by AND. Asking for every piece makes the index read each
// piece's whole list of names, and a piece as common as "int" is in millions
// of names of a large catalogue; the rarest pieces alone name few
// candidates, and every candidate's name is checked anyway. Each piece is
// counted up to a bound, which costs little whatever the catalogue's size;
// the pieces below it are asked for, and all of them when none is; then
// *common, when given, tells whether none was. A piece in very few names
// bounds the candidates on its own, so the pieces after it are not counted.
// When the index cannot be asked, every piece is asked for.
std::string nameIndexMatch(sqlite3* db, const std::vector<std::string>& pieces, bool* common = nullptr);

} // namespace orvandel
