#pragma once

#include "core/catalogue/Records.h"
#include "core/catalogue/Sqlite.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <vector>

namespace orvandel {

class Catalogue;

// Links live beside the entries in two side tables, made by the first write
// that needs them. EntryLinks holds a row only for an entry that is a
// symbolic link or one name of a file with several (hard links), so the
// millions of plain rows cost nothing. DiskLinks marks each disk whose
// links were recorded when it was last read. A disk without the mark (read
// by an earlier version, from a disk image, or merged from another
// catalogue) has links nobody knows of: its rows are taken as they are,
// plain files none of which shares its content with another by being the
// same file. Both go with their rows (ON DELETE CASCADE).

// True when the catalogue holds the tables.
bool hasLinkTables(const Database& db);

// Stores link rows as entries are written, inside the writer's transaction.
// A symbolic link's checksum, should a row stored before have one, is
// removed: a link's target text is no content.
class LinkWriter {
public:
    explicit LinkWriter(Database& db) : m_db(&db) {}

    // Records link for the Files row id (replacing what it had); true at
    // once when link is no link.
    bool store(std::int64_t id, const LinkIdentity& link);
    QString lastError() const { return m_error; }

private:
    bool prepare();

    Database* m_db;
    Statement m_insert;
    Statement m_dropChecksum; // invalid when the catalogue keeps no checksums
    bool m_prepared = false;
    QString m_error;
};

// Marks disk cdid's links as recorded (or takes the mark away), inside the
// caller's transaction.
bool markDiskLinks(Database& db, std::int64_t cdid, bool recorded);

// Removes the link rows of every entry of disk cdid, inside the caller's
// transaction (a rescan writes them all again).
bool forgetLinksOfDisk(Database& db, std::int64_t cdid);

// Whether disk cdid's links were recorded; false when the catalogue cannot
// be read.
bool diskLinksRecorded(const Database& db, std::int64_t cdid, bool* recorded);
bool diskLinksRecorded(const Catalogue& catalogue, DiskId cdid, bool* recorded);

// Adds the IDs of the disk's symbolic links to *ids; false when the
// catalogue cannot be read.
bool symbolicLinksOfDisk(const Database& db, std::int64_t cdid, QSet<std::int64_t>* ids);
bool symbolicLinksOfDisk(const Catalogue& catalogue, DiskId cdid, QSet<std::int64_t>* ids);

// The links among these entries (the rows that have a link row).
bool linksOf(const Database& db, const std::vector<std::int64_t>& ids, QHash<std::int64_t, LinkIdentity>& out);
bool linksOf(const Catalogue& catalogue, const std::vector<std::int64_t>& ids,
             QHash<std::int64_t, LinkIdentity>& out);

} // namespace orvandel
