/*
 * Wraps a POSIX file descriptor: the constructor opens the file and takes its length once with
 * fstat, read checks the range against that length, then preads until every byte is in, and the
 * destructor closes the descriptor.
 */
#include "core/images/ImageBlocks.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel {

ImageBlocks::ImageBlocks(const QString& path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        // m_size stays 0 here, so every read fails its range check.
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    struct stat status {};
    // If fstat fails the size stays 0 as well.
    if (::fstat(m_fd, &status) == 0)
        m_size = static_cast<std::int64_t>(status.st_size);
}

ImageBlocks::~ImageBlocks()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::uint32_t ImageBlocks::blockCount() const
{
    const std::int64_t blocks = m_size / kBlockSize;
    // Partial blocks are dropped: 5 * 2048 + 100 bytes give 5 blocks.
    return blocks > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(blocks);
}

bool ImageBlocks::read(std::uint32_t lba, void* buffer, std::uint32_t count)
{
    // Set before the range check, so a read that fails still notes its block.
    if (!m_firstSinceMark)
        m_firstSinceMark = lba;
    // 64-bit products: block 4,294,967,295 times 2048 would overflow 32 bits.
    const std::int64_t start = std::int64_t{lba} * kBlockSize;
    const std::int64_t length = std::int64_t{count} * kBlockSize;
    // A short image must fail here rather than hand back zeros: zeros would
    // read as an empty directory and hide the damage.
    if (m_fd < 0 || count == 0 || start + length > m_size) {
        ++m_failedReads;
        return false;
    }
    auto* bytes = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < length) {
        // pread may return fewer bytes than asked; the loop goes on from where it stopped.
        const ssize_t got = ::pread(m_fd, bytes + done, static_cast<size_t>(length - done),
                                    static_cast<off_t>(start + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended inside the range, as when it shrank after fstat.
        if (got <= 0) {
            ++m_failedReads;
            return false;
        }
        done += got;
    }
    return true;
}

} // namespace orvandel
