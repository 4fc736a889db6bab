#include "core/insides/ArchiveListing.h"

#include "core/insides/InsideContent.h"
#include "core/walk/ListDir.h"
#include "core/walk/NameEndings.h"

#include <QHash>

#include <archive.h>
#include <archive_entry.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace orvandel {

namespace {

// libarchive turns every zip member's DOS time into a local time with
// mktime, twice per member, and with TZ unset glibc's mktime looks at
// /etc/localtime again on each call, under a lock all threads share: the
// readers of a walk queued on it and spent more on it than on the listing.
// Naming that same zone file in TZ gives the same local times without the
// look (Qt reads ":/etc/localtime" as the system's zone too). It is set
// while the program starts, before any thread reads the environment, and a
// TZ of the user's own is kept.
[[maybe_unused]] const bool g_zoneNamed = ::setenv("TZ", ":/etc/localtime", 0) == 0;

struct ReaderDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;

// Zip is read only through its central directory: the streaming reader
// would have to inflate every member to find the next one, which is what a
// zip bomb feeds on. A zip whose directory is damaged counts as unreadable.
Reader newReader(ArchiveKind kind)
{
    Reader reader(archive_read_new());
    if (!reader)
        return reader;
    archive* a = reader.get();
    archive_read_support_format_zip_seekable(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_iso9660(a);
    if (kind == ArchiveKind::Streamed) {
        archive_read_support_filter_all(a);
        archive_read_support_format_tar(a);
        archive_read_support_format_cpio(a);
        archive_read_support_format_cab(a);
        archive_read_support_format_rar(a);
        archive_read_support_format_rar5(a);
        archive_read_support_format_lha(a);
        archive_read_support_format_xar(a);
        archive_read_support_format_ar(a);
    }
    return reader;
}

// One name of a member path as catalogue text.
QString memberName(QByteArrayView bytes)
{
    if (bytes == ".")
        return QStringLiteral("/2E");
    if (bytes == "..")
        return QStringLiteral("/2E/2E");
    return nameFromNative(bytes);
}

// The escape of "/" added to a file's name when a folder takes the name.
const QLatin1String kAsideEnding("/2F");

class Lister {
public:
    Lister(const ArchiveLimits& limits, ArchiveListing& listing) : m_limits(limits), m_listing(listing) {}

    // Lists the archive open in reader into the listing, below holder (empty
    // for the outer archive). False when its list cannot be read to its end;
    // true, with the listing marked, when a bound cut it short.
    bool list(archive* reader, const QString& holder, int depth)
    {
        const qsizetype holderNames = holder.isEmpty() ? 0 : holder.count(QLatin1Char('\\')) + 1;
        archive_entry* entry = nullptr;
        for (;;) {
            if (m_listing.pathTextSpent)
                return true;
            const int rc = archive_read_next_header(reader, &entry);
            if (rc == ARCHIVE_EOF)
                return true;
            if (rc < ARCHIVE_WARN)
                return false;
            if (m_listing.members.size() >= m_limits.maxMembers)
                return false;
            const char* utf8 = archive_entry_pathname_utf8(entry);
            const char* raw = utf8 ? utf8 : archive_entry_pathname(entry);
            if (!raw)
                continue;
            const QByteArrayView bytes(raw);
            QStringList names;
            for (const QByteArrayView piece : QByteArray::fromRawData(bytes.data(), bytes.size()).split('/')) {
                if (!piece.isEmpty())
                    names << memberName(piece);
            }
            if (names.isEmpty())
                continue;
            if (holderNames + names.size() > m_limits.maxMemberDepth) {
                m_listing.membersTooDeep = true;
                continue;
            }
            const bool isDirectory = archive_entry_filetype(entry) == AE_IFDIR;
            QString path = holder;
            for (qsizetype i = 0; i + 1 < names.size(); ++i) {
                path += (path.isEmpty() ? QString() : QStringLiteral("\\")) + names[i];
                if (!addFolder(path, names[i], holder, nullptr))
                    return true;
            }
            path += (path.isEmpty() ? QString() : QStringLiteral("\\")) + names.back();
            if (isDirectory) {
                if (!addFolder(path, names.back(), holder, entry))
                    return true;
                continue;
            }
            QString name = names.back();
            if (const auto found = m_paths.constFind(path); found != m_paths.cend()) {
                // The same file twice keeps the first; a file whose name
                // a folder holds already goes beside it.
                if (!m_listing.members[found.value()].isDirectory)
                    continue;
                path += kAsideEnding;
                name += kAsideEnding;
                if (m_paths.contains(path))
                    continue;
            }
            if (!spend(path))
                return true;
            m_paths.insert(path, m_listing.members.size());
            ArchiveMember member;
            member.path = path;
            member.name = name;
            member.holder = holder;
            member.size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
            member.hasModified = archive_entry_mtime_is_set(entry) != 0;
            member.modified = member.hasModified ? archive_entry_mtime(entry) : 0;
            m_listing.members.push_back(member);
            if (depth + 1 < m_limits.depth)
                listNested(reader, m_listing.members.size() - 1, depth + 1);
        }
    }

private:
    // Counts path against what the archive may add; false, with the
    // listing marked, once it would exceed that.
    bool spend(const QString& path)
    {
        if (m_pathText + path.size() > m_limits.maxPathText) {
            m_listing.pathTextSpent = true;
            return false;
        }
        m_pathText += path.size();
        return true;
    }

    // False when the folder would exceed what the archive may add.
    bool addFolder(const QString& path, const QString& name, const QString& holder, archive_entry* entry)
    {
        if (const auto found = m_paths.constFind(path); found != m_paths.cend()) {
            if (m_listing.members[found.value()].isDirectory)
                return true;
            moveAside(found.value());
        }
        if (!spend(path))
            return false;
        m_paths.insert(path, m_listing.members.size());
        ArchiveMember folder;
        folder.path = path;
        folder.name = name;
        folder.isDirectory = true;
        folder.holder = holder;
        if (entry && archive_entry_mtime_is_set(entry)) {
            folder.hasModified = true;
            folder.modified = archive_entry_mtime(entry);
        }
        m_listing.members.push_back(folder);
        return true;
    }

    // Renames the file member at index, whose name a folder now needs, to
    // its name with kAsideEnding; a nested archive's members (which follow
    // it) go along. The new name is free: only a file meeting a folder of
    // its name gets it, and a name that was a file has never been a folder.
    void moveAside(std::size_t index)
    {
        const QString path = m_listing.members[index].path;
        const QString aside = path + kAsideEnding;
        const auto renamed = [&](const QString& below) { return aside + below.mid(path.size()); };
        const QString inside = path + QLatin1Char('\\');
        for (std::size_t i = index + 1; i < m_listing.members.size(); ++i) {
            ArchiveMember& member = m_listing.members[i];
            if (member.holder != path && !member.holder.startsWith(inside))
                break;
            m_paths.remove(member.path);
            member.path = renamed(member.path);
            member.holder = renamed(member.holder);
            m_paths.insert(member.path, i);
        }
        ArchiveMember& file = m_listing.members[index];
        m_paths.remove(path);
        file.path = aside;
        file.name += kAsideEnding;
        m_paths.insert(aside, index);
    }

    // Unpacks a member that is an archive itself into memory, within the
    // limit, and lists it below the member. A nested archive that cannot be
    // listed stays a plain member; nothing it added is kept.
    void listNested(archive* reader, std::size_t index, int depth)
    {
        const ArchiveMember& member = m_listing.members[index];
        // A file moved aside for a folder of its name is still the archive it was.
        const ArchiveKind kind = archiveKindOfName(member.name.endsWith(kAsideEnding)
                                                       ? member.name.chopped(kAsideEnding.size())
                                                       : member.name);
        if (kind == ArchiveKind::None || (kind == ArchiveKind::Streamed && !m_limits.streamed) || member.size <= 0 ||
            member.size > m_limits.nestedBytes)
            return;
        // A member of a solid 7z is reached only by unpacking everything
        // before it in its block: far from the cheap listing this kind is
        // chosen for, so only a walk that reads whole archives does it.
        if (archive_format(reader) == ARCHIVE_FORMAT_7ZIP && !m_limits.streamed)
            return;
        QByteArray bytes;
        bytes.resize(static_cast<qsizetype>(member.size));
        qsizetype filled = 0;
        while (filled < bytes.size()) {
            const la_ssize_t got =
                archive_read_data(reader, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
            if (got <= 0)
                break;
            filled += static_cast<qsizetype>(got);
        }
        const QString holder = member.path;
        if (filled != bytes.size()) {
            ++m_listing.unreadableNested;
            return;
        }
        const std::size_t before = m_listing.members.size();
        const std::int64_t textBefore = m_pathText;
        const bool tooDeepBefore = m_listing.membersTooDeep;
        Reader nested = newReader(kind);
        bool listed = nested && archive_read_open_memory(nested.get(), bytes.constData(),
                                                         static_cast<std::size_t>(bytes.size())) == ARCHIVE_OK;
        listed = listed && list(nested.get(), holder, depth);
        if (!listed) {
            for (std::size_t i = before; i < m_listing.members.size(); ++i)
                m_paths.remove(m_listing.members[i].path);
            m_listing.members.resize(before);
            m_pathText = textBefore;
            m_listing.membersTooDeep = tooDeepBefore;
            ++m_listing.unreadableNested;
            return;
        }
        m_listing.members[index].isNestedArchive = true;
    }

    const ArchiveLimits& m_limits;
    ArchiveListing& m_listing;
    QHash<QString, std::size_t> m_paths; // member path → its index in the listing
    std::int64_t m_pathText = 0;         // characters of the member paths listed so far
};

ArchiveListing listOpened(Reader& reader, int opened, const ArchiveLimits& limits)
{
    ArchiveListing listing;
    if (opened != ARCHIVE_OK)
        return listing;
    Lister lister(limits, listing);
    listing.readable = lister.list(reader.get(), QString(), 0);
    if (!listing.readable) {
        listing.members.clear();
        listing.members.shrink_to_fit();
        listing.unreadableNested = 0;
        listing.membersTooDeep = false;
        listing.pathTextSpent = false;
    }
    return listing;
}

// An archive at most this large is read into memory in one go: the zip
// reader visits each member's local header after the central directory,
// and from memory those visits cost no reads.
constexpr std::int64_t kReadWholeBytes = 1024 * 1024;
// Reads of a larger archive: small, as most of them fetch one member's
// local header.
constexpr std::size_t kBlockBytes = 16 * 1024;

// libarchive's view of a ContentFile: reads in blocks, seeks and skips by
// moving the offset.
class ContentSource {
public:
    ContentSource(ContentFile& file, std::int64_t size) : m_file(file), m_size(size), m_block(kBlockBytes) {}

    static la_ssize_t read(archive*, void* data, const void** buffer)
    {
        auto* self = static_cast<ContentSource*>(data);
        const std::int64_t got = self->m_file.read(self->m_offset, self->m_block.data(),
                                                   static_cast<std::int64_t>(self->m_block.size()));
        if (got < 0)
            return ARCHIVE_FATAL;
        self->m_offset += got;
        *buffer = self->m_block.data();
        return static_cast<la_ssize_t>(got);
    }

    static la_int64_t seek(archive*, void* data, la_int64_t offset, int whence)
    {
        auto* self = static_cast<ContentSource*>(data);
        std::int64_t base = 0;
        if (whence == SEEK_CUR)
            base = self->m_offset;
        else if (whence == SEEK_END)
            base = self->m_size;
        if (base + offset < 0)
            return ARCHIVE_FATAL;
        self->m_offset = base + offset;
        return self->m_offset;
    }

    static la_int64_t skip(archive*, void* data, la_int64_t request)
    {
        auto* self = static_cast<ContentSource*>(data);
        const la_int64_t skipped = std::max<la_int64_t>(0, std::min<la_int64_t>(request, self->m_size - self->m_offset));
        self->m_offset += skipped;
        return skipped;
    }

private:
    ContentFile& m_file;
    std::int64_t m_size;
    std::int64_t m_offset = 0;
    std::vector<char> m_block;
};

} // namespace

ArchiveKind archiveKindOfName(const QString& name)
{
    static const NameEndings indexed{".zip", ".7z", ".iso", ".jar"};
    static const NameEndings streamed{".tar",    ".tgz",  ".tar.gz",  ".tbz", ".tbz2",     ".tar.bz2", ".txz",
                                      ".tar.xz", ".tzst", ".tar.zst", ".tlz", ".tar.lzma", ".tar.lz",  ".tar.z",
                                      ".cab",    ".rar",  ".cpio",    ".xar", ".lha",      ".lzh"};
    if (indexed.matches(name))
        return ArchiveKind::Indexed;
    if (streamed.matches(name))
        return ArchiveKind::Streamed;
    return ArchiveKind::None;
}

ArchiveListing listArchive(int fd, const QString& name, const ArchiveLimits& limits)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return {};
    DescriptorContent file(fd);
    return listArchive(file, status.st_size, name, limits);
}

ArchiveListing listArchive(ContentFile& file, std::int64_t size, const QString& name, const ArchiveLimits& limits)
{
    if (size <= kReadWholeBytes) {
        const QByteArray bytes = readContentHead(file, std::max<std::int64_t>(size, 0));
        if (bytes.size() != size)
            return {};
        return listArchive(bytes, name, limits);
    }
    const ArchiveKind kind = archiveKindOfName(name);
    Reader reader = newReader(kind == ArchiveKind::Streamed ? kind : ArchiveKind::Indexed);
    if (!reader)
        return {};
    ContentSource source(file, size);
    archive* a = reader.get();
    archive_read_set_callback_data(a, &source);
    archive_read_set_read_callback(a, &ContentSource::read);
    archive_read_set_seek_callback(a, &ContentSource::seek);
    archive_read_set_skip_callback(a, &ContentSource::skip);
    return listOpened(reader, archive_read_open1(a), limits);
}

ArchiveListing listArchive(const QByteArray& bytes, const QString& name, const ArchiveLimits& limits)
{
    const ArchiveKind kind = archiveKindOfName(name);
    Reader reader = newReader(kind == ArchiveKind::Streamed ? kind : ArchiveKind::Indexed);
    if (!reader)
        return {};
    return listOpened(reader,
                      archive_read_open_memory(reader.get(), bytes.constData(), static_cast<std::size_t>(bytes.size())),
                      limits);
}

} // namespace orvandel
