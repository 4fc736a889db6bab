#include "core/drives/LinuxModule1d.h"

#include "core/drives/DeviceSectors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// systemPath names the file as the user knows it, for the reason.
std::optional<VolumeIdentity> identityOn(const DeviceSectors& device, const QString& systemPath, QString* reason)
{
    if (!device.isOpen()) {
        *reason = deviceOpenProblem(systemPath, device.openError());
        return std::nullopt;
    }
    auto identity = readVolumeIdentity(device.reader(), device.lastSessionStart());
    if (!identity) {
        *reason = QStringLiteral("cannot read %1: it holds no ISO 9660 or UDF volume this program can read")
                      .arg(systemPath);
    }
    return identity;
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

QString LinuxModule1d::unreadableReason(const QString& root)
{
    QString reason;
    identityAt(root, &reason);
    return reason;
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

std::optional<VolumeIdentity> LinuxModule1d::identityAt(const QString& root, QString* reason) const
{
    QString why;
    std::optional<VolumeIdentity> identity;
    if (const auto mount = volumeMountAt(root))
        identity = identityFromDevice(*mount, &why);
    if (identity && identity->serial == 0) {
        // Serial 0 is the catalogue's "no readable volume": renumbering it
        // would give the disk a serial it does not have.
        why = QStringLiteral("the volume at %1 has serial number 0, which stands for \"no readable volume\"; "
                             "it cannot be catalogued")
                  .arg(root);
        identity.reset();
    }
    if (reason)
        *reason = identity ? QString() : why;
    return identity;
}

std::optional<VolumeIdentity> LinuxModule1d::identityFromDevice(const MountEntry& mount, QString* reason) const
{
    const QString name = m_devices.deviceName(mount.major, mount.minor, mount.source);
    if (name.isEmpty()) {
        *reason = QStringLiteral("cannot tell which device is mounted at %1").arg(mount.mountPoint);
        return std::nullopt;
    }
    // The image behind a loop device is usually readable by its owner, the
    // loop device itself only by the disk group.
    QString imageReason;
    if (const auto backing = m_devices.loopBacking(name)) {
        const DeviceSectors image(m_devices.underRoot(backing->file), backing->byteOffset);
        if (auto identity = identityOn(image, backing->file, &imageReason))
            return identity;
    }
    const QString devicePath = QStringLiteral("/dev/") + name;
    const DeviceSectors device(m_devices.underRoot(devicePath));
    auto identity = identityOn(device, devicePath, reason);
    if (!identity && !imageReason.isEmpty())
        *reason = imageReason;
    return identity;
}

QString deviceOpenProblem(const QString& systemPath, int error)
{
    if (error == EACCES || error == EPERM) {
        return QStringLiteral("cannot read %1: permission denied; the user must be allowed to read the drive")
            .arg(systemPath);
    }
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return QStringLiteral("cannot read %1: %2").arg(systemPath, text);
}

std::unique_ptr<Module1d> makeSystemModule1d()
{
    return std::make_unique<LinuxModule1d>(QStringLiteral("/"));
}

} // namespace orvandel
