#pragma once

#include "core/catalogue/Records.h"
#include "core/catalogue/Sqlite.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvandel {

class Catalogue;
class CatalogueConnection;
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
    DiskId m_cdid;
    std::int64_t m_count = 0;
    bool m_failed = false;
};

// The catalogue file and its disks. The statements on the file live in
// core/catalogue: here and in the pieces that work on a Catalogue (EntryWriter,
// NameSearch, CatalogueBackup, DiskCopy and the side tables). All values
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
    // The same for the disk with this key, and for the disk whose origin
    // has this identity (never matched by an empty one).
    bool diskWithKey(DiskId cdid, std::optional<DiskRecord>& found);
    bool diskWithIdentity(const QString& identity, std::optional<DiskRecord>& found);
    // Where a disk was read from; found is reset when that was not recorded
    // (a disk of an older catalogue). False when the catalogue cannot be read.
    bool diskOrigin(DiskId cdid, std::optional<DiskOrigin>& found);
    bool setDiskOrigin(DiskId cdid, const DiskOrigin& origin);
    // Stores a disk and returns the key the engine gave it; nullopt when the
    // row was refused (for example a serial already present). A disk stored
    // as not complete becomes complete through its entry writer's last commit.
    std::optional<DiskId> addDisk(std::int32_t serial, const QString& label, const QString& customLabel,
                                  bool complete = true);
    enum class EntryOrder {
        ByPath,   // FullPath without regard to letter case: a directory before its contents
        AsStored, // the order the rows were stored in (a walk stores breadth-first)
    };
    std::optional<EntryCursor> diskEntries(DiskId cdid, EntryOrder order = EntryOrder::ByPath);
    // The entries directly inside folder (an entry's ID; 0: the top of the
    // disk), in the order they were stored, each with whether anything lies
    // below it (a directory; a file is never looked below). Reads those rows only.
    bool folderEntries(DiskId cdid, std::int64_t folder, std::vector<FolderEntry>& out);
    // The custom label and volume label of a disk; nullopt when there is no such disk.
    std::optional<std::pair<QString, QString>> labels(DiskId cdid);
    bool setCustomLabel(DiskId cdid, const QString& customLabel);
    // Deletes a disk and all its entries in one transaction.
    bool removeDisk(DiskId cdid);
    // Deletes every disk and entry in one transaction; DBinfo stays.
    bool clear();

private:
    friend class RescanTransaction;
    friend class CatalogueConnection;
    explicit Catalogue(QString path) : m_path(std::move(path)) {}
    bool configure(QString* error, const RepairNotice& notice = {}, const RepairNotice& upgrading = {},
                   StoreFailure* failure = nullptr);

    QString m_path;
    Database m_db;
};

} // namespace orvandel
