#include "reader/LinuxModule1d.h"

#include "reader/DeviceSectors.h"

#include <algorithm>
#include <set>

namespace orvandel {

namespace {

bool isVolumeMount(const MountEntry& mount)
{
    // A bind mount of one directory of a disk is not the disk's root: walking
    // it would catalogue part of a disk under the whole disk's serial.
    if (mount.fsRoot != QLatin1String("/"))
        return false;
    return mount.major == kOpticalBlockMajor || mount.fsType == QLatin1String("iso9660") ||
           mount.fsType == QLatin1String("udf");
}

QString driveRootOf(const QString& mountPoint)
{
    return mountPoint.endsWith(QLatin1Char('/')) ? mountPoint : mountPoint + QLatin1Char('/');
}

QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool samePlace(const QString& a, const QString& b)
{
    return withoutTrailingSlashes(a) == withoutTrailingSlashes(b);
}

std::optional<VolumeIdentity> identityOn(const DeviceSectors& device)
{
    if (!device.isOpen())
        return std::nullopt;
    return readVolumeIdentity(device.reader(), device.lastSessionStart());
}

} // namespace

LinuxModule1d::LinuxModule1d(QString systemRoot) : m_devices(std::move(systemRoot)) {}

std::vector<QString> LinuxModule1d::GetCDDrives()
{
    std::vector<QString> drives;
    std::set<std::pair<unsigned, unsigned>> mountedDevices;
    const std::vector<MountEntry> mounts = m_devices.mounts();
    for (auto mount = mounts.begin(); mount != mounts.end(); ++mount) {
        if (!isVolumeMount(*mount))
            continue;
        mountedDevices.insert({mount->major, mount->minor});
        const auto hiddenBy = [&](const MountEntry& later) { return samePlace(later.mountPoint, mount->mountPoint); };
        if (std::none_of(mount + 1, mounts.end(), hiddenBy))
            drives.push_back(driveRootOf(mount->mountPoint));
    }
    for (const BlockDevice& drive : m_devices.opticalDrives()) {
        if (!mountedDevices.count({drive.major, drive.minor}))
            drives.push_back(QStringLiteral("/dev/") + drive.name);
    }
    return drives;
}

std::int32_t LinuxModule1d::GetVolSerial(const QString& root)
{
    const auto identity = identityAt(root);
    return identity ? identity->serial : 0;
}

QString LinuxModule1d::GetVolLabel(const QString& root)
{
    const auto identity = identityAt(root);
    return identity ? identity->label : QString();
}

std::optional<MountEntry> LinuxModule1d::volumeMountAt(const QString& root) const
{
    if (root.isEmpty())
        return std::nullopt;
    // The last mount at a point hides the earlier ones; when it is not a disk,
    // the directory at the root is not the disk's either.
    std::optional<MountEntry> top;
    for (const MountEntry& mount : m_devices.mounts()) {
        if (samePlace(mount.mountPoint, root))
            top = mount;
    }
    if (!top || !isVolumeMount(*top))
        return std::nullopt;
    return top;
}

std::optional<VolumeIdentity> LinuxModule1d::identityAt(const QString& root) const
{
    const auto mount = volumeMountAt(root);
    if (!mount)
        return std::nullopt;
    if (auto identity = identityFromDevice(*mount)) {
        // Serial 0 means "no volume" to the program; the desktop system
        // would hide such a disk, here it stays selectable.
        if (identity->serial == 0)
            identity->serial = 1;
        return identity;
    }
    return identityFromUdev(*mount);
}

std::optional<VolumeIdentity> LinuxModule1d::identityFromDevice(const MountEntry& mount) const
{
    const QString name = m_devices.deviceName(mount.major, mount.minor, mount.source);
    if (name.isEmpty())
        return std::nullopt;
    // The image behind a loop device is usually readable by its owner, the
    // loop device itself only by the disk group.
    if (const auto backing = m_devices.loopBacking(name)) {
        const DeviceSectors image(m_devices.underRoot(backing->file), backing->byteOffset);
        if (auto identity = identityOn(image))
            return identity;
    }
    const DeviceSectors device(m_devices.underRoot(QStringLiteral("/dev/") + name));
    return identityOn(device);
}

std::optional<VolumeIdentity> LinuxModule1d::identityFromUdev(const MountEntry& mount) const
{
    const UdevVolumeData data = m_devices.udevData(mount.major, mount.minor);
    if (data.uuid.isEmpty() && data.label.isEmpty())
        return std::nullopt;
    return VolumeIdentity{serialFromUuid(data.uuid), tidyVolumeLabel(data.label)};
}

std::unique_ptr<Module1d> makeSystemModule1d()
{
    return std::make_unique<LinuxModule1d>(QStringLiteral("/"));
}

} // namespace orvandel
