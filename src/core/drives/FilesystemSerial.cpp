/*
 * Reads a volume's file system type, label and UUID through libblkid and turns the UUID into the
 * signed 32-bit disk serial the catalogue keeps. readFilesystemSerial checks what the path is,
 * probes its superblocks and reports an outcome with a reason; ISO 9660 and UDF volumes come back
 * as NotHandledHere. uuidTextFromKernel and blkidTypeOfMount bring the kernel's raw UUID bytes and
 * mount type names into libblkid's forms, so filesystemSerialFromUuid can take either source.
 */
#include "core/drives/FilesystemSerial.h"

#include "core/drives/PathKind.h"

#include <QCryptographicHash>
#include <QFile>

#include <blkid/blkid.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <type_traits>

namespace orvandel {

namespace {

struct ProbeDeleter {
    void operator()(blkid_probe probe) const { blkid_free_probe(probe); }
};
using Probe = std::unique_ptr<std::remove_pointer_t<blkid_probe>, ProbeDeleter>;

// Lower-cases the first letter so the system's message reads on after the colon, as in "cannot
// read /x: no such file or directory"; an error of 0, or no text for it, leaves the cause out.
QString cannotRead(const QString& path, int error)
{
    QString text = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QString();
    if (text.isEmpty())
        return QStringLiteral("cannot read %1").arg(path);
    text[0] = text[0].toLower();
    return QStringLiteral("cannot read %1: %2").arg(path, text);
}

QByteArray lookup(blkid_probe probe, const char* name)
{
    const char* value = nullptr;
    std::size_t length = 0;
    if (blkid_probe_lookup_value(probe, name, &value, &length) != 0 || value == nullptr)
        return {};
    // The length libblkid reports counts the closing NUL.
    return QByteArray(value, static_cast<qsizetype>(std::strlen(value)));
}

std::optional<std::uint32_t> hexWord(const QByteArray& digits)
{
    bool ok = false;
    const std::uint32_t word = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return word;
}

// Most significant byte first: 12 34 56 78 gives 0x12345678. The caller keeps at + 4 within the
// buffer.
std::uint32_t bigEndianWord(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t word = 0;
    for (qsizetype i = 0; i < 4; ++i)
        word = (word << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return word;
}

} // namespace

// Dashes are dropped, then the text must be a non-empty, even-length run of hex digits. vfat
// "1A2B-3C4D" gives 0x1A2B3C4D; ntfs "0123456789ABCDEF" keeps "89ABCDEF". A value above 0x7FFFFFFF
// comes back negative, as the same 32 bits in an int32.
std::optional<std::int32_t> filesystemSerialFromUuid(const QByteArray& type, const QByteArray& uuid)
{
    QByteArray digits = uuid;
    digits.replace('-', QByteArray());
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return std::nullopt;
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }

    std::optional<std::uint32_t> word;
    if (type == "vfat" || type == "exfat") {
        // libblkid prints the boot sector's volume ID high word first, which
        // is the number itself.
        if (digits.size() == 8)
            word = hexWord(digits);
    } else if (type == "ntfs") {
        // The 64-bit serial in 16 hex digits; the catalogue keeps its low half.
        if (digits.size() == 16)
            word = hexWord(digits.right(8));
    } else {
        // A UUID has no 32-bit serial of its own, so one is derived from it
        // by a hash that never changes: the same volume always gives the
        // same disk serial.
        const QByteArray hash = QCryptographicHash::hash(QByteArray::fromHex(digits), QCryptographicHash::Sha1);
        // SHA-1 gives 20 bytes, so words at 0, 4, 8, 12 and 16 are tried; the first that is not 0
        // is the serial, and five zero words give nullopt.
        for (qsizetype at = 0; at + 4 <= hash.size(); at += 4) {
            if (const std::uint32_t candidate = bigEndianWord(hash, at); candidate != 0)
                return static_cast<std::int32_t>(candidate);
        }
        return std::nullopt;
    }
    // A serial of 0 is refused in every branch, as is a vfat or exFAT UUID that is not 8 digits or
    // an NTFS one that is not 16.
    if (!word || *word == 0)
        return std::nullopt;
    return static_cast<std::int32_t>(*word);
}

// The ntfs3 driver and the msdos mount type get libblkid's type names; any other name passes
// through as UTF-8.
QByteArray blkidTypeOfMount(const QString& mountType)
{
    if (mountType == QLatin1String("ntfs3"))
        return "ntfs";
    if (mountType == QLatin1String("msdos"))
        return "vfat";
    return mountType.toUtf8();
}

QByteArray uuidTextFromKernel(const QByteArray& type, const QByteArray& bytes)
{
    // All-zero bytes, and an empty array, mean no UUID.
    if (bytes.count('\0') == bytes.size())
        return {};
    // The kernel hands back the bytes as they lie in the superblock; libblkid
    // prints the short serials as the little-endian numbers they are.
    QByteArray reversed = bytes;
    std::reverse(reversed.begin(), reversed.end());
    if (type == "vfat" || type == "exfat") {
        if (bytes.size() != 4)
            return {};
        // For vfat and exFAT the stored bytes 4D 3C 2B 1A read as 1A2B3C4D and print "1A2B-3C4D".
        const QByteArray digits = reversed.toHex().toUpper();
        return digits.left(4) + '-' + digits.right(4);
    }
    if (type == "ntfs")
        return bytes.size() == 8 ? reversed.toHex().toUpper() : QByteArray();
    // Any other type needs 16 bytes, printed in stored order, in lower case, in 8-4-4-4-12 groups;
    // a wrong size gives empty text.
    if (bytes.size() != 16)
        return {};
    const QByteArray digits = bytes.toHex();
    return digits.left(8) + '-' + digits.mid(8, 4) + '-' + digits.mid(12, 4) + '-' + digits.mid(16, 4) + '-' +
           digits.mid(20);
}

// The filter lets only UDF match, and its BLOCK_SIZE is returned; a path that is neither a file
// nor a device, a failed probe, or a size that is 0 or not a number gives nullopt.
std::optional<std::uint32_t> udfBlockSize(const QString& path)
{
    const PathKind kind = pathKind(path);
    if (kind != PathKind::RegularFile && kind != PathKind::Device)
        return std::nullopt;
    const Probe probe(blkid_new_probe_from_filename(QFile::encodeName(path).constData()));
    if (!probe)
        return std::nullopt;
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_TYPE);
    // Only UDF is asked for: a bridge disc's ISO 9660 side must not make the
    // answer ambiguous.
    char udf[] = "udf";
    char* only[] = {udf, nullptr};
    if (blkid_probe_filter_superblocks_type(probe.get(), BLKID_FLTR_ONLYIN, only) != 0)
        return std::nullopt;
    if (blkid_do_safeprobe(probe.get()) != 0 || lookup(probe.get(), "TYPE") != "udf")
        return std::nullopt;
    bool ok = false;
    const std::uint32_t size = lookup(probe.get(), "BLOCK_SIZE").toUInt(&ok);
    if (!ok || size == 0)
        return std::nullopt;
    return size;
}

FilesystemSerial readFilesystemSerial(const QString& path)
{
    FilesystemSerial result;
    const PathKind kind = pathKind(path);
    if (kind == PathKind::Missing) {
        result.outcome = SerialOutcome::CannotOpen;
        result.reason = cannotRead(path, ENOENT);
        return result;
    }
    // Opening a named pipe would wait for a writer; a directory has no
    // superblock of its own.
    if (kind != PathKind::RegularFile && kind != PathKind::Device) {
        result.outcome = SerialOutcome::CannotOpen;
        result.reason = QStringLiteral("%1 is neither a drive nor an image file").arg(path);
        return result;
    }

    // Cleared so that a failure which sets no errno gives a message without a stale cause.
    errno = 0;
    const Probe probe(blkid_new_probe_from_filename(QFile::encodeName(path).constData()));
    if (!probe) {
        result.outcome = SerialOutcome::CannotOpen;
        result.reason = cannotRead(path, errno);
        return result;
    }
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_UUID | BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE);

    errno = 0;
    // The safe probe returns 0 when one file system is found, 1 when none is, -2 when signatures
    // conflict; any other negative value is a failure to read.
    const int found = blkid_do_safeprobe(probe.get());
    if (found < 0 && found != -2) {
        result.outcome = SerialOutcome::CannotOpen;
        result.reason = cannotRead(path, errno);
        return result;
    }
    if (found == -2) {
        result.reason = QStringLiteral("%1 holds more than one file system signature").arg(path);
        return result;
    }
    const QByteArray type = found == 0 ? lookup(probe.get(), "TYPE") : QByteArray();
    if (type.isEmpty()) {
        result.reason = QStringLiteral("no file system found on %1").arg(path);
        return result;
    }

    result.type = QString::fromUtf8(type);
    result.label = QString::fromUtf8(lookup(probe.get(), "LABEL"));
    // Type and label are already filled in, so the caller gets them even for a volume not handled
    // here.
    if (type == "iso9660" || type == "udf") {
        result.outcome = SerialOutcome::NotHandledHere;
        result.reason = QStringLiteral("the %1 volume on %2 is not handled here").arg(result.type, path);
        return result;
    }
    result.uuid = lookup(probe.get(), "UUID");
    const std::optional<std::int32_t> serial = filesystemSerialFromUuid(type, result.uuid);
    if (!serial) {
        result.outcome = SerialOutcome::NoSerial;
        result.reason = QStringLiteral("the %1 volume on %2 has no serial").arg(result.type, path);
        return result;
    }
    result.outcome = SerialOutcome::Read;
    result.serial = *serial;
    return result;
}

} // namespace orvandel
