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

// What one archive may add to the catalogue, its nested archives included.
// A few kilobytes of zip can name a member 32,000 folders deep, and every
// folder on its way becomes a row whose path repeats all the names above it:
// gigabytes of rows. Real archives stay far below both bounds.
inline constexpr int kMaxMemberDepth = 256;                            // names in one member path
inline constexpr std::int64_t kMaxMemberPathText = 8 * 1024 * 1024; // characters of all member paths

struct ArchiveLimits {
    bool streamed = false; // list Streamed kinds (nested ones included)
    int depth = 2;         // 1: the archive itself only; 2: archives inside it too
    // A nested archive is unpacked into memory to be listed: only up to this size.
    std::int64_t nestedBytes = 16 * 1024 * 1024;
    std::size_t maxMembers = 1000000;
    int maxMemberDepth = kMaxMemberDepth;
    std::int64_t maxPathText = kMaxMemberPathText;
};

struct ArchiveListing {
    bool readable = false;              // the member list was read to its end
    std::vector<ArchiveMember> members; // empty unless readable; every folder before its contents
    int unreadableNested = 0;           // nested archives that could not be listed (stored as plain members)
    // The listing is readable but not whole: members deeper than
    // maxMemberDepth were left out, or the listing stopped where the member
    // paths reached maxPathText (what came after is left out).
    bool membersTooDeep = false;
    bool pathTextSpent = false;
};

// Lists the archive open for reading at fd (a regular file; the descriptor
// stays open and its position changes) by its headers only. A damaged,
// truncated or encrypted archive whose list cannot be read to its end gives
// readable false and no members. A member path met twice keeps its first
// member; folders missing from the archive are made up. A name that is both
// a file and a folder holding later members (a file "a" and a member "a/b",
// in either order) is the folder, and the file is kept beside it under its
// name followed by "/2F", the escape of "/": a name no member can have, as
// the archive's names are split at "/".
ArchiveListing listArchive(int fd, const QString& name, const ArchiveLimits& limits);
// The same for an archive read through file, size bytes long: a file of a
// mounted volume or one inside a disk image.
ArchiveListing listArchive(ContentFile& file, std::int64_t size, const QString& name, const ArchiveLimits& limits);
// The same for an archive held in memory.
ArchiveListing listArchive(const QByteArray& bytes, const QString& name, const ArchiveLimits& limits);

} // namespace orvandel
