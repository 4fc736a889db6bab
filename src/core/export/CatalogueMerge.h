#pragma once

#include "core/catalogue/Records.h"

#include <QString>

#include <functional>
#include <vector>

namespace orvandel {

class Catalogue;

struct MergedDisk {
    DiskRecord disk;       // as it stands in the other file; its key when that is a whole number
    QString shownCdid;     // its CDID there as text, whatever the file holds, for messages
    QString newCdid;       // the CDID it got here; empty when it was skipped
    std::int64_t entries = 0;
    QString reason;        // why it was refused; empty otherwise
};

struct MergeResult {
    bool ok = false;      // every disk of the other file was copied or skipped
    QString message;      // why the file was refused, the copy stopped or disks were refused, for the user
    std::vector<MergedDisk> added;
    std::vector<MergedDisk> skipped; // serial already here: "Already included!"
    std::vector<MergedDisk> refused; // values no catalogue holds, each with its reason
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
// with a message and nothing changes; so is one whose CDs or Files are not
// ordinary tables of the columns and types a catalogue has, or that holds a
// value longer than any catalogue holds. The file is read in one read
// transaction: what another program writes to it meanwhile is not seen,
// and each disk's copied entries are counted against its entries there.
// A disk whose values are not ones the walk stores (see ForeignRowCheck),
// whose CDID or serial another disk of the file carries too, or whose
// entries were not all read, is refused with its reason and not stored;
// the other disks are copied all the same, and the result is not ok. When
// copying a disk fails here, the disks copied before it stay and the
// message says which disk stopped it.
MergeResult mergeCatalogue(Catalogue& catalogue, const QString& otherPath, const MergeProgress& progress = {});

} // namespace orvandel
