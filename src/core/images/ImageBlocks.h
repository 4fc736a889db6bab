#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace orvandel {

// An image file read in 2048-byte blocks, for the image libraries to read
// through. Besides reading, it notes the first block asked for since the
// last mark(): the libraries read a directory's own descriptor before
// anything else when they open it, so that block tells where the directory
// lies, which is how a directory tree that loops back on itself is found.
// Not thread-safe; one walk uses one object.
class ImageBlocks {
public:
    static constexpr std::uint32_t kBlockSize = 2048;

    // Opens path read-only. isOpen() tells whether that worked; error() why not.
    explicit ImageBlocks(const QString& path);
    ~ImageBlocks();
    ImageBlocks(const ImageBlocks&) = delete;
    ImageBlocks& operator=(const ImageBlocks&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    const QString& error() const { return m_error; }
    // The file's length in bytes (0 when it could not be opened).
    std::int64_t byteSize() const { return m_size; }
    // Whole blocks the file holds.
    std::uint32_t blockCount() const;

    // Reads count blocks from block lba into buffer (count * kBlockSize
    // bytes). False, and the failure counted, when any of them lies past the
    // end of the file or cannot be read.
    bool read(std::uint32_t lba, void* buffer, std::uint32_t count);

    // Forgets the first block read; the next read() sets it again.
    void mark() { m_firstSinceMark.reset(); }
    std::optional<std::uint32_t> firstBlockSinceMark() const { return m_firstSinceMark; }
    // Blocks that could not be read since the object was made.
    std::int64_t failedReads() const { return m_failedReads; }

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
    QString m_error;
    std::optional<std::uint32_t> m_firstSinceMark;
    std::int64_t m_failedReads = 0;
};

} // namespace orvandel
