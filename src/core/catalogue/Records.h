#pragma once

#include <QHashFunctions>
#include <QString>

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvandel {

// A disk's key in the catalogue (CDs.CDID), which the engine hands out
// when the disk is stored. 0 names no disk.
class DiskId {
public:
    constexpr DiskId() = default;
    constexpr explicit DiskId(std::int64_t value) : m_value(value) {}
    constexpr std::int64_t value() const { return m_value; }

    // The key as text, decimal digits with a "-" for a negative key: how the
    // tree names a disk's node. It never holds a backslash, which is how the
    // tree tells a disk node from an entry node.
    QString text() const { return QString::number(m_value); }
    // The disk that text (as text() writes it) names; DiskId(), which names
    // no disk, for text that is no whole number.
    static DiskId fromText(const QString& text) { return DiskId(text.toLongLong()); }

    friend constexpr bool operator==(DiskId, DiskId) = default;
    friend constexpr std::strong_ordering operator<=>(DiskId, DiskId) = default;

private:
    std::int64_t m_value = 0;
};

inline std::size_t qHash(DiskId id, std::size_t seed = 0) noexcept
{
    return ::qHash(id.value(), seed);
}

// One row of CDs.
struct DiskRecord {
    DiskId cdid;
    std::int32_t serial = 0;
    QString label;
    QString customLabel;
    // False while the disk's walk has not run to its end (stopped, failed or
    // killed): its entries are only part of the disk.
    bool complete = true;
};

// What a disk was read from: a volume (a disc, or a file system's root), a
// folder below a file system's root, or a disk image file read without
// mounting. Unknown for a disk whose origin was not recorded.
enum class OriginKind { Unknown, Volume, Folder, Image };

// The kind as DiskOrigins.Kind stores it: "volume", "folder" or "image";
// empty for Unknown.
QString originKindText(OriginKind kind);
// The kind a stored text names; Unknown for any other text.
OriginKind originKindOf(const QString& text);

// Where a disk was read from, for finding it again (table DiskOrigins).
struct DiskOrigin {
    OriginKind kind = OriginKind::Unknown;
    QString path;     // the mount point, folder or image file as the system named it
    QString identity; // the file system and folder the disk stands for; empty for a disc or an image
};

enum class EntryType : int { Directory = 0, File = 1 };

// Whether a file's row is a link, for telling a file's names from its
// copies. Stored beside the row (see LinkTables.h) for the few rows that
// are links.
struct LinkIdentity {
    // A symbolic link: stored as a file whose size is the length of its
    // target text. It has no content of its own to compare or checksum.
    bool symbolic = false;
    // One name of a file that has several (hard links): the device and
    // inode the file's names share as the walk met them. 0 for any other row.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool isLink() const { return symbolic || inode != 0; }
};

struct EntryInside;

// What the walk knows of one file or directory before it is stored.
struct NewEntry {
    QString name;
    QString date;
    QString fullPath; // below the volume root, backslash-separated, e.g. \Music\a.mp3
    EntryType type = EntryType::File;
    std::int64_t size = 0; // always 0 for a directory
    LinkIdentity link{};   // for a file: whether it is a link
    // What was read inside the file (see InsideRecords.h); null for most rows.
    std::shared_ptr<const EntryInside> inside = nullptr;
};

// One stored row of Files.
struct EntryRecord {
    std::int64_t id = 0;
    DiskId cdid;
    QString name;
    QString date;
    QString fullPath;
    EntryType type = EntryType::File;
    std::int64_t size = 0;
};

// One entry of a folder, and whether anything is stored below it.
struct FolderEntry {
    EntryRecord entry;
    bool hasChildren = false;
};

} // namespace orvandel

template <>
struct std::hash<orvandel::DiskId> {
    std::size_t operator()(orvandel::DiskId id) const noexcept { return std::hash<std::int64_t>()(id.value()); }
};
