/*
 * Lists one directory through a descriptor opened without following links, reading each entry's
 * kind, size and modification time relative to that descriptor, and turns native name bytes into
 * text.
 */
#include "reader/ListDir.h"

#include <QList>
#include <QUtf8StringView>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel {

namespace {

// open() refuses paths longer than PATH_MAX; deeper directories are reached
// one component at a time.
int openDirectory(const QByteArray& path)
{
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
    if (path.size() < PATH_MAX - 1)
        return ::open(path.constData(), kFlags);

    // Paths too long for open() are walked from "/" or the current directory, one openat per
    // component relative to the previous descriptor, which is closed once the next is tried; a
    // failure anywhere ends with -1.
    int current = ::open(path.startsWith('/') ? "/" : ".", kFlags);
    for (const QByteArray& component : path.split('/')) {
        if (current < 0)
            break;
        if (component.isEmpty())
            continue;
        const int next = ::openat(current, component.constData(), kFlags);
        ::close(current);
        current = next;
    }
    return current;
}

} // namespace

QString nameFromNative(const char* bytes, std::size_t length)
{
    const auto size = static_cast<qsizetype>(length);
    if (QUtf8StringView(bytes, size).isValidUtf8())
        return QString::fromUtf8(bytes, size);
    return QString::fromLatin1(bytes, size);
}

bool ListDir(const QByteArray& directory, std::vector<ListedEntry>& listing)
{
    listing.clear();
    const int fd = openDirectory(directory);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }

    bool complete = true;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it is cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            complete = errno == 0;
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;

        ListedEntry listed;
        const std::size_t length = std::strlen(name);
        listed.nativeName = QByteArray(name, static_cast<qsizetype>(length));
        listed.name = nameFromNative(name, length);
        struct stat info {};
        // Examined relative to fd, so the full path never has to fit PATH_MAX, and a symbolic link
        // is examined itself.
        if (::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            listed.isDirectory = S_ISDIR(info.st_mode);
            listed.size = listed.isDirectory ? 0 : static_cast<std::int64_t>(info.st_size);
            listed.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec);
        } else {
            // When the entry cannot be examined, its kind falls back to what readdir reported, and
            // size and date stay 0.
            listed.isDirectory = entry->d_type == DT_DIR;
            listed.detailsRead = false;
        }
        listing.push_back(std::move(listed));
    }
    ::closedir(dir);
    return complete;
}

} // namespace orvandel
