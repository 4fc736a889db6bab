#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace orvandel {

// One row of CDs. cdid is the engine's key as text: it never holds a backslash,
// which is how the tree tells a disk node from an entry node.
struct DiskRecord {
    QString cdid;
    std::int32_t serial = 0;
    QString label;
    QString customLabel;
    // False while the disk's walk has not run to its end (stopped, failed or
    // killed): its entries are only part of the disk.
    bool complete = true;
};

// Where a disk was read from, for finding it again (table DiskOrigins).
struct DiskOrigin {
    QString kind;     // "volume", "folder" or "image"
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
    QString cdid;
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
