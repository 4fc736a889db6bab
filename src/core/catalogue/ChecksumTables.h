#pragma once

#include "core/catalogue/Records.h"

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvandel {

class Catalogue;
class Database;
enum class StoreFailure;

// Content checksums live beside the entries in tables of their own, made by
// the first write that needs them: a catalogue without them is one whose
// disks were never read for their contents, and every reader below takes a
// missing table for "nothing recorded". A checksum goes with its entry (a
// removed disk or a rescan's removed rows take theirs along), and an entry
// a rescan finds changed loses its checksum, which no longer describes it.

// What a verification found for one file.
enum class FileState {
    Intact,
    Changed,    // another size, or the same size and another checksum
    Missing,    // catalogued, no longer on the disk
    New,        // on the disk, not catalogued
    Unreadable, // a read error at offset
    Unchecked,  // catalogued without a checksum: only its size could be compared
};

// The words stored and shown for a state: "intact", "changed", ...
QString fileStateName(FileState state);
std::optional<FileState> fileStateFromName(const QString& name);

struct VerificationCounts {
    std::int64_t intact = 0;
    std::int64_t changed = 0;
    std::int64_t missing = 0;
    std::int64_t added = 0; // new files
    std::int64_t unreadable = 0;
    std::int64_t unchecked = 0;
    std::int64_t damaged() const { return changed + missing + added + unreadable; }
};

// One file of the last verification that was not found intact.
struct DamagedFile {
    std::int64_t fileId = 0; // 0 for a new file, which has no entry
    QString fullPath;
    FileState state = FileState::Changed;
    std::int64_t offset = -1; // for an unreadable file: where reading first failed
};

// What the catalogue knows of one disk's contents.
struct DiskChecksumInfo {
    bool summed = false;    // checksums were recorded for it
    bool allSummed = false; // every file of the disk has one
    std::optional<QString> verifiedOn; // yyyy-MM-dd of the last verification
    VerificationCounts counts;         // of the last verification
};

// Makes the tables when they are not there yet. Runs inside the caller's
// write transaction.
bool ensureChecksumTables(Database& db);

bool hasChecksumTables(Database& db);
bool hasChecksumTables(Catalogue& catalogue);

// Stores the 16-byte checksum of each entry (replacing an older one). Runs
// inside the caller's write transaction; the tables must exist.
bool storeChecksums(Database& db, const std::vector<std::pair<std::int64_t, QByteArray>>& sums);

// Records that disk cdid's checksums were taken: allSummed when every file
// was read to its end, and upToId the highest entry ID then, so that an
// entry a later rescan adds makes the disk no longer fully summed.
bool markDiskSummed(Database& db, std::int64_t cdid, bool allSummed, std::int64_t upToId);

// Every checksum of disk cdid by entry ID; empty when there are none.
bool checksumsOfDisk(Database& db, std::int64_t cdid, QHash<std::int64_t, QByteArray>& out);
bool checksumsOfDisk(Catalogue& catalogue, DiskId cdid, QHash<std::int64_t, QByteArray>& out);
// The checksums of these entries (those that have one).
bool checksumsOf(Database& db, const std::vector<std::int64_t>& ids, QHash<std::int64_t, QByteArray>& out);
bool checksumsOf(Catalogue& catalogue, const std::vector<std::int64_t>& ids, QHash<std::int64_t, QByteArray>& out);

// The IDs of the files of at least minSize bytes that share their size and
// checksum with another file, in no particular order; none when the
// catalogue holds no checksums.
bool filesSharingChecksums(Database& db, std::int64_t minSize, std::vector<std::int64_t>& ids);
bool filesSharingChecksums(Catalogue& catalogue, std::int64_t minSize, std::vector<std::int64_t>& ids);

// Replaces the disk's last verification: its date, counts and damaged files.
// Runs inside the caller's write transaction; the tables must exist.
bool storeVerification(Database& db, std::int64_t cdid, const QString& date, const VerificationCounts& counts,
                       const std::vector<DamagedFile>& damaged);

// nullopt when the catalogue cannot be read.
std::optional<DiskChecksumInfo> diskChecksumInfo(Database& db, std::int64_t cdid);
std::optional<DiskChecksumInfo> diskChecksumInfo(Catalogue& catalogue, DiskId cdid);
bool damagedFiles(Database& db, std::int64_t cdid, std::vector<DamagedFile>& out);
bool damagedFiles(Catalogue& catalogue, DiskId cdid, std::vector<DamagedFile>& out);

// The writes of a content pass, each in a write transaction of its own on
// catalogue's connection, the tables made first when they are missing. On
// failure nothing is written, and *error and *failure say why.

// Marks disk cdid as not fully summed up to its highest entry ID now: said
// before a pass reads anything, so that a pass cut short (even by a kill)
// leaves the disk marked for a later pass to finish.
bool markDiskSummingStarted(Catalogue& catalogue, DiskId cdid, QString* error, StoreFailure* failure);
// Stores checksums (as storeChecksums) after recording the rows of
// symbolicLinks as symbolic links, which takes any checksum of theirs away.
bool storeChecksumsAndLinks(Catalogue& catalogue, const std::vector<std::pair<std::int64_t, QByteArray>>& sums,
                            const std::vector<std::int64_t>& symbolicLinks, QString* error, StoreFailure* failure);
// markDiskSummed and storeVerification, each in its transaction.
bool markDiskSummed(Catalogue& catalogue, DiskId cdid, bool allSummed, std::int64_t upToId, QString* error,
                    StoreFailure* failure);
bool storeVerification(Catalogue& catalogue, DiskId cdid, const QString& date, const VerificationCounts& counts,
                       const std::vector<DamagedFile>& damaged, QString* error, StoreFailure* failure);

// The disk's line of its last verification, with the locale's short date
// and number format: "Verified 2026-12-13: 4,210 intact, 2 unreadable"
// (states with no file left out); empty when it was never verified.
QString verificationLine(const DiskChecksumInfo& info, const QLocale& locale = QLocale());

} // namespace orvandel
