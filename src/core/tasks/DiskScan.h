#pragma once

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/Sqlite.h"
#include "core/walk/DiskWalk.h"

#include <chrono>
#include <functional>

namespace orvandel {

inline constexpr const char* kNoLabel = "[No Label]";

struct ScanResult {
    WalkSummary walk;
    std::int64_t rowsStored = 0; // rows committed to the catalogue
    QString writeError; // set when the catalogue refused a row; the walk stopped there
    StoreFailure writeFailure = StoreFailure::None; // what kind of fault writeError is
};

// Stores a new disk row: the volume label trimmed, "[No Label]" when it is
// empty, and the custom label as given, marked not complete until
// scanIntoCatalogue has stored every entry. Returns the disk's CDID.
std::optional<QString> storeDisk(Catalogue& catalogue, std::int32_t serial, const QString& volumeLabel,
                                 const QString& customLabel);

// Walks a volume and stores one Files row per entry under cdid, in the
// walk's breadth-first order. The source runs on one worker thread and the
// rows are written on another, through a connection of its own, so listing
// and writing overlap. This thread only calls tick(lastEntryPath) about
// every tickInterval, whatever the drive or the catalogue are doing, and
// returns when everything is stored. Rows are committed a few times a
// second, so a crash loses at most the rows of the last fraction of a
// second and never leaves a damaged catalogue. The disk is marked complete
// in the last commit, and only when the walk ran to its end (directories it
// could not read included) without a write failure or a stop.
ScanResult scanIntoCatalogue(Catalogue& catalogue, const QString& cdid, const WalkSource& source,
                             const std::function<void(const QString& lastEntryPath)>& tick,
                             std::chrono::milliseconds tickInterval = std::chrono::milliseconds(30));

// The same for the mounted volume at root.
inline ScanResult scanIntoCatalogue(Catalogue& catalogue, const QString& cdid, const QString& root,
                                    const std::function<void(const QString& lastEntryPath)>& tick,
                                    std::chrono::milliseconds tickInterval = std::chrono::milliseconds(30))
{
    return scanIntoCatalogue(catalogue, cdid, directoryWalkSource(root), tick, tickInterval);
}

// The status line after a scan: "Done!" only when every directory was read
// and nothing of the volume was found damaged; "Stopped: ..." when the walk
// was stopped before its end.
QString scanStatusText(const ScanResult& result);

} // namespace orvandel
