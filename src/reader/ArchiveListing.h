#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace orvandel {

class ContentFile;

// How costly an archive's member list is to read, judged by its name.
enum class ArchiveKind {
    None,    // not an archive this program looks into
    Indexed, // zip, 7z, iso: a directory at a known place lists every member
    Streamed // tar and its compressed forms, cab, rar, ...: the whole file is read
};
ArchiveKind archiveKindOfName(const QString& name);

// One member of an archive as the catalogue stores it. Nothing of it is ever
// used as a path on this machine.
struct ArchiveMember {
    // Below the outer archive, names joined by "\" without a leading one.
    // Each name is made by nameFromNative, so "\" and bytes that are not
    // UTF-8 are escaped; the names "." and ".." become "/2E" and "/2E/2E"
    // and empty names are left out, so a hostile name like "../../x" or
    // "/etc/passwd" is a harmless path inside the archive.
    QString path;
    QString name;
    bool isDirectory = false;
    std::int64_t size = 0;     // as declared by the archive; never checked by unpacking
    std::int64_t modified = 0; // seconds since the epoch
    bool hasModified = false;
    // The member path of the archive directly holding this member; empty
    // for a member of the outer archive.
    QString holder;
    bool isNestedArchive = false; // its own members follow it
};

struct ArchiveLimits {
    bool streamed = false; // list Streamed kinds (nested ones included)
    int depth = 2;         // 1: the archive itself only; 2: archives inside it too
    // A nested archive is unpacked into memory to be listed: only up to this size.
    std::int64_t nestedBytes = 16 * 1024 * 1024;
    std::size_t maxMembers = 1000000;
};

struct ArchiveListing {
    bool readable = false;              // the member list was read to its end
    std::vector<ArchiveMember> members; // empty unless readable; every folder before its contents
    int unreadableNested = 0;           // nested archives that could not be listed (stored as plain members)
};

// Lists the archive open for reading at fd (a regular file; the descriptor
// stays open and its position changes) by its headers only. A damaged,
// truncated or encrypted archive whose list cannot be read to its end gives
// readable false and no members. A member path met twice keeps its first
// member; folders missing from the archive are made up.
ArchiveListing listArchive(int fd, const QString& name, const ArchiveLimits& limits);
// The same for an archive read through file, size bytes long: a file of a
// mounted volume or one inside a disk image.
ArchiveListing listArchive(ContentFile& file, std::int64_t size, const QString& name, const ArchiveLimits& limits);
// The same for an archive held in memory.
ArchiveListing listArchive(const QByteArray& bytes, const QString& name, const ArchiveLimits& limits);

} // namespace orvandel
