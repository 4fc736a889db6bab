#pragma once

#include "core/drives/VolumeIdentity.h"

#include <utility>
#include <vector>

namespace orvandel {

// True when the volume recognition sequence from sector sessionStart+16 on
// holds an NSR02 or NSR03 descriptor, the mark of a UDF volume (also on a
// bridge disk, whose ISO 9660 descriptors come first).
bool hasUdfRecognitionSequence(const SectorReader& read, std::uint32_t sessionStart);

// The UDF volume of a medium: from the anchor at sector sessionStart+256
// through the main (else the reserve) volume descriptor sequence to the
// logical volume and its file set descriptor. Physical and sparable
// partitions are followed, and the metadata partition of UDF 2.50 and later
// (through its metadata file, else its mirror); a virtual partition (a disk
// written in increments) is not. Serial: udfFileSetSerial of the file set
// descriptor's block; label: the logical volume identifier. nullopt when the
// structures cannot be followed or a tag is damaged.
std::optional<VolumeIdentity> readUdfVolume(const SectorReader& read, std::uint32_t sessionStart);

// What a UDF medium's volume descriptors (found as readUdfVolume finds them)
// say about its extent and kind; all empty when they cannot be followed.
struct UdfLayout {
    // A virtual partition: the disk was written in increments.
    bool writtenInIncrements = false;
    // Byte offset just past the last block of its furthest partition.
    std::optional<std::int64_t> partitionsEnd;
    // Per partition reference: the sector holding its logical block 0
    // (empty for a reference that cannot be followed). A metadata partition
    // is taken as lying in one piece from there, as libudfread takes it.
    std::vector<std::optional<std::uint32_t>> partitionBases;
    // The root directory's file entry: partition reference and logical
    // block, from the file set descriptor.
    std::optional<std::pair<std::uint16_t, std::uint32_t>> rootEntry;
};
UdfLayout readUdfLayout(const SectorReader& read, std::uint32_t sessionStart);

// The serial of the logical block holding a file set descriptor: its lane
// sums with lane 0 as the lowest byte. 0 unless `block` holds one sector.
std::int32_t udfFileSetSerial(QByteArrayView block);

// A UDF dstring field: the first byte is the compression id (8 or 254: one
// byte per character; 16 or 255: UCS-2 big-endian), the last byte of the
// field is the number of bytes in use, the id included. Empty for an
// unknown id or a length that does not fit the field.
QString decodeDstring(QByteArrayView field);

} // namespace orvandel
