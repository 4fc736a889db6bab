#pragma once

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/Records.h"
#include "core/insides/InsideWalk.h"
#include "core/tasks/ContentCheck.h"
#include "core/tasks/DiskScan.h"
#include "core/tasks/DiskSource.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvandel {

// How a disk is added.
struct AddOptions {
    InsideOptions inside;
    // Read every file's content for its checksum once the entries are
    // stored; only for a disk whose origin is known (its files can be
    // opened again).
    bool readContents = false;
    // The serial was given by the user (add --serial, the window's question):
    // only the serial tells whether the disk is in the catalogue already.
    bool serialGivenByUser = false;
    // Where the disk's files are read now, when not at origin.path (a path
    // reached through a descriptor); the origin keeps the path as named.
    QString readPath;
};

// Questions only the user can answer while a disk is added. Each front
// answers them its own way: the window asks, the command line answers from
// its options.
class AddQuestions {
public:
    virtual ~AddQuestions() = default;
    // The serial worked out for the disk (a hash) already belongs to holder,
    // another volume or folder: true to add the disk under freshSerial.
    virtual bool useFreshSerial(const DiskRecord& holder, std::int32_t freshSerial) = 0;
    // The same disk is in the catalogue, but its reading never finished:
    // true to replace it with a new reading.
    virtual bool replaceIncomplete(const DiskRecord& incomplete) = 0;
    // The new disk's custom label; nullopt adds nothing.
    virtual std::optional<QString> customLabel() = 0;
};

// What the add is doing, for a status line: when each step begins and
// ends, the path last read, then the content pass's figures. The walk stops
// between two directories once stopAsked says so (asked on the walk's
// thread: it must be safe to call from any thread), and the disk stays,
// marked incomplete; summing returning false stops the content pass, which
// keeps the checksums read so far.
struct AddProgress {
    enum class Step { WalkBegins, WalkEnded, ContentBegins, ContentEnded };
    std::function<void(Step)> step = [](Step) {};
    std::function<void(const QString& lastPath)> reading = [](const QString&) {};
    std::function<bool()> stopAsked = [] { return false; };
    std::function<bool(const ContentProgress&)> summing = [](const ContentProgress&) { return true; };
};

struct AddResult {
    enum class Outcome {
        Added,              // the disk is stored (scan says whether it is complete)
        CatalogueUnreadable, // nothing was added; error and failure say why
        AlreadyIncluded,    // the same disk is there and complete: existing
        SerialTaken,        // the user kept the serial another disk carries: existing, freshSerial
        IncompleteKept,     // the user kept the incomplete disk: existing
        NoLabel,            // the user gave no custom label
        IncompleteNotRemoved, // the incomplete disk could not be removed: existing, error
        NotStored,          // the disk row was refused: error, failure
    };
    Outcome outcome = Outcome::NotStored;
    std::optional<DiskRecord> existing; // the disk met in the catalogue
    std::int32_t freshSerial = 0;
    bool replacedIncomplete = false;    // existing was an incomplete reading, now replaced
    std::int32_t serial = 0;            // the serial the disk is stored under
    QString cdid;                       // of the new disk
    QString customLabel;
    // False when it could not be stored: a rescan may not find the disk,
    // or may read it otherwise; the errors say why.
    bool originStored = false;
    QString originError;
    bool choicesStored = false;
    QString choicesError;
    ScanResult scan;
    std::optional<ChecksumResult> sums; // when the content was read
    QString error;
    StoreFailure failure = StoreFailure::None;
};

// Adds the disk that `disk` found (its serial, label, walk and origin) to the
// catalogue as a new disk: checks it is not there yet, asks what only the
// user can say, stores the disk row, where it was read from and how, walks
// it with what options.inside asks read inside its files, and reads its
// files' contents when options.readContents asks and the walk ran to its
// end. The window and the command line both add through it.
AddResult addDisk(Catalogue& catalogue, const DiskAtPath& disk, const AddOptions& options, AddQuestions& questions,
                  const AddProgress& progress);

} // namespace orvandel
