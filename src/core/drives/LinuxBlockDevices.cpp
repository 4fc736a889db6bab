/*
 * Reads the kernel's and udev's files beneath a system root, either the real "/" or a fixture laid
 * out like one. It parses the mount table, lists optical drives from sysfs, resolves a device
 * number to its /dev name, and finds a loop device's backing file and the udev record of a device.
 * Every read goes through readFile, which yields empty bytes on failure. Each parser therefore
 * sees empty input rather than an error. The root given at construction is the only state these
 * members share.
 */
#include "core/drives/LinuxBlockDevices.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace orvandel {

namespace {

// Kernel files are small; the cap keeps a fixture or a strange file from
// being read whole.
constexpr qint64 kMaxSystemFileBytes = 4 << 20;

// "8:1" gives major 8 and minor 1. Text that is not exactly two colon-separated unsigned numbers
// returns false, though major and minor may already have been overwritten.
bool parseDeviceNumber(const QByteArray& text, unsigned& major, unsigned& minor)
{
    const QList<QByteArray> parts = text.trimmed().split(':');
    if (parts.size() != 2)
        return false;
    bool majorOk = false;
    bool minorOk = false;
    major = parts[0].toUInt(&majorOk);
    minor = parts[1].toUInt(&minorOk);
    return majorOk && minorOk;
}

QString deviceNumberText(unsigned major, unsigned minor)
{
    return QString::number(major) + QLatin1Char(':') + QString::number(minor);
}

// sr2 before sr10: names compare by their text, then by their trailing number.
bool naturalLess(const QString& a, const QString& b)
{
    // "sr10" splits into ("sr", "10"). Comparing the digit counts first, then the text, puts "2"
    // before "10" without converting either to a number.
    const auto split = [](const QString& name) {
        qsizetype digits = name.size();
        while (digits > 0 && name[digits - 1].isDigit())
            --digits;
        return std::make_pair(name.left(digits), name.sliced(digits));
    };
    const auto [aStem, aNumber] = split(a);
    const auto [bStem, bNumber] = split(b);
    if (aStem != bStem)
        return aStem < bStem;
    if (aNumber.size() != bNumber.size())
        return aNumber.size() < bNumber.size();
    return aNumber < bNumber;
}

} // namespace

LinuxBlockDevices::LinuxBlockDevices(QString systemRoot) : m_systemRoot(std::move(systemRoot)) {}

QString LinuxBlockDevices::underRoot(const QString& systemPath) const
{
    // cleanPath folds the doubled slash: root "/" plus "/proc/self/mountinfo" gives
    // "/proc/self/mountinfo".
    return QDir::cleanPath(m_systemRoot + QLatin1Char('/') + systemPath);
}

QByteArray LinuxBlockDevices::readFile(const QString& systemPath) const
{
    QFile file(underRoot(systemPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 4 MiB is read. A file that cannot be opened gives empty bytes, the same as an empty
    // file.
    return file.read(kMaxSystemFileBytes);
}

std::vector<MountEntry> LinuxBlockDevices::mounts() const
{
    return parseMountInfo(readFile(QStringLiteral("/proc/self/mountinfo")));
}

std::vector<BlockDevice> LinuxBlockDevices::opticalDrives() const
{
    std::vector<BlockDevice> drives;
    const QDir classDir(underRoot(QStringLiteral("/sys/class/block")));
    for (const QString& name : classDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        BlockDevice device{name, 0, 0};
        const QByteArray number = readFile(QStringLiteral("/sys/class/block/") + name + QStringLiteral("/dev"));
        // An entry is kept only when its dev file parses and names the optical major. An entry
        // with no readable dev file is skipped.
        if (parseDeviceNumber(number, device.major, device.minor) && device.major == kOpticalBlockMajor)
            drives.push_back(device);
    }
    std::sort(drives.begin(), drives.end(),
              [](const BlockDevice& a, const BlockDevice& b) { return naturalLess(a.name, b.name); });
    return drives;
}

QString LinuxBlockDevices::deviceName(unsigned major, unsigned minor, const QString& mountSource) const
{
    // The uevent's DEVNAME wins. Without it, a mount source under /dev/ supplies the name, and
    // anything else gives an empty name.
    const QByteArray uevent =
        readFile(QStringLiteral("/sys/dev/block/") + deviceNumberText(major, minor) + QStringLiteral("/uevent"));
    for (const QByteArray& line : uevent.split('\n')) {
        if (line.startsWith("DEVNAME="))
            return QFile::decodeName(line.sliced(8).trimmed());
    }
    const QString devPrefix = QStringLiteral("/dev/");
    if (mountSource.startsWith(devPrefix) && mountSource.size() > devPrefix.size())
        return mountSource.sliced(devPrefix.size());
    return {};
}

std::optional<LoopBacking> LinuxBlockDevices::loopBacking(const QString& name) const
{
    if (!name.startsWith(QStringLiteral("loop")))
        return std::nullopt;
    const QString loopDir = QStringLiteral("/sys/block/") + name + QStringLiteral("/loop/");
    QByteArray file = readFile(loopDir + QStringLiteral("backing_file"));
    // The kernel ends the line with a newline; a file name may end in spaces.
    if (file.endsWith('\n'))
        file.chop(1);
    if (file.isEmpty())
        return std::nullopt;
    // A missing or unparsable offset file gives 0 through toLongLong.
    return LoopBacking{QFile::decodeName(file), readFile(loopDir + QStringLiteral("offset")).trimmed().toLongLong()};
}

UdevVolumeData LinuxBlockDevices::udevData(unsigned major, unsigned minor) const
{
    // The udev database names a block device's file "b" and its number, for example "b8:1".
    return parseUdevData(readFile(QStringLiteral("/run/udev/data/b") + deviceNumberText(major, minor)));
}

} // namespace orvandel
