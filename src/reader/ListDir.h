#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace orvandel {

// One entry of a directory listing, with what the catalogue stores of it.
struct ListedEntry {
    QByteArray nativeName; // the name's bytes as the file system holds them
    QString name;          // the name as text
    bool isDirectory = false;
    std::int64_t size = 0;     // bytes; 0 for a directory
    std::int64_t modified = 0; // seconds since the epoch
    bool detailsRead = true;   // false when the entry vanished or could not be examined
};

// Lists one directory (native path, any length) into listing, in the order
// the file system returns the entries, "." and ".." left out. Links are
// never followed: a symbolic link is listed as a file with its own length.
// Any entry whose directory bit is set is a directory, whatever its other
// bits. Returns false when the directory cannot be opened (listing empty) or
// cannot be read to its end (listing holds what was read before the error).
bool ListDir(const QByteArray& directory, std::vector<ListedEntry>& listing);

// A name as text: UTF-8 when its bytes are valid UTF-8, otherwise each byte
// as one Latin-1 character, so no name is ever dropped or garbled into
// another name's text.
QString nameFromNative(const char* bytes, std::size_t length);

} // namespace orvandel
