#pragma once

#include "core/catalogue/ReadingChoices.h"
#include "core/insides/InsideWalk.h"

#include <optional>

namespace orvandel {

class Catalogue;

// The walk's options for the choices, and the choices of the walk's
// options (with whether contents are read for checksums).
InsideOptions insideOptionsFor(const ReadingChoices& choices);
ReadingChoices readingChoicesFor(const InsideOptions& options, bool checksums);

// How the disk was read: its stored choices, or for a disk added before
// they were kept, what its rows show (see readingShownByRows; an archive
// of a kind only "all" reads makes it "all"). nullopt when the catalogue
// cannot be read.
std::optional<ReadingChoices> diskReadingChoices(Catalogue& catalogue, DiskId cdid);

// What a rescan changes of the disk's choices; unset keeps them.
struct ReadingChanges {
    std::optional<bool> archives; // on: as they were read, or zip/7z/iso/jar when they were not
    std::optional<bool> details;
    bool checksums = false; // turns them on
};

ReadingChoices changedChoices(ReadingChoices choices, const ReadingChanges& changes);

} // namespace orvandel
