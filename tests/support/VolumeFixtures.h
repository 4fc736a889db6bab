#pragma once

#include "core/drives/VolumeIdentity.h"
#include "core/walk/DiskWalk.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

QT_BEGIN_NAMESPACE
// Lets failing expectations show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace orvandel::testing {

// Every row a walk source gives, in the order it gives them; the walk's
// summary in *summary when asked for.
std::vector<NewEntry> walkAll(const WalkSource& source, WalkSummary* summary = nullptr);

// True when `program` is on the PATH; tests that need it skip otherwise.
bool haveTool(const char* program);

// Writes a small tree (a file, an empty file, a directory with a non-ASCII
// name) below `directory`.
void writeSourceTree(const QString& directory);

// Runs `program` with `arguments` and returns the image it wrote to
// `imagePath`; empty when the tool failed.
QByteArray makeImage(const QString& program, const QStringList& arguments, const QString& imagePath);

QByteArray readWholeFile(const QString& path);
bool writeWholeFile(const QString& path, const QByteArray& bytes);

// A sector reader over an image held in memory; a sector past its end, or
// only partly inside it, reads short.
SectorReader readerOver(const QByteArray& image);

QByteArray sectorOf(const QByteArray& image, qsizetype number);

// The first sector from `first` on for which `matches` holds.
std::optional<qsizetype> findSector(const QByteArray& image, qsizetype first,
                                    const std::function<bool(const QByteArray&)>& matches);

// The four byte-lane sums of a sector, packed with lane 0 as the highest
// byte (ISO 9660) or as the lowest byte (UDF).
std::uint32_t lanesHighFirst(const QByteArray& sector);
std::uint32_t lanesLowFirst(const QByteArray& sector);

// A 2048-byte ISO 9660 volume descriptor of `type` with `volumeId` at byte
// 40 (padded with spaces unless it already fills 32 bytes) and `escape` at
// byte 88.
QByteArray isoDescriptor(std::uint8_t type, const QByteArray& volumeId, const QByteArray& escape = {});

// A medium of 16 empty sectors followed by `descriptors`, one a sector.
QByteArray imageWithDescriptors(const std::vector<QByteArray>& descriptors);

// True for a sector holding a UDF descriptor tag `id` with a valid checksum.
bool hasUdfTag(const QByteArray& sector, std::uint16_t id);

// A small UDF medium laid out by hand: recognition sequence (BEA01, NSR03,
// TEA01), anchor at 256, main descriptor sequence at 32 (partition 0 from
// sector kCraftedPartitionStart, logical volume, terminator) and a file set
// descriptor at sector kCraftedFileSetSector. With a metadata partition the
// file set lies at block 3 of the metadata partition, whose metadata file
// (partition block 0, mirror at block 10) maps its blocks 0-1 to partition
// blocks 20-21 and 2-3 to 40-41; without, it lies at block 41 of the
// physical partition.
inline constexpr qsizetype kCraftedPartitionStart = 300;
inline constexpr qsizetype kCraftedFileSetSector = 341;
QByteArray craftedUdfImage(bool metadataPartition, const QByteArray& logicalVolumeId);

// Writes a descriptor tag into a sector of `image` and sets its checksum.
void setUdfTag(QByteArray& image, qsizetype sector, std::uint16_t id, std::uint32_t location);

// Sets the checksum of the tag already in a sector of `image`.
void resealUdfTag(QByteArray& image, qsizetype sector);

// Changes one byte of a sector in place, as damage on a medium would.
void damage(QByteArray& image, qsizetype sector, qsizetype offset);

} // namespace orvandel::testing
