#pragma once

#include "core/catalogue/Records.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvandel {

class Catalogue;
class Database;

// How a disk was read besides its names, sizes and dates, kept with the
// disk so that a rescan reads what the add read. They live in a table of
// their own (DiskReadings), made by the first write that needs it; a disk
// without a row there was added before they were kept, and its rows tell
// what was read (readingShownByRows). The row goes with its disk.
struct ReadingChoices {
    enum class Archives {
        Never,
        Indexed, // zip, 7z, iso and jar
        All      // every kind, the streamed ones up to archiveLimitBytes
    };
    Archives archives = Archives::Indexed;
    std::int64_t archiveLimitBytes = 100LL * 1024 * 1024;
    bool details = true;    // tags of music, photo and video files
    bool checksums = false; // every file's content read for its checksum

    bool operator==(const ReadingChoices&) const = default;
};

// Replaces the disk's choices. Runs inside the caller's transaction when
// there is one.
bool storeReadingChoices(Database& db, std::int64_t cdid, const ReadingChoices& choices);
bool storeReadingChoices(Catalogue& catalogue, DiskId cdid, const ReadingChoices& choices);

// The choices stored for the disk into found, reset when none are; false
// when the catalogue cannot be read.
bool storedReadingChoices(Database& db, std::int64_t cdid, std::optional<ReadingChoices>& found);
bool storedReadingChoices(Catalogue& catalogue, DiskId cdid, std::optional<ReadingChoices>& found);

// What a disk's rows show was read: archives when members are stored (All
// when readOnlyByAll says so of the name of an archive holding members,
// with a limit that takes in the largest such archive), details when any
// entry has details, checksums when any file has one or the disk is marked
// as checksummed. False when the catalogue cannot be read.
bool readingShownByRows(Database& db, std::int64_t cdid,
                        const std::function<bool(const QString& archiveName)>& readOnlyByAll, ReadingChoices& out);
bool readingShownByRows(Catalogue& catalogue, DiskId cdid,
                        const std::function<bool(const QString& archiveName)>& readOnlyByAll, ReadingChoices& out);

} // namespace orvandel
