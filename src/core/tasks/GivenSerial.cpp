/*
 * Reads a serial the user types, decides whether a path may take one, and builds the DiskAtPath
 * for a folder under it. parseGivenSerial rejects text in a fixed order: empty first, then
 * non-digits, out of range and zero, so each input gets exactly one fault.
 */
#include "core/tasks/GivenSerial.h"

#include "core/drives/Module1d.h"
#include "core/drives/PathKind.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace orvandel {

GivenSerial parseGivenSerial(const QString& text)
{
    GivenSerial given;
    const QString number = text.trimmed();
    if (number.isEmpty()) {
        given.fault = GivenSerial::Fault::Empty;
        return given;
    }
    const bool negative = number.startsWith(QLatin1Char('-'));
    // The sign is skipped only for the digit check; toLongLong still parses the whole trimmed
    // text, sign included.
    const QStringView digits = QStringView(number).mid(negative || number.startsWith(QLatin1Char('+')) ? 1 : 0);
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); })) {
        given.fault = GivenSerial::Fault::NotANumber;
        return given;
    }
    bool fits = false;
    const qlonglong value = number.toLongLong(&fits);
    // A number too long even for 64 bits is out of range all the same.
    if (!fits || value < std::numeric_limits<std::int32_t>::min() ||
        value > qlonglong{std::numeric_limits<std::uint32_t>::max()}) {
        given.fault = GivenSerial::Fault::OutOfRange;
        return given;
    }
    if (value == 0) {
        given.fault = GivenSerial::Fault::Zero;
        return given;
    }
    // The value goes through uint32 so that unsigned forms wrap, e.g. 4294967295 becomes -1 and
    // 2147483648 becomes -2147483648.
    given.serial = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return given;
}

bool takesGivenSerial(const QString& path, Module1d& drives)
{
    if (pathKind(path) != PathKind::Directory)
        return false;
    // The drive layer names a volume by its mount point followed by "/".
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString root = folder == QLatin1String("/") ? folder : folder + QLatin1Char('/');
    // Any directory qualifies unless the drive layer reports a reason it cannot read it.
    return drives.unreadableReason(root).isEmpty();
}

DiskAtPath folderUnderGivenSerial(const QString& folder, std::int32_t serial, const DiskAtPath& at)
{
    const QString cleaned = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    DiskAtPath given;
    given.found = true;
    given.serial = serial;
    given.derived = false;
    // The label comes from diskAtPath when it found the folder; otherwise it is the folder's last
    // path component.
    given.volumeLabel = at.found ? at.volumeLabel : QFileInfo(cleaned).fileName();
    given.source = directoryWalkSource(cleaned == QLatin1String("/") ? cleaned : cleaned + QLatin1Char('/'));
    // The kind is Folder even for a file system's root, since the serial is the user's.
    given.origin = {OriginKind::Folder, cleaned, at.found ? at.origin.identity : QString()};
    return given;
}

} // namespace orvandel
