/*
 * Turns a literal text into quoted three-character pieces for the FTS5 name index and builds its
 * MATCH expression. quotedIndexPieces cuts the text into pieces; nameIndexMatch passes them
 * through rarePieces, which counts each piece's names in FileNames up to a bound, and joins the
 * pieces kept with AND.
 */
#include "core/catalogue/NameIndexPieces.h"

#include "core/text/TerminalText.h"

#include <algorithm>
#include <cstdint>

namespace orvandel {

namespace {

// On a failed prepare or step every piece is returned and *common is left unset. Example: counts
// of 10000, then 100: the first is dropped (not below 4096), the second kept, and counting stops
// since 100 is below 256.
std::vector<std::string> rarePieces(sqlite3* db, const std::vector<std::string>& pieces, bool* common)
{
    constexpr int kCommonPiece = 4096;
    constexpr int kFewNames = 256;
    if (pieces.size() <= 1 && !common)
        return pieces;
    sqlite3_stmt* probe = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM (SELECT rowid FROM FileNames WHERE FileNames MATCH ? LIMIT ?)",
                           -1, &probe, nullptr) != SQLITE_OK) {
        sqlite3_finalize(probe);
        return pieces;
    }
    std::vector<std::string> rare;
    for (const std::string& piece : pieces) {
        sqlite3_reset(probe);
        sqlite3_bind_text(probe, 1, piece.data(), static_cast<int>(piece.size()), SQLITE_STATIC);
        // The LIMIT inside the subquery caps each count at kCommonPiece, so a piece in millions of
        // names costs no more to count than one in 4096.
        sqlite3_bind_int64(probe, 2, kCommonPiece);
        if (sqlite3_step(probe) != SQLITE_ROW) {
            sqlite3_finalize(probe);
            return pieces;
        }
        const std::int64_t names = sqlite3_column_int64(probe, 0);
        if (names < kCommonPiece)
            rare.push_back(piece);
        if (names < kFewNames)
            break;
    }
    sqlite3_finalize(probe);
    if (common)
        *common = rare.empty();
    return rare.empty() ? pieces : rare;
}

} // namespace

std::vector<std::string> quotedIndexPieces(std::string_view utf8)
{
    // Where each character starts. A byte that starts no valid sequence
    // counts as one character: a term never holds one, and every
    // candidate's name is checked after the index anyway.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < utf8.size();) {
        starts.push_back(at);
        // Advancing at least one byte ends the loop even at a byte that starts no valid sequence.
        at += std::max<std::size_t>(utf8SequenceAt(utf8, at), 1);
    }
    starts.push_back(utf8.size());
    std::vector<std::string> pieces;
    // A piece runs from starts[i] to starts[i+3]: "abcd" has starts 0 to 4 and gives "abc" and
    // "bcd".
    for (std::size_t i = 0; i + 3 < starts.size(); ++i) {
        std::string piece = "\"";
        for (const char c : utf8.substr(starts[i], starts[i + 3] - starts[i])) {
            if (c == '"')
                piece += '"';
            piece += c;
        }
        piece += '"';
        if (std::find(pieces.begin(), pieces.end(), piece) == pieces.end())
            pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::string nameIndexMatch(sqlite3* db, const std::vector<std::string>& pieces, bool* common)
{
    std::string match;
    for (const std::string& piece : rarePieces(db, pieces, common)) {
        if (!match.empty())
            match += " AND ";
        match += piece;
    }
    return match;
}

} // namespace orvandel
