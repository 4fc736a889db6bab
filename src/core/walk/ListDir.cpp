/*
 * Opens directories and files below a base descriptor without following any link or leaving the
 * base, and lists one directory into ListedEntry records. openat2 with RESOLVE_BENEATH is tried
 * first; where the kernel lacks it, the path is opened one component at a time instead. The only
 * shared state is g_haveOpenat2, which turns false at the first ENOSYS, so later calls go straight
 * to the fallback. Native name bytes become catalogue names through nameFromNative, which escapes
 * bytes that are not valid UTF-8 as '/' and two hex digits; nativeFromName turns such a name back
 * into bytes.
 */
#include "core/walk/ListDir.h"

#include <QList>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvandel {

namespace {

// O_NOFOLLOW makes the open fail on a link, so the component-by-component fallback refuses links
// as openat2 does.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

// Kernels before 5.6 (and some sandboxes) lack openat2; then each component
// is opened on its own, which is slower but just as strict.
std::atomic<bool> g_haveOpenat2{true};

// Each component is opened relative to the previous one, which is then closed, so at most two
// descriptors are open at once and none is left open on failure.
int openComponentByComponent(int base, const QByteArray& path)
{
    int current = -1;
    for (const QByteArray& component : path.split('/')) {
        if (component.isEmpty())
            continue;
        const int next = ::openat(current < 0 ? base : current, component.constData(), kDirectoryFlags);
        if (current >= 0)
            ::close(current);
        if (next < 0)
            return -1;
        current = next;
    }
    // A path with no components (only separators) opens base itself, so the caller still gets a
    // descriptor of its own to close.
    return current < 0 ? ::openat(base, ".", kDirectoryFlags) : current;
}

// The path below base opened with flags in one call, no link followed and
// base never left; -1 with errno ENOSYS where openat2 is missing.
int openBeneath(int base, const QByteArray& path, int flags)
{
    // A relaxed flag is enough: it only ever moves from true to false, and a race costs one more
    // ENOSYS.
    if (!g_haveOpenat2.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return -1;
    }
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    // RESOLVE_BENEATH refuses ".." above base and absolute paths; RESOLVE_NO_SYMLINKS refuses a
    // link in any component.
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
    const long fd = ::syscall(SYS_openat2, base, path.constData(), &how, sizeof how);
    // Only ENOSYS marks openat2 missing; any other error is an answer about the path and is
    // returned.
    if (fd < 0 && errno == ENOSYS)
        g_haveOpenat2.store(false, std::memory_order_relaxed);
    return static_cast<int>(fd);
}

// path is shorter than PATH_MAX.
int openShortPath(int base, const QByteArray& path)
{
    const int fd = openBeneath(base, path, kDirectoryFlags);
    // Falling back on another error, such as ELOOP, would retry what openat2 already refused.
    if (fd >= 0 || errno != ENOSYS)
        return fd;
    return openComponentByComponent(base, path);
}

// The length of the valid UTF-8 sequence at bytes (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0 when there is none.
std::size_t utf8SequenceLength(const unsigned char* bytes, std::size_t left)
{
    // The lead byte fixes the length and the allowed range of the first continuation. For example,
    // C3 A9 gives 2; E0 80 80 gives 0 (overlong, since after E0 the byte must be A0..BF); ED A0 80
    // gives 0 (a surrogate); F4 90 gives 0 (above U+10FFFF). The leads C0, C1 and F5..FF reach the
    // final 0, and a sequence cut short by left also gives 0.
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;
    const auto continuation = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return i < left && bytes[i] >= low && bytes[i] <= high;
    };
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

bool mustEscape(unsigned char byte)
{
    // Backslash separates catalogue paths and '/' starts an escape, so both are escaped even
    // though they are valid UTF-8.
    return byte == '\\' || byte == '/' || byte == '\0';
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

} // namespace

int openDirectoryBelow(int base, QByteArrayView relative)
{
    const QByteArray path = relative.toByteArray();
    // PATH_MAX - 1 leaves room for the terminating NUL.
    if (path.size() < PATH_MAX - 1)
        return openShortPath(base, path.isEmpty() ? QByteArrayLiteral(".") : path);

    // Longer paths are opened a piece at a time, each piece shorter than
    // PATH_MAX and cut at a separator.
    int current = -1;
    qsizetype start = 0;
    while (start < path.size()) {
        qsizetype end = path.size();
        // With PATH_MAX 4096, the search looks back from start + 4094, so each piece is at most
        // 4094 bytes.
        if (end - start >= PATH_MAX - 1) {
            end = path.lastIndexOf('/', start + PATH_MAX - 2);
            // No separator within reach means one name is too long to open at all.
            if (end <= start) {
                errno = ENAMETOOLONG;
                end = -1;
            }
        }
        const int next = end < 0 ? -1 : openShortPath(current < 0 ? base : current, path.mid(start, end - start));
        if (current >= 0) {
            // errno is kept across close so the caller sees why the open failed.
            const int saved = errno;
            ::close(current);
            errno = saved;
        }
        if (next < 0)
            return -1;
        current = next;
        // This skips the separator; the last piece ends at path.size(), which ends the loop.
        start = end + 1;
    }
    return current;
}

int openFileBelow(int base, QByteArrayView relative)
{
    // O_NONBLOCK keeps opening a FIFO from waiting for a writer.
    constexpr int kFileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const QByteArray path = relative.toByteArray();
    if (path.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    // One call resolves the whole path, where a folder opened first costs
    // two more (its open and its close) for every file read.
    if (path.size() < PATH_MAX - 1) {
        const int fd = openBeneath(base, path, kFileFlags);
        if (fd >= 0 || errno != ENOSYS)
            return fd;
    }
    // With no slash, slash is -1: the directory is base itself (the empty view opens ".") and the
    // name starts at index 0.
    const qsizetype slash = path.lastIndexOf('/');
    const int directory = openDirectoryBelow(base, slash < 0 ? QByteArrayView() : QByteArrayView(path).first(slash));
    if (directory < 0)
        return -1;
    const int fd = ::openat(directory, path.constData() + slash + 1, kFileFlags);
    const int saved = errno;
    ::close(directory);
    errno = saved;
    return fd;
}

QString nameFromNative(const char* bytes, std::size_t length, bool* escaped)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    // The first pass finds the longest prefix that needs no escape; a fully valid name is
    // converted directly.
    std::size_t plain = 0;
    while (plain < length) {
        if (mustEscape(data[plain]))
            break;
        const std::size_t sequence = utf8SequenceLength(data + plain, length - plain);
        if (sequence == 0)
            break;
        plain += sequence;
    }
    if (escaped)
        *escaped = plain < length;
    if (plain == length)
        return QString::fromUtf8(bytes, static_cast<qsizetype>(length));

    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray text(bytes, static_cast<qsizetype>(plain));
    text.reserve(static_cast<qsizetype>(length) + 16);
    for (std::size_t i = plain; i < length;) {
        const std::size_t sequence = mustEscape(data[i]) ? 0 : utf8SequenceLength(data + i, length - i);
        // Each escaped byte becomes '/' and two uppercase hex digits: "a", FF, "b" gives "a/FFb",
        // and a backslash gives "/5C".
        if (sequence == 0) {
            text += '/';
            text += kHex[data[i] >> 4];
            text += kHex[data[i] & 0x0F];
            ++i;
        } else {
            text.append(bytes + i, static_cast<qsizetype>(sequence));
            i += sequence;
        }
    }
    return QString::fromUtf8(text);
}

QByteArray nativeFromName(const QString& name)
{
    QByteArray native;
    native.reserve(name.size());
    qsizetype plainStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Only '/' followed by two hex digits is decoded, in either letter case; any other '/' is
        // kept as text. "a/FFb" becomes the bytes 61 FF 62.
        if (name[i] != u'/' || i + 2 >= name.size() || hexValue(name[i + 1].unicode()) < 0 || hexValue(name[i + 2].unicode()) < 0)
            continue;
        native += QStringView(name).sliced(plainStart, i - plainStart).toUtf8();
        native += static_cast<char>(hexValue(name[i + 1].unicode()) << 4 | hexValue(name[i + 2].unicode()));
        i += 2;
        plainStart = i + 1;
    }
    native += QStringView(name).sliced(plainStart).toUtf8();
    return native;
}

bool ListDir(int directory, std::vector<ListedEntry>& listing)
{
    // Clearing first means an unopened or unreadable directory yields an empty listing.
    listing.clear();
    if (directory < 0)
        return false;
    // ListDir owns the descriptor in every case: fdopendir takes it over, and on failure it is
    // closed here.
    DIR* dir = ::fdopendir(directory);
    if (!dir) {
        ::close(directory);
        return false;
    }

    bool complete = true;
    for (;;) {
        // readdir returns null both at the end and on an error; only a set errno tells them apart.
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
        listed.name = nameFromNative(name, length, &listed.escaped);
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW describes a link itself, not its target. If stat fails, d_type is
        // the fallback, and detailsRead is false so the walk leaves the date empty.
        if (::fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            listed.isDirectory = S_ISDIR(info.st_mode);
            listed.isSymbolicLink = S_ISLNK(info.st_mode);
            listed.nameCount = static_cast<std::uint64_t>(info.st_nlink);
            listed.size = listed.isDirectory ? 0 : static_cast<std::int64_t>(info.st_size);
            listed.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec);
            listed.device = static_cast<std::uint64_t>(info.st_dev);
            listed.inode = static_cast<std::uint64_t>(info.st_ino);
        } else {
            listed.isDirectory = entry->d_type == DT_DIR;
            listed.isSymbolicLink = entry->d_type == DT_LNK;
            listed.detailsRead = false;
        }
        // Only a directory is opened again by its name; a copy of every
        // file's name would be one more allocation per entry.
        if (listed.isDirectory)
            listed.nativeName = QByteArray(name, static_cast<qsizetype>(length));
        listing.push_back(std::move(listed));
    }
    ::closedir(dir);
    // False when reading stopped on an error; the entries read before it stay in listing.
    return complete;
}

} // namespace orvandel
