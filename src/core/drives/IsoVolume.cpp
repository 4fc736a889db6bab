/*
 * Reads an ISO 9660 volume's identity through a SectorReader. readIsoVolume walks the descriptor
 * set sector by sector from sessionStart+16, keeps the first primary descriptor, and stops early
 * once a Joliet supplementary descriptor turns up. The chosen descriptor, Joliet if any and
 * otherwise primary, then goes to isoDescriptorSerial and isoDescriptorLabel. Those two refuse
 * anything that is not exactly one sector.
 */
#include "core/drives/IsoVolume.h"

#include "core/drives/DescriptorBytes.h"

namespace orvandel {

namespace {

constexpr std::uint8_t kPrimaryType = 1;
constexpr std::uint8_t kSupplementaryType = 2;
constexpr std::uint8_t kTerminatorType = 255;
constexpr qsizetype kVolumeIdOffset = 40;
constexpr qsizetype kVolumeIdLength = 32;
constexpr qsizetype kEscapeOffset = 88;
// A real descriptor set holds a handful of entries; the cap keeps a medium
// filled with descriptor look-alikes from being read to its end.
constexpr std::uint32_t kMaxDescriptors = 64;

// Bytes 1 to 5 must spell "CD001" and byte 6, the version, must be 1. The size test comes first,
// so both reads stay inside the sector.
bool isSetMember(QByteArrayView sector)
{
    return sector.size() == kSectorSize && sector.sliced(1, 5) == QByteArrayView("CD001") &&
           descriptor::u8(sector, 6) == 1;
}

} // namespace

bool isJolietDescriptor(QByteArrayView sector)
{
    // The size test comes before the three-byte slice at offset 88, so the slice never runs past a
    // short buffer.
    if (sector.size() != kSectorSize || descriptor::u8(sector, 0) != kSupplementaryType)
        return false;
    const QByteArrayView escape = sector.sliced(kEscapeOffset, 3);
    return escape == QByteArrayView("%/@") || escape == QByteArrayView("%/C") || escape == QByteArrayView("%/E");
}

std::int32_t isoDescriptorSerial(QByteArrayView sector)
{
    if (sector.size() != kSectorSize)
        return 0;
    const auto lanes = laneSums(sector);
    // Lane 0 becomes the top byte: lane sums 0x12, 0x34, 0x56 and 0x78 give 0x12345678.
    const std::uint32_t serial = std::uint32_t{lanes[0]} << 24 | std::uint32_t{lanes[1]} << 16 |
                                 std::uint32_t{lanes[2]} << 8 | std::uint32_t{lanes[3]};
    return static_cast<std::int32_t>(serial);
}

QString isoDescriptorLabel(QByteArrayView sector, bool joliet)
{
    if (sector.size() != kSectorSize)
        return {};
    const QByteArrayView field = sector.sliced(kVolumeIdOffset, kVolumeIdLength);
    QString label;
    if (joliet) {
        // Each Joliet character is two bytes, high byte first, so the 32-byte field gives 16
        // characters.
        for (qsizetype i = 0; i + 1 < field.size(); i += 2)
            label += QChar(static_cast<char16_t>(descriptor::u8(field, i) << 8 | descriptor::u8(field, i + 1)));
    } else {
        label = QString::fromLatin1(field);
    }
    qsizetype end = label.size();
    // Trailing spaces and NULs are trimmed after decoding, so Joliet padding of U+0020 or U+0000
    // goes too.
    while (end > 0 && (label[end - 1] == QLatin1Char(' ') || label[end - 1] == QChar(u'\0')))
        --end;
    return tidyVolumeLabel(label.left(end));
}

std::optional<VolumeIdentity> readIsoVolume(const SectorReader& read, std::uint32_t sessionStart)
{
    QByteArray primary;
    QByteArray joliet;
    // The walk ends at the first Joliet descriptor, at a non-member or the terminator, or after 64
    // sectors, whichever comes first.
    for (std::uint32_t i = 0; i < kMaxDescriptors && joliet.isEmpty(); ++i) {
        const QByteArray sector = read(sessionStart + 16 + i);
        if (!isSetMember(sector))
            break;
        const std::uint8_t type = descriptor::u8(sector, 0);
        if (type == kTerminatorType)
            break;
        if (type == kPrimaryType && primary.isEmpty())
            primary = sector;
        else if (isJolietDescriptor(sector))
            joliet = sector;
    }
    // Joliet wins even when a primary descriptor was found earlier in the set.
    const QByteArray& chosen = joliet.isEmpty() ? primary : joliet;
    if (chosen.isEmpty())
        return std::nullopt;
    return VolumeIdentity{isoDescriptorSerial(chosen), isoDescriptorLabel(chosen, !joliet.isEmpty())};
}

} // namespace orvandel
