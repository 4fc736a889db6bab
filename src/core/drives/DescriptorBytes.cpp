/*
 * Bounds-checked reads of small little-endian integers from a byte buffer, each built from u8 so
 * that any field outside the buffer comes back as 0.
 */
#include "core/drives/DescriptorBytes.h"

namespace orvandel::descriptor {

bool fits(QByteArrayView bytes, qsizetype offset, qsizetype length)
{
    // Subtracting instead of adding keeps offset + length from overflowing: size 10, offset 8,
    // length 4 fails because 4 > 2.
    return offset >= 0 && length >= 0 && offset <= bytes.size() && length <= bytes.size() - offset;
}

std::uint8_t u8(QByteArrayView bytes, qsizetype offset)
{
    return fits(bytes, offset, 1) ? static_cast<std::uint8_t>(bytes[offset]) : 0;
}

std::uint16_t le16(QByteArrayView bytes, qsizetype offset)
{
    if (!fits(bytes, offset, 2))
        return 0;
    return static_cast<std::uint16_t>(u8(bytes, offset) | u8(bytes, offset + 1) << 8);
}

std::uint32_t le32(QByteArrayView bytes, qsizetype offset)
{
    if (!fits(bytes, offset, 4))
        return 0;
    // Low half first: bytes 01 02 03 04 give 0x04030201.
    return static_cast<std::uint32_t>(le16(bytes, offset)) | static_cast<std::uint32_t>(le16(bytes, offset + 2)) << 16;
}

} // namespace orvandel::descriptor
