/*
 * Writes a UDF image directly as bytes. The file is a head of 272 blocks, holding the recognition
 * sequence, the volume descriptors and the anchor, followed by the partition. PartitionWriter
 * hands out the partition's blocks in order before any bytes are built. Every block number is
 * therefore known first, so directory identifiers and file entries can refer to one another. The
 * structures are then copied into the partition with place, and the head and partition are written
 * out in that order.
 */
#include "SyntheticUdf.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <vector>

namespace orvandel::bench {

namespace {

// Every block, in the head and in the partition, is this size. The partition begins at file block
// 272, so partition block n is file block 272 + n.
constexpr int kBlock = 2048;
constexpr std::uint32_t kPartitionStart = 272;

// Tag identifiers that seal writes into each descriptor.
enum Tag : std::uint16_t {
    kPrimaryVolume = 1,
    kAnchor = 2,
    kPartition = 5,
    kLogicalVolume = 6,
    kTerminating = 8,
    kFileSet = 256,
    kFileIdentifier = 257,
    kFileEntry = 261,
};

// The put functions write little-endian, low byte first. They overwrite bytes that must already
// exist and never grow the array.
void put16(QByteArray& bytes, qsizetype at, std::uint16_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void put32(QByteArray& bytes, qsizetype at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void put64(QByteArray& bytes, qsizetype at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A descriptor tag at `at`: identifier, version 2, the block it records and
// its checksum (the CRC is left out; the readers check only the checksum).
void seal(QByteArray& bytes, qsizetype at, std::uint16_t id, std::uint32_t location)
{
    put16(bytes, at, id);
    put16(bytes, at + 2, 2);
    put32(bytes, at + 12, location);
    // The sum covers the tag's 16 bytes except byte 4, where it is stored, taken modulo 256.
    // Identifier, version and location are written first, so a later change to those bytes would
    // leave the sum stale. Bytes after the tag are not covered.
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4)
            sum += static_cast<unsigned char>(bytes[at + i]);
    bytes[at + 4] = static_cast<char>(sum & 0xFF);
}

// Extent length, then the block within the partition, then a 16-bit zero.
void putLongAd(QByteArray& bytes, qsizetype at, std::uint32_t length, std::uint32_t block)
{
    put32(bytes, at, length);
    put32(bytes, at + 4, block);
    put16(bytes, at + 8, 0);
}

// A file entry (file type 4 for a directory, 5 for a file) whose contents
// lie in one extent of the partition.
QByteArray fileEntry(std::uint32_t location, std::uint8_t fileType, std::uint64_t length, std::uint32_t contentBlock)
{
    // The block starts zeroed, so every field not written here is 0.
    QByteArray block(kBlock, '\0');
    put16(block, 16 + 4, 4);  // strategy 4
    block[16 + 11] = static_cast<char>(fileType);
    put16(block, 16 + 18, 0); // short allocation descriptors
    put32(block, 36, 0xFFFFFFFF);
    put32(block, 40, 0xFFFFFFFF);
    put16(block, 48, 1);      // link count
    put64(block, 56, length);
    // Modified 2021-03-04 05:06:07 UTC (type 1, offset 0).
    const qsizetype stamp = 84;
    put16(block, stamp, 0x1000);
    put16(block, stamp + 2, 2021);
    block[stamp + 4] = 3;
    block[stamp + 5] = 4;
    block[stamp + 6] = 5;
    block[stamp + 7] = 6;
    block[stamp + 8] = 7;
    put32(block, 168, 0);
    // A zero-length file gets no allocation descriptor. Otherwise one eight-byte descriptor of
    // length and block follows at 176, and its size, 8, is written at 172.
    if (length > 0) {
        put32(block, 172, 8);
        put32(block, 176, static_cast<std::uint32_t>(length));
        put32(block, 180, contentBlock);
    }
    // Sealed last, so the checksum sees the final identifier and location.
    seal(block, 0, kFileEntry, location);
    return block;
}

QByteArray identifier(std::uint8_t characteristic, const QByteArray& name, std::uint32_t entryBlock)
{
    // The name follows one leading byte of value 8, so the length field counts one more than the
    // name; an empty name, as for a parent entry, has length 0. The size is rounded up to a
    // multiple of four: a 15-byte file name gives 38 + 16 = 54, padded to 56. The parent comes to
    // 40 and "sub" to 44.
    const qsizetype nameLength = name.isEmpty() ? 0 : name.size() + 1;
    QByteArray fid((38 + nameLength + 3) / 4 * 4, '\0');
    put16(fid, 16, 1);
    fid[18] = static_cast<char>(characteristic);
    fid[19] = static_cast<char>(nameLength);
    // Each identifier points at its target's file entry through a one-block extent.
    putLongAd(fid, 20, kBlock, entryBlock);
    if (!name.isEmpty()) {
        fid[38] = 8;
        fid.replace(39, name.size(), name);
    }
    // Identifiers are sealed with location 0, whatever block their listing lands in.
    seal(fid, 0, kFileIdentifier, 0);
    return fid;
}

QByteArray fileName(int number)
{
    // Seven-digit zero padding keeps every name the same length, which the listing sizes below
    // rely on. rightJustified does not truncate, so names from 10,000,000 on are longer.
    return QByteArray("file") + QByteArray::number(number).rightJustified(7, '0') + ".dat";
}

// Lays out the partition's blocks one after another.
class PartitionWriter {
public:
    // Returns the first of the next blocks consecutive partition blocks. Nothing is freed, so
    // every block is handed out once and size() is the partition length.
    std::uint32_t reserve(std::uint32_t blocks)
    {
        const std::uint32_t first = m_next;
        m_next += blocks;
        return first;
    }
    std::uint32_t size() const { return m_next; }

private:
    std::uint32_t m_next = 0;
};

// A directory's file entry block, the first block of its listing, and the listing's bytes.
struct Directory {
    std::uint32_t entryBlock = 0;
    std::uint32_t dataBlock = 0;
    QByteArray data;
};

} // namespace

bool writeSyntheticUdf(const QString& path, const SyntheticUdfShape& shape)
{
    PartitionWriter layout;
    // Reservation order fixes the layout: the file set is block 0 and the root's file entry block
    // 1. The subdirectory's entry and the shared file entry follow when present.
    const std::uint32_t fileSetBlock = layout.reserve(1);
    Directory root;
    root.entryBlock = layout.reserve(1);
    Directory sub;
    const bool hasSub = shape.subdirectoryFiles > 0;
    if (hasSub)
        sub.entryBlock = layout.reserve(1);
    // sharedEntry stays 0 when unused; nothing refers to it then.
    const std::uint32_t sharedEntry = shape.sharedFileEntry ? layout.reserve(1) : 0;

    // Directory listings come before the files, so that a cut end loses
    // files but leaves every listing whole.
    const auto blocksFor = [](qsizetype bytes) { return static_cast<std::uint32_t>((bytes + kBlock - 1) / kBlock); };
    // One file identifier and one parent identifier are built here only to measure them, so
    // listing blocks can be reserved before the listings exist. For example, 100 root files and no
    // subdirectory need 40 + 56 × 100 = 5,640 bytes, which blocksFor rounds up to 3 blocks.
    const qsizetype fileIdentifierBytes = identifier(0, fileName(1), 0).size();
    const qsizetype parentBytes = identifier(0x0A, {}, 0).size();
    root.dataBlock = layout.reserve(blocksFor(parentBytes + fileIdentifierBytes * shape.files +
                                              (hasSub ? identifier(0x02, "sub", 0).size() : 0)));
    if (hasSub)
        sub.dataBlock = layout.reserve(blocksFor(parentBytes + fileIdentifierBytes * shape.subdirectoryFiles));

    struct File {
        std::uint32_t entryBlock;
        std::uint32_t dataBlock;
        std::uint32_t size;
    };
    std::vector<File> files;
    const int total = shape.files + shape.subdirectoryFiles;
    files.reserve(static_cast<std::size_t>(total));
    // With a shared entry, no per-file blocks are reserved and each file points at sharedEntry
    // with size 0. Otherwise each file takes an entry block, plus a data block when its size, i
    // modulo 4000, is above zero; file 0 is empty and gets none.
    for (int i = 0; i < total; ++i) {
        const std::uint32_t size = static_cast<std::uint32_t>(i % 4000);
        if (shape.sharedFileEntry) {
            files.push_back({sharedEntry, 0, 0});
            continue;
        }
        const std::uint32_t entry = layout.reserve(1);
        files.push_back({entry, size > 0 ? layout.reserve(1) : 0, size});
    }

    // The root listing opens with a parent identifier pointing at the root's own entry.
    root.data = identifier(0x0A, {}, root.entryBlock);
    for (int i = 0; i < shape.files; ++i)
        root.data += identifier(0, fileName(shape.repeatedName ? 1 : i + 1), files[static_cast<std::size_t>(i)].entryBlock);
    if (hasSub) {
        root.data += identifier(0x02, "sub", sub.entryBlock);
        // The subdirectory's parent identifier points back at the root's entry.
        sub.data = identifier(0x0A, {}, root.entryBlock);
        // Sub files continue the numbering after the root files: with 10 root files, the first sub
        // file is number 11.
        for (int i = shape.files; i < total; ++i)
            sub.data += identifier(0, fileName(i + 1), files[static_cast<std::size_t>(i)].entryBlock);
    }
    // Read after all reservations, so it counts every block placed below.
    const std::uint32_t partitionBlocks = layout.size();

    QByteArray head(static_cast<qsizetype>(kPartitionStart) * kBlock, '\0');
    // The three recognition descriptors sit in blocks 16, 17 and 18, each with its identifier at
    // byte 1 and a 1 at byte 6.
    const char* const recognition[] = {"BEA01", "NSR02", "TEA01"};
    for (int i = 0; i < 3; ++i) {
        head.replace((16 + i) * kBlock + 1, 5, recognition[i]);
        head[(16 + i) * kBlock + 6] = 1;
    }
    const qsizetype primary = 32 * kBlock;
    // Each text field is a leading byte of 8 followed by the text, with the used length in the
    // field's last byte: 10 here, the 8 plus nine letters.
    head.replace(primary + 24, 10, QByteArray("\x08SYNTHETIC"));
    head[primary + 24 + 31] = 10;
    seal(head, primary, kPrimaryVolume, 32);
    const qsizetype partition = 33 * kBlock;
    put32(head, partition + 16, 1);
    put16(head, partition + 22, 0);
    put32(head, partition + 188, kPartitionStart);
    // The recorded partition length is the block count less partitionShortBy. std::min keeps the
    // subtraction from wrapping, so an oversized cut records 0 blocks. The bytes written are still
    // the full partition.
    put32(head, partition + 192, partitionBlocks - std::min(partitionBlocks, shape.partitionShortBy));
    seal(head, partition, kPartition, 33);
    const qsizetype volume = 34 * kBlock;
    put32(head, volume + 16, 2);
    head.replace(volume + 84, 10, QByteArray("\x08Synthetic"));
    head[volume + 84 + 127] = 10;
    put32(head, volume + 212, kBlock);
    head.replace(volume + 217, 19, "*OSTA UDF Compliant");
    put16(head, volume + 216 + 24, 0x0201);
    // The logical volume points at the file set, which is partition block 0.
    putLongAd(head, volume + 248, kBlock, fileSetBlock);
    put32(head, volume + 264, 6);
    put32(head, volume + 268, 1);
    head[volume + 440] = 1;
    head[volume + 441] = 6;
    put16(head, volume + 442, 1);
    put16(head, volume + 444, 0);
    seal(head, volume, kLogicalVolume, 34);
    seal(head, 35 * kBlock, kTerminating, 35);
    const qsizetype anchor = 256 * kBlock;
    // The anchor at block 256 gives the same extent twice: four blocks from block 32. That covers
    // the primary, partition, logical volume and terminating descriptors at blocks 32 to 35.
    put32(head, anchor + 16, 4 * kBlock);
    put32(head, anchor + 20, 32);
    put32(head, anchor + 24, 4 * kBlock);
    put32(head, anchor + 28, 32);
    seal(head, anchor, kAnchor, 256);

    // The body is the partition, zero-filled, into which each structure is placed at its reserved
    // block.
    QByteArray body(static_cast<qsizetype>(partitionBlocks) * kBlock, '\0');
    auto place = [&body](std::uint32_t block, const QByteArray& bytes) {
        body.replace(static_cast<qsizetype>(block) * kBlock, bytes.size(), bytes);
    };
    QByteArray fileSet(kBlock, '\0');
    fileSet.replace(112, 10, QByteArray("\x08Synthetic"));
    fileSet[112 + 31] = 10;
    // The file set names the root directory's file entry as its root.
    putLongAd(fileSet, 400, kBlock, root.entryBlock);
    seal(fileSet, 0, kFileSet, fileSetBlock);
    place(fileSetBlock, fileSet);
    place(root.entryBlock, fileEntry(root.entryBlock, 4, static_cast<std::uint64_t>(root.data.size()), root.dataBlock));
    place(root.dataBlock, root.data);
    if (hasSub) {
        place(sub.entryBlock, fileEntry(sub.entryBlock, 4, static_cast<std::uint64_t>(sub.data.size()), sub.dataBlock));
        place(sub.dataBlock, sub.data);
    }
    // Only file entries are placed here; file data blocks stay zero.
    if (shape.sharedFileEntry)
        place(sharedEntry, fileEntry(sharedEntry, 5, 0, 0));
    else
        for (const File& file : files)
            place(file.entryBlock, fileEntry(file.entryBlock, 5, file.size, file.dataBlock));

    QFile out(path);
    // The head goes first, so the file is 272 + partitionBlocks blocks long. A failed open or a
    // short write of either part returns false.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(head) == head.size() &&
           out.write(body) == body.size();
}

} // namespace orvandel::bench
