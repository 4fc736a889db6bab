#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace orvandel::descriptor {

// Little- and big-endian fields of an on-disk descriptor. A field that does
// not lie wholly inside `bytes` reads as 0, so a damaged length or offset
// can never reach outside the buffer.
std::uint8_t u8(QByteArrayView bytes, qsizetype offset);
std::uint16_t le16(QByteArrayView bytes, qsizetype offset);
std::uint32_t le32(QByteArrayView bytes, qsizetype offset);

// True when the `length` bytes at `offset` lie inside `bytes`.
bool fits(QByteArrayView bytes, qsizetype offset, qsizetype length);

} // namespace orvandel::descriptor
