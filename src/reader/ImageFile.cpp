/*
 * Opens a disk image file and returns either a DiskImage with a walk source or a refusal message.
 * openDiskImage checks that the file exists, is not a folder, opens and is not empty. It picks UDF
 * when a recognition sequence is present and readUdfVolume finds a volume, otherwise ISO 9660, and
 * it refuses images whose recorded volume is longer than the file. It then opens the tree and
 * lists its root as a trial, so damage is reported before any walk starts. The returned WalkSource
 * reopens the tree on each call and walks it with an entry cap derived from the file size.
 */
#include "reader/ImageFile.h"

#include "reader/DeviceSectors.h"
#include "reader/ImageBlocks.h"
#include "reader/ImageIsoTree.h"
#include "reader/ImageUdfTree.h"
#include "reader/IsoVolume.h"
#include "reader/UdfVolume.h"

#include <QFileInfo>

namespace orvandel {

namespace {

enum class ImageKind { Iso, Udf };

// The smallest directory record (ISO 9660) or file entry block (UDF) an
// entry needs: no sound image lists more entries than its size leaves room for.
constexpr std::int64_t kSmallestIsoRecord = 34;

struct IsoDescriptors {
    std::optional<std::int64_t> volumeBytes; // from the primary descriptor
    bool hasJoliet = false;
};

// The volume descriptor set from sector 16 on, up to its terminator.
IsoDescriptors readIsoDescriptors(const DeviceSectors& sectors)
{
    IsoDescriptors found;
    // At most 64 sectors are read, from sector 16 through 79, so a descriptor set without a
    // terminator still ends.
    for (std::uint32_t number = 16; number < 16 + 64; ++number) {
        const QByteArray sector = sectors.sector(number);
        // A short sector, or one without the standard identifier, ends the set just as the
        // terminator type 255 does.
        if (sector.size() != kSectorSize || sector.mid(1, 5) != "CD001")
            break;
        const auto type = static_cast<unsigned char>(sector[0]);
        if (type == 255)
            break;
        // Only the first primary descriptor sets the length: the little-endian 32-bit block count
        // at byte 80, times the sector size.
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
    // openIsoTree reports through names which naming the opened tree uses, and the label follows
    // it. The label is written even when the tree is null.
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

DiskImageOpening refused(const QString& path, const QString& problem)
{
    // For example, the path /x.iso with the problem "does not exist" gives "/x.iso does not
    // exist."
    return {std::nullopt, path + QLatin1Char(' ') + problem + QLatin1Char('.')};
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
        // The block ends this handle's life before the file is opened again for sectors below.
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
    // When the recognition sequence is present but no volume was read, an incrementally written
    // layout gets its own message; any other failure gets the generic one below.
    if (!identity && hasUdfRecognitionSequence(reader, 0) && readUdfLayout(reader, 0).writtenInIncrements)
        return refused(path, QStringLiteral("is an incrementally written UDF disc, which is not supported"));
    if (!identity)
        return refused(path, QStringLiteral("is not a disk image: it holds neither an ISO 9660 nor a UDF file system"));
    // As the drive layer does: serial 0 would read as "no volume".
    if (identity->serial == 0)
        identity->serial = 1;

    const std::int64_t fileBytes = info.size();
    const IsoDescriptors descriptors = readIsoDescriptors(sectors);
    // A UDF volume records no length of its own; its partitions end where
    // the file system does.
    const std::optional<std::int64_t> volumeBytes =
        kind == ImageKind::Udf ? readUdfLayout(reader, 0).partitionsEnd : descriptors.volumeBytes;
    // A missing length skips the check. A recorded volume of 4096 bytes in a 2048-byte file is
    // refused as truncated.
    if (volumeBytes && *volumeBytes > fileBytes) {
        return refused(path, QStringLiteral("is truncated: its volume is %1 bytes long, but the file holds only %2 bytes")
                                 .arg(*volumeBytes)
                                 .arg(fileBytes));
    }

    QString problem;
    QString fileSystem;
    {
        auto tree = openTree(path, kind, descriptors.hasJoliet, &problem, &fileSystem);
        if (!tree)
            return refused(path, problem);
        std::vector<ImageEntry> rootEntries;
        bool loopsBack = false;
        // A root that cannot be listed refuses the image now rather than partway through a walk.
        if (!tree->list(tree->root(), rootEntries, &problem, &loopsBack, 1))
            return refused(path, QStringLiteral("cannot be read: its root directory is damaged (%1)").arg(problem));
    }

    // This is an upper bound on entries taken from the file size. For example, an ISO file of
    // 34,000 bytes gives 34,000 / 34 + 1 = 1001.
    const std::int64_t maxEntries =
        kind == ImageKind::Udf ? fileBytes / ImageBlocks::kBlockSize + 1 : fileBytes / kSmallestIsoRecord + 1;
    const bool hasJoliet = descriptors.hasJoliet;
    // Only values are captured, so the source outlives this call, and each call opens its own
    // tree.
    WalkSource source = [path, kind, hasJoliet, maxEntries](const std::function<bool(WalkBatch&&)>& onBatch) {
        QString error;
        QString ignored;
        auto tree = openTree(path, kind, hasJoliet, &error, &ignored);
        // A tree that fails to reopen becomes a summary with one skipped directory and the damage
        // text.
        if (!tree) {
            WalkSummary summary;
            summary.directoriesSkipped = 1;
            summary.damage = QStringLiteral("the image %1").arg(error);
            return summary;
        }
        return walkImageTree(*tree, path, maxEntries, onBatch);
    };
    return {DiskImage{path, *identity, fileSystem, std::move(source)}, QString()};
}

} // namespace orvandel
