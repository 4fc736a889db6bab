#pragma once

#include "core/catalogue/ChecksumTables.h"
#include "core/catalogue/Sqlite.h"
#include "core/walk/ContentRead.h"

#include <QLocale>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orvandel {

class Catalogue;

// How far a reading of a disk's contents has come, for the status line.
struct ContentProgress {
    std::int64_t bytesDone = 0;
    std::int64_t bytesTotal = 0; // the catalogued sizes of the disk's files
    double bytesPerSecond = 0;
    std::optional<std::int64_t> secondsLeft; // once the speed is known
    QString lastPath;                        // the file being read, catalogue form
};

// "Reading contents: 1.20 GB of 2.00 GB, 85.00 MB/s, 10 s left", sizes and
// numbers in the locale's format.
QString contentProgressText(const ContentProgress& progress, const QLocale& locale = QLocale());

// A file a checksum list of the disc itself names whose content does not
// match it: listPath and fullPath in catalogue form, problem one clause
// ("does not match", "is missing", "cannot be read").
struct ListedSumProblem {
    QString listPath;
    QString fullPath;
    QString problem;
};

struct ContentPassSettings {
    // How long the rest of a file may take to read after its first read
    // error: a failing disc spends seconds on each damaged block, and one
    // damaged file must not hold up the rest.
    std::chrono::milliseconds fileBudget = std::chrono::minutes(2);
    std::chrono::milliseconds tickInterval = std::chrono::milliseconds(100);
    // A checksum pass reads only the files that have no checksum yet: it
    // finishes what an earlier pass began (stopped, killed, or followed by
    // a rescan that added or changed files).
    bool keepStoredSums = false;
};

struct ChecksumResult {
    WalkSummary walk;
    std::int64_t filesSummed = 0;
    std::int64_t filesKept = 0; // with keepStoredSums: files whose checksum was there already
    std::vector<DamagedFile> unreadable; // files that could not be read to their end, with offsets
    std::vector<ListedSumProblem> listProblems;
    std::int64_t listedFilesChecked = 0; // files a list of the disc's own names, checked against it
    bool allSummed = false; // every file of the disk now has its checksum
    bool cancelled = false; // the checksums read so far are kept
    QString error;          // the catalogue could not be read or written
    StoreFailure failure = StoreFailure::None; // what kind of fault error is
};

// Reads every file of disk cdid through walk and stores its checksum by the
// entry of the same path. Before the first file is read the disk is marked
// as not fully checksummed, so a pass that never ends (a kill, a power
// cut) leaves the disk saying so. The work runs on a worker thread with a
// connection of its own, committing a few times a second; this thread calls
// tick about every tickInterval, and a tick returning false cancels: the
// checksums already stored stay and the disk is marked not fully summed.
// Files listed in the disc's own MD5SUMS, SHA256SUMS, *.md5 or *.sha256
// lists ("sum  path" lines) are checked against them as well.
ChecksumResult checksumIntoCatalogue(Catalogue& catalogue, const QString& cdid, const ContentWalk& walk,
                                     const std::function<bool(const ContentProgress&)>& tick,
                                     const ContentPassSettings& settings = {});

// The status line after a checksum pass.
QString checksumStatusText(const ChecksumResult& result);

struct VerifyResult {
    WalkSummary walk;
    VerificationCounts counts;
    std::vector<DamagedFile> damaged; // every file not found intact (or unchecked), in walk order, missing last
    std::vector<ListedSumProblem> listProblems;
    std::int64_t listedFilesChecked = 0;
    QString date;           // yyyy-MM-dd
    bool stored = false;    // the result is the disk's last verification now
    bool cancelled = false; // nothing was stored
    QString error;
    StoreFailure failure = StoreFailure::None; // the catalogue's kind of fault, when it caused error
};

// Reads the disk's files again through walk and compares each with its
// entry: intact, changed (size or checksum), missing, new, unreadable (with
// the offset of the first byte that could not be read) or, for an entry
// without a checksum, unchecked. A file that cannot be read never stops
// the verification. The result is stored as the disk's last verification.
// Threads and ticks as checksumIntoCatalogue; a cancelled verification
// stores nothing.
VerifyResult verifyDisk(Catalogue& catalogue, const QString& cdid, const ContentWalk& walk,
                        const std::function<bool(const ContentProgress&)>& tick,
                        const ContentPassSettings& settings = {});

// "4,210 intact, 2 unreadable" style summary, or why nothing was stored.
QString verifyStatusText(const VerifyResult& result, const QLocale& locale = QLocale());

} // namespace orvandel
