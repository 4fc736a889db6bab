/*
 * Reads a UDF image's directory tree through libudfread and recovers each entry's modification
 * time, which the library's listings do not carry. UdfTree feeds libudfread its blocks through a
 * BlockInput whose read callback can copy the first block read after beginCapture. Opening an
 * entry between beginCapture and endCapture therefore captures that entry's own file entry, and
 * udfEntryModified decodes its timestamp. list reads one directory and opens each child directory
 * at once, so the child can be listed later and marked as looping back if its block was already
 * seen. openUdfTree builds and opens the tree, returning null with an error on failure.
 */
#include "reader/ImageUdfTree.h"

#include "reader/ImageBlocks.h"
#include "reader/ImageNames.h"

#include <udfread/blockinput.h>
#include <udfread/udfread.h>

#include <QDateTime>

#include <array>
#include <cstring>
#include <set>

namespace orvandel {

namespace {

constexpr std::uint16_t kFileEntryTag = 261;
constexpr std::uint16_t kExtendedFileEntryTag = 266;
// Where the modification time sits in each kind of entry.
constexpr std::size_t kFileEntryModifiedAt = 84;
constexpr std::size_t kExtendedFileEntryModifiedAt = 92;

std::uint16_t little16(const unsigned char* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

bool tagChecksumHolds(const unsigned char* tag)
{
    // This is the tag checksum: bytes 0 to 15, excluding byte 4, are summed modulo 256 and must
    // equal byte 4.
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4)
            sum += tag[i];
    return static_cast<unsigned char>(sum) == tag[4];
}

// libudfread reads through this, so the walk sees every block it asks for:
// the first block of each file or directory opened is that entry's own
// file entry, which holds the date libudfread does not hand out.
struct BlockInput {
    // Both callbacks cast the library's pointer back to BlockInput, which works only while input
    // stays the first member.
    udfread_block_input input; // first, so libudfread's pointer is ours
    ImageBlocks* blocks = nullptr;
    bool capturing = false;
    bool captured = false;
    std::array<unsigned char, ImageBlocks::kBlockSize> firstBlock{};
};

int readBlocks(udfread_block_input* input, uint32_t lba, void* buffer, uint32_t count, int)
{
    auto* self = reinterpret_cast<BlockInput*>(input);
    std::uint32_t done = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    // On a failed run the blocks are retried one by one. With 4 blocks asked for and the third
    // unreadable, 2 are returned.
    if (!self->blocks->read(lba, bytes, count)) {
        // Hand back the blocks before the first unreadable one.
        while (done < count && self->blocks->read(lba + done, bytes + std::size_t{done} * ImageBlocks::kBlockSize, 1))
            ++done;
    } else {
        done = count;
    }
    // Only the first read after beginCapture is kept, and only its first block.
    if (self->capturing && !self->captured && done > 0) {
        std::memcpy(self->firstBlock.data(), bytes, ImageBlocks::kBlockSize);
        self->captured = true;
    }
    return static_cast<int>(done);
}

uint32_t inputSize(udfread_block_input* input)
{
    return reinterpret_cast<BlockInput*>(input)->blocks->blockCount();
}

// What a directory entry of the queue holds: the opened directory, or why
// it could not be opened, or that it leads back to one already opened.
struct UdfDirectory {
    UDFDIR* dir = nullptr;
    bool loopsBack = false;
    QString problem;
    ~UdfDirectory()
    {
        if (dir)
            udfread_closedir(dir);
    }
};

class UdfTree final : public ImageTree {
public:
    explicit UdfTree(const QString& imagePath) : m_blocks(imagePath)
    {
        m_input.input.read = readBlocks;
        m_input.input.size = inputSize;
        m_input.input.close = nullptr; // the tree owns the file
        m_input.blocks = &m_blocks;
    }

    ~UdfTree() override
    {
        // The root directory is closed before the libudfread handle it was opened from.
        m_root.reset();
        if (m_udf)
            udfread_close(m_udf);
    }

    bool open(QString* error)
    {
        if (!m_blocks.isOpen()) {
            *error = QStringLiteral("cannot be opened: %1").arg(m_blocks.error());
            return false;
        }
        m_udf = udfread_init();
        if (!m_udf || udfread_open_input(m_udf, &m_input.input) < 0) {
            *error = QStringLiteral("cannot be read: its UDF file system is damaged or of a kind this program "
                                    "does not read (a disc written in increments)");
            return false;
        }
        auto root = std::make_shared<UdfDirectory>();
        root->dir = udfread_opendir(m_udf, "/");
        if (!root->dir) {
            *error = QStringLiteral("cannot be read: its root directory is damaged");
            return false;
        }
        m_root = std::move(root);
        return true;
    }

    std::shared_ptr<void> root() override { return m_root; }

    bool list(const std::shared_ptr<void>& directory, std::vector<ImageEntry>& entries, QString* problem,
              bool* loopsBack) override
    {
        auto* udfDirectory = static_cast<UdfDirectory*>(directory.get());
        // A looping directory lists as empty and succeeds, and loopsBack tells the caller why.
        if (udfDirectory->loopsBack) {
            *loopsBack = true;
            return true;
        }
        if (!udfDirectory->dir) {
            *problem = udfDirectory->problem;
            return false;
        }
        udfread_dirent dirent{};
        const std::int64_t failuresBefore = m_blocks.failedReads();
        while (udfread_readdir(udfDirectory->dir, &dirent)) {
            if (!dirent.d_name)
                continue;
            const QByteArray rawName(dirent.d_name);
            // libudfread reports the parent entry under the name "..".
            if (dirent.d_type == UDF_DT_DIR && rawName == "..")
                continue;
            ImageEntry entry;
            entry.name = recordedNameAsText(rawName);
            // Entries whose name comes back empty get no row.
            if (entry.name.isEmpty())
                continue;
            if (dirent.d_type == UDF_DT_DIR)
                addDirectory(udfDirectory->dir, dirent.d_name, entry);
            else
                addFile(udfDirectory->dir, dirent.d_name, entry);
            entries.push_back(std::move(entry));
        }
        // Failed reads count as damage only when no entries were listed; a partly read directory
        // keeps what it got.
        if (m_blocks.failedReads() > failuresBefore && entries.empty()) {
            *problem = QStringLiteral("it lies beyond the end of the file");
            return false;
        }
        return true;
    }

private:
    void beginCapture()
    {
        m_input.capturing = true;
        m_input.captured = false;
        // The mark lets firstBlockSinceMark report where the opened entry starts.
        m_blocks.mark();
    }

    std::optional<std::int64_t> endCapture()
    {
        m_input.capturing = false;
        if (!m_input.captured)
            return std::nullopt;
        // A block that is not a file entry or an extended file entry gives no date.
        return udfEntryModified(m_input.firstBlock.data(), m_input.firstBlock.size());
    }

    void addDirectory(UDFDIR* parent, const char* name, ImageEntry& entry)
    {
        entry.isDirectory = true;
        auto child = std::make_shared<UdfDirectory>();
        beginCapture();
        // The child is opened now rather than when it is listed, so its block can be compared with
        // those already seen.
        child->dir = udfread_opendir_at(parent, name);
        const auto where = m_blocks.firstBlockSinceMark();
        entry.modified = endCapture();
        if (!child->dir) {
            child->problem = QStringLiteral("its directory entries cannot be read");
        } else if (where && !m_listedDirectories.insert(*where).second) {
            udfread_closedir(child->dir);
            child->dir = nullptr;
            child->loopsBack = true;
        }
        entry.directory = std::move(child);
    }

    void addFile(UDFDIR* parent, const char* name, ImageEntry& entry)
    {
        beginCapture();
        UDFFILE* file = udfread_file_openat(parent, name);
        entry.modified = endCapture();
        // If the file fails to open, the entry keeps its default size but still gets any date
        // captured.
        if (!file)
            return;
        // A negative size from libudfread is stored as 0, and the file is closed at once.
        entry.size = std::max<std::int64_t>(0, udfread_file_size(file));
        udfread_file_close(file);
    }

    ImageBlocks m_blocks;
    BlockInput m_input;
    udfread* m_udf = nullptr;
    std::shared_ptr<void> m_root;
    std::set<std::uint32_t> m_listedDirectories;
};

} // namespace

std::optional<std::int64_t> udfEntryModified(const unsigned char* block, std::size_t size)
{
    // 128 bytes covers the tag and both timestamp offsets.
    if (size < 128 || !tagChecksumHolds(block))
        return std::nullopt;
    const std::uint16_t tag = little16(block);
    std::size_t at = 0;
    if (tag == kFileEntryTag)
        at = kFileEntryModifiedAt;
    else if (tag == kExtendedFileEntryTag)
        at = kExtendedFileEntryModifiedAt;
    else
        return std::nullopt;

    const unsigned char* stamp = block + at;
    const std::uint16_t typeAndZone = little16(stamp);
    // The year is a signed 16-bit field.
    const auto year = static_cast<std::int16_t>(little16(stamp + 2));
    const QDate date(year, stamp[4], stamp[5]);
    // Seconds above 59 are clamped, since QTime rejects them.
    const QTime time(stamp[6], stamp[7], std::min<int>(stamp[8], 59));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Type 1 stamps are local time at the offset they carry (minutes, a
    // signed 12-bit value; -2047 means no offset was recorded).
    int offsetMinutes = 0;
    if ((typeAndZone >> 12) == 1) {
        // For example, low bits 0xF88 have the sign bit 0x800 set, so 3976 - 4096 = -120 minutes.
        // The result then adds 7200 seconds to the stamp read as UTC.
        offsetMinutes = typeAndZone & 0x0FFF;
        if (offsetMinutes & 0x0800)
            offsetMinutes -= 0x1000;
        if (offsetMinutes == -2047)
            offsetMinutes = 0;
    }
    return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch() - std::int64_t{offsetMinutes} * 60;
}

std::unique_ptr<ImageTree> openUdfTree(const QString& imagePath, QString* error)
{
    auto tree = std::make_unique<UdfTree>(imagePath);
    if (!tree->open(error))
        return nullptr;
    return tree;
}

} // namespace orvandel
