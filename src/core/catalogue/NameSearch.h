#pragma once

#include "core/catalogue/Records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

namespace orvandel {

class Catalogue;

struct SearchHit {
    EntryRecord entry;
    DiskRecord disk;
};

// What a long list of hits needs of each while it fills: enough to count
// the hit and its bytes and to tell its key (disk and path) from the keys
// of earlier hits. The rest of a row is read when it is shown.
struct HitBrief {
    std::int64_t id = 0;
    QString cdid; // the disk's key as text (DiskId::text()), made once for a run of one disk's hits
    QString fullPath;
    std::int64_t size = 0;
};

// A hit as a search reads it, for a caller that counts and keys a long list
// of hits as they come: the stored bytes, with no text made of them. The
// path's bytes are valid during the call only.
struct HitBytes {
    std::int64_t id = 0;
    DiskId cdid;
    QByteArrayView fullPath; // UTF-8, as stored
    std::int64_t size = 0;
};

// Where a search hands its hits, each as far as its caller needs it: the
// whole row with its disk, a HitBrief, or the stored bytes of a HitBytes.
using HitSink = std::variant<std::function<void(const SearchHit&)>, std::function<void(const HitBrief&)>,
                             std::function<void(const HitBytes&)>>;

// A media detail read while adding a file (see InsideRecords.h).
enum class DetailField { Artist, Album, Title, Camera, DurationMs, Width };

// Which rows a composed search reads, before its caller checks each one:
// every condition must hold. The search turns it into a statement of fixed
// texts with every value bound, so no text of it ever alters the statement.
struct HitFilter {
    // A whole number range, both ends included.
    struct Range {
        std::int64_t low = 0;
        std::int64_t high = std::numeric_limits<std::int64_t>::max();
    };
    // A media detail's text containing text (letter case of A to Z aside).
    struct DetailText {
        DetailField field = DetailField::Artist;
        QString text;
    };
    struct DetailRange {
        DetailField field = DetailField::DurationMs;
        Range range; // milliseconds for a duration, pixels for a width
    };

    // An expression for the name index (quoted three-character pieces joined
    // by AND, OR and brackets); empty when every row is a candidate.
    QString nameIndexMatch;
    std::optional<EntryType> type;
    // Files only, each of a size in every range (bytes).
    std::vector<Range> sizes;
    // The entry lies on one of these disks; nullopt for any disk. An empty
    // list selects no row.
    std::optional<std::vector<DiskId>> disks;
    std::vector<DetailText> detailTexts;
    std::vector<DetailRange> detailRanges;
    // The day a photo was taken lies in each range; days as
    // year * 10000 + month * 100 + day.
    std::vector<Range> taken;
};

// The conditions a filter becomes, beside its name-index match: SQL of
// fixed texts over the entry (f, table Files), with one "?" for each
// element of values, in order. Only the search and a check that no typed
// text reaches a statement need it.
struct ComposedFilter {
    QByteArray conditions; // empty when there are none
    std::vector<std::variant<std::int64_t, QString>> values;
};
ComposedFilter composeFilter(const HitFilter& filter);

// Every entry whose name contains term (letter case aside), with its disk,
// handed to sink as far as sink takes it. The hits come in the order of
// ID whatever the sink. False when the catalogue cannot be read.
bool searchNames(Catalogue& catalogue, const QString& term, const HitSink& sink);

// Every row the filter selects, with its disk, in the order of ID.
bool searchNames(Catalogue& catalogue, const HitFilter& filter, const HitSink& sink);

// The ID, size and UTF-8 name of every file of at least minSize bytes,
// in no particular order; the name's bytes are valid during the call only.
bool fileNamesAndSizes(Catalogue& catalogue, std::int64_t minSize,
                       const std::function<void(std::int64_t id, std::int64_t size, QByteArrayView name)>& onFile);

// The entries with these IDs, with their disks, in ascending order of
// ID, each once; an ID that names no entry is passed over.
bool entriesWithIds(Catalogue& catalogue, std::vector<std::int64_t> ids,
                    const std::function<void(const SearchHit&)>& onHit);

} // namespace orvandel
