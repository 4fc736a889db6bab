#include "core/walk/ContentRead.h"

#include "core/walk/ListDir.h"

#include <QFile>

#include <xxhash.h>
#if (defined(__x86_64__) || defined(__i386__)) && __has_include(<xxh_x86dispatch.h>)
// The library's plain entry points use the vector instructions every x86
// processor has (SSE2); its dispatching ones pick AVX2 or AVX-512 where the
// processor has them, which checksums a block from the cache three times as
// fast. The checksum is the same either way.
#include <xxh_x86dispatch.h>
#endif

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <optional>
#include <vector>

namespace orvandel {

namespace {

// A quarter of a MiB per read: the system reads far ahead of it (it is told
// the reading is sequential), so a drive keeps streaming, and each block is
// still in the processor's cache when it is checksummed, which a block of a
// whole MiB is not (that read half as fast from a warm cache). After a
// failure the same range is read again in sectors, so that the failing byte
// is known to a sector and the sectors around it still count as read.
constexpr std::int64_t kBlockBytes = 256 << 10;
constexpr std::int64_t kSectorBytes = 2048;

class LocalFile final : public ContentFile {
public:
    explicit LocalFile(int fd) : m_fd(fd) {}
    ~LocalFile() override { ::close(m_fd); }
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    std::int64_t read(std::int64_t offset, char* buffer, std::int64_t length) override
    {
        for (;;) {
            const ssize_t got = ::pread(m_fd, buffer, static_cast<std::size_t>(length), offset);
            if (got >= 0)
                return got;
            if (errno != EINTR)
                return -1;
        }
    }

private:
    int m_fd;
};

class MemoryFile final : public ContentFile {
public:
    explicit MemoryFile(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    std::int64_t read(std::int64_t offset, char* buffer, std::int64_t length) override
    {
        if (offset >= m_bytes.size())
            return 0;
        const std::int64_t count = std::min<std::int64_t>(length, m_bytes.size() - offset);
        std::memcpy(buffer, m_bytes.constData() + offset, static_cast<std::size_t>(count));
        return count;
    }

private:
    QByteArray m_bytes;
};

QByteArray nativePathBelow(const QByteArray& root, const QString& fullPath)
{
    QByteArray path = root;
    for (const QString& name : fullPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (!path.endsWith('/'))
            path += '/';
        path += nativeFromName(name);
    }
    return path;
}

} // namespace

std::unique_ptr<ContentFile> openLocalFile(const QByteArray& nativePath, QString* error)
{
    // Reading the whole disc must not rewrite every file's access time;
    // only the owner may ask for that, so others read without.
    int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::make_unique<LocalFile>(fd);
}

ContentWalk folderContentWalk(const QString& root)
{
    return [root](const FileVisitor& visit) {
        const QByteArray nativeRoot = QFile::encodeName(root);
        DiskWalker walker(root);
        return walker.walk([&](WalkBatch&& batch) {
            for (const NewEntry& row : batch.rows) {
                if (row.type != EntryType::File)
                    continue;
                const QByteArray path = nativePathBelow(nativeRoot, row.fullPath);
                const bool goOn = visit(row, [&path](QString* error) { return openLocalFile(path, error); });
                if (!goOn)
                    return false;
            }
            return true;
        });
    };
}

ContentSum sumContent(ContentFile& file, std::chrono::milliseconds budget, const std::function<bool(std::int64_t)>& onBytes,
                      const std::function<void(const char*, std::int64_t)>& alsoFeed)
{
    using Clock = std::chrono::steady_clock;
    // A file that reads without a failure is read to its end, however long
    // a large file on a slow drive takes; from its first failure on, each
    // damaged sector may cost the drive seconds, and the rest of the file
    // gets the budget.
    std::optional<Clock::time_point> deadline;
    ContentSum result;
    XXH3_state_t* state = XXH3_createState();
    if (!state) {
        result.errorOffset = 0;
        return result;
    }
    XXH3_128bits_reset(state);
    std::vector<char> buffer(static_cast<std::size_t>(kBlockBytes));
    std::int64_t offset = 0;
    bool stopped = false;
    // After a failure the reading goes on sector by sector until a sector
    // reads again; the checksum of a file with a hole means nothing, so it
    // is no longer fed.
    bool inFailure = false;
    for (;;) {
        if (deadline && Clock::now() >= *deadline) {
            result.timedOut = true;
            break;
        }
        const std::int64_t want = inFailure ? kSectorBytes : kBlockBytes;
        const std::int64_t got = file.read(offset, buffer.data(), want);
        if (got == 0)
            break;
        if (got < 0) {
            if (!deadline)
                deadline = Clock::now() + budget;
            if (!inFailure) {
                // Which sector of the block failed: those before it read.
                inFailure = true;
                continue;
            }
            if (result.errorOffset < 0)
                result.errorOffset = offset;
            offset += kSectorBytes;
            continue;
        }
        if (result.errorOffset < 0) {
            XXH3_128bits_update(state, buffer.data(), static_cast<std::size_t>(got));
            if (alsoFeed)
                alsoFeed(buffer.data(), got);
        }
        if (inFailure && result.errorOffset >= 0)
            inFailure = false;
        // In a block that failed as a whole, sectors are read one by one
        // until the failing one is met.
        if (inFailure && offset + got >= (offset / kBlockBytes + 1) * kBlockBytes)
            inFailure = false;
        offset += got;
        result.bytesRead += got;
        if (onBytes && !onBytes(got)) {
            stopped = true;
            break;
        }
    }
    if (!stopped && !result.unreadable()) {
        const XXH128_hash_t hash = XXH3_128bits_digest(state);
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, hash);
        result.sum = QByteArray(reinterpret_cast<const char*>(canonical.digest), sizeof(canonical.digest));
    }
    XXH3_freeState(state);
    return result;
}

std::unique_ptr<ContentFile> memoryContent(QByteArray bytes)
{
    return std::make_unique<MemoryFile>(std::move(bytes));
}

QString sumText(const QByteArray& sum)
{
    return QString::fromLatin1(sum.toHex());
}

} // namespace orvandel
