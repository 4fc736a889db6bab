#include "core/tasks/AddDisk.h"

#include "core/catalogue/ReadingChoices.h"
#include "core/tasks/DiskReaders.h"
#include "core/tasks/DiskReadingChoices.h"

#include <utility>

namespace orvandel {

namespace {

// result ended by a fault of the catalogue's.
AddResult failed(AddResult result, AddResult::Outcome outcome, Catalogue& catalogue, const QString& error)
{
    result.outcome = outcome;
    result.error = error;
    result.failure = catalogue.lastFailure();
    return result;
}

} // namespace

AddResult addDisk(Catalogue& catalogue, const DiskAtPath& disk, const AddOptions& options, AddQuestions& questions,
                  const AddProgress& progress)
{
    AddResult result;
    result.serial = disk.serial;
    const AddCheck check =
        checkNewDisk(catalogue, disk.serial, disk.derived, options.serialGivenByUser ? QString() : disk.origin.identity);
    result.existing = check.existing;
    switch (check.verdict) {
    case AddCheck::Verdict::Unreadable:
        return failed(std::move(result), AddResult::Outcome::CatalogueUnreadable, catalogue, check.error);
    case AddCheck::Verdict::AlreadyIncluded:
        result.outcome = AddResult::Outcome::AlreadyIncluded;
        return result;
    case AddCheck::Verdict::SerialTaken:
        // A serial worked out by a hash can meet another disk's by chance;
        // the folder is not that disk, so it may take another serial.
        result.freshSerial = check.freshSerial;
        if (!questions.useFreshSerial(*check.existing, check.freshSerial)) {
            result.outcome = AddResult::Outcome::SerialTaken;
            return result;
        }
        result.serial = check.freshSerial;
        result.existing.reset();
        break;
    case AddCheck::Verdict::ReplaceIncomplete:
        // A disk whose reading never finished holds only part of the disk:
        // reading it again is the way to complete it.
        if (!questions.replaceIncomplete(*check.existing)) {
            result.outcome = AddResult::Outcome::IncompleteKept;
            return result;
        }
        break;
    case AddCheck::Verdict::New:
        break;
    }

    const std::optional<QString> customLabel = questions.customLabel();
    if (!customLabel) {
        result.outcome = AddResult::Outcome::NoLabel;
        return result;
    }
    result.customLabel = *customLabel;
    if (result.existing) {
        if (!catalogue.removeDisk(result.existing->cdid))
            return failed(std::move(result), AddResult::Outcome::IncompleteNotRemoved, catalogue, catalogue.lastError());
        result.replacedIncomplete = true;
    }
    const std::optional<QString> cdid = storeDisk(catalogue, result.serial, disk.volumeLabel, *customLabel);
    if (!cdid)
        return failed(std::move(result), AddResult::Outcome::NotStored, catalogue, catalogue.lastError());
    result.outcome = AddResult::Outcome::Added;
    result.cdid = *cdid;
    const DiskId id = DiskId::fromText(*cdid);

    // Where the disk was read from, and how, only help a later rescan find
    // it and read it the same way: a disk without them is still whole. Both
    // are kept before the walk, so that they hold even for an add that never
    // finishes. Contents are read only from a disk whose origin is known.
    const bool originKnown = disk.origin.kind != OriginKind::Unknown;
    if (originKnown) {
        result.originStored = catalogue.setDiskOrigin(id, disk.origin);
        if (!result.originStored)
            result.originError = catalogue.lastError();
    }
    const bool readContents = options.readContents && originKnown;
    result.choicesStored = storeReadingChoices(catalogue, id, readingChoicesFor(options.inside, readContents));
    if (!result.choicesStored)
        result.choicesError = catalogue.lastError();

    const QString readPath = options.readPath.isEmpty() ? disk.origin.path : options.readPath;
    const WalkSource inner = walkWithInsides(disk.source, disk.origin, readPath, options.inside);
    const WalkSource stoppable = [&inner, &progress](const std::function<bool(WalkBatch&&)>& onBatch) {
        return inner([&](WalkBatch&& batch) { return onBatch(std::move(batch)) && !progress.stopAsked(); });
    };
    progress.step(AddProgress::Step::WalkBegins);
    result.scan = scanIntoCatalogue(catalogue, *cdid, stoppable, progress.reading);
    progress.step(AddProgress::Step::WalkEnded);

    // Contents are read once every entry is stored: the checksums go by the
    // entries' paths, and the sizes give the progress its total. A walk
    // stopped or cut short has no business going on into the contents.
    if (readContents && result.scan.writeError.isEmpty() && !result.scan.walk.stopped) {
        progress.step(AddProgress::Step::ContentBegins);
        result.sums =
            checksumIntoCatalogue(catalogue, *cdid, contentWalkFor(disk.origin.kind, readPath), progress.summing);
        progress.step(AddProgress::Step::ContentEnded);
    }
    return result;
}

} // namespace orvandel
