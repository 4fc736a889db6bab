#include "core/drives/FolderIdentity.h"

#include "core/drives/FilesystemSerial.h"
#include "core/drives/LinuxModule1d.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <sys/sysmacros.h>

#include <algorithm>
#include <iterator>
#include <optional>

namespace orvandel {

namespace {

// File systems reached over a network: their source ("server:/export",
// "//server/share") names them wherever they are mounted.
bool isNetworkFilesystem(const QString& type)
{
    static const QStringList kTypes{QStringLiteral("nfs"),       QStringLiteral("nfs4"),
                                    QStringLiteral("cifs"),      QStringLiteral("smb3"),
                                    QStringLiteral("smbfs"),     QStringLiteral("9p"),
                                    QStringLiteral("ceph"),      QStringLiteral("afs"),
                                    QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.glusterfs")};
    return kTypes.contains(type);
}

bool isOpticalFilesystem(const MountEntry& mount)
{
    return mount.major == kOpticalBlockMajor || mount.fsType == QLatin1String("iso9660") ||
           mount.fsType == QLatin1String("udf");
}

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The mount the folder lies in: the deepest mount point above it, and of
// two at the same point the later, which hides the earlier.
std::optional<MountEntry> mountHolding(const std::vector<MountEntry>& mounts, const QString& folder)
{
    std::optional<MountEntry> holding;
    qsizetype depth = -1;
    for (const MountEntry& mount : mounts) {
        const QString point = withoutTrailingSlash(mount.mountPoint);
        const bool above = point == folder || point == QLatin1String("/") ||
                           folder.startsWith(point + QLatin1Char('/'));
        if (above && point.size() >= depth) {
            holding = mount;
            depth = point.size();
        }
    }
    return holding;
}

// The folder below its file system's root: the mount's own root (a bind
// mount shows a directory of its file system) joined with the rest.
QString pathBelowRoot(const MountEntry& mount, const QString& folder)
{
    const QString point = withoutTrailingSlash(mount.mountPoint);
    const QString rest = point == QLatin1String("/") ? folder : folder.mid(point.size());
    return QDir::cleanPath(mount.fsRoot + QLatin1Char('/') + rest);
}

struct FilesystemKey {
    QString key;  // UUID or serial text, a share's source, or "fsid:" and the file system's id
    QString type; // libblkid's name
    QString label;
    std::int32_t rootSerial = 0; // 0: the root's serial is derived from its identity
    bool rootSerialDerived = true;
};

bool hasOwnSerial(const QString& type)
{
    return type == QLatin1String("vfat") || type == QLatin1String("exfat") || type == QLatin1String("ntfs");
}

// statfs's f_fsid, as a key of its own kind: "fsid:" and its two words in
// hex, which no UUID text can equal. Many file systems fill it with their
// device's number, which names a slot rather than a volume (the next disk in
// that slot would take the same), so such a value, like 0, is no key.
std::optional<QString> filesystemIdKey(const std::array<std::uint32_t, 2>& id, unsigned major, unsigned minor)
{
    const std::uint64_t value = id[0] | (std::uint64_t{id[1]} << 32);
    const std::uint64_t high = major;
    const std::uint64_t low = minor;
    const std::uint64_t deviceNumbers[] = {
        (low & 0xffu) | (high << 8) | ((low & ~std::uint64_t{0xff}) << 12), // the kernel's encoding for user space
        (high << 20) | low,                                                  // the kernel's own
        makedev(major, minor),                                               // the C library's
    };
    if (value == 0 || std::find(std::begin(deviceNumbers), std::end(deviceNumbers), value) != std::end(deviceNumbers))
        return std::nullopt;
    return QStringLiteral("fsid:%1%2").arg(id[0], 8, 16, QLatin1Char('0')).arg(id[1], 8, 16, QLatin1Char('0'));
}

// The file system holding folder (which lies in mount), as the kernel tells
// it; nullopt when it tells nothing that lasts.
std::optional<FilesystemKey> keyFromKernel(const KernelVolumeQuery& kernel, const MountEntry& mount,
                                           const QString& folder)
{
    if (!kernel)
        return std::nullopt;
    const KernelVolumeFacts facts = kernel(folder);
    FilesystemKey fs;
    const QByteArray type = blkidTypeOfMount(mount.fsType);
    fs.type = QString::fromUtf8(type);
    fs.label = facts.label;
    // The UUID libblkid would have read from the device, so the folder is the
    // same disk whether or not the device can be read.
    const QByteArray uuid = uuidTextFromKernel(type, facts.uuid);
    if (const auto serial = filesystemSerialFromUuid(type, uuid); !uuid.isEmpty() && serial) {
        fs.key = QString::fromLatin1(uuid);
        fs.rootSerial = *serial;
        fs.rootSerialDerived = !hasOwnSerial(fs.type);
        return fs;
    }
    // An older kernel tells no UUID; the file system's id stands in, as an
    // identity of its own that the UUID rule never gives.
    if (const auto key = filesystemIdKey(facts.filesystemId, mount.major, mount.minor)) {
        fs.key = *key;
        fs.rootSerial = 0;
        fs.rootSerialDerived = true;
        return fs;
    }
    return std::nullopt;
}

} // namespace

std::int32_t derivedSerial(const QString& text, int attempt)
{
    QByteArray bytes = text.toUtf8();
    if (attempt > 0)
        bytes += '#' + QByteArray::number(attempt);
    for (;;) {
        const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
        for (qsizetype at = 0; at + 4 <= hash.size(); at += 4) {
            std::uint32_t word = 0;
            for (qsizetype i = 0; i < 4; ++i)
                word = (word << 8) | static_cast<std::uint8_t>(hash[at + i]);
            if (word != 0)
                return static_cast<std::int32_t>(word);
        }
        // Twenty zero bytes: hash the hash.
        bytes = hash;
    }
}

std::int32_t freshSerial(const QString& identity, const std::function<bool(std::int32_t)>& isTaken)
{
    for (int attempt = 1;; ++attempt) {
        const std::int32_t serial = derivedSerial(identity, attempt);
        if (!isTaken(serial))
            return serial;
    }
}

FolderIdentifier::FolderIdentifier(QString systemRoot, KernelVolumeQuery kernel)
    : m_systemRoot(std::move(systemRoot)), m_devices(m_systemRoot), m_kernel(std::move(kernel))
{
}

std::vector<QString> FolderIdentifier::mountedRoots() const
{
    const std::vector<MountEntry> mounts = m_devices.mounts();
    std::vector<QString> roots;
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        const QString point = withoutTrailingSlash(mounts[i].mountPoint);
        bool hidden = false;
        for (std::size_t later = i + 1; later < mounts.size(); ++later)
            hidden = hidden || withoutTrailingSlash(mounts[later].mountPoint) == point;
        if (!hidden && mounts[i].fsRoot == QLatin1String("/"))
            roots.push_back(point);
    }
    return roots;
}

FolderIdentity FolderIdentifier::identify(const QString& folder) const
{
    FolderIdentity result;
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !info.isDir()) {
        result.reason = QStringLiteral("%1 is not a folder").arg(folder);
        return result;
    }
    const std::optional<MountEntry> mount = mountHolding(m_devices.mounts(), canonical);
    if (!mount) {
        result.reason = QStringLiteral("no mounted file system holds %1").arg(folder);
        return result;
    }
    result.fsType = mount->fsType;
    result.relativePath = pathBelowRoot(*mount, canonical);
    const bool isRoot = result.relativePath == QLatin1String("/");

    FilesystemKey fs;
    if (isOpticalFilesystem(*mount)) {
        // A disc is known by its descriptors' serial, as Add New Disk knows it.
        LinuxModule1d drives(m_systemRoot);
        const QString root = withoutTrailingSlash(mount->mountPoint) + QLatin1Char('/');
        fs.rootSerial = drives.GetVolSerial(root);
        if (fs.rootSerial == 0) {
            const QString why = drives.unreadableReason(root);
            result.reason = why.isEmpty() ? QStringLiteral("the disc at %1 cannot be read").arg(mount->mountPoint) : why;
            return result;
        }
        fs.type = mount->fsType;
        fs.key = QString::number(fs.rootSerial);
        fs.label = drives.GetVolLabel(root);
        fs.rootSerialDerived = false;
    } else if (isNetworkFilesystem(mount->fsType)) {
        fs.type = mount->fsType;
        fs.key = mount->source; // the root's serial is derived from its identity below
    } else {
        const QString name = m_devices.deviceName(mount->major, mount->minor, mount->source);
        if (mount->major == 0 || name.isEmpty()) {
            result.reason = QStringLiteral("the %1 file system holding %2 has no volume serial or UUID that lasts "
                                           "from one mount to the next")
                                .arg(mount->fsType, folder);
            return result;
        }
        FilesystemSerial probed;
        // A loop device's image is usually readable by its owner, the loop
        // device itself only by the disk group.
        if (const auto backing = m_devices.loopBacking(name); backing && backing->byteOffset == 0)
            probed = readFilesystemSerial(m_devices.underRoot(backing->file));
        if (probed.outcome != SerialOutcome::Read) {
            const QString device = QStringLiteral("/dev/") + name;
            probed = readFilesystemSerial(m_devices.underRoot(device));
            probed.reason.replace(m_devices.underRoot(device), device);
        }
        if (probed.outcome == SerialOutcome::CannotOpen) {
            // The device manager probed this boot sector with the same
            // library when the device appeared, as root.
            const UdevVolumeData recorded = m_devices.udevData(mount->major, mount->minor);
            const auto serial = filesystemSerialFromUuid(recorded.type.toUtf8(), recorded.uuid.toUtf8());
            if (!recorded.type.isEmpty() && serial) {
                probed.outcome = SerialOutcome::Read;
                probed.serial = *serial;
                probed.type = recorded.type;
                probed.uuid = recorded.uuid.toUtf8();
                probed.label = recorded.label;
            }
        }
        if (probed.outcome == SerialOutcome::CannotOpen) {
            if (std::optional<FilesystemKey> told = keyFromKernel(m_kernel, *mount, canonical)) {
                fs = *told;
                probed.outcome = SerialOutcome::Read;
            }
        } else if (probed.outcome == SerialOutcome::Read) {
            fs.type = probed.type;
            fs.key = QString::fromUtf8(probed.uuid);
            fs.label = probed.label;
            fs.rootSerial = probed.serial;
            fs.rootSerialDerived = !hasOwnSerial(probed.type);
        }
        if (probed.outcome != SerialOutcome::Read) {
            result.reason = probed.reason;
            return result;
        }
    }

    result.identity = fs.type + QLatin1Char(' ') + fs.key + QLatin1Char(' ') + result.relativePath;
    if (isRoot) {
        result.serial = fs.rootSerial != 0 ? fs.rootSerial : derivedSerial(result.identity);
        result.derived = fs.rootSerialDerived;
        result.label = fs.label;
    } else {
        result.serial = derivedSerial(result.identity);
        result.derived = true;
        result.label = QFileInfo(canonical).fileName();
    }
    result.found = true;
    return result;
}

} // namespace orvandel
