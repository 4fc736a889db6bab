/*
 * Reads a block device's record in the udev database and derives a 32-bit serial from a UUID.
 * parseUdevData scans the "E:" lines for the type, the UUID and both label forms; the encoded
 * label wins over the plain one whatever their order, and its \xHH escapes are turned back into
 * bytes before UTF-8 decoding. serialFromUuid hashes the UUID's UTF-8 bytes with FNV-1a.
 */
#include "core/drives/UdevVolumeData.h"

#include <QList>

namespace orvandel {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString decodeHexEscapes(QByteArrayView encoded)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        // An escape needs a backslash, an 'x' and two hex digits: "\x20" gives byte 32, while
        // "\x2" at the end or "\xzz" is copied literally.
        if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x' && hexValue(encoded[i + 2]) >= 0 &&
            hexValue(encoded[i + 3]) >= 0) {
            bytes += static_cast<char>(hexValue(encoded[i + 2]) << 4 | hexValue(encoded[i + 3]));
            i += 3;
        } else {
            bytes += encoded[i];
        }
    }
    return QString::fromUtf8(bytes);
}

} // namespace

UdevVolumeData parseUdevData(QByteArrayView text)
{
    UdevVolumeData data;
    QString plainLabel;
    bool haveEncodedLabel = false;
    for (const QByteArray& line : text.toByteArray().split('\n')) {
        if (line.startsWith("E:ID_FS_UUID=")) {
            // 13 is the length of "E:ID_FS_UUID=" (and of "E:ID_FS_TYPE="); these values are
            // trimmed, the labels are not.
            data.uuid = QString::fromUtf8(line.sliced(13)).trimmed();
        } else if (line.startsWith("E:ID_FS_TYPE=")) {
            data.type = QString::fromUtf8(line.sliced(13)).trimmed();
        } else if (line.startsWith("E:ID_FS_LABEL_ENC=")) {
            data.label = decodeHexEscapes(line.sliced(18));
            haveEncodedLabel = true;
        } else if (line.startsWith("E:ID_FS_LABEL=")) {
            plainLabel = QString::fromUtf8(line.sliced(14));
        }
    }
    // The plain label is used only when no encoded label line appeared, so an empty
    // ID_FS_LABEL_ENC still overrides it.
    if (!haveEncodedLabel)
        data.label = plainLabel;
    return data;
}

std::int32_t serialFromUuid(const QString& uuid)
{
    if (uuid.isEmpty())
        return 0;
    // FNV-1a: fixed by its published constants, so the value never changes
    // between builds or runs, unlike qHash with its per-process seed.
    std::uint32_t hash = 2166136261u;
    for (const char byte : uuid.toUtf8()) {
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= 16777619u;
    }
    // A hash of exactly 0 becomes 1, so a non-empty UUID never yields 0; a hash with the top bit
    // set comes out negative.
    return static_cast<std::int32_t>(hash == 0 ? 1u : hash);
}

} // namespace orvandel
