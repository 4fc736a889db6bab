/*
 * Reads a UDF volume's identity and layout through a SectorReader. readDescriptors checks the
 * anchor 256 sectors past the session start, then walks the main descriptor sequence, or the
 * reserve one when the main yields no logical volume descriptor, collecting partition starts,
 * lengths and the latest logical volume descriptor. sectorOf turns a partition reference and
 * logical block into a sector through the partition maps, following the metadata file's allocation
 * descriptors for a metadata partition. readUdfVolume uses this to reach the file set descriptor,
 * whose lane sums give the serial, and takes the label from the logical volume descriptor;
 * readUdfLayout reports partition bases, the root entry and where the partitions end.
 */
#include "core/drives/UdfVolume.h"

#include "core/drives/DescriptorBytes.h"

#include <map>
#include <vector>

namespace orvandel {

namespace {

using descriptor::le16;
using descriptor::le32;
using descriptor::u8;

// Only the tags this reader acts on; any other validly tagged descriptor in a sequence is passed
// over.
enum TagId : std::uint16_t {
    kAnchorTag = 2,
    kPointerTag = 3,
    kPartitionTag = 5,
    kLogicalVolumeTag = 6,
    kTerminatingTag = 8,
    kFileSetTag = 256,
    kFileEntryTag = 261,
    kExtendedFileEntryTag = 266,
};

// Logical blocks are taken to be one sector; readUdfVolume refuses a volume whose descriptor
// records another size.
constexpr std::uint32_t kBlockSize = kSectorSize;
constexpr std::uint32_t kAnchorSector = 256;
// Descriptor sequences and recognition sequences are a few sectors long; the
// caps stop a damaged length or a loop of pointers from running on.
constexpr std::uint32_t kMaxSequenceSectors = 64;
constexpr std::uint32_t kMaxRecognitionSectors = 64;
// The number of extents walked: the first one plus up to three reached through pointers.
constexpr int kMaxSequenceHops = 4;

// A descriptor tag is valid when its checksum matches and it records the
// block it was read from; both guard against stale or foreign sectors.
bool hasTag(QByteArrayView block, std::uint16_t id, std::uint32_t location)
{
    // The size check comes first, so a short or failed read is refused before any field is read.
    if (block.size() != kSectorSize || le16(block, 0) != id || le32(block, 12) != location)
        return false;
    // The checksum is the low byte of the sum of tag bytes 0 to 15 without byte 4 itself; bytes
    // summing to 0x1A3 need a checksum of 0xA3.
    unsigned sum = 0;
    for (qsizetype i = 0; i < 16; ++i) {
        if (i != 4)
            sum += u8(block, i);
    }
    return static_cast<std::uint8_t>(sum) == u8(block, 4);
}

// One entry of the logical volume descriptor's partition map table; partitionNumber selects a
// partition descriptor, and the two metadata locations are filled only for Kind::Metadata.
struct PartitionMap {
    enum class Kind { Physical, Metadata, Virtual, Unsupported } kind = Kind::Unsupported;
    std::uint16_t partitionNumber = 0;
    std::uint32_t metadataFile = 0;
    std::uint32_t metadataMirror = 0;
};

struct VolumeDescriptors {
    // The starting sector of each partition, keyed by partition number.
    std::map<std::uint16_t, std::uint32_t> partitionStarts;
    std::map<std::uint16_t, std::uint32_t> partitionLengths; // in blocks
    // Stays empty until a logical volume descriptor is found; readSequence reports success by its
    // being non-empty.
    QByteArray logicalVolume;
};

bool isNamed(QByteArrayView identifier, const char* name)
{
    const QByteArrayView wanted(name);
    // A prefix match, so bytes after the name in the 23-byte identifier field are ignored.
    return identifier.size() >= wanted.size() && identifier.first(wanted.size()) == wanted;
}

std::vector<PartitionMap> partitionMaps(QByteArrayView lvd)
{
    constexpr qsizetype kMapsOffset = 440;
    const std::uint32_t count = le32(lvd, 268);
    const qsizetype tableLength = le32(lvd, 264);
    // A table that does not fit yields no maps, so every reference then fails in sectorOf.
    if (!descriptor::fits(lvd, kMapsOffset, tableLength))
        return {};
    const QByteArrayView table = lvd.sliced(kMapsOffset, tableLength);
    std::vector<PartitionMap> maps;
    qsizetype at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t type = u8(table, at);
        const std::uint8_t length = u8(table, at + 1);
        // A length below 2 could not advance the walk; parsing stops and the maps read so far are
        // kept.
        if (length < 2 || !descriptor::fits(table, at, length))
            break;
        PartitionMap map;
        if (type == 1 && length >= 6) {
            map.kind = PartitionMap::Kind::Physical;
            map.partitionNumber = le16(table, at + 4);
        } else if (type == 2 && length >= 64) {
            const QByteArrayView identifier = table.sliced(at + 5, 23);
            map.partitionNumber = le16(table, at + 38);
            if (isNamed(identifier, "*UDF Sparable Partition")) {
                // Sparing only replaces defective packets; the file set
                // descriptor is read where it was written.
                map.kind = PartitionMap::Kind::Physical;
            } else if (isNamed(identifier, "*UDF Metadata Partition")) {
                map.kind = PartitionMap::Kind::Metadata;
                map.metadataFile = le32(table, at + 40);
                map.metadataMirror = le32(table, at + 44);
            } else if (isNamed(identifier, "*UDF Virtual Partition")) {
                map.kind = PartitionMap::Kind::Virtual;
            }
        }
        // Unsupported or short maps are kept too, so each map's index stays equal to its partition
        // reference.
        maps.push_back(map);
        at += length;
    }
    return maps;
}

bool readSequence(const SectorReader& read, std::uint32_t start, std::uint32_t length, VolumeDescriptors& found)
{
    std::map<std::uint16_t, std::uint32_t> partitionSequence;
    std::uint32_t volumeSequence = 0;
    for (int hop = 0; hop < kMaxSequenceHops; ++hop) {
        bool followed = false;
        // The length is in bytes: 32768 bytes gives 16 sectors, and a larger length is cut to 64.
        const std::uint32_t sectors = std::min(length / kBlockSize, kMaxSequenceSectors);
        for (std::uint32_t i = 0; i < sectors && !followed; ++i) {
            const std::uint32_t location = start + i;
            const QByteArray block = read(location);
            const std::uint16_t id = le16(block, 0);
            // A bad tag or a terminating descriptor ends the whole walk, not only this extent; the
            // answer is whether a logical volume descriptor was already seen.
            if (!hasTag(block, id, location) || id == kTerminatingTag)
                return !found.logicalVolume.isEmpty();
            const std::uint32_t sequenceNumber = le32(block, 16);
            if (id == kPartitionTag) {
                const std::uint16_t number = le16(block, 22);
                // A later copy of a descriptor carries a higher sequence number.
                if (!found.partitionStarts.count(number) || sequenceNumber >= partitionSequence[number]) {
                    found.partitionStarts[number] = le32(block, 188);
                    found.partitionLengths[number] = le32(block, 192);
                    partitionSequence[number] = sequenceNumber;
                }
            } else if (id == kLogicalVolumeTag) {
                if (found.logicalVolume.isEmpty() || sequenceNumber >= volumeSequence) {
                    found.logicalVolume = block;
                    volumeSequence = sequenceNumber;
                }
            } else if (id == kPointerTag) {
                // A pointer stops the inner loop, and the next pass reads the extent it names.
                length = le32(block, 20);
                start = le32(block, 24);
                followed = true;
            }
        }
        if (!followed)
            break;
    }
    return !found.logicalVolume.isEmpty();
}

// Where a block of the metadata partition lies in its physical partition,
// from the allocation descriptors of the metadata file's entry.
std::optional<std::uint32_t> metadataBlock(const SectorReader& read, std::uint32_t partitionStart,
                                           std::uint32_t fileLocation, std::uint32_t block)
{
    // The metadata file's location is relative to the physical partition, and the tag must record
    // that relative location.
    const QByteArray entry = read(partitionStart + fileLocation);
    // A file entry and an extended file entry differ only in where their
    // extended attributes and allocation descriptors begin.
    qsizetype lengthsOffset = 0;
    if (hasTag(entry, kFileEntryTag, fileLocation))
        lengthsOffset = 168;
    else if (hasTag(entry, kExtendedFileEntryTag, fileLocation))
        lengthsOffset = 208;
    else
        return std::nullopt;
    // The allocation descriptors follow the extended attributes: with no extended attributes they
    // start at 176 in a file entry and 216 in an extended one.
    const qsizetype adsOffset = lengthsOffset + 8 + qsizetype{le32(entry, lengthsOffset)};
    const qsizetype adsLength = le32(entry, lengthsOffset + 4);
    const int adType = u8(entry, 34) & 7;
    // Only descriptor types 0 and 1, 8 and 16 bytes long, are walked; any other type gives
    // nullopt.
    const qsizetype adSize = adType == 0 ? 8 : adType == 1 ? 16 : 0;
    if (adSize == 0 || !descriptor::fits(entry, adsOffset, adsLength))
        return std::nullopt;
    const QByteArrayView ads = QByteArrayView(entry).sliced(adsOffset, adsLength);
    std::uint32_t remaining = block;
    for (qsizetype at = 0; at + adSize <= ads.size(); at += adSize) {
        const std::uint32_t lengthField = le32(ads, at);
        const std::uint32_t extentType = lengthField >> 30;
        // The low 30 bits are a byte count rounded up to whole blocks (5000 bytes is 3 blocks);
        // the top two bits are the extent type.
        const std::uint32_t extentBlocks = ((lengthField & 0x3FFFFFFFu) + kBlockSize - 1) / kBlockSize;
        if (extentType == 3 || extentBlocks == 0)
            break;
        // Block 5 over extents of 3 and 4 blocks lands 2 blocks into the second; only a type-0
        // extent yields a position, relative to the partition start.
        if (remaining < extentBlocks)
            return extentType == 0 ? std::optional<std::uint32_t>(le32(ads, at + 4) + remaining) : std::nullopt;
        remaining -= extentBlocks;
    }
    // The block lies past every extent.
    return std::nullopt;
}

// The sector holding logical block `block` of partition reference `reference`.
std::optional<std::uint32_t> sectorOf(const SectorReader& read, const VolumeDescriptors& volume,
                                      std::uint16_t reference, std::uint32_t block)
{
    const std::vector<PartitionMap> maps = partitionMaps(volume.logicalVolume);
    // An out-of-range reference or a partition number without a partition descriptor gives no
    // sector.
    if (reference >= maps.size())
        return std::nullopt;
    const PartitionMap& map = maps[reference];
    const auto start = volume.partitionStarts.find(map.partitionNumber);
    if (start == volume.partitionStarts.end())
        return std::nullopt;
    switch (map.kind) {
    case PartitionMap::Kind::Physical:
        return start->second + block;
    case PartitionMap::Kind::Metadata:
        // The mirror is consulted only when the main metadata file gives no location.
        for (const std::uint32_t file : {map.metadataFile, map.metadataMirror}) {
            if (const auto physical = metadataBlock(read, start->second, file, block))
                return start->second + *physical;
        }
        return std::nullopt;
    case PartitionMap::Kind::Virtual:
    // Virtual and unsupported maps give no sector, so readUdfLayout records their base as nullopt.
    case PartitionMap::Kind::Unsupported:
        break;
    }
    return std::nullopt;
}

} // namespace

bool hasUdfRecognitionSequence(const SectorReader& read, std::uint32_t sessionStart)
{
    // Starting 16 sectors past the session start, known identifiers keep the scan going and NSR02
    // or NSR03 ends it with true; an unknown identifier, a short read or 64 sectors without NSR
    // give false.
    static const char* const kKnown[] = {"CD001", "CDW02", "BEA01", "BOOT2", "NSR02", "NSR03", "TEA01"};
    for (std::uint32_t i = 0; i < kMaxRecognitionSectors; ++i) {
        const QByteArray sector = read(sessionStart + 16 + i);
        if (sector.size() != kSectorSize)
            return false;
        const QByteArrayView identifier = QByteArrayView(sector).sliced(1, 5);
        if (identifier == QByteArrayView("NSR02") || identifier == QByteArrayView("NSR03"))
            return true;
        bool known = false;
        for (const char* name : kKnown)
            known = known || identifier == QByteArrayView(name);
        if (!known)
            return false;
    }
    return false;
}

std::int32_t udfFileSetSerial(QByteArrayView block)
{
    if (block.size() != kSectorSize)
        return 0;
    const auto lanes = laneSums(block);
    // lanes[3] fills the top byte and lanes[0] the bottom one; a set top bit makes the signed
    // result negative.
    const std::uint32_t serial = std::uint32_t{lanes[3]} << 24 | std::uint32_t{lanes[2]} << 16 |
                                 std::uint32_t{lanes[1]} << 8 | std::uint32_t{lanes[0]};
    return static_cast<std::int32_t>(serial);
}

QString decodeDstring(QByteArrayView field)
{
    if (field.size() < 2)
        return {};
    const std::uint8_t compression = u8(field, 0);
    // The last byte counts the used bytes including the compression byte, so a 128-byte field
    // ending in 3 holds two characters.
    const qsizetype used = u8(field, field.size() - 1);
    if (used == 0 || used > field.size() - 1)
        return {};
    const QByteArrayView characters = field.sliced(1, used - 1);
    QString text;
    // Compression 8 or 254 reads bytes as Latin-1, 16 or 255 as big-endian 16-bit units (an odd
    // last byte is dropped); any other value gives empty text.
    if (compression == 8 || compression == 254) {
        text = QString::fromLatin1(characters);
    } else if (compression == 16 || compression == 255) {
        for (qsizetype i = 0; i + 1 < characters.size(); i += 2)
            text += QChar(static_cast<char16_t>(u8(characters, i) << 8 | u8(characters, i + 1)));
    }
    return text;
}

namespace {

std::optional<VolumeDescriptors> readDescriptors(const SectorReader& read, std::uint32_t sessionStart)
{
    const std::uint32_t anchorSector = sessionStart + kAnchorSector;
    const QByteArray anchor = read(anchorSector);
    if (!hasTag(anchor, kAnchorTag, anchorSector))
        return std::nullopt;

    VolumeDescriptors volume;
    // The main sequence comes first; its partial results are cleared before the reserve sequence
    // is walked, so the two never mix.
    if (!readSequence(read, le32(anchor, 20), le32(anchor, 16), volume)) {
        volume = {};
        if (!readSequence(read, le32(anchor, 28), le32(anchor, 24), volume))
            return std::nullopt;
    }
    return volume;
}

} // namespace

UdfLayout readUdfLayout(const SectorReader& read, std::uint32_t sessionStart)
{
    UdfLayout layout;
    const auto volume = readDescriptors(read, sessionStart);
    if (!volume)
        return layout;
    const std::vector<PartitionMap> maps = partitionMaps(volume->logicalVolume);
    for (std::size_t reference = 0; reference < maps.size(); ++reference) {
        // Any virtual map marks the volume as written in increments.
        layout.writtenInIncrements = layout.writtenInIncrements || maps[reference].kind == PartitionMap::Kind::Virtual;
        // partitionBases is indexed by partition reference, with nullopt where no sector can be
        // found.
        layout.partitionBases.push_back(sectorOf(read, *volume, static_cast<std::uint16_t>(reference), 0));
    }
    const QByteArrayView lvd(volume->logicalVolume);
    const std::uint32_t fileSetBlock = le32(lvd, 252);
    if (const auto sector = sectorOf(read, *volume, le16(lvd, 256), fileSetBlock)) {
        const QByteArray fileSet = read(*sector);
        // The file set tag records its logical block within the partition, not the absolute sector
        // it was read from.
        if (hasTag(fileSet, kFileSetTag, fileSetBlock))
            layout.rootEntry = std::make_pair(le16(fileSet, 408), le32(fileSet, 404));
    }
    for (const auto& [number, start] : volume->partitionStarts) {
        const auto length = volume->partitionLengths.find(number);
        // The end is in bytes and the largest over all partitions: start 257 and length 1000 give
        // 1257 × 2048 = 2574336; a missing length counts as 0.
        const std::int64_t end =
            (std::int64_t{start} + (length == volume->partitionLengths.end() ? 0 : length->second)) * kBlockSize;
        if (!layout.partitionsEnd || end > *layout.partitionsEnd)
            layout.partitionsEnd = end;
    }
    return layout;
}

std::optional<VolumeIdentity> readUdfVolume(const SectorReader& read, std::uint32_t sessionStart)
{
    const auto descriptors = readDescriptors(read, sessionStart);
    if (!descriptors)
        return std::nullopt;
    const VolumeDescriptors& volume = *descriptors;
    const QByteArrayView lvd(volume.logicalVolume);
    if (le32(lvd, 212) != kBlockSize)
        return std::nullopt;

    // The logical volume's contents-use field is the long_ad of the file set.
    const std::uint32_t fileSetBlock = le32(lvd, 252);
    const auto sector = sectorOf(read, volume, le16(lvd, 256), fileSetBlock);
    if (!sector)
        return std::nullopt;
    const QByteArray fileSet = read(*sector);
    if (!hasTag(fileSet, kFileSetTag, fileSetBlock))
        return std::nullopt;
    // The label is the 128-byte dstring at offset 84 of the logical volume descriptor, passed
    // through tidyVolumeLabel.
    return VolumeIdentity{udfFileSetSerial(fileSet), tidyVolumeLabel(decodeDstring(lvd.sliced(84, 128)))};
}

} // namespace orvandel
