#pragma once

#include "core/drives/MountTable.h"
#include "core/drives/UdevVolumeData.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace orvandel {

// Optical drives are SCSI CD-ROM devices, block major 11, whatever their bus.
inline constexpr unsigned kOpticalBlockMajor = 11;

struct BlockDevice {
    QString name; // as under /dev, e.g. "sr0"
    unsigned major = 0;
    unsigned minor = 0;
};

struct LoopBacking {
    QString file;          // system path of the image
    qint64 byteOffset = 0; // where the loop device starts in it
};

// The block devices and mounts of a Linux system, read from its files below
// one root directory: proc/self/mountinfo, sys/class/block, sys/dev/block,
// sys/block/<loop>/loop, dev and run/udev/data. Every answer is read afresh;
// a missing or unreadable file gives an empty answer.
class LinuxBlockDevices {
public:
    explicit LinuxBlockDevices(QString systemRoot);

    // Where a system path lies below the root.
    QString underRoot(const QString& systemPath) const;

    std::vector<MountEntry> mounts() const;

    // The optical drives sysfs lists, in natural name order (sr2 before sr10).
    std::vector<BlockDevice> opticalDrives() const;

    // The device's name under /dev: from sysfs by its number, else from a
    // mount source of the form /dev/NAME. Empty when neither names it.
    QString deviceName(unsigned major, unsigned minor, const QString& mountSource) const;

    // The image behind loop device `name`; nullopt when it has none.
    std::optional<LoopBacking> loopBacking(const QString& name) const;

    UdevVolumeData udevData(unsigned major, unsigned minor) const;

private:
    QByteArray readFile(const QString& systemPath) const;

    QString m_systemRoot;
};

} // namespace orvandel
