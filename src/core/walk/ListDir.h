#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

namespace orvandel {

// One entry of a directory listing, with what the catalogue stores of it.
struct ListedEntry {
    QByteArray nativeName; // a directory's name as the file system holds its bytes; empty for a file
    QString name;          // the name as text (see nameFromNative)
    bool escaped = false;  // name holds escapes: the native bytes were not plain UTF-8 text
    bool isDirectory = false;
    bool isSymbolicLink = false; // listed as a file as long as its target text
    std::int64_t size = 0;     // bytes; 0 for a directory
    std::int64_t modified = 0; // seconds since the epoch
    bool detailsRead = true;   // false when the entry vanished or could not be examined
    std::uint64_t device = 0;  // the entry's own device and inode as listed; 0 when not read
    std::uint64_t inode = 0;
    std::uint64_t nameCount = 0; // how many names the entry has (hard links); 0 when not read
};

// Lists the directory open at descriptor `directory` into listing, in the
// order the file system returns the entries, "." and ".." left out. Takes
// the descriptor over and closes it. Links are never followed: a symbolic
// link is listed as a file with its own length, marked as a link. Any entry whose directory
// bit is set is a directory, whatever its other bits. Returns false when the
// descriptor is not an open directory (listing empty) or the directory
// cannot be read to its end (listing holds what was read before the error).
bool ListDir(int directory, std::vector<ListedEntry>& listing);

// Opens the directory at `relative` (native names joined by "/", no leading
// or trailing "/", any length; empty for `base` itself) below the directory
// open at `base`, never following a symbolic link on the way or at its end
// and never leaving `base`. Returns the new descriptor (the caller closes
// it), or -1 with errno set: ELOOP or ENOTDIR when a component is a link or
// no directory.
int openDirectoryBelow(int base, QByteArrayView relative);

// Opens the file at `relative` (as above, not empty) below `base` for
// reading, with the same care: no symbolic link followed, `base` never
// left. O_NONBLOCK is set, so that a FIFO or a device found there instead
// of a file cannot hold the caller; the caller checks what it opened.
int openFileBelow(int base, QByteArrayView relative);

// A name as text, one to one, so that FullPath stays unique per disk and
// "\" stays the path separator:
// - a name that is valid UTF-8 and holds no "\", "/" or NUL is the same text;
// - otherwise each "\" byte, each "/", each NUL and each byte that is not
//   part of valid UTF-8 becomes "/" and two upper-case hex digits ("\" gives
//   "/5C", "/" gives "/2F", NUL gives "/00", a Latin-1 0xE9 gives "/E9"); the
//   valid UTF-8 around them stays as it is.
// No Linux or Windows file system lists a name holding "/", so an escaped
// name never equals an unescaped one, and a text holds escapes exactly when
// it holds "/". *escaped (when given) says whether any byte was escaped.
QString nameFromNative(const char* bytes, std::size_t length, bool* escaped = nullptr);
inline QString nameFromNative(QByteArrayView bytes, bool* escaped = nullptr)
{
    return nameFromNative(bytes.data(), static_cast<std::size_t>(bytes.size()), escaped);
}

// The native bytes of a name made by nameFromNative: each "/" and the two
// hex digits after it become one byte again, the rest is UTF-8.
QByteArray nativeFromName(const QString& name);

} // namespace orvandel
