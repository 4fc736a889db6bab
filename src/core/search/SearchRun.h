#pragma once

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/NameSearch.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvandel {

// One Find over the whole catalogue, before any of it is shown.
struct SearchRun {
    std::vector<SearchHit> hits; // in the catalogue's order
    bool searched = false;       // false when the catalogue could not be searched (or is not open)
    QString refusal;             // why the term was not searched (too short, a query that cannot be read)
};

struct SearchOptions {
    // A plain term of several words matches names holding them all, in any order.
    bool wordsInAnyOrder = false;
    // How the catalogue's date texts were written, for date:.
    QLocale dateLocale = QLocale::system();
};

// Every entry whose name contains term, over all disks; term is already cleaned.
SearchRun searchCatalogue(Catalogue* catalogue, const QString& term);

// A cleaned term as the search box takes it: a plain term finds exactly
// what searchCatalogue finds, a query (isQueryText) what the query asks.
// A term that is too short or a query that cannot be read is not searched:
// refusal says why (kTermTooShort, or what is wrong and where) and
// searched is false.
SearchRun searchText(Catalogue* catalogue, const QString& cleaned, const SearchOptions& options = {});

// The same search, handing each hit to onHit as it is read, in the
// catalogue's order, and keeping none of them: the run's hits stay empty.
// A search that fails partway (searched false) may have handed some over.
SearchRun searchText(Catalogue* catalogue, const QString& cleaned, const SearchOptions& options,
                     const std::function<void(const SearchHit&)>& onHit);

// The same search again, handing over each hit only as far as a HitBrief;
// a plain term of one word reads no more of the catalogue than that.
SearchRun searchText(Catalogue* catalogue, const QString& cleaned, const SearchOptions& options,
                     const std::function<void(const HitBrief&)>& onHit);

// The same search once more, handing over each hit's stored bytes: what a
// list of a million hits needs to count them and key them as they come.
SearchRun searchText(Catalogue* catalogue, const QString& cleaned, const SearchOptions& options,
                     const std::function<void(const HitBytes&)>& onHit);

// The key of each hit's result row, in the order of hits. The key leads to
// the entry's node in the tree; a key already used by an earlier hit is
// replaced by a provisional one ("#" and the entry's number), so every hit
// stays listed. A node's key starts with its disk's number, so a "#" in
// front can never name a node, and stays readable wherever it shows.
std::vector<QString> resultKeys(const std::vector<SearchHit>& hits);

// Tells, hit by hit as a search's hits come, whether a hit's result key was
// already taken by an earlier hit of the same search (resultKeys gives such
// a hit a provisional key), without keeping the keys: only a hash and a
// position per hit, so a search of a million hits costs a few megabytes.
class ResultKeyCheck {
public:
    // earlierKey(position) is asked for the key of the hit at an earlier
    // position only when two keys' hashes meet, to tell a true repeat from
    // two keys that merely share a hash.
    explicit ResultKeyCheck(std::function<QString(std::size_t position)> earlierKey);
    // True when the next hit, with this key, takes it; false when an earlier
    // hit already has it.
    bool take(const QString& key);
    // The same for the key of a hit on disk cdid at the stored UTF-8 path,
    // without making a text of it unless two hashes meet.
    bool take(DiskId cdid, QByteArrayView fullPath);

private:
    // Eight bytes a slot: the table of a million hits stays small enough
    // that filling it costs little beside reading the hits.
    struct Slot {
        std::uint32_t hash = 0;     // of the key's UTF-8 bytes; its lower bits pick the slot
        std::uint32_t position = 0; // the hit's position plus one; 0 marks a free slot
    };
    void grow();
    // take() for the key whose UTF-8 bytes are in m_bytes; key() makes its
    // text, asked for only when an earlier hit's hash is the same.
    template <typename MakeKey>
    bool takeBytes(const MakeKey& key);

    std::function<QString(std::size_t)> m_earlierKey;
    std::string m_bytes; // the key being taken, as UTF-8
    std::vector<Slot> m_slots;
    std::size_t m_taken = 0;  // keys held
    std::size_t m_next = 0;   // position of the next hit
};

// The status line during and after the search.
QString foundText(qsizetype count);
// position of count rows made so far, totalBytes the size of those before position.
QString collectingText(qsizetype position, qsizetype count, std::int64_t totalBytes);
inline constexpr const char* kSearchFailed =
    QT_TRANSLATE_NOOP("SearchRun", "The catalogue could not be searched.");

} // namespace orvandel
