#pragma once

#include "core/catalogue/InsideRecords.h"
#include "core/catalogue/Records.h"
#include "core/catalogue/Sqlite.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvandel {

class Catalogue;

// Two side tables keyed by Files.ID hold what was read inside files:
// ArchiveMembers marks the rows that are members of an archive (with the
// archive's own row), EntryDetails the tags and stream properties of media
// files. They are made by the first write that needs them; a catalogue
// without them simply has no such data, and every reader here treats a
// missing table that way. Both go with their Files rows (ON DELETE CASCADE),
// so removing a disk or a rescan's removed rows takes them along.

// True when the catalogue holds the table (ArchiveMembers or EntryDetails).
bool hasInsideTable(const Database& db, const char* table);

// Stores the side rows of entries as the entry writer inserts them, inside
// the writer's transaction.
class InsideWriter {
public:
    explicit InsideWriter(Database& db) : m_db(&db) {}

    // Stores what entry.inside holds for the Files row id; true when there
    // was nothing to store. A member whose archive row was not stored by
    // this writer is stored as a plain row.
    bool store(std::int64_t id, const NewEntry& entry);
    // The same for a row stored before, whose file changed: what was stored
    // inside it before is replaced, details it no longer has removed.
    bool restore(std::int64_t id, const NewEntry& entry);
    // An archive row stored before this writer began (a rescan's archive
    // that was there already), so that members new to it are marked.
    void knowArchive(const QString& fullPath, std::int64_t id) { m_archiveIds.insert(fullPath, id); }
    QString lastError() const { return m_error; }

private:
    bool prepare();

    Database* m_db;
    Statement m_member;
    Statement m_details;
    bool m_prepared = false;
    QHash<QString, std::int64_t> m_archiveIds; // FullPath of each listed archive → its ID
    QString m_error;
};

// The FullPath of the archive holding the entry; nullopt when it is not a
// member (or the catalogue keeps no members).
std::optional<QString> archiveHolding(const Database& db, std::int64_t id);
std::optional<QString> archiveHolding(const Catalogue& catalogue, std::int64_t id);

// Adds the IDs of the disk's rows that are members of an archive to *ids;
// false when the catalogue cannot be read.
bool archiveMembersOfDisk(const Database& db, std::int64_t cdid, QSet<std::int64_t>* ids);
bool archiveMembersOfDisk(const Catalogue& catalogue, DiskId cdid, QSet<std::int64_t>* ids);

// The media details stored for the entry; nullopt when there are none.
std::optional<MediaDetails> storedDetails(const Database& db, std::int64_t id);
std::optional<MediaDetails> storedDetails(const Catalogue& catalogue, std::int64_t id);

} // namespace orvandel
