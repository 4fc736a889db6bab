/*
 * Records which catalogued files are links and which disks were walked with links recorded.
 * LinkWriter creates the tables and prepares its statements on the first link it stores, so a disk
 * without links leaves no tables. markDiskLinks sets or clears a disk's DiskLinks flag, and
 * forgetLinksOfDisk drops a disk's EntryLinks rows. The readers treat an absent EntryLinks table
 * as no links and no recorded disk. Both tables are created by one script, so hasLinkTables checks
 * EntryLinks alone.
 */
#include "core/catalogue/LinkTables.h"

#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/TableExists.h"

namespace orvandel {

namespace {

// Kind 1 is a symbolic link (no Device, no Inode), kind 2 one name of a
// file with several, with the file's Device and Inode as the walk met them:
// names of one disk with the same two are one file. The numbers are
// unsigned in the system and kept bit for bit in SQLite's signed integers.
constexpr const char* kCreateLinkTables = R"sql(
CREATE TABLE IF NOT EXISTS EntryLinks (
    ID     INTEGER PRIMARY KEY REFERENCES Files(ID) ON DELETE CASCADE,
    Kind   INTEGER NOT NULL,
    Device INTEGER,
    Inode  INTEGER
);
CREATE TABLE IF NOT EXISTS DiskLinks (
    CDID INTEGER PRIMARY KEY REFERENCES CDs(CDID) ON DELETE CASCADE
);
)sql";

constexpr std::int64_t kSymbolicLink = 1;
constexpr std::int64_t kHardLink = 2;

// first is the column of Kind, with Device and Inode right after it. For example, Kind 2 with
// Device -1 gives device 0xFFFFFFFFFFFFFFFF, because the cast restores the unsigned bits.
LinkIdentity linkOf(const Statement& row, int first)
{
    LinkIdentity link;
    if (row.int64(first) == kSymbolicLink) {
        link.symbolic = true;
    } else {
        link.device = static_cast<std::uint64_t>(row.int64(first + 1));
        link.inode = static_cast<std::uint64_t>(row.int64(first + 2));
    }
    return link;
}

} // namespace

bool hasLinkTables(const Database& db)
{
    return hasTable(db, "EntryLinks");
}

bool LinkWriter::prepare()
{
    if (m_prepared)
        return true;
    if (!m_db->exec(kCreateLinkTables)) {
        m_error = m_db->errorMessage();
        return false;
    }
    m_insert = m_db->prepare("INSERT OR REPLACE INTO EntryLinks (ID, Kind, Device, Inode) VALUES (?, ?, ?, ?)");
    // The checksum statement is prepared only when FileChecksums exists. Otherwise it stays
    // invalid and store skips the delete.
    if (hasTable(*m_db, "FileChecksums"))
        m_dropChecksum = m_db->prepare("DELETE FROM FileChecksums WHERE FileID = ?");
    if (!m_insert.isValid()) {
        m_error = m_db->errorMessage();
        return false;
    }
    m_prepared = true;
    return true;
}

bool LinkWriter::store(std::int64_t id, const LinkIdentity& link)
{
    // A row that is not a link returns before prepare, so it never creates the tables.
    if (!link.isLink())
        return true;
    if (!prepare())
        return false;
    m_insert.bind(1, id);
    if (link.symbolic) {
        m_insert.bind(2, kSymbolicLink);
        m_insert.bindNull(3);
        m_insert.bindNull(4);
    } else {
        m_insert.bind(2, kHardLink);
        // The casts keep the bits unchanged, so a device or inode above the signed maximum is
        // stored as a negative integer and read back by linkOf.
        m_insert.bind(3, static_cast<std::int64_t>(link.device));
        m_insert.bind(4, static_cast<std::int64_t>(link.inode));
    }
    bool stored = m_insert.run();
    // For a symbolic link, any FileChecksums row with the same ID is deleted too. If that delete
    // fails, store returns false even though the EntryLinks row was already written.
    if (stored && link.symbolic && m_dropChecksum.isValid()) {
        m_dropChecksum.bind(1, id);
        stored = m_dropChecksum.run();
    }
    if (!stored)
        m_error = m_db->errorMessage();
    return stored;
}

bool markDiskLinks(Database& db, std::int64_t cdid, bool recorded)
{
    // Clearing the flag when no tables exist has nothing to clear. Setting it creates the tables
    // if needed, and INSERT OR IGNORE makes a second mark harmless.
    if (!recorded && !hasLinkTables(db))
        return true;
    if (!db.exec(kCreateLinkTables))
        return false;
    Statement mark = db.prepare(recorded ? "INSERT OR IGNORE INTO DiskLinks (CDID) VALUES (?)"
                                         : "DELETE FROM DiskLinks WHERE CDID = ?");
    if (!mark.isValid())
        return false;
    mark.bind(1, cdid);
    return mark.run();
}

bool forgetLinksOfDisk(Database& db, std::int64_t cdid)
{
    if (!hasLinkTables(db))
        return true;
    // Read from the few link rows, not from the disk's every row.
    Statement forget = db.prepare("DELETE FROM EntryLinks WHERE ID IN "
                                  "(SELECT l.ID FROM EntryLinks l JOIN Files f ON f.ID = l.ID WHERE f.CDID = ?)");
    if (!forget.isValid())
        return false;
    forget.bind(1, cdid);
    return forget.run();
}

bool diskLinksRecorded(const Database& db, std::int64_t cdid, bool* recorded)
{
    *recorded = false;
    if (!hasLinkTables(db))
        return true;
    Statement query = db.prepare("SELECT 1 FROM DiskLinks WHERE CDID = ?");
    if (!query.isValid())
        return false;
    query.bind(1, cdid);
    const int rc = query.step();
    *recorded = rc == SQLITE_ROW;
    // Both ROW (flag set) and DONE (flag not set) count as a successful read.
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool symbolicLinksOfDisk(const Database& db, std::int64_t cdid, QSet<std::int64_t>* ids)
{
    // Without the tables there are no symbolic links to add, so *ids is left as it was.
    if (!hasLinkTables(db))
        return true;
    Statement query = db.prepare("SELECT l.ID FROM EntryLinks l JOIN Files f ON f.ID = l.ID "
                                 "WHERE l.Kind = 1 AND f.CDID = ?");
    if (!query.isValid())
        return false;
    query.bind(1, cdid);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        ids->insert(query.int64(0));
    return rc == SQLITE_DONE;
}

bool linksOf(const Database& db, const std::vector<std::int64_t>& ids, QHash<std::int64_t, LinkIdentity>& out)
{
    // An empty list, or a catalogue without the tables, returns true and leaves out untouched.
    if (ids.empty() || !hasLinkTables(db))
        return true;
    Statement query = db.prepare("SELECT Kind, Device, Inode FROM EntryLinks WHERE ID = ?");
    if (!query.isValid())
        return false;
    for (const std::int64_t id : ids) {
        query.bind(1, id);
        // An ID with no link row is simply absent from out. An error returns false with out partly
        // filled.
        const int rc = query.step();
        if (rc == SQLITE_ROW)
            out.insert(id, linkOf(query, 0));
        else if (rc != SQLITE_DONE)
            return false;
        // The reset lets the same statement be bound again for the next ID.
        query.reset();
    }
    return true;
}

// These overloads run the Database versions on the catalogue's own connection.
bool diskLinksRecorded(const Catalogue& catalogue, DiskId cdid, bool* recorded)
{
    return diskLinksRecorded(CatalogueConnection::of(catalogue), cdid.value(), recorded);
}

bool symbolicLinksOfDisk(const Catalogue& catalogue, DiskId cdid, QSet<std::int64_t>* ids)
{
    return symbolicLinksOfDisk(CatalogueConnection::of(catalogue), cdid.value(), ids);
}

bool linksOf(const Catalogue& catalogue, const std::vector<std::int64_t>& ids, QHash<std::int64_t, LinkIdentity>& out)
{
    return linksOf(CatalogueConnection::of(catalogue), ids, out);
}

} // namespace orvandel
