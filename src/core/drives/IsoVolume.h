#pragma once

#include "core/drives/VolumeIdentity.h"

namespace orvandel {

// The ISO 9660 volume whose descriptor set starts at sector sessionStart+16.
// The set is read until a sector lacks "CD001", has a version other than 1,
// or is the set terminator; the first Joliet supplementary descriptor is
// chosen, else the primary one. nullopt when the set holds neither.
std::optional<VolumeIdentity> readIsoVolume(const SectorReader& read, std::uint32_t sessionStart);

// True for a supplementary descriptor whose escape sequence names one of
// the three Joliet levels ("%/@", "%/C", "%/E").
bool isJolietDescriptor(QByteArrayView descriptor);

// The serial of a chosen descriptor: its lane sums with lane 0 as the top
// byte. 0 unless `descriptor` holds exactly one sector.
std::int32_t isoDescriptorSerial(QByteArrayView descriptor);

// The volume identifier of a chosen descriptor (UCS-2 big-endian for
// Joliet, single bytes otherwise) without its padding of trailing spaces
// and NULs, tidied as tidyVolumeLabel does. Empty unless `descriptor` holds
// exactly one sector.
QString isoDescriptorLabel(QByteArrayView descriptor, bool joliet);

} // namespace orvandel
