#include "core/images/ImageFile.h"

#include "core/drives/PathKind.h"

#include "core/drives/DeviceSectors.h"
#include "core/drives/FilesystemSerial.h"
#include "core/drives/IsoVolume.h"
#include "core/drives/UdfVolume.h"
#include "core/images/ImageBlocks.h"
#include "core/images/ImageIsoTree.h"
#include "core/images/ImageUdfTree.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace orvandel {

namespace {

enum class ImageKind { Iso, Udf };

// The smallest directory record (ISO 9660) or file identifier (UDF: 38
// bytes, a name of at least two, padded to four) an entry needs: no sound
// image lists more entries than its size leaves room for. Entries may share
// a file entry (hard links), so those set no bound.
constexpr std::int64_t kSmallestIsoRecord = 34;
constexpr std::int64_t kSmallestUdfIdentifier = 40;

struct IsoDescriptors {
    std::optional<std::int64_t> volumeBytes; // from the primary descriptor
    bool hasJoliet = false;
};

// The volume descriptor set from sector 16 on, up to its terminator.
IsoDescriptors readIsoDescriptors(const DeviceSectors& sectors)
{
    IsoDescriptors found;
    for (std::uint32_t number = 16; number < 16 + 64; ++number) {
        const QByteArray sector = sectors.sector(number);
        if (sector.size() != kSectorSize || sector.mid(1, 5) != "CD001")
            break;
        const auto type = static_cast<unsigned char>(sector[0]);
        if (type == 255)
            break;
        if (type == 1 && !found.volumeBytes) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(sector.constData()) + 80;
            const std::uint32_t blocks = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
            found.volumeBytes = std::int64_t{blocks} * kSectorSize;
        }
        if (type == 2 && isJolietDescriptor(sector))
            found.hasJoliet = true;
    }
    return found;
}

std::unique_ptr<ImageTree> openTree(const QString& path, ImageKind kind, bool hasJoliet, QString* error,
                                    QString* fileSystem)
{
    if (kind == ImageKind::Udf) {
        *fileSystem = QStringLiteral("UDF");
        return openUdfTree(path, error);
    }
    IsoNames names = IsoNames::Primary;
    auto tree = openIsoTree(path, hasJoliet, error, &names);
    switch (names) {
    case IsoNames::RockRidge:
        *fileSystem = QStringLiteral("ISO 9660 with Rock Ridge names");
        break;
    case IsoNames::Joliet:
        *fileSystem = QStringLiteral("ISO 9660 with Joliet names");
        break;
    case IsoNames::Primary:
        *fileSystem = QStringLiteral("ISO 9660");
        break;
    }
    return tree;
}

// The tree the opening checked, with the root listing that check read,
// kept for the first walk: a large root is then read once, not twice.
class CheckedTree final : public ImageTree {
public:
    CheckedTree(std::unique_ptr<ImageTree> tree, std::int64_t maxEntries) : m_tree(std::move(tree))
    {
        m_root = m_tree->root();
        rootListed = m_tree->list(m_root, rootEntries, &problem, &m_rootLoopsBack, maxEntries + 1);
    }

    // True the first time only: the caller walks this tree, already open,
    // instead of opening the image again (which for a large directory costs
    // as much as the check did). Later walks open a tree of their own.
    bool take()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_taken)
            return false;
        m_taken = true;
        return true;
    }

    // Walks the checked tree, the first time only, and lets it go after.
    // Empty after that: a later walk opens a tree of its own.
    std::optional<WalkSummary> walkOnce(const QString& imagePath, std::int64_t maxEntries,
                                        const std::function<bool(WalkBatch&&)>& onBatch)
    {
        if (!take())
            return std::nullopt;
        WalkSummary summary = walkImageTree(*this, imagePath, maxEntries, onBatch);
        m_tree.reset();
        m_root.reset();
        return summary;
    }

    std::shared_ptr<void> root() override { return m_root; }

    bool list(const std::shared_ptr<void>& directory, std::vector<ImageEntry>& entries, QString* listProblem,
              bool* loopsBack, std::int64_t limit) override
    {
        if (directory == m_root && !m_rootHandedOut) {
            m_rootHandedOut = true;
            const std::size_t keep =
                std::min<std::size_t>(rootEntries.size(), static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)));
            rootEntries.resize(keep);
            if (entries.empty())
                entries.swap(rootEntries);
            else
                std::move(rootEntries.begin(), rootEntries.end(), std::back_inserter(entries));
            rootEntries = {};
            *listProblem = problem;
            *loopsBack = m_rootLoopsBack;
            return rootListed;
        }
        return m_tree->list(directory, entries, listProblem, loopsBack, limit);
    }

    std::unique_ptr<ContentFile> openFile(const ImageEntry& entry, QString* error) override
    {
        return m_tree->openFile(entry, error);
    }

    bool rootListed = false;
    std::vector<ImageEntry> rootEntries;
    QString problem;

private:
    std::unique_ptr<ImageTree> m_tree;
    std::shared_ptr<void> m_root;
    bool m_rootLoopsBack = false;
    bool m_rootHandedOut = false;
    std::mutex m_lock;
    bool m_taken = false;
};

DiskImageOpening refused(const QString& path, const QString& problem)
{
    return {std::nullopt, path + QLatin1Char(' ') + problem + QLatin1Char('.')};
}

} // namespace

namespace {

// The entries of file rows walkImageTree has met for the batch it gathers.
using MetFiles = std::vector<std::pair<QString, ImageEntry>>;

// Hands each batch of tree's walk on with how to open its file rows, from
// the entries met for it. The tree stays open as long as a batch may still
// be read.
std::function<bool(WalkBatch&&)> filesOfBatches(const std::shared_ptr<ImageTree>& tree,
                                                const std::shared_ptr<MetFiles>& met, const FileBatchReceiver& onBatch)
{
    return [tree, met, &onBatch](WalkBatch&& batch) {
        auto entries = std::make_shared<std::vector<std::optional<ImageEntry>>>(batch.rows.size());
        std::size_t next = 0;
        for (std::size_t row = 0; row < batch.rows.size() && next < met->size(); ++row) {
            if ((*met)[next].first == batch.rows[row].fullPath)
                (*entries)[row] = std::move((*met)[next++].second);
        }
        met->clear();
        RowContents contents = [tree, entries](const NewEntry&, std::size_t index) {
            RowContent content;
            if (index >= entries->size() || !(*entries)[index])
                return content;
            // A link has no insides: its content is only its target's path.
            content.isLink = (*entries)[index]->isSymbolicLink;
            QString error;
            if (!content.isLink)
                content.file = tree->openFile(*(*entries)[index], &error);
            return content;
        };
        return onBatch(std::move(batch), std::move(contents));
    };
}

} // namespace

DiskImageOpening openDiskImage(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return refused(path, QStringLiteral("does not exist"));
    if (info.isDir())
        return refused(path, QStringLiteral("is a folder, not a disk image file"));
    {
        const ImageBlocks blocks(path);
        if (!blocks.isOpen())
            return refused(path, QStringLiteral("cannot be opened: %1").arg(blocks.error()));
        if (blocks.byteSize() == 0)
            return refused(path, QStringLiteral("is empty, not a disk image"));
    }

    const DeviceSectors sectors(path);
    const SectorReader reader = sectors.reader();
    ImageKind kind = ImageKind::Iso;
    std::optional<VolumeIdentity> identity;
    // The same choice readVolumeIdentity makes, so serial and tree agree.
    if (hasUdfRecognitionSequence(reader, 0)) {
        identity = readUdfVolume(reader, 0);
        if (identity)
            kind = ImageKind::Udf;
    }
    if (!identity)
        identity = readIsoVolume(reader, 0);
    if (!identity && hasUdfRecognitionSequence(reader, 0) && readUdfLayout(reader, 0).writtenInIncrements)
        return refused(path, QStringLiteral("is an incrementally written UDF disc, which is not supported"));
    if (!identity) {
        // The UDF library reads 2048-byte blocks only; a UDF volume with
        // blocks of another size (mkudffs's default for a plain file is 512)
        // is named for what it is rather than called no file system at all.
        if (const auto blockSize = udfBlockSize(path); blockSize && *blockSize != static_cast<std::uint32_t>(kSectorSize)) {
            return refused(path, QStringLiteral("holds a UDF file system with %1-byte blocks, which this program "
                                                "cannot read")
                                     .arg(*blockSize));
        }
        return refused(path, QStringLiteral("is not a disk image: it holds neither an ISO 9660 nor a UDF file system"));
    }
    // As the drive layer does: serial 0 would read as "no volume".
    if (identity->serial == 0)
        identity->serial = 1;

    const std::int64_t fileBytes = info.size();
    const IsoDescriptors descriptors = readIsoDescriptors(sectors);
    // A UDF volume records no length of its own; its partitions end where
    // the file system does.
    const std::optional<std::int64_t> volumeBytes =
        kind == ImageKind::Udf ? readUdfLayout(reader, 0).partitionsEnd : descriptors.volumeBytes;
    if (volumeBytes && *volumeBytes > fileBytes) {
        return refused(path, QStringLiteral("is truncated: its volume is %1 bytes long, but the file holds only %2 bytes")
                                 .arg(*volumeBytes)
                                 .arg(fileBytes));
    }

    const std::int64_t maxEntries =
        kind == ImageKind::Udf ? fileBytes / kSmallestUdfIdentifier + 1 : fileBytes / kSmallestIsoRecord + 1;
    QString problem;
    QString fileSystem;
    auto opened = openTree(path, kind, descriptors.hasJoliet, &problem, &fileSystem);
    if (!opened)
        return refused(path, problem);
    auto checked = std::make_shared<CheckedTree>(std::move(opened), maxEntries);
    if (!checked->rootListed && checked->rootEntries.empty())
        return refused(path, QStringLiteral("cannot be read: its root directory is damaged (%1)").arg(checked->problem));

    const bool hasJoliet = descriptors.hasJoliet;
    WalkSource source = [path, kind, hasJoliet, maxEntries, checked](const std::function<bool(WalkBatch&&)>& onBatch) {
        if (auto summary = checked->walkOnce(path, maxEntries, onBatch))
            return *summary;
        QString error;
        QString ignored;
        auto tree = openTree(path, kind, hasJoliet, &error, &ignored);
        if (!tree) {
            WalkSummary summary;
            summary.directoriesSkipped = 1;
            summary.damage = QStringLiteral("the image %1").arg(error);
            return summary;
        }
        return walkImageTree(*tree, path, maxEntries, onBatch);
    };
    ContentWalk contents = [path, kind, hasJoliet, maxEntries](const FileVisitor& visit) {
        QString error;
        QString ignored;
        auto tree = openTree(path, kind, hasJoliet, &error, &ignored);
        if (!tree) {
            WalkSummary summary;
            summary.directoriesSkipped = 1;
            summary.damage = QStringLiteral("the image %1").arg(error);
            return summary;
        }
        return walkImageTree(
            *tree, path, maxEntries, [](WalkBatch&&) { return true; },
            [&](const NewEntry& row, const ImageEntry& entry) {
                return visit(row, [&](QString* openError) { return tree->openFile(entry, openError); });
            });
    };
    // The files of this walk are opened while it goes on and after it has
    // returned, so the checked tree it takes is kept as long as the image is.
    FileWalkSource files = [path, kind, hasJoliet, maxEntries, checked](const FileBatchReceiver& onBatch) {
        QString error;
        QString ignored;
        std::shared_ptr<ImageTree> tree =
            checked->take() ? std::shared_ptr<ImageTree>(checked) : openTree(path, kind, hasJoliet, &error, &ignored);
        if (!tree) {
            WalkSummary summary;
            summary.directoriesSkipped = 1;
            summary.damage = QStringLiteral("the image %1").arg(error);
            return summary;
        }
        auto met = std::make_shared<MetFiles>();
        return walkImageTree(*tree, path, maxEntries, filesOfBatches(tree, met, onBatch),
                             [met](const NewEntry& row, const ImageEntry& entry) {
                                 met->emplace_back(row.fullPath, entry);
                                 return true;
                             });
    };
    return {DiskImage{path, *identity, fileSystem, std::move(source), std::move(contents), std::move(files)},
            QString()};
}

ContentWalk imageContentWalk(const QString& path)
{
    DiskImageOpening opening = openDiskImage(path);
    if (opening.image)
        return std::move(opening.image->contents);
    return [error = opening.error](const FileVisitor&) {
        WalkSummary summary;
        summary.directoriesSkipped = 1;
        summary.damage = error;
        return summary;
    };
}

DiskImageOpening openRegularDiskImage(const QString& path)
{
    const QString refusal = refusalForKind(pathKind(path), path);
    if (!refusal.isEmpty())
        return DiskImageOpening{std::nullopt, refusal};
    return openDiskImage(path);
}

} // namespace orvandel
