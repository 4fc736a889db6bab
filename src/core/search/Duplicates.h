#pragma once

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/NameSearch.h"
#include "core/text/SaturatingSum.h"

#include <cstdint>
#include <vector>

namespace orvandel {

// Files that share a name (compared without regard to letter case, as the
// search compares) and a size, on any disks or within one; or, where their
// contents were read, files of the same size and checksum, whatever their
// names.
struct DuplicateGroup {
    // SameContent: every copy has the same size and checksum. NameAndSize:
    // not every copy has a checksum, so only name and size are known to match.
    enum class Match { NameAndSize, SameContent };
    Match match = Match::NameAndSize;
    QString name;                  // as the first copy (lowest ID) spells it
    std::int64_t size = 0;         // of each copy, in bytes
    std::vector<SearchHit> copies; // every copy with its disk, in the order of ID; two or more
    // The other names of a copy's file on its disk (hard links: one file,
    // so no copy and no waste), in the order of ID: otherNames[i] for
    // copies[i]. Empty for most copies, and shorter than copies when the
    // last ones have none (see otherNamesOf).
    std::vector<std::vector<SearchHit>> otherNames;

    // What all copies but one take up; saturated (SaturatingSum.h), as a
    // declared size may be near 2^63.
    std::int64_t wastedBytes() const
    {
        return multiplySaturated(size, static_cast<std::int64_t>(copies.size()) - 1);
    }
    const std::vector<SearchHit>& otherNamesOf(std::size_t copy) const;
};

struct DuplicateRun {
    // Largest wasted size first; equal ones by name, then by the first copy's ID.
    std::vector<DuplicateGroup> groups;
    bool searched = false; // false when the catalogue could not be read (or is not open)
};

// Every group of duplicate files of at least minSize bytes. The whole
// catalogue is read once for sizes and names, then only the copies. Files
// with checksums are grouped by content: a name-and-size group whose copies
// all have checksums is left out (its copies with the same content are in a
// content group), and the others are marked as matched by name and size only.
// Symbolic links are no copies (their size is that of their target's name)
// and are left out of both kinds of group; names of one file on one disk
// count as one copy, and a group left with one copy is no group. Links are
// known only on disks that recorded them (see LinkTables.h).
DuplicateRun findDuplicates(Catalogue* catalogue, std::int64_t minSize = 1);

} // namespace orvandel

namespace orvandel {

// How a group's copies are known to match, for the duplicates list:
// "same content" or "name and size only".
QString duplicateMatchText(DuplicateGroup::Match match);

} // namespace orvandel
