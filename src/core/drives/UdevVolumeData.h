#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace orvandel {

// What the device manager's database (/run/udev/data/b<major>:<minor>)
// records about a block device's file system.
struct UdevVolumeData {
    QString type;  // ID_FS_TYPE, libblkid's name of the file system
    QString uuid;  // ID_FS_UUID
    QString label; // ID_FS_LABEL_ENC decoded, else ID_FS_LABEL
};

// The file-system properties of a udev database text ("E:KEY=value" lines).
// The encoded label has its \xHH escapes turned back into UTF-8 bytes.
UdevVolumeData parseUdevData(QByteArrayView text);

// A stable stand-in serial for a volume that cannot be read, derived from
// its file-system UUID: the same UUID always gives the same value, never 0.
// 0 only for an empty UUID.
std::int32_t serialFromUuid(const QString& uuid);

} // namespace orvandel
