/*
 * Searches names through the full-text index. The term's pieces become a MATCH expression, and the
 * query joins each index row to its Files and CDs rows in index rowid order. Each name is then
 * checked for the whole term before the row is passed to onHit. The local Statement wrapper
 * finalizes its prepared statement when it goes out of scope.
 */
#include "core/catalogue/PlainNameSearch.h"

#include "core/catalogue/NameIndexPieces.h"

namespace orvandel {

namespace {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_statement; }
    // The view points into SQLite's row buffer and holds only until the next step or the finalize.
    std::string_view text(int column) const
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return data ? std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                    : std::string_view();
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace

bool searchPlainTerm(sqlite3* db, std::string_view term, const std::function<void(const PlainHit&)>& onHit)
{
    const std::string match = nameIndexMatch(db, quotedIndexPieces(term));
    Statement query(db, "SELECT f.Name, c.CDID, f.Date, f.FullPath, f.Type, f.Size FROM FileNames "
                        "JOIN Files f ON f.ID = FileNames.rowid JOIN CDs c ON c.CDID = f.CDID "
                        "WHERE FileNames MATCH ? ORDER BY FileNames.rowid");
    if (!query.get())
        return false;
    // SQLITE_STATIC is allowed here because match is declared before query and so outlives every
    // step.
    sqlite3_bind_text(query.get(), 1, match.data(), static_cast<int>(match.size()), SQLITE_STATIC);
    const AsciiNameTest name(term);
    // A single hit is reused for every row. Its string views are valid only during the onHit call
    // for that row.
    PlainHit hit;
    int rc;
    while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) {
        // Holding every piece is not yet holding the term in one piece.
        if (!name.holds(query.text(0)))
            continue;
        hit.cdid = sqlite3_column_int64(query.get(), 1);
        hit.date = query.text(2);
        hit.fullPath = query.text(3);
        // Type 0 is EntryType::Directory.
        hit.directory = sqlite3_column_int64(query.get(), 4) == 0;
        hit.size = sqlite3_column_int64(query.get(), 5);
        onHit(hit);
    }
    // Any step result other than SQLITE_DONE is an error, and the hits already handed over stand.
    return rc == SQLITE_DONE;
}

} // namespace orvandel
