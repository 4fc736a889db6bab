/*
 * Builds test inputs for volume readers: it runs external image tools, writes and reads whole
 * files, serves an in-memory image sector by sector, and lays out ISO 9660 descriptors and a small
 * UDF medium byte by byte. Sector numbers are multiplied by kSectorSize to give byte offsets into
 * one QByteArray, so an image is plain bytes that tests can search, tag and damage in place. Each
 * descriptor's fields are written first and setUdfTag comes last, because the tag checksum is
 * taken from the 16 tag bytes as they stand when sealed. Any later change to those bytes needs
 * resealUdfTag.
 */
#include "support/VolumeFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace orvandel::testing {

// Drives the source once, moving every row of every batch into one vector in arrival order; the
// callback returns true for each batch. The summary the source returns is copied out only when
// summary is not null.
std::vector<NewEntry> walkAll(const WalkSource& source, WalkSummary* summary)
{
    std::vector<NewEntry> rows;
    const WalkSummary result = source([&](WalkBatch&& batch) {
        for (NewEntry& row : batch.rows)
            rows.push_back(std::move(row));
        return true;
    });
    if (summary)
        *summary = result;
    return rows;
}

bool haveTool(const char* program)
{
    // findExecutable searches the PATH; an empty result means the program was not found there.
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

void writeSourceTree(const QString& directory)
{
    QDir(directory).mkpath(QStringLiteral("Fotos Ålesund"));
    writeWholeFile(directory + QStringLiteral("/readme.txt"), "a disk for the catalogue\n");
    // An empty QByteArray still creates the file, with length zero; writeWholeFile then writes
    // nothing and reports success.
    writeWholeFile(directory + QStringLiteral("/empty.dat"), {});
    writeWholeFile(directory + QStringLiteral("/Fotos Ålesund/harbour.txt"), "boats\n");
}

QByteArray makeImage(const QString& program, const QStringList& arguments, const QString& imagePath)
{
    QProcess process;
    process.start(program, arguments);
    // A program that fails to start, runs past 60 seconds, crashes or exits with a non-zero code
    // gives an empty result. So does an image file that cannot be read afterwards.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return readWholeFile(imagePath);
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate drops any older, longer content. A short write counts as failure, while an empty
    // array writes nothing and succeeds once the file opens.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

SectorReader readerOver(const QByteArray& image)
{
    // The lambda holds its own copy of the QByteArray, so the reader stays usable after the
    // caller's image goes out of scope.
    return [image](std::uint32_t number) { return sectorOf(image, number); };
}

QByteArray sectorOf(const QByteArray& image, qsizetype number)
{
    // A sector starting at or past the end reads empty. One only partly inside gets what remains
    // from mid: with an image of 2.5 sectors, sector 2 is half a sector long and sector 3 is
    // empty.
    if (number * kSectorSize >= image.size())
        return {};
    return image.mid(number * kSectorSize, kSectorSize);
}

std::optional<qsizetype> findSector(const QByteArray& image, qsizetype first,
                                    const std::function<bool(const QByteArray&)>& matches)
{
    // The loop ends at the first sector starting at or beyond the end, so a trailing partial
    // sector is still offered to matches, short.
    for (qsizetype number = first; number * kSectorSize < image.size(); ++number) {
        if (matches(sectorOf(image, number)))
            return number;
    }
    return std::nullopt;
}

namespace {

// Adds byte i into lane i mod 4, skips a trailing group of fewer than four bytes, and keeps the
// low 8 bits of each sum. For bytes 01 02 03 04 05 06 07 08 the lanes are 6, 8, 10 and 12, so
// lanesHighFirst gives 0x06080A0C and lanesLowFirst 0x0C0A0806.
std::array<std::uint32_t, 4> sumsByLane(const QByteArray& sector)
{
    std::array<std::uint32_t, 4> sums{};
    for (qsizetype word = 0; word + 3 < sector.size(); word += 4) {
        for (std::size_t lane = 0; lane < 4; ++lane)
            sums[lane] += static_cast<std::uint8_t>(sector[word + static_cast<qsizetype>(lane)]);
    }
    for (auto& sum : sums)
        sum &= 0xFF;
    return sums;
}

} // namespace

std::uint32_t lanesHighFirst(const QByteArray& sector)
{
    const auto sums = sumsByLane(sector);
    return sums[0] << 24 | sums[1] << 16 | sums[2] << 8 | sums[3];
}

std::uint32_t lanesLowFirst(const QByteArray& sector)
{
    const auto sums = sumsByLane(sector);
    return sums[3] << 24 | sums[2] << 16 | sums[1] << 8 | sums[0];
}

QByteArray isoDescriptor(std::uint8_t type, const QByteArray& volumeId, const QByteArray& escape)
{
    QByteArray sector(kSectorSize, '\0');
    sector[0] = static_cast<char>(type);
    sector.replace(1, 5, "CD001");
    sector[6] = 1;
    QByteArray id = volumeId;
    // Shorter identifiers are padded with spaces to 32 bytes and longer ones cut by left(32), so
    // exactly 32 bytes are replaced at byte 40.
    if (id.size() < 32)
        id += QByteArray(32 - id.size(), ' ');
    sector.replace(40, 32, id.left(32));
    if (!escape.isEmpty())
        sector.replace(88, escape.size(), escape);
    return sector;
}

QByteArray imageWithDescriptors(const std::vector<QByteArray>& descriptors)
{
    // Sixteen zero sectors come first, so the first descriptor lands at sector 16 and each next
    // one a sector later, provided each descriptor is exactly kSectorSize long.
    QByteArray image(16 * kSectorSize, '\0');
    for (const QByteArray& descriptor : descriptors)
        image += descriptor;
    return image;
}

bool hasUdfTag(const QByteArray& sector, std::uint16_t id)
{
    // Anything but a full sector, such as the short read past an image's end, is rejected before
    // any byte is indexed.
    if (sector.size() != kSectorSize)
        return false;
    const auto byte = [&](qsizetype i) { return static_cast<std::uint8_t>(sector[i]); };
    unsigned sum = 0;
    for (qsizetype i = 0; i < 16; ++i)
        sum += i == 4 ? 0 : byte(i);
    // The id is the little-endian 16-bit value in bytes 0-1. The checksum is the low byte of the
    // sum of bytes 0-15 without byte 4, which holds the checksum itself.
    return (byte(0) | byte(1) << 8) == id && (sum & 0xFF) == byte(4);
}

namespace {

void putLe16(QByteArray& image, qsizetype at, std::uint16_t value)
{
    // Little-endian, low byte first; putLe32 writes the low half and then the high half, so
    // 0x12345678 becomes 78 56 34 12.
    image[at] = static_cast<char>(value & 0xFF);
    image[at + 1] = static_cast<char>(value >> 8);
}

void putLe32(QByteArray& image, qsizetype at, std::uint32_t value)
{
    putLe16(image, at, static_cast<std::uint16_t>(value & 0xFFFF));
    putLe16(image, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void writeMetadataFile(QByteArray& image, std::uint32_t block, std::uint8_t fileType)
{
    // block counts from the start of the physical partition, so block 10 lands at sector
    // kCraftedPartitionStart + 10, that is 310.
    const qsizetype at = (kCraftedPartitionStart + block) * kSectorSize;
    image[at + 27] = static_cast<char>(fileType);
    putLe16(image, at + 34, 0); // short allocation descriptors
    putLe32(image, at + 208, 0);
    putLe32(image, at + 212, 16);
    // The length and position pairs describe two extents of two sectors each, starting at
    // partition blocks 20 and 40.
    putLe32(image, at + 216, 2 * kSectorSize);
    putLe32(image, at + 220, 20);
    putLe32(image, at + 224, 2 * kSectorSize);
    putLe32(image, at + 228, 40);
    // The tag's location is the block within the partition, not the absolute sector.
    setUdfTag(image, kCraftedPartitionStart + block, 266, block);
}

} // namespace

void setUdfTag(QByteArray& image, qsizetype sector, std::uint16_t id, std::uint32_t location)
{
    const qsizetype at = sector * kSectorSize;
    putLe16(image, at, id);
    putLe16(image, at + 2, 3);
    putLe32(image, at + 12, location);
    // Resealing comes last, since the checksum covers the id and location just written.
    resealUdfTag(image, sector);
}

void resealUdfTag(QByteArray& image, qsizetype sector)
{
    const qsizetype at = sector * kSectorSize;
    unsigned sum = 0;
    for (qsizetype i = 0; i < 16; ++i)
        sum += i == 4 ? 0 : static_cast<std::uint8_t>(image[at + i]);
    image[at + 4] = static_cast<char>(sum & 0xFF);
}

QByteArray craftedUdfImage(bool metadataPartition, const QByteArray& logicalVolumeId)
{
    QByteArray image(400 * kSectorSize, '\0');
    const char* const recognition[] = {"BEA01", "NSR03", "TEA01"};
    for (qsizetype i = 0; i < 3; ++i) {
        // Recognition entries go at sectors 16, 17 and 18, each with its identifier at byte 1 and
        // the value 1 at byte 6.
        image.replace((16 + i) * kSectorSize + 1, 5, recognition[i]);
        image[(16 + i) * kSectorSize + 6] = 1;
    }

    // The anchor at sector 256 records a length of 16 sectors, in bytes, and the location 32 of
    // the descriptor sequence written below.
    putLe32(image, 256 * kSectorSize + 16, 16 * kSectorSize);
    putLe32(image, 256 * kSectorSize + 20, 32);
    setUdfTag(image, 256, 2, 256);

    const qsizetype partition = 32 * kSectorSize;
    putLe32(image, partition + 16, 1);
    putLe16(image, partition + 22, 0);
    putLe32(image, partition + 188, kCraftedPartitionStart);
    // Partition 0 covers 100 sectors from kCraftedPartitionStart.
    putLe32(image, partition + 192, 100);
    setUdfTag(image, 32, 5, 32);

    const qsizetype volume = 33 * kSectorSize;
    putLe32(image, volume + 16, 1);
    // The identifier is padded with NUL bytes to 128 and cut to 128 if longer, so exactly 128
    // bytes are replaced.
    image.replace(volume + 84, 128, logicalVolumeId.leftJustified(128, '\0', true));
    putLe32(image, volume + 212, kSectorSize);
    putLe32(image, volume + 248, kSectorSize);
    // The file set's block and partition reference: block 3 of reference 1 with a metadata
    // partition, block 41 of reference 0 without.
    putLe32(image, volume + 252, metadataPartition ? 3 : 41);
    putLe16(image, volume + 256, metadataPartition ? 1 : 0);
    const qsizetype maps = volume + 440;
    image[maps] = 1;
    image[maps + 1] = 6;
    putLe16(image, maps + 2, 1);
    putLe16(image, maps + 4, 0);
    // Map table length and count: one 6-byte map alone, or that map plus a 64-byte one, 6 + 64 =
    // 70.
    putLe32(image, volume + 264, metadataPartition ? 70 : 6);
    putLe32(image, volume + 268, metadataPartition ? 2 : 1);
    if (metadataPartition) {
        const qsizetype map = maps + 6;
        image[map] = 2;
        image[map + 1] = 64;
        image.replace(map + 5, 23, "*UDF Metadata Partition");
        putLe16(image, map + 36, 1);
        putLe16(image, map + 38, 0);
        putLe32(image, map + 40, 0);
        putLe32(image, map + 44, 10);
        putLe32(image, map + 48, 0xFFFFFFFF);
        // The metadata file at block 0 and its mirror at block 10 match the two locations stored
        // in the map at map + 40 and map + 44.
        writeMetadataFile(image, 0, 250);
        writeMetadataFile(image, 10, 251);
    }
    setUdfTag(image, 33, 6, 33);
    setUdfTag(image, 34, 8, 34);

    // A recording time and identifiers give the file set bytes to sum.
    const qsizetype fileSet = kCraftedFileSetSector * kSectorSize;
    image.replace(fileSet + 16, 12, QByteArray::fromHex("e8e10be807120f1e2d000000"));
    image.replace(fileSet + 112, 16,
                  QByteArray("\x08"
                             "Crafted files\0\x0e",
                             16));
    // Both layouts reach sector 341. Without a metadata partition, block 41 of the physical
    // partition is 300 + 41. With one, metadata block 3 lies in the extent mapping blocks 2-3 to
    // partition blocks 40-41, so it is partition block 41 as well.
    setUdfTag(image, kCraftedFileSetSector, 256, metadataPartition ? 3 : 41);
    return image;
}

void damage(QByteArray& image, qsizetype sector, qsizetype offset)
{
    const qsizetype at = sector * kSectorSize + offset;
    // XOR with 0x5A always changes the byte, and applying it twice at the same place restores the
    // original.
    image[at] = static_cast<char>(image[at] ^ 0x5A);
}

} // namespace orvandel::testing
