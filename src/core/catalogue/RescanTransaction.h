#pragma once

#include "core/catalogue/ReadingChoices.h"
#include "core/catalogue/Records.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvandel {

class Catalogue;
class Statement;

// One difference between a disk's stored entries and a new listing of it.
struct EntryChange {
    enum class Kind { Added, Removed, Changed };
    Kind kind = Kind::Added;
    QString fullPath;
};

struct RescanCounts {
    std::int64_t added = 0;
    std::int64_t removed = 0;
    std::int64_t changed = 0; // the same path with another size, date or type
};

// Replaces one disk's entries with a new listing in one write transaction of
// its own connection. The transaction begins when the object is made, so
// from then on no other program can change the catalogue; until commit()
// every other connection keeps seeing the old entries (they stay
// searchable), and an object destroyed without a successful commit() leaves
// every row exactly as it was. Entries whose path and values stay keep their
// rows (and their IDs); only the differences are written, so a rescan costs
// what changed plus one pass over the old rows.
//
// Memory: the old rows' paths, dates and sizes (as UTF-8, back to back),
// and the added and changed rows. The disk's link rows are written anew
// from the listing (see LinkTables.h), for kept rows too: a link's device
// number is only comparable with those met by the same walk.
class RescanTransaction {
public:
    // Begins the transaction on catalogue, waiting a moment for another
    // program's write to end. nullopt, with *error saying why, when the disk
    // is not there or the catalogue cannot be written now (another program
    // holds it: the reason says so).
    static std::unique_ptr<RescanTransaction> begin(Catalogue& catalogue, DiskId cdid, QString* error);

    // Reads the disk's stored entries for compare(); until it returns,
    // compare() must not be called. False, with lastError(), when they
    // cannot be read. Apart from begin() so that the new listing can be
    // walked meanwhile.
    bool loadStoredEntries();
    ~RescanTransaction();
    RescanTransaction(const RescanTransaction&) = delete;
    RescanTransaction& operator=(const RescanTransaction&) = delete;

    // Compares one row of the new listing with the stored entries.
    void compare(NewEntry&& row);

    // The choices the new listing was read with, which commit() keeps with
    // the disk. Called before loadStoredEntries(). When details were read
    // and the disk's rows were stored without (or the reverse), the entries
    // that stay the same take the details of the new listing too.
    void keepReadingChoices(const ReadingChoices& choices, bool detailsChanged);

    // Whether the new listing told which files are links (see
    // WalkSummary::linksRecorded); commit() marks the disk so. Where the
    // stored entries told, a file that became a symbolic link, or a link
    // that became a file, is a changed entry.
    void setLinksRecorded(bool recorded) { m_linksRecorded = recorded; }

    // Writes the differences, the links of every listed row, the volume
    // label (when not empty), the origin, the reading choices when given and
    // the disk's completeness, and commits. False, with lastError(), when
    // anything fails: then nothing of it stays.
    bool commit(const QString& volumeLabel, const DiskOrigin& origin);

    // What commit() writes (or wrote): the counts, and every change with its
    // path, removed entries first, then changed, then added in listing order.
    RescanCounts counts() const;
    std::vector<EntryChange> changes() const;
    QString lastError() const { return m_error; }

private:
    struct StoredEntry {
        std::int64_t id = 0;
        std::int64_t size = 0;
        std::size_t path = 0; // where the path starts in m_texts; the date follows it
        std::uint32_t pathLength = 0;
        std::uint32_t dateLength = 0;
        EntryType type = EntryType::File;
        bool listed = false;
        bool symbolicLink = false; // as recorded, when the disk's links were
    };
    RescanTransaction(Catalogue& catalogue, std::int64_t cdid);
    bool fail();
    QByteArrayView pathOf(const StoredEntry& entry) const;
    QByteArrayView dateOf(const StoredEntry& entry) const;

    Catalogue& m_catalogue;
    std::int64_t m_cdid = 0;
    bool m_open = false;
    std::vector<StoredEntry> m_stored;
    std::string m_texts;
    QHash<QByteArrayView, std::size_t> m_byPath; // views into m_texts, to indexes of m_stored
    std::string m_rowText; // the compared row's path or date as UTF-8
    std::vector<NewEntry> m_added;
    std::vector<std::pair<std::int64_t, NewEntry>> m_changed;
    std::optional<ReadingChoices> m_choices;
    bool m_detailsChanged = false;
    // With m_detailsChanged: entries that stay, with the details read now.
    std::vector<std::pair<std::int64_t, NewEntry>> m_detailed;
    std::vector<std::pair<std::int64_t, LinkIdentity>> m_keptLinks; // links among the rows that stay as they are
    bool m_storedLinksKnown = false; // the disk's links were recorded when it was last read
    bool m_linksRecorded = false;
    QString m_error;
};

} // namespace orvandel
