/*
 * Turns the kernel's mountinfo text into MountEntry values. parseMountInfo splits the text into
 * lines and space-separated fields, finds the "-" separator that follows the optional fields,
 * reads the device number with parseDevice, and passes each path-like field through
 * decodeMountField. A line without a separator, without both a type and a source after it, or
 * without a valid major:minor is dropped, so blank or truncated lines yield no entry.
 */
#include "core/drives/MountTable.h"

#include <QFile>
#include <QList>

namespace orvandel {

namespace {

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

bool parseDevice(QByteArrayView field, unsigned& major, unsigned& minor)
{
    // The colon must come after at least one character, so ":5" is refused; "8:3" gives major 8
    // and minor 3.
    const qsizetype colon = field.indexOf(':');
    if (colon <= 0)
        return false;
    bool majorOk = false;
    bool minorOk = false;
    major = field.first(colon).toUInt(&majorOk);
    minor = field.sliced(colon + 1).toUInt(&minorOk);
    return majorOk && minorOk;
}

} // namespace

QString decodeMountField(QByteArrayView field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits is an escape: "\040" becomes byte 32 (4
        // × 8); a backslash near the end or before other characters is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
            isOctal(field[i + 3])) {
            bytes += static_cast<char>((field[i + 1] - '0') << 6 | (field[i + 2] - '0') << 3 | (field[i + 3] - '0'));
            i += 3;
        } else {
            bytes += field[i];
        }
    }
    return QFile::decodeName(bytes);
}

std::vector<MountEntry> parseMountInfo(QByteArrayView text)
{
    std::vector<MountEntry> entries;
    for (const QByteArray& line : text.toByteArray().split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        QList<QByteArray> fields = line.split(' ');
        // Removing empty fields makes a blank line an empty list, which finds no separator and is
        // skipped.
        fields.removeAll(QByteArray());
        // The optional fields begin at index 6; a mount point named "-" must
        // not be taken for the separator.
        const qsizetype separator = fields.indexOf(QByteArray("-"), 6);
        MountEntry entry;
        if (separator < 0 || separator + 2 >= fields.size() || !parseDevice(fields[2], entry.major, entry.minor))
            continue;
        entry.fsRoot = decodeMountField(fields[3]);
        entry.mountPoint = decodeMountField(fields[4]);
        entry.fsType = decodeMountField(fields[separator + 1]);
        entry.source = decodeMountField(fields[separator + 2]);
        entries.push_back(entry);
    }
    return entries;
}

} // namespace orvandel
