#pragma once

#include "core/catalogue/ReadingChoices.h"
#include "core/catalogue/RescanTransaction.h"
#include "core/catalogue/Sqlite.h"
#include "core/tasks/ContentCheck.h"
#include "core/tasks/DiskReadingChoices.h"
#include "core/tasks/DiskSource.h"
#include "core/walk/DiskWalk.h"

#include <chrono>
#include <functional>

namespace orvandel {

class Catalogue;

struct RescanResult {
    WalkSummary walk;
    RescanCounts counts;
    std::vector<EntryChange> changes; // see RescanTransaction::changes
    bool committed = false; // the disk now holds the new listing
    bool cancelled = false; // the user stopped it; the disk holds its old entries
    QString error;          // why the disk holds its old entries; empty when committed or cancelled
    StoreFailure failure = StoreFailure::None; // the catalogue's kind of fault, when it caused error
};

// Walks source again for the disk cdid and replaces the disk's entries with
// what it found, in one transaction on a connection of its own (see
// RescanTransaction): the CDID, the custom label and the serial (the disk's
// place in the list) stay; the volume label becomes volumeLabel when that is
// not empty, and the origin is recorded. The walk runs on a worker thread;
// this thread calls tick(lastEntryPath) about every tickInterval, and a tick
// that returns false cancels: the walk stops and nothing changes. A walk
// that cannot read the volume's root at all (a stick pulled out, a share
// gone) changes nothing either; directories below the root that could not
// be read lose their entries, as they would on a first reading, and
// walk.directoriesSkipped says how many.
RescanResult rescanIntoCatalogue(Catalogue& catalogue, const QString& cdid, const WalkSource& source,
                                 const QString& volumeLabel, const DiskOrigin& origin,
                                 const std::function<bool(const QString& lastEntryPath)>& tick,
                                 std::chrono::milliseconds tickInterval = std::chrono::milliseconds(30));

// The same, keeping with the disk the choices source was read with (see
// ReadingChoices): when they read details and the disk was read without
// (or the reverse), the entries that stay take the new listing's details.
RescanResult rescanIntoCatalogue(Catalogue& catalogue, const QString& cdid, const WalkSource& source,
                                 const QString& volumeLabel, const DiskOrigin& origin, const ReadingChoices& choices,
                                 const std::function<bool(const QString& lastEntryPath)>& tick,
                                 std::chrono::milliseconds tickInterval = std::chrono::milliseconds(30));

// The status line after a rescan: "N added, M removed, K changed" when it
// was committed (with the directories that could not be read), otherwise
// why the disk was left as it was.
QString rescanStatusText(const RescanResult& result);

// What a rescan is doing, for a status line: when each step begins and
// ends, the path last read (return false to cancel: the disk keeps its old
// entries), then the content pass's figures (return false to stop it: the
// checksums read so far are kept).
struct RescanProgress {
    enum class Step { WalkBegins, WalkEnded, ContentBegins, ContentEnded };
    std::function<void(Step)> step = [](Step) {};
    std::function<bool(const QString& lastPath)> reading = [](const QString&) { return true; };
    std::function<bool(const ContentProgress&)> summing = [](const ContentProgress&) { return true; };
};

struct DiskRescanResult {
    enum class Outcome {
        Read,                // rescan says whether the disk took the new listing
        CatalogueUnreadable, // the disk's reading choices could not be read: error, failure
    };
    Outcome outcome = Outcome::Read;
    ReadingChoices choices;             // how the disk was read this time
    RescanResult rescan;
    std::optional<ChecksumResult> sums; // when the content was read
    QString error;
    StoreFailure failure = StoreFailure::None;
};

// Reads the disk cdid again from `at` (where its volume was found), as it was
// read before with changes made to that: the new listing replaces the old
// (see rescanIntoCatalogue), then, when the disk is read with checksums, the
// files that have none yet (new or changed, or never reached) are read. The
// window and the command line both rescan through it.
DiskRescanResult rescanDisk(Catalogue& catalogue, const QString& cdid, const DiskAtPath& at,
                            const ReadingChanges& changes, const RescanProgress& progress);

} // namespace orvandel
