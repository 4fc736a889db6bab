#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvandel {

// Why a volume has or has no serial.
enum class SerialOutcome {
    Read,           // serial, type and label hold the volume's values
    CannotOpen,     // the path could not be opened or read
    NoFilesystem,   // nothing libblkid recognises, or more than one signature
    NotHandledHere, // ISO 9660 or UDF: their serials come from readVolumeIdentity
    NoSerial        // a file system without a usable serial (none, or 0)
};

// What probing a drive or a folder's volume found. serial is as the
// catalogue stores it (the 32 bits taken as signed) and never 0 when
// outcome is Read. type is libblkid's name ("vfat", "exfat", "ntfs",
// "ext4", ...) and label its label in UTF-8; both are filled whenever a
// file system was recognised. reason is one sentence naming the path for
// every outcome other than Read, empty for Read.
struct FilesystemSerial {
    SerialOutcome outcome = SerialOutcome::NoFilesystem;
    std::int32_t serial = 0;
    QString type;
    QString label;
    QByteArray uuid; // libblkid's UUID text ("1234-ABCD" for FAT), empty when it has none
    QString reason;
};

// Probes the block device or image file at `path` with libblkid, reading
// only, and works out the volume's serial:
//   FAT12/16/32, exFAT  the volume ID of the boot sector;
//   NTFS                the low 32 bits of the 64-bit volume serial;
//   any other with a UUID  see filesystemSerialFromUuid.
// Never blocks on a named pipe: anything that is neither a regular file nor
// a device is refused before it is opened.
FilesystemSerial readFilesystemSerial(const QString& path);

// The serial of a volume of libblkid type `type` whose UUID libblkid gives
// as `uuid`. "vfat" and "exfat" take the 8 hex digits of "XXXX-XXXX" (high
// word first); "ntfs" the last 8 of its 16 hex digits. Any other type hashes
// the bytes the UUID's hex digits spell (dashes dropped): the first 4 bytes
// of their SHA-1, big-endian, or the next 4 when those are all 0, and so on,
// so that the same UUID always gives the same serial and never 0.
// nullopt when the UUID is not hex digits and dashes, when a FAT, exFAT or
// NTFS UUID has the wrong length, or when their serial is 0 (0 marks "no
// readable volume" in the catalogue).
std::optional<std::int32_t> filesystemSerialFromUuid(const QByteArray& type, const QByteArray& uuid);

// libblkid's name for a file system the mount table names `mountType`
// ("ntfs3" is libblkid's "ntfs", "msdos" its "vfat"); most names are the same.
QByteArray blkidTypeOfMount(const QString& mountType);

// The UUID text libblkid gives for a volume of libblkid type `type` whose
// UUID the kernel hands back as `bytes` (KernelVolumeFacts::uuid), so that
// both feed filesystemSerialFromUuid alike: "vfat" and "exfat" take 4 bytes,
// the little-endian volume ID, as "9A3F-0C21"; "ntfs" 8 little-endian bytes
// as 16 upper-case hex digits; any other type 16 bytes as a lower-case
// "6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e". Empty for any other length and for
// bytes that are all 0, which libblkid reports as no UUID at all.
QByteArray uuidTextFromKernel(const QByteArray& type, const QByteArray& bytes);

// The block size of the UDF file system libblkid finds in the image file or
// on the device at `path`; nullopt when it finds no UDF file system there.
// Only a regular file or a device is opened.
std::optional<std::uint32_t> udfBlockSize(const QString& path);

} // namespace orvandel
