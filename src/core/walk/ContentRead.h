#pragma once

#include "core/walk/DiskWalk.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvandel {

// One file's content, read by offset. A failing read is an answer, not an
// end: the reader asks again further on, so a damaged block costs one
// block, not the rest of the file.
class ContentFile {
public:
    virtual ~ContentFile() = default;
    // Reads up to length bytes at offset into buffer: the count read, 0 at
    // the end of the file, -1 on a read error (the bytes there cannot be read).
    virtual std::int64_t read(std::int64_t offset, char* buffer, std::int64_t length) = 0;
};

// Opens one file for reading; null, with *error set, when it cannot be opened.
using ContentOpener = std::function<std::unique_ptr<ContentFile>(QString* error)>;

// Visits one file of a volume: its row as the walk stores it (path in
// catalogue form, size as the volume lists it, whether it is a link), and
// how to read it. A symbolic link has no content of its own and is never
// opened. Returns false to stop the walk.
using FileVisitor = std::function<bool(const NewEntry& row, const ContentOpener& open)>;

// Walks a volume's files (directories are not visited), in the order its
// walk lists them, with the same paths the walk stores.
using ContentWalk = std::function<WalkSummary(const FileVisitor& visit)>;

// The files below root (a directory path ending with a separator), as
// DiskWalker lists them, each opened through the system for plain reading.
ContentWalk folderContentWalk(const QString& root);

// The 128-bit XXH3 checksum of a content, with where reading it failed.
struct ContentSum {
    QByteArray sum;            // 16 bytes, big-endian as xxhsum shows it; empty when unreadable
    std::int64_t bytesRead = 0;
    std::int64_t errorOffset = -1; // the first byte that could not be read; -1 when all could
    bool timedOut = false;         // the time budget ran out before the end
    bool unreadable() const { return errorOffset >= 0 || timedOut; }
};

// Reads file from its start to its end and checksums it. A read error is
// noted at the offset of the first block that fails, and reading goes on
// at the next block, so the rest of a damaged file is still read (its
// checksum is then empty). From the first read error on, the rest of the
// file gets budget, which a damaged disc (each failing block costing the
// drive seconds) would otherwise exceed many times; a file that reads
// without error is read to its end. onBytes(n) is called after each block read, with the
// number of bytes; it returns false to stop (the sum is then empty too).
// Other digests (MD5, SHA-256) can ride along: alsoFeed gets every block
// in order.
ContentSum sumContent(ContentFile& file, std::chrono::milliseconds budget,
                      const std::function<bool(std::int64_t)>& onBytes = {},
                      const std::function<void(const char*, std::int64_t)>& alsoFeed = {});

// Opens path for plain sequential reading (told to the system so it reads
// ahead); null with *error when it cannot be opened, a symbolic link
// included (it is never followed).
std::unique_ptr<ContentFile> openLocalFile(const QByteArray& nativePath, QString* error);

// Bytes held in memory as a file's content.
std::unique_ptr<ContentFile> memoryContent(QByteArray bytes);

// A checksum as 32 hexadecimal digits, as xxhsum -H2 prints it.
QString sumText(const QByteArray& sum);

} // namespace orvandel
