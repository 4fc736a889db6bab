#pragma once

#include "core/catalogue/NameSearch.h"
#include "core/catalogue/Records.h"
#include "core/search/StoredDate.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace orvandel {

// True when a cleaned term is a query: it holds "*", "?" or ":", which no
// name on the disks this program catalogues can hold, so a plain term never
// changes meaning.
bool isQueryText(const QString& cleaned);

// What a search asks of an entry. Every part must hold; texts compare
// without regard to letter case (Unicode case folding, as Find compares).
struct SearchQuery {
    struct SizeRange {
        std::int64_t low = 0; // bytes, both ends included
        std::int64_t high = std::numeric_limits<std::int64_t>::max();
    };
    struct DayRange {
        int low = 0; // days as year * 10000 + month * 100 + day, both ends included
        int high = 99991231;
    };

    QStringList words;                 // the name contains each (a plain term is one word, spaces and all)
    QStringList patterns;              // the whole name matches each: "*" any run, "?" one character
    QStringList excluded;              // the name holds none of these (a text, or a pattern with * or ?)
    std::vector<QStringList> extensions; // per ext: filter, the name ends in "." and one of these
    std::vector<SizeRange> sizes;      // files only
    std::vector<DayRange> days;        // the stored date text, read back into a day
    std::optional<EntryType> type;
    QStringList disks;                 // the disk's label or custom label contains each
    QStringList folders;               // the entry's folder (its path without the name) contains each

    // Media details read while adding (artist:, album:, title:, camera:,
    // taken:, duration:, width:); an entry without details matches none.
    struct DetailText {
        DetailField field = DetailField::Artist;
        QString text; // contained, letter case of A to Z aside
    };
    struct DetailRange {
        DetailField field = DetailField::DurationMs;
        std::int64_t low = 0; // both ends included; milliseconds for a duration, pixels for a width
        std::int64_t high = std::numeric_limits<std::int64_t>::max();
    };
    std::vector<DetailText> detailTexts;
    std::vector<DetailRange> detailRanges;
    std::vector<DayRange> taken; // the day a photo was taken
};

// A query that could not be read: what is wrong and where (a 1-based
// character position in the cleaned term).
struct QueryError {
    QString message;
    qsizetype position = 0;
};

// Reads a cleaned term. A plain term (see isQueryText) becomes one word,
// or with wordsInAnyOrder one word per space-separated piece; it must be
// searchable (isSearchableTerm) or kTermTooShort is the error. A query is
// split at spaces into words, patterns, "-" exclusions and filters (ext:,
// size:, date:, type:, disk:, path:, and for media details artist:, album:,
// title:, camera:, taken:, duration:, width:); nothing is searched when it holds
// no word, pattern or filter, or a filter it cannot read.
struct ParsedQuery {
    std::optional<SearchQuery> query;
    QueryError error; // set when query is empty
};
ParsedQuery parseSearchText(const QString& cleaned, bool wordsInAnyOrder = false);

// A query turned into rows to read and a check for each row read. The rows
// are those of a HitFilter, which the catalogue's name search reads with
// the query's values bound; the check does what the filter cannot (letter case in every alphabet,
// whole-name patterns, exclusions, folders and dates).
class CompiledQuery {
public:
    // disks are every disk of the catalogue, for disk:.
    CompiledQuery(SearchQuery query, const std::vector<DiskRecord>& disks, const QLocale& dateLocale = QLocale::system());

    // False when no row can match (disk: names no disk), so nothing needs reading.
    bool canMatch() const { return m_canMatch; }
    const HitFilter& filter() const { return m_filter; }
    bool matches(const SearchHit& hit) const;

private:
    SearchQuery m_query;
    HitFilter m_filter;
    StoredDateReader m_dates;
    bool m_canMatch = true;
};

// A number of bytes as size: writes it: digits, an optional fraction and an
// optional unit b, kb, mb, gb or tb (powers of 1024, as sizes are shown;
// k, m, g and t alone too, any letter case); nullopt for anything else.
std::optional<std::int64_t> readSizeAmount(const QString& text);

// True when name, case folded, matches the wildcard pattern over its whole length.
bool matchesWildcard(QStringView name, QStringView pattern);

} // namespace orvandel
