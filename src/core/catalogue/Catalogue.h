#pragma once

#include "core/catalogue/Records.h"
#include "core/catalogue/Sqlite.h"

#include <QString>

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace orvandel {

class Catalogue;
class ParentLinks;
class InsideWriter;
class LinkWriter;
class RescanTransaction;

// Streams one disk's entries ordered by FullPath (letter case ignored), so a
// directory always arrives before anything inside it. Valid while its
// catalogue stays open.
class EntryCursor {
public:
    // Number of rows the cursor will deliver, known before the first row.
    std::int64_t count() const { return m_count; }
    // Fills row with the next entry; false at the end or on a read error
    // (failed() tells which).
    bool next(EntryRecord& row);
    bool failed() const { return m_failed; }

private:
    friend class Catalogue;
    Statement m_query;
    QString m_cdid;
    std::int64_t m_count = 0;
    bool m_failed = false;
};

// Appends one disk's entries. Rows are written inside a transaction that
// commit() closes (and a new one opens), so the walk decides how often its
// work becomes durable; whatever is not committed when the writer is
// destroyed is committed then. The name index receives each transaction's
// rows in one statement just before it commits, so a committed row is
// always searchable. Each row is linked to its folder's row (Parent) as it
// is stored; a folder is best stored before what it holds.
class EntryWriter {
public:
    EntryWriter(EntryWriter&&) noexcept;
    ~EntryWriter();

    bool add(const NewEntry& entry);
    // Makes the rows added so far durable. With markDiskComplete the disk
    // row is marked complete in the same transaction, so a disk is complete
    // exactly when all its rows are stored.
    bool commit(bool markDiskComplete = false);
    // Has the commit that marks the disk complete also mark its links as
    // recorded (see LinkTables.h): every row told which files are links.
    void markLinksRecorded() { m_markLinks = true; }
    // Rows that reached the file: counted at each successful commit only.
    std::int64_t committedRows() const { return m_committedRows; }
    QString lastError() const { return m_error; }
    StoreFailure lastFailure() const { return m_failure; }

private:
    friend class Catalogue;
    EntryWriter(Database& db, std::int64_t cdid);
    bool flushBuffer();
    void forgetStoredPaths();
    void noteEngineFailure();
    bool storeInside(std::int64_t firstId);
    bool storeLinks(std::int64_t firstId);

    // Rows travel to the engine several to a statement: each statement has a
    // fixed cost (and updates the key sequence once) whatever its row count.
    static constexpr std::size_t kRowsPerStatement = 64;

    Database* m_db = nullptr;
    Statement m_insert;     // one row
    Statement m_insertMany; // kRowsPerStatement rows
    std::vector<NewEntry> m_buffer;
    std::vector<std::int64_t> m_bufferParents; // Parent of each buffered row
    QSet<QString> m_bufferedFolders;           // paths of the buffered directories
    std::unique_ptr<ParentLinks> m_links;
    Statement m_index;
    Statement m_markComplete;
    std::unique_ptr<InsideWriter> m_inside; // made for the first row that carries something read inside it
    std::unique_ptr<LinkWriter> m_linkRows; // made for the first row that is a link
    std::int64_t m_cdid = 0;
    std::int64_t m_firstUnindexed = 0; // ID of the first row not yet in the name index, 0 when none
    std::int64_t m_rowsInTransaction = 0;
    std::int64_t m_committedRows = 0;
    bool m_inTransaction = false;
    bool m_markLinks = false;
    QString m_error;
    StoreFailure m_failure = StoreFailure::None;
};

struct SearchHit {
    EntryRecord entry;
    DiskRecord disk;
};

// What a long list of hits needs of each while it fills: enough to count
// the hit and its bytes and to tell its key (disk and path) from the keys
// of earlier hits. The rest of a row is read when it is shown.
struct HitBrief {
    std::int64_t id = 0;
    QString cdid;
    QString fullPath;
    std::int64_t size = 0;
};

// A hit as a search reads it, for a caller that counts and keys a long list
// of hits as they come: the stored bytes, with no text made of them. The
// path's bytes are valid during the call only.
struct HitBytes {
    std::int64_t id = 0;
    std::int64_t cdid = 0;
    QByteArrayView fullPath; // UTF-8, as stored
    std::int64_t size = 0;
};

// Which rows a composed search reads, before its caller checks each one.
// The statement is made only of fixed texts: conditions is SQL written by
// the program over the entry (f, table Files) and its disk (c, table CDs),
// with one "?" for each element of values, in order; nameIndexMatch is
// bound as a parameter too.
struct HitFilter {
    // An expression for the name index (quoted three-character pieces joined
    // by AND, OR and brackets); empty when every row is a candidate.
    QString nameIndexMatch;
    QByteArray conditions; // empty when there are none
    std::vector<std::variant<std::int64_t, QString>> values;
};

// The catalogue file and every statement the program runs on it. All values
// travel as bound parameters, so any text a user types (labels, search terms)
// is stored and matched exactly as typed and never alters a statement.
class Catalogue {
public:
    // Called with a message for the user before the catalogue is changed
    // to repair it; the repair follows when the call returns.
    using RepairNotice = std::function<void(const QString& message)>;

    // Opens an existing catalogue for reading and writing. A file that is
    // missing, a folder, not a catalogue, damaged, locked, from a newer
    // version or read-only is refused with a reason in *error and left byte
    // for byte as it was. A catalogue of an older version is upgraded in one
    // transaction (refused, unchanged, when that fails). When only the name
    // index, its triggers or the FilesByDisk and FilesBySize indexes are missing or broken they are made
    // anew from the rows after notice() was told (refused when that fails).
    // Returns null on refusal.
    // upgrading() is told, with a message for the user, before an upgrade
    // starts (it reads and writes every row of a large catalogue).
    // When failure is given, it is told what kind of fault refused the file
    // (Busy when another program held it too long).
    static std::unique_ptr<Catalogue> open(const QString& path, QString* error, const RepairNotice& notice = {},
                                           const RepairNotice& upgrading = {}, StoreFailure* failure = nullptr);

    // Writes a new empty catalogue at path, which must not exist yet. The file
    // appears under its name only once it is complete.
    static bool createEmpty(const QString& path, QString* error);

    // Writes a new empty catalogue at path, which must not exist yet: a copy
    // of the template, byte for byte, when that is a sound catalogue, else
    // one made from the schema. The file appears under its name only once it
    // is complete.
    static bool createFromTemplate(const QString& path, const QString& templatePath, QString* error);

    // True when the file opens and passes SQLite's integrity check.
    static bool isSoundFile(const QString& path);

    // Opens path, creating it first when it does not exist (createFromTemplate).
    static std::unique_ptr<Catalogue> openOrCreate(const QString& path, const QString& templatePath,
                                                   QString* error, const RepairNotice& notice = {},
                                                   const RepairNotice& upgrading = {},
                                                   StoreFailure* failure = nullptr);

    ~Catalogue();

    const QString& path() const { return m_path; }
    QString lastError() const { return m_db.errorMessage(); }
    // What kind of fault the last failed call met: busy, full, read-only...
    StoreFailure lastFailure() const { return m_db.failure(); }

    // Releases the file (it may then be moved or replaced) and opens it again.
    void close();
    bool reopen(QString* error);
    bool isOpen() const { return m_db.isOpen(); }
    // A number that changes whenever another connection, in this program
    // or another, has committed a change to the file since the last call;
    // this connection's own commits leave it as it was. One cheap read of
    // the journal's header, fit for a timer. nullopt when it cannot be read.
    std::optional<std::int64_t> dataVersion();
    // Makes the statement now running on this connection stop with a failure
    // as soon as it can. The one call that may come from another thread: a
    // newer search stops an older one running on a worker's connection.
    void interrupt() const;

    // Every disk in ascending order of its serial, negative serials first.
    bool disks(std::vector<DiskRecord>& out);
    // Reads DBinfo; true when the catalogue carries it.
    bool touchInfo();
    // How many disks carry this serial; nullopt when the catalogue cannot be read.
    std::optional<int> countSerial(std::int32_t serial);
    // The disk carrying this serial into found (reset when there is none);
    // false when the catalogue cannot be read.
    bool diskWithSerial(std::int32_t serial, std::optional<DiskRecord>& found);
    // The same for the disk with this CDID, and for the disk whose origin
    // has this identity (never matched by an empty one).
    bool diskWithKey(const QString& cdid, std::optional<DiskRecord>& found);
    bool diskWithIdentity(const QString& identity, std::optional<DiskRecord>& found);
    // Where a disk was read from; found is reset when that was not recorded
    // (a disk of an older catalogue). False when the catalogue cannot be read.
    bool diskOrigin(const QString& cdid, std::optional<DiskOrigin>& found);
    bool setDiskOrigin(const QString& cdid, const DiskOrigin& origin);
    // Stores a disk and returns the CDID the engine gave it; nullopt when the
    // row was refused (for example a serial already present). A disk stored
    // as not complete becomes complete through its entry writer's last commit.
    std::optional<QString> addDisk(std::int32_t serial, const QString& label, const QString& customLabel,
                                   bool complete = true);
    std::optional<EntryWriter> entryWriter(const QString& cdid);
    enum class EntryOrder {
        ByPath,   // FullPath without regard to letter case: a directory before its contents
        AsStored, // the order the rows were stored in (a walk stores breadth-first)
    };
    std::optional<EntryCursor> diskEntries(const QString& cdid, EntryOrder order = EntryOrder::ByPath);
    // The entries directly inside folder (an entry's ID; 0: the top of the
    // disk), in the order they were stored, each with whether anything lies
    // below it (a directory; a file is never looked below). Reads those rows only.
    bool folderEntries(const QString& cdid, std::int64_t folder, std::vector<FolderEntry>& out);
    // Every entry whose name contains term, with its disk.
    bool search(const QString& term, const std::function<void(const SearchHit&)>& onHit);
    // The same hits in the same order, each read only as far as a HitBrief.
    bool searchBriefly(const QString& term, const std::function<void(const HitBrief&)>& onHit);
    // The same hits in the same order again, as the stored bytes of a HitBytes.
    bool searchBytes(const QString& term, const std::function<void(const HitBytes&)>& onHit);
    // Every row the filter selects, with its disk, in the order of ID.
    bool search(const HitFilter& filter, const std::function<void(const SearchHit&)>& onHit);
    // The ID, size and UTF-8 name of every file of at least minSize bytes,
    // in no particular order; the name's bytes are valid during the call only.
    bool fileNamesAndSizes(std::int64_t minSize,
                           const std::function<void(std::int64_t id, std::int64_t size, QByteArrayView name)>& onFile);
    // The entries with these IDs, with their disks, in ascending order of
    // ID, each once; an ID that names no entry is passed over.
    bool entriesWithIds(std::vector<std::int64_t> ids, const std::function<void(const SearchHit&)>& onHit);
    // The custom label and volume label of a disk; nullopt when there is no such disk.
    std::optional<std::pair<QString, QString>> labels(const QString& cdid);
    bool setCustomLabel(const QString& cdid, const QString& customLabel);
    // Deletes a disk and all its entries in one transaction.
    bool removeDisk(const QString& cdid);
    // Deletes every disk and entry in one transaction; DBinfo stays.
    bool clear();
    // Writes a compacted copy of the catalogue to destination, which must not exist.
    bool compactInto(const QString& destination);

    // The following work on the open file in place, so every other program
    // that has it open keeps seeing one consistent catalogue; a failure
    // leaves it as it was and puts the reason in *why.

    // Copies the catalogue page by page, as one consistent snapshot, to
    // destination (replaced when it exists).
    bool snapshotInto(const QString& destination, QString* why);
    // Rewrites the file without its free pages (VACUUM), then folds the
    // journal into it and runs a quick check.
    bool compactInPlace(QString* why);
    // Replaces the whole content with that of the catalogue file at source,
    // in one transaction.
    bool replaceContentsWith(const QString& source, QString* why);
    // The file's page size in bytes; 0 when it cannot be read.
    int pageSize();

    // The open connection, for work on whole tables that lives outside this
    // class (copying the disks of another catalogue file in).
    Database& database() { return m_db; }

private:
    friend class RescanTransaction;
    explicit Catalogue(QString path) : m_path(std::move(path)) {}
    bool configure(QString* error, const RepairNotice& notice = {}, const RepairNotice& upgrading = {},
                   StoreFailure* failure = nullptr);

    QString m_path;
    Database m_db;
};

} // namespace orvandel
