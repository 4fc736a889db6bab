/*
 * Creates, fills and reads back the two side tables for what was read inside entries. InsideWriter
 * creates both tables and prepares its two insert statements only when a row first has a member
 * link or non-empty details, so a walk that finds nothing inside files never creates them. As rows
 * are stored it remembers each listed archive's FullPath and ID, which lets later member rows find
 * their archive. restore first drops details the entry no longer has and then runs store. The
 * readers return "nothing" when a table is absent, and the Catalogue overloads only pass on the
 * catalogue's connection.
 */
#include "core/catalogue/InsideTables.h"

#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/TableExists.h"

namespace orvandel {

namespace {

// ArchiveID carries no REFERENCES: a key there would make every deleted
// Files row look for rows naming it as their archive, which without an
// index of its own means a scan per row. Member rows go with their archive
// anyway, as they are rows of the same disk.
constexpr const char* kCreateInsideTables = R"sql(
CREATE TABLE IF NOT EXISTS ArchiveMembers (
    ID        INTEGER PRIMARY KEY REFERENCES Files(ID) ON DELETE CASCADE,
    ArchiveID INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS EntryDetails (
    ID         INTEGER PRIMARY KEY REFERENCES Files(ID) ON DELETE CASCADE,
    Artist     TEXT,
    Album      TEXT,
    Title      TEXT,
    Genre      TEXT,
    Track      INTEGER,
    Year       INTEGER,
    DurationMs INTEGER,
    Bitrate    INTEGER,
    Camera     TEXT,
    Taken      TEXT,
    Width      INTEGER,
    Height     INTEGER,
    Latitude   REAL,
    Longitude  REAL,
    VideoCodec TEXT,
    AudioCodec TEXT
);
)sql";

// Unknown values are stored as NULL, which costs one byte of the row header.
void bindText(Statement& statement, int index, const QString& text)
{
    // Empty text means "not known" in MediaDetails, so it is stored as NULL rather than as an
    // empty string.
    if (text.isEmpty())
        statement.bindNull(index);
    else
        statement.bind(index, text);
}

void bindNumber(Statement& statement, int index, std::int64_t value)
{
    // Zero means "not known" for every number in MediaDetails, so a real value of zero (a track 0,
    // a year 0) is stored as NULL and cannot be told apart from an unknown one.
    if (value == 0)
        statement.bindNull(index);
    else
        statement.bind(index, value);
}

// Coordinates are optional rather than zero-means-unknown because 0.0 is a real latitude or
// longitude. Only an absent value becomes NULL.
void bindReal(Statement& statement, int index, const std::optional<double>& value)
{
    if (value)
        sqlite3_bind_double(statement.raw(), index, *value);
    else
        statement.bindNull(index);
}

} // namespace

bool hasInsideTable(const Database& db, const char* table)
{
    return hasTable(db, table);
}

bool InsideWriter::prepare()
{
    // A failed attempt leaves m_prepared false, so the next row that needs the tables tries again.
    // The CREATE statements use IF NOT EXISTS, so running them on a catalogue that already has the
    // tables is harmless.
    if (m_prepared)
        return true;
    if (!m_db->exec(kCreateInsideTables)) {
        m_error = m_db->errorMessage();
        return false;
    }
    // OR REPLACE lets restore, or a second store for the same ID, overwrite the earlier side row
    // instead of failing on the primary key.
    m_member = m_db->prepare("INSERT OR REPLACE INTO ArchiveMembers (ID, ArchiveID) VALUES (?, ?)");
    m_details = m_db->prepare("INSERT OR REPLACE INTO EntryDetails (ID, Artist, Album, Title, Genre, Track, "
                              "Year, DurationMs, Bitrate, "
                              "Camera, Taken, Width, Height, Latitude, Longitude, VideoCodec, AudioCodec) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!m_member.isValid() || !m_details.isValid()) {
        m_error = m_db->errorMessage();
        return false;
    }
    m_prepared = true;
    return true;
}

bool InsideWriter::store(std::int64_t id, const NewEntry& entry)
{
    if (!entry.inside)
        return true;
    const EntryInside& inside = *entry.inside;
    // The archive is recorded before the early return below, even when it has no details of its
    // own, so that the members stored after it can find its ID.
    if (inside.listedArchive)
        m_archiveIds.insert(entry.fullPath, id);
    // For example, a member whose archivePath is "/x.zip" gets the ID of "/x.zip" only if this
    // writer stored that path as a listed archive or was given it through knowArchive. Otherwise
    // the lookup yields cend and no ArchiveMembers row is written.
    const auto archive =
        inside.archivePath.isEmpty() ? m_archiveIds.cend() : m_archiveIds.constFind(inside.archivePath);
    const bool member = archive != m_archiveIds.cend();
    const bool detailed = inside.details && !inside.details->isEmpty();
    // With nothing to write, the call returns here, before prepare, so no table is created for
    // such rows.
    if (!member && !detailed)
        return true;
    if (!prepare())
        return false;
    // The member row is written first. If it fails, the details are not attempted and the error is
    // kept for lastError.
    if (member) {
        m_member.bind(1, id);
        m_member.bind(2, archive.value());
        if (!m_member.run()) {
            m_error = m_db->errorMessage();
            return false;
        }
    }
    if (detailed) {
        const MediaDetails& d = *inside.details;
        // Parameter 1 is the ID. Parameters 2 to 17 follow the column list of the INSERT, which
        // has the sixteen MediaDetails fields in the order they are declared.
        m_details.bind(1, id);
        bindText(m_details, 2, d.artist);
        bindText(m_details, 3, d.album);
        bindText(m_details, 4, d.title);
        bindText(m_details, 5, d.genre);
        bindNumber(m_details, 6, d.track);
        bindNumber(m_details, 7, d.year);
        bindNumber(m_details, 8, d.durationMs);
        bindNumber(m_details, 9, d.bitrateKbps);
        bindText(m_details, 10, d.camera);
        bindText(m_details, 11, d.taken);
        bindNumber(m_details, 12, d.width);
        bindNumber(m_details, 13, d.height);
        bindReal(m_details, 14, d.latitude);
        bindReal(m_details, 15, d.longitude);
        bindText(m_details, 16, d.videoCodec);
        bindText(m_details, 17, d.audioCodec);
        if (!m_details.run()) {
            m_error = m_db->errorMessage();
            return false;
        }
    }
    return true;
}

bool InsideWriter::restore(std::int64_t id, const NewEntry& entry)
{
    // Without details, store writes nothing to EntryDetails, so an older row there would outlive
    // the change. It is deleted first. The table check avoids creating the table just to delete
    // from it.
    const bool detailed = entry.inside && entry.inside->details && !entry.inside->details->isEmpty();
    if (!detailed && hasInsideTable(*m_db, "EntryDetails")) {
        Statement forget = m_db->prepare("DELETE FROM EntryDetails WHERE ID = ?");
        forget.bind(1, id);
        if (!forget.run()) {
            m_error = m_db->errorMessage();
            return false;
        }
    }
    return store(id, entry);
}

std::optional<QString> archiveHolding(const Database& db, std::int64_t id)
{
    if (!hasInsideTable(db, "ArchiveMembers"))
        return std::nullopt;
    // The join turns the stored ArchiveID back into the archive's FullPath. A failed prepare also
    // gives nullopt, so a read error looks the same as "not a member".
    Statement query =
        db.prepare("SELECT a.FullPath FROM ArchiveMembers m JOIN Files a ON a.ID = m.ArchiveID WHERE m.ID = ?");
    if (!query.isValid())
        return std::nullopt;
    query.bind(1, id);
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    return query.text(0);
}

bool archiveMembersOfDisk(const Database& db, std::int64_t cdid, QSet<std::int64_t>* ids)
{
    if (!hasInsideTable(db, "ArchiveMembers"))
        return true;
    // IDs are added to *ids without clearing it. The loop's last code tells a finished read
    // (SQLITE_DONE) from an error.
    Statement query = db.prepare("SELECT m.ID FROM ArchiveMembers m JOIN Files f ON f.ID = m.ID WHERE f.CDID = ?");
    if (!query.isValid())
        return false;
    query.bind(1, cdid);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        ids->insert(query.int64(0));
    return rc == SQLITE_DONE;
}

std::optional<MediaDetails> storedDetails(const Database& db, std::int64_t id)
{
    if (!hasInsideTable(db, "EntryDetails"))
        return std::nullopt;
    Statement query = db.prepare(
        "SELECT Artist, Album, Title, Genre, Track, Year, DurationMs, Bitrate, Camera, Taken, Width, Height, "
        "Latitude, Longitude, VideoCodec, AudioCodec FROM EntryDetails WHERE ID = ?");
    if (!query.isValid())
        return std::nullopt;
    query.bind(1, id);
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    MediaDetails d;
    d.artist = query.text(0);
    d.album = query.text(1);
    d.title = query.text(2);
    d.genre = query.text(3);
    // These columns were written from int fields, so narrowing back to int keeps their values; a
    // NULL column comes back as 0, meaning "not known" again.
    d.track = static_cast<int>(query.int64(4));
    d.year = static_cast<int>(query.int64(5));
    d.durationMs = query.int64(6);
    d.bitrateKbps = static_cast<int>(query.int64(7));
    d.camera = query.text(8);
    d.taken = query.text(9);
    d.width = static_cast<int>(query.int64(10));
    d.height = static_cast<int>(query.int64(11));
    // The type is checked because SQLite reads NULL as 0.0 here, which would be a real position.
    if (sqlite3_column_type(query.raw(), 12) != SQLITE_NULL)
        d.latitude = sqlite3_column_double(query.raw(), 12);
    if (sqlite3_column_type(query.raw(), 13) != SQLITE_NULL)
        d.longitude = sqlite3_column_double(query.raw(), 13);
    d.videoCodec = query.text(14);
    d.audioCodec = query.text(15);
    return d;
}

// The Catalogue overloads run the Database versions on the catalogue's own connection.
std::optional<QString> archiveHolding(const Catalogue& catalogue, std::int64_t id)
{
    return archiveHolding(CatalogueConnection::of(catalogue), id);
}

bool archiveMembersOfDisk(const Catalogue& catalogue, DiskId cdid, QSet<std::int64_t>* ids)
{
    return archiveMembersOfDisk(CatalogueConnection::of(catalogue), cdid.value(), ids);
}

std::optional<MediaDetails> storedDetails(const Catalogue& catalogue, std::int64_t id)
{
    return storedDetails(CatalogueConnection::of(catalogue), id);
}

} // namespace orvandel
