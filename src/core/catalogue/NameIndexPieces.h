#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvandel {

// A literal text's pieces for the name index (FileNames, trigram): each run
// of three characters of the UTF-8 text, first occurrences only, in order,
// each written as an FTS5 string (between double quotes, a double quote
// inside doubled), so that every character of a name a user types, quotes,
// "%", "_", "'", brackets and words such as AND or NEAR alike, is asked for
// as itself and nothing reads as index syntax. None for a text shorter than
// three characters. The catalogue's search, its queries and the command
// line's front all take their pieces from here, so they ask the index alike.
std::vector<std::string> quotedIndexPieces(std::string_view utf8);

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
