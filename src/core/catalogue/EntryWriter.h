#pragma once

#include "core/catalogue/Records.h"
#include "core/catalogue/Sqlite.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace orvandel {

class Catalogue;
class ParentLinks;
class InsideWriter;
class LinkWriter;

// Appends one disk's entries. Rows are written inside a transaction that
// commit() closes (and a new one opens), so the walk decides how often its
// work becomes durable; whatever is not committed when the writer is
// destroyed is committed then. The name index receives each transaction's
// rows in one statement just before it commits, so a committed row is
// always searchable. Each row is linked to its folder's row (Parent) as it
// is stored; a folder is best stored before what it holds.
class EntryWriter {
public:
    // A writer of the entries of disk cdid into catalogue, valid while the
    // catalogue stays open; nullopt when the catalogue cannot be written.
    static std::optional<EntryWriter> forDisk(Catalogue& catalogue, DiskId cdid);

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
    EntryWriter(Database& db, std::int64_t cdid);
    bool isValid() const;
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

} // namespace orvandel
