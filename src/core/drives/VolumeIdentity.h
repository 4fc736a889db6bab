#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace orvandel {

// Optical media and their images are addressed in sectors of this size.
inline constexpr qsizetype kSectorSize = 2048;

// Reads one sector by its number. A result of any size other than
// kSectorSize (out of range, short read, I/O error) means the sector cannot
// be read; readers never throw.
using SectorReader = std::function<QByteArray(std::uint32_t sector)>;

// What the drive layer reports for a volume: the serial as the desktop
// system computes it (0 only when it cannot be computed) and the label.
struct VolumeIdentity {
    std::int32_t serial = 0;
    QString label;
};

// The serial and label of the ISO 9660 or UDF volume on a medium, read from
// its descriptors. sessionStart is the first sector of the session whose
// descriptors count (the last session of a multisession disk; 0 for an image
// or a single-session disk). A medium whose recognition sequence names UDF
// (NSR02/NSR03) is read as UDF, and as ISO 9660 only when its UDF structures
// cannot be followed. nullopt when neither file system can be read; damaged
// or truncated descriptors never read outside the sectors handed back by
// `read`.
std::optional<VolumeIdentity> readVolumeIdentity(const SectorReader& read, std::uint32_t sessionStart = 0);

// Byte sums of `bytes` in four lanes, each modulo 256: lane k sums the bytes
// at offsets k, k+4, k+8, ...
std::array<std::uint8_t, 4> laneSums(QByteArrayView bytes);

// A label as the system's label query hands it back: leading spaces go, NUL
// characters go, spaces at the end of the label itself stay.
QString tidyVolumeLabel(const QString& label);

} // namespace orvandel
