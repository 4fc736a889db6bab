#pragma once

#include "archive/Records.h"

#include <QString>

#include <functional>
#include <vector>

namespace orvandel {

class Catalogue;

struct MergedDisk {
    DiskRecord disk;       // as it stands in the other file
    QString newCdid;       // the CDID it got here; empty when it was skipped
    std::int64_t entries = 0;
};

struct MergeResult {
    bool ok = false;      // every disk of the other file was copied or skipped
    QString message;      // why the file was refused or the copy stopped, for the user
    std::vector<MergedDisk> added;
    std::vector<MergedDisk> skipped; // serial already here: "Already included!"
};

// Called with the disk being copied and how many of its entries are
// stored so far, every few thousand entries.
using MergeProgress = std::function<void(const DiskRecord& disk, std::int64_t entriesDone)>;

inline constexpr const char* kAlreadyIncluded = "Already included!";

// Copies into catalogue every disk of the catalogue file at otherPath whose
// serial catalogue does not hold yet, with all its entries, one transaction
// per disk: a disk is either here whole or not at all. A disk whose serial
// is already here is skipped, never mixed into the one here. Columns are
// copied by name where both files have them (a column only the other file
// has is left behind, one only this file has gets its default), so any
// layout version up to this program's own can be read. The other file is
// opened read-only and never written; a file that is not a catalogue, is
// damaged, is from a newer version or is this catalogue itself is refused
// with a message and nothing changes. When copying a disk fails, the disks
// copied before it stay and the message says which disk stopped it.
MergeResult mergeCatalogue(Catalogue& catalogue, const QString& otherPath, const MergeProgress& progress = {});

} // namespace orvandel
