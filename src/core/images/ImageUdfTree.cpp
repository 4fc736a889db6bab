#include "core/images/ImageUdfTree.h"

#include "core/drives/UdfVolume.h"
#include "core/images/ImageBlocks.h"
#include "core/images/ImageNames.h"
#include "core/walk/ContentRead.h"

#include <udfread/blockinput.h>
#include <udfread/udfread.h>

#include <algorithm>
#include <array>
#include <climits>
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
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4)
            sum += tag[i];
    return static_cast<unsigned char>(sum) == tag[4];
}

std::uint32_t little32(const unsigned char* bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (as
// QDate counts them; there is no year 0); empty for an impossible date.
// Worked out here because a QDateTime per entry costs more than the rest of
// reading the entry.
std::optional<std::int64_t> daysSinceEpoch(int year, int month, int day)
{
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year == 0 || month < 1 || month > 12 || day < 1)
        return std::nullopt;
    // Years before 1 count from 1 BCE as year 0 in the arithmetic below.
    const std::int64_t y = year < 0 ? year + 1 : year;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (day > kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return std::nullopt;
    // Howard Hinnant's days_from_civil.
    const std::int64_t shifted = month <= 2 ? y - 1 : y;
    const std::int64_t era = (shifted >= 0 ? shifted : shifted - 399) / 400;
    const std::int64_t yearOfEra = shifted - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// libudfread reads through this, so the tree sees every block it asks for:
// the first block of each file or directory opened is that entry's own
// file entry, which holds the date libudfread does not hand out, and while
// recording, where each read began and how many blocks it got.
struct BlockInput {
    udfread_block_input input; // first, so libudfread's pointer is ours
    ImageBlocks* blocks = nullptr;
    bool capturing = false;
    bool captured = false;
    std::array<unsigned char, ImageBlocks::kBlockSize> firstBlock{};
    bool recording = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> recorded; // first block, blocks read
};

int readBlocks(udfread_block_input* input, uint32_t lba, void* buffer, uint32_t count, int)
{
    auto* self = reinterpret_cast<BlockInput*>(input);
    std::uint32_t done = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    if (!self->blocks->read(lba, bytes, count)) {
        // Hand back the blocks before the first unreadable one.
        while (done < count && self->blocks->read(lba + done, bytes + std::size_t{done} * ImageBlocks::kBlockSize, 1))
            ++done;
    } else {
        done = count;
    }
    if (self->capturing && !self->captured && done > 0) {
        std::memcpy(self->firstBlock.data(), bytes, ImageBlocks::kBlockSize);
        self->captured = true;
    }
    if (self->recording)
        self->recorded.emplace_back(lba, done);
    return static_cast<int>(done);
}

uint32_t inputSize(udfread_block_input* input)
{
    return reinterpret_cast<BlockInput*>(input)->blocks->blockCount();
}

// Where a directory entry's file entry lies, as its file identifier says.
struct RecordedEntry {
    bool isDirectory = false;
    std::uint16_t partition = 0;
    std::uint32_t block = 0;
};

constexpr std::uint16_t kFileIdentifierTag = 257;
constexpr unsigned char kDirectoryFlag = 0x02;
constexpr unsigned char kParentFlag = 0x08;

// The file identifiers of a directory's contents that libudfread lists, in
// its order: it leaves out the parent, empty names and names in an unknown
// encoding, and gives up on the directory at the first other descriptor.
std::optional<std::vector<RecordedEntry>> listedIdentifiers(QByteArrayView data)
{
    std::vector<RecordedEntry> found;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const qsizetype size = data.size();
    qsizetype at = 0;
    while (at + 16 < size) {
        const unsigned char* fid = bytes + at;
        if (little16(fid) != kFileIdentifierTag || !tagChecksumHolds(fid))
            return std::nullopt;
        if (size - at < 38)
            break;
        const unsigned char characteristic = fid[18];
        const qsizetype nameLength = fid[19];
        const qsizetype useLength = little16(fid + 36);
        if (size - at < 38 + useLength + nameLength)
            break;
        at += 4 * ((38 + nameLength + useLength + 3) / 4);
        if ((characteristic & kParentFlag) || nameLength < 1)
            continue;
        const unsigned char encoding = fid[38 + useLength];
        if ((encoding != 8 && encoding != 16) || (encoding == 8 && nameLength < 2) ||
            (encoding == 16 && nameLength < 3))
            continue;
        found.push_back({(characteristic & kDirectoryFlag) != 0, little16(fid + 28), little32(fid + 24)});
    }
    return found;
}

// What a directory entry of the queue holds: the opened directory, or why
// it could not be opened, or that it leads back to one already opened. A
// subdirectory found through its file identifier is opened when listed.
struct UdfDirectory {
    std::shared_ptr<UdfDirectory> parent;
    QByteArray name;
    UDFDIR* dir = nullptr;
    bool loopsBack = false;
    QString problem;
    std::optional<std::uint32_t> entryBlock; // the sector of its file entry, when known
    std::uint16_t entryPartition = 0;        // the partition reference that file entry lies in
    ~UdfDirectory()
    {
        if (dir)
            udfread_closedir(dir);
    }
};

// Where a listed file is found again for reading its content.
struct UdfFileName {
    std::shared_ptr<UdfDirectory> parent;
    QByteArray name;
};

class UdfContent final : public ContentFile {
public:
    explicit UdfContent(UDFFILE* file) : m_file(file) {}
    ~UdfContent() override { udfread_file_close(m_file); }
    UdfContent(const UdfContent&) = delete;
    UdfContent& operator=(const UdfContent&) = delete;

    std::int64_t read(std::int64_t offset, char* buffer, std::int64_t length) override
    {
        if (offset != m_position) {
            if (udfread_file_seek(m_file, offset, UDF_SEEK_SET) < 0)
                return -1;
            m_position = offset;
        }
        const ssize_t got = udfread_file_read(m_file, buffer, static_cast<size_t>(length));
        if (got < 0) {
            m_position = -1;
            return -1;
        }
        m_position += got;
        return got;
    }

private:
    UDFFILE* m_file;
    std::int64_t m_position = 0;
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
        const UdfLayout layout = readUdfLayout(
            [this](std::uint32_t sector) {
                QByteArray block(ImageBlocks::kBlockSize, '\0');
                if (!m_blocks.read(sector, block.data(), 1))
                    block.clear();
                return block;
            },
            0);
        m_partitionBases = layout.partitionBases;
        m_udf = udfread_init();
        startRecording();
        if (!m_udf || udfread_open_input(m_udf, &m_input.input) < 0) {
            stopRecording();
            *error = QStringLiteral("cannot be read: its UDF file system is damaged or of a kind this program "
                                    "does not read (a disc written in increments)");
            return false;
        }
        stopRecording();
        auto root = std::make_shared<UdfDirectory>();
        root->dir = udfread_opendir(m_udf, "/");
        if (!root->dir) {
            *error = QStringLiteral("cannot be read: its root directory is damaged");
            return false;
        }
        // libudfread reads the root directory last when it opens the volume.
        if (layout.rootEntry) {
            root->entryPartition = layout.rootEntry->first;
            root->entryBlock = sectorOf(layout.rootEntry->first, layout.rootEntry->second);
            if (root->entryBlock)
                m_listedDirectories.insert(*root->entryBlock);
        }
        m_rootIdentifiers = recordedDirectory(root->entryBlock, root->entryPartition);
        m_root = std::move(root);
        return true;
    }

    std::shared_ptr<void> root() override { return m_root; }

    std::unique_ptr<ContentFile> openFile(const ImageEntry& entry, QString* error) override
    {
        auto* where = static_cast<UdfFileName*>(entry.file.get());
        UDFFILE* file = where && where->parent->dir ? udfread_file_openat(where->parent->dir, where->name.constData())
                                                    : nullptr;
        if (!file) {
            *error = QStringLiteral("its file entry cannot be read");
            return nullptr;
        }
        return std::make_unique<UdfContent>(file);
    }

    bool list(const std::shared_ptr<void>& directory, std::vector<ImageEntry>& entries, QString* problem,
              bool* loopsBack, std::int64_t limit) override
    {
        auto udfDirectory = std::static_pointer_cast<UdfDirectory>(directory);
        if (udfDirectory->loopsBack) {
            *loopsBack = true;
            return true;
        }
        const std::int64_t failuresBefore = m_blocks.failedReads();
        std::optional<std::vector<RecordedEntry>> identifiers;
        if (udfDirectory == m_root) {
            identifiers = std::move(m_rootIdentifiers);
            m_rootIdentifiers.reset();
        } else if (!udfDirectory->dir && udfDirectory->parent && udfDirectory->parent->dir) {
            beginCapture();
            startRecording();
            udfDirectory->dir = udfread_opendir_at(udfDirectory->parent->dir, udfDirectory->name.constData());
            stopRecording();
            endCapture();
            if (udfDirectory->dir)
                identifiers = recordedDirectory(udfDirectory->entryBlock, udfDirectory->entryPartition);
            else
                udfDirectory->problem = m_blocks.failedReads() > failuresBefore
                                            ? QStringLiteral("it lies beyond the end of the file")
                                            : QStringLiteral("its directory entries cannot be read");
        }
        if (!udfDirectory->dir) {
            *problem = udfDirectory->problem;
            return false;
        }

        std::vector<udfread_dirent> dirents;
        udfread_dirent dirent{};
        udfread_rewinddir(udfDirectory->dir);
        while (udfread_readdir(udfDirectory->dir, &dirent))
            dirents.push_back(dirent);
        // The identifiers stand for libudfread's entries only when they
        // match them one for one; else each entry is looked up by name.
        if (identifiers && identifiers->size() != dirents.size())
            identifiers.reset();
        for (std::size_t i = 0; identifiers && i < dirents.size(); ++i) {
            if ((*identifiers)[i].isDirectory != (dirents[i].d_type == UDF_DT_DIR))
                identifiers.reset();
        }

        const std::size_t first = entries.size();
        entries.reserve(first + std::min<std::size_t>(dirents.size(), static_cast<std::size_t>(std::max<std::int64_t>(limit, 0))));
        for (std::size_t i = 0; i < dirents.size(); ++i) {
            if (static_cast<std::int64_t>(entries.size() - first) >= limit)
                break;
            const udfread_dirent& current = dirents[i];
            if (!current.d_name)
                continue;
            // libudfread reports the parent entry under the name "..".
            if (current.d_type == UDF_DT_DIR && std::strcmp(current.d_name, "..") == 0)
                continue;
            ImageEntry entry;
            entry.name = recordedNameAsText(QByteArray(current.d_name));
            if (entry.name.isEmpty())
                continue;
            const RecordedEntry* recorded = identifiers ? &(*identifiers)[i] : nullptr;
            if (current.d_type == UDF_DT_DIR)
                addDirectory(udfDirectory, QByteArray(current.d_name), recorded, entry);
            else
                addFile(udfDirectory, current.d_name, recorded, entry);
            entries.push_back(std::move(entry));
        }
        if (m_blocks.failedReads() > failuresBefore) {
            *problem = entries.size() == first ? QStringLiteral("it lies beyond the end of the file")
                                               : QStringLiteral("some of its entries lie beyond the end of the file");
            return false;
        }
        return true;
    }

private:
    void beginCapture()
    {
        m_input.capturing = true;
        m_input.captured = false;
        m_blocks.mark();
    }

    std::optional<std::int64_t> endCapture()
    {
        m_input.capturing = false;
        if (!m_input.captured)
            return std::nullopt;
        return udfEntryModified(m_input.firstBlock.data(), m_input.firstBlock.size());
    }

    void startRecording()
    {
        m_input.recording = true;
        m_input.recorded.clear();
    }

    void stopRecording() { m_input.recording = false; }

    std::optional<std::uint32_t> sectorOf(std::uint16_t partition, std::uint32_t block) const
    {
        if (partition >= m_partitionBases.size() || !m_partitionBases[partition])
            return std::nullopt;
        return *m_partitionBases[partition] + block;
    }

    // The entries of the directory whose file entry lies at entryBlock, read
    // again from where libudfread read them while it opened that directory:
    // libudfread finds an entry only by its name, scanning the directory from
    // the start, so opening every entry by name would cost the square of the
    // directory's length. Empty when libudfread did not read the directory
    // whole from there (a file entry or listing in more than one piece, a
    // mirror read instead): its entries are then looked up by name.
    std::optional<std::vector<RecordedEntry>> recordedDirectory(std::optional<std::uint32_t> entryBlock,
                                                                std::uint16_t entryPartition)
    {
        if (!entryBlock)
            return std::nullopt;
        const auto& reads = m_input.recorded;
        std::optional<std::size_t> entryRead;
        for (std::size_t i = reads.size(); i-- > 0;) {
            if (reads[i].first == *entryBlock && reads[i].second >= 1) {
                entryRead = i;
                break;
            }
        }
        std::array<unsigned char, ImageBlocks::kBlockSize> entry{};
        if (!entryRead || !m_blocks.read(*entryBlock, entry.data(), 1) || !tagChecksumHolds(entry.data()))
            return std::nullopt;
        std::size_t lengthsAt = 0;
        if (little16(entry.data()) == kFileEntryTag)
            lengthsAt = 168;
        else if (little16(entry.data()) == kExtendedFileEntryTag)
            lengthsAt = 208;
        else
            return std::nullopt;
        const std::uint32_t attributesLength = little32(entry.data() + lengthsAt);
        const std::uint32_t descriptorsLength = little32(entry.data() + lengthsAt + 4);
        const std::uint64_t descriptorsAt = lengthsAt + 8 + std::uint64_t{attributesLength};
        if (descriptorsAt + descriptorsLength > ImageBlocks::kBlockSize)
            return std::nullopt;
        const unsigned char* descriptors = entry.data() + descriptorsAt;
        const int descriptorKind = little16(entry.data() + 16 + 18) & 7;
        if (descriptorKind == 3) // the listing lies inside the file entry
            return listedIdentifiers(
                QByteArrayView(reinterpret_cast<const char*>(descriptors), static_cast<qsizetype>(descriptorsLength)));

        std::uint32_t descriptorSize = 0;
        std::optional<std::uint32_t> dataBlock;
        if (descriptorKind == 0) {
            descriptorSize = 8;
            // A short descriptor lies in the partition of its file entry.
            if (descriptorsLength >= descriptorSize)
                dataBlock = sectorOf(entryPartition, little32(descriptors + 4));
        } else if (descriptorKind == 1) {
            descriptorSize = 16;
            if (descriptorsLength >= descriptorSize)
                dataBlock = sectorOf(little16(descriptors + 8), little32(descriptors + 4));
        }
        if (!dataBlock || descriptorsLength % descriptorSize != 0)
            return std::nullopt;
        // A chain to further descriptors is read in pieces this does not follow.
        if (little32(descriptors + descriptorsLength - descriptorSize) >> 30 == 3)
            return std::nullopt;
        const std::uint32_t dataLength = little32(descriptors) & 0x3FFFFFFF;
        const std::uint32_t dataBlocks = (dataLength + ImageBlocks::kBlockSize - 1) / ImageBlocks::kBlockSize;
        if (dataBlocks == 0)
            return std::nullopt;
        // libudfread reads the listing block after block, straight on.
        std::uint32_t covered = 0;
        for (std::size_t i = *entryRead + 1; i < reads.size() && covered < dataBlocks; ++i) {
            if (covered == 0 && reads[i].first != *dataBlock)
                continue;
            if (reads[i].first != *dataBlock + covered || reads[i].second == 0)
                return std::nullopt;
            covered += reads[i].second;
        }
        if (covered < dataBlocks)
            return std::nullopt;
        QByteArray data(static_cast<qsizetype>(dataBlocks) * ImageBlocks::kBlockSize, Qt::Uninitialized);
        if (!m_blocks.read(*dataBlock, data.data(), dataBlocks))
            return std::nullopt;
        return listedIdentifiers(QByteArrayView(data).first(dataLength));
    }

    // One block of file entries, read through a window of neighbouring
    // blocks: a directory's entries mostly lie side by side (or share one
    // entry), and one read of many costs little more than one of one. Null
    // when the block cannot be read; else valid until the next call.
    const unsigned char* readEntryBlock(std::uint32_t sector)
    {
        constexpr std::uint32_t kWindow = 32;
        if (!m_window.empty() && sector >= m_windowStart && sector - m_windowStart < m_windowBlocks)
            return m_window.data() + std::size_t{sector - m_windowStart} * ImageBlocks::kBlockSize;
        m_window.clear();
        const std::uint32_t fileBlocks = m_blocks.blockCount();
        if (sector >= fileBlocks) {
            m_blocks.read(sector, m_entryBlock.data(), 1); // fails, and counts as failed
            return nullptr;
        }
        m_windowStart = sector;
        m_windowBlocks = std::min(kWindow, fileBlocks - sector);
        m_window.resize(std::size_t{m_windowBlocks} * ImageBlocks::kBlockSize);
        if (m_blocks.read(sector, m_window.data(), m_windowBlocks))
            return m_window.data();
        m_window.clear();
        return m_blocks.read(sector, m_entryBlock.data(), 1) ? m_entryBlock.data() : nullptr;
    }

    // The file entry a file identifier points at, setting *where to its
    // sector; null when it cannot be read or is no file entry.
    const unsigned char* readRecordedEntry(const RecordedEntry& recorded, std::optional<std::uint32_t>* where)
    {
        *where = sectorOf(recorded.partition, recorded.block);
        const unsigned char* block = *where ? readEntryBlock(**where) : nullptr;
        if (!block)
            return nullptr;
        const std::uint16_t tag = little16(block);
        return (tag == kFileEntryTag || tag == kExtendedFileEntryTag) && tagChecksumHolds(block) ? block : nullptr;
    }

    void addDirectory(const std::shared_ptr<UdfDirectory>& parent, const QByteArray& name,
                      const RecordedEntry* recorded, ImageEntry& entry)
    {
        entry.isDirectory = true;
        auto child = std::make_shared<UdfDirectory>();
        std::optional<std::uint32_t> where;
        const std::int64_t failuresBefore = m_blocks.failedReads();
        if (const unsigned char* block = recorded ? readRecordedEntry(*recorded, &where) : nullptr) {
            entry.modified = udfEntryModified(block, ImageBlocks::kBlockSize);
            child->parent = parent;
            child->name = name;
            child->entryBlock = where;
            child->entryPartition = recorded->partition;
            if (!m_listedDirectories.insert(*where).second)
                child->loopsBack = true;
            entry.directory = std::move(child);
            return;
        }
        if (m_blocks.failedReads() > failuresBefore) {
            child->problem = QStringLiteral("it lies beyond the end of the file");
            entry.directory = std::move(child);
            return;
        }
        beginCapture();
        child->dir = udfread_opendir_at(parent->dir, name.constData());
        const auto opened = m_blocks.firstBlockSinceMark();
        entry.modified = endCapture();
        if (!child->dir) {
            child->problem = QStringLiteral("its directory entries cannot be read");
        } else if (opened && !m_listedDirectories.insert(*opened).second) {
            udfread_closedir(child->dir);
            child->dir = nullptr;
            child->loopsBack = true;
        }
        entry.directory = std::move(child);
    }

    void addFile(const std::shared_ptr<UdfDirectory>& directory, const char* name, const RecordedEntry* recorded,
                 ImageEntry& entry)
    {
        UDFDIR* parent = directory->dir;
        entry.file = std::make_shared<UdfFileName>(UdfFileName{directory, QByteArray(name)});
        std::optional<std::uint32_t> where;
        const std::int64_t failuresBefore = m_blocks.failedReads();
        if (const unsigned char* block = recorded ? readRecordedEntry(*recorded, &where) : nullptr) {
            entry.modified = udfEntryModified(block, ImageBlocks::kBlockSize);
            std::uint64_t length = 0;
            for (int i = 7; i >= 0; --i)
                length = length << 8 | block[56 + i];
            entry.size = static_cast<std::int64_t>(std::min<std::uint64_t>(length, INT64_MAX));
            return;
        }
        // An entry that could not be read at all is not looked for again.
        if (m_blocks.failedReads() > failuresBefore)
            return;
        beginCapture();
        UDFFILE* file = udfread_file_openat(parent, name);
        entry.modified = endCapture();
        if (!file)
            return;
        entry.size = std::max<std::int64_t>(0, udfread_file_size(file));
        udfread_file_close(file);
    }

    ImageBlocks m_blocks;
    BlockInput m_input;
    udfread* m_udf = nullptr;
    std::shared_ptr<UdfDirectory> m_root;
    std::optional<std::vector<RecordedEntry>> m_rootIdentifiers;
    std::vector<std::optional<std::uint32_t>> m_partitionBases;
    std::set<std::uint32_t> m_listedDirectories;
    std::array<unsigned char, ImageBlocks::kBlockSize> m_entryBlock{};
    std::vector<unsigned char> m_window;
    std::uint32_t m_windowStart = 0;
    std::uint32_t m_windowBlocks = 0;
};

} // namespace

std::optional<std::int64_t> udfEntryModified(const unsigned char* block, std::size_t size)
{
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
    const auto year = static_cast<std::int16_t>(little16(stamp + 2));
    const int month = stamp[4];
    const int day = stamp[5];
    const int hour = stamp[6];
    const int minute = stamp[7];
    const int second = std::min<int>(stamp[8], 59);
    const auto days = daysSinceEpoch(year, month, day);
    if (!days || hour > 23 || minute > 59)
        return std::nullopt;
    // Type 1 stamps are local time at the offset they carry (minutes, a
    // signed 12-bit value; -2047 means no offset was recorded).
    int offsetMinutes = 0;
    if ((typeAndZone >> 12) == 1) {
        offsetMinutes = typeAndZone & 0x0FFF;
        if (offsetMinutes & 0x0800)
            offsetMinutes -= 0x1000;
        if (offsetMinutes == -2047)
            offsetMinutes = 0;
    }
    return *days * 86400 + hour * 3600 + minute * 60 + second - std::int64_t{offsetMinutes} * 60;
}

std::unique_ptr<ImageTree> openUdfTree(const QString& imagePath, QString* error)
{
    auto tree = std::make_unique<UdfTree>(imagePath);
    if (!tree->open(error))
        return nullptr;
    return tree;
}

} // namespace orvandel
