/*
 * Keeps each disk's reading choices in DiskReadings. The store function creates the table the
 * first time it writes, the read function returns a disk's row, and readingShownByRows infers the
 * choices from the disk's stored rows for a disk that has none. The Database& functions do the
 * work; the Catalogue& overloads pass on the catalogue's connection and the raw CDID.
 */
#include "core/catalogue/ReadingChoices.h"

#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/ChecksumTables.h"
#include "core/catalogue/InsideTables.h"
#include "core/catalogue/Sqlite.h"

#include <algorithm>

namespace orvandel {

namespace {

// Archives is 'never', 'indexed' or 'all'; ArchiveLimit in bytes.
constexpr const char* kCreateTable = R"sql(
CREATE TABLE IF NOT EXISTS DiskReadings (
    CDID         INTEGER PRIMARY KEY REFERENCES CDs(CDID) ON DELETE CASCADE,
    Archives     TEXT    NOT NULL,
    ArchiveLimit INTEGER NOT NULL,
    Details      INTEGER NOT NULL,
    Checksums    INTEGER NOT NULL
);
)sql";

// Indexed and any value outside the three named cases are written as "indexed". The reverse
// mapping reads any unknown text as Indexed, so each of the three names round-trips.
QString archivesName(ReadingChoices::Archives archives)
{
    switch (archives) {
    case ReadingChoices::Archives::Never:
        return QStringLiteral("never");
    case ReadingChoices::Archives::All:
        return QStringLiteral("all");
    case ReadingChoices::Archives::Indexed:
        break;
    }
    return QStringLiteral("indexed");
}

ReadingChoices::Archives archivesFromName(const QString& name)
{
    if (name == QLatin1String("never"))
        return ReadingChoices::Archives::Never;
    if (name == QLatin1String("all"))
        return ReadingChoices::Archives::All;
    return ReadingChoices::Archives::Indexed;
}

// Whether the query, bound to cdid, yields a row; nullopt when it cannot be read.
std::optional<bool> anyRow(Database& db, const char* sql, std::int64_t cdid)
{
    // Only the first step is read, so the query only needs to produce a row when the answer is
    // yes.
    Statement query = db.prepare(sql);
    if (!query.isValid())
        return std::nullopt;
    query.bind(1, cdid);
    const int step = query.step();
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        return std::nullopt;
    return step == SQLITE_ROW;
}

} // namespace

bool storeReadingChoices(Database& db, std::int64_t cdid, const ReadingChoices& choices)
{
    // The table is created here on every store. Reads never create it, so a catalogue gains the
    // table only when a choice is written.
    if (!db.exec(kCreateTable))
        return false;
    // CDID is the primary key, so REPLACE swaps out the disk's earlier row instead of adding a
    // second one.
    Statement upsert = db.prepare("INSERT OR REPLACE INTO DiskReadings (CDID, Archives, ArchiveLimit, Details, "
                                  "Checksums) VALUES (?, ?, ?, ?, ?)");
    if (!upsert.isValid())
        return false;
    upsert.bind(1, cdid);
    upsert.bind(2, archivesName(choices.archives));
    upsert.bind(3, choices.archiveLimitBytes);
    upsert.bind(4, std::int64_t{choices.details ? 1 : 0});
    upsert.bind(5, std::int64_t{choices.checksums ? 1 : 0});
    return upsert.run();
}

bool storedReadingChoices(Database& db, std::int64_t cdid, std::optional<ReadingChoices>& found)
{
    // found is cleared first, so a false return or a missing row leaves it empty.
    found.reset();
    // Without the table no disk has stored choices; that is not an error.
    if (!hasInsideTable(db, "DiskReadings"))
        return true;
    Statement query =
        db.prepare("SELECT Archives, ArchiveLimit, Details, Checksums FROM DiskReadings WHERE CDID = ?");
    if (!query.isValid())
        return false;
    query.bind(1, cdid);
    const int step = query.step();
    if (step == SQLITE_DONE)
        return true;
    if (step != SQLITE_ROW)
        return false;
    ReadingChoices choices;
    choices.archives = archivesFromName(query.text(0));
    // A limit of 0 or less keeps the default of 100 MiB (104857600 bytes).
    if (query.int64(1) > 0)
        choices.archiveLimitBytes = query.int64(1);
    choices.details = query.int64(2) != 0;
    choices.checksums = query.int64(3) != 0;
    found = choices;
    return true;
}

bool readingShownByRows(Database& db, std::int64_t cdid,
                        const std::function<bool(const QString& archiveName)>& readOnlyByAll, ReadingChoices& out)
{
    // Starts from the defaults, then assumes no archives and no details until rows show them.
    // Checksums stay false and the limit stays at 100 MiB unless raised below.
    out = ReadingChoices();
    out.archives = ReadingChoices::Archives::Never;
    out.details = false;
    if (hasInsideTable(db, "ArchiveMembers")) {
        // The IN selects each archive holding at least one member of this disk exactly once.
        Statement archives = db.prepare("SELECT Name, Size FROM Files WHERE ID IN (SELECT m.ArchiveID FROM "
                                        "ArchiveMembers m JOIN Files f ON f.ID = m.ID WHERE f.CDID = ?)");
        if (!archives.isValid())
            return false;
        archives.bind(1, cdid);
        int step;
        while ((step = archives.step()) == SQLITE_ROW) {
            if (out.archives == ReadingChoices::Archives::Never)
                out.archives = ReadingChoices::Archives::Indexed;
            // The limit grows to the largest archive that only All reads, and never falls below
            // the default. Sizes of 50 MiB and 300 MiB give 300 MiB; 50 MiB alone keeps 100 MiB.
            if (readOnlyByAll(archives.text(0))) {
                out.archives = ReadingChoices::Archives::All;
                out.archiveLimitBytes = std::max(out.archiveLimitBytes, archives.int64(1));
            }
        }
        // The loop also stops on an error, which must not pass for the end of the rows.
        if (step != SQLITE_DONE)
            return false;
    }
    if (hasInsideTable(db, "EntryDetails")) {
        const std::optional<bool> details =
            anyRow(db, "SELECT 1 FROM EntryDetails d JOIN Files f ON f.ID = d.ID WHERE f.CDID = ? LIMIT 1", cdid);
        if (!details)
            return false;
        out.details = *details;
    }
    if (hasChecksumTables(db)) {
        // ?1 appears twice but is bound once. A DiskChecksums row with UpToID above 0 marks the
        // disk as checksummed even when no file has a checksum row.
        const std::optional<bool> sums =
            anyRow(db,
                   "SELECT 1 WHERE EXISTS (SELECT 1 FROM DiskChecksums WHERE CDID = ?1 AND UpToID > 0) OR EXISTS "
                   "(SELECT 1 FROM FileChecksums s JOIN Files f ON f.ID = s.FileID WHERE f.CDID = ?1)",
                   cdid);
        if (!sums)
            return false;
        out.checksums = *sums;
    }
    return true;
}

// Each Catalogue& overload forwards to the Database& form on the catalogue's own connection.
bool storeReadingChoices(Catalogue& catalogue, DiskId cdid, const ReadingChoices& choices)
{
    return storeReadingChoices(CatalogueConnection::of(catalogue), cdid.value(), choices);
}

bool storedReadingChoices(Catalogue& catalogue, DiskId cdid, std::optional<ReadingChoices>& found)
{
    return storedReadingChoices(CatalogueConnection::of(catalogue), cdid.value(), found);
}

bool readingShownByRows(Catalogue& catalogue, DiskId cdid,
                        const std::function<bool(const QString& archiveName)>& readOnlyByAll, ReadingChoices& out)
{
    return readingShownByRows(CatalogueConnection::of(catalogue), cdid.value(), readOnlyByAll, out);
}

} // namespace orvandel
