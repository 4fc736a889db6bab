/*
 * Adds what is inside files to a walk: archive members as extra rows and media details on file
 * rows. withInsides wraps an inner WalkSource so each of its batches passes through
 * InsideWalk::take. take opens the chosen files through VolumeFiles, reads media details, lists
 * archives, forwards the batch and then sends member rows in batches of at most 5000. VolumeFiles
 * opens files by catalogue path relative to a root directory descriptor and maps catalogue paths
 * to system paths. The wrapped source adds unreadable archives and member rows to the inner
 * summary.
 */
#include "reader/InsideWalk.h"

#include "archive/InsideRecords.h"
#include "reader/ArchiveListing.h"
#include "reader/ListDir.h"
#include "reader/MediaDetailsReader.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel {

namespace {

// Member rows travel in batches of at most this many, so one archive of a
// million members does not fill the queue to the writer in one go.
constexpr std::size_t kMembersPerBatch = 5000;
// An archive at least this large gets its own line in the status line
// while it is read.
constexpr std::int64_t kLargeArchiveBytes = 32LL * 1024 * 1024;

class Descriptor {
public:
    // Takes ownership of fd; a negative value means there is nothing to close.
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is disabled, so each descriptor is closed once.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool wantsArchive(const InsideOptions& options, ArchiveKind kind, std::int64_t size)
{
    switch (options.archives) {
    case InsideOptions::Archives::Never:
        return false;
    case InsideOptions::Archives::Indexed:
        return kind == ArchiveKind::Indexed;
    case InsideOptions::Archives::All:
        // All takes every indexed archive, but streamed ones only up to maxStreamedBytes. With a
        // limit of 8 MB, a 10 MB streamed archive is skipped.
        return kind == ArchiveKind::Indexed || (kind == ArchiveKind::Streamed && size <= options.maxStreamedBytes);
    }
    // This is reached only for a value outside the named cases.
    return false;
}

struct ListedArchive {
    QString fullPath;
    QString systemPath;
    ArchiveListing listing;
};

// The walk of one volume with its insides; lives for one call of the source.
class InsideWalk {
public:
    InsideWalk(const QString& root, const InsideOptions& options, const std::function<bool(WalkBatch&&)>& onBatch)
        : m_files(root), m_options(options), m_onBatch(onBatch)
    {
        // Streamed archives are allowed to the lister only under All, matching wantsArchive.
        m_limits.streamed = options.archives == InsideOptions::Archives::All;
    }

    bool take(WalkBatch&& batch)
    {
        // Listings are held until the batch has been forwarded, so member rows always come after
        // the row of their archive.
        std::vector<ListedArchive> archives;
        for (NewEntry& row : batch.rows) {
            if (row.type != EntryType::File)
                continue;
            const ArchiveKind archiveKind = archiveKindOfName(row.name);
            const bool archive = archiveKind != ArchiveKind::None && wantsArchive(m_options, archiveKind, row.size);
            const MediaKind mediaKind = m_options.details ? mediaKindOfName(row.name) : MediaKind::None;
            if (!archive && mediaKind == MediaKind::None)
                continue;
            const Descriptor file(m_files.open(row.fullPath));
            // A file that fails to open counts as unreadable only when it was wanted as an
            // archive; a media file is just skipped.
            if (file.get() < 0) {
                if (archive)
                    ++m_unreadable;
                continue;
            }
            auto inside = std::make_shared<EntryInside>();
            if (mediaKind != MediaKind::None)
                inside->details = readMediaDetails(file.get(), row.size, mediaKind);
            if (archive) {
                const QString systemPath = m_files.systemPath(row.fullPath);
                // An archive of 32 MiB or more first sends a status batch, and a stop requested
                // there ends take at once.
                if (row.size >= kLargeArchiveBytes && !showStatus(systemPath))
                    return false;
                ArchiveListing listing = listArchive(file.get(), row.name, m_limits);
                m_unreadable += listing.unreadableNested;
                // An unreadable archive counts once. A readable archive with no members gets no
                // member rows and is not marked as listed.
                if (!listing.readable)
                    ++m_unreadable;
                else if (!listing.members.empty()) {
                    inside->listedArchive = true;
                    archives.push_back({row.fullPath, systemPath, std::move(listing)});
                }
            }
            // row.inside stays unset when neither details nor members were found.
            if (inside->listedArchive || inside->details)
                row.inside = std::move(inside);
        }
        // The file rows, archives included, go before any member row.
        if (!m_onBatch(std::move(batch)))
            return false;
        for (const ListedArchive& archive : archives) {
            if (!sendMembers(archive))
                return false;
        }
        return true;
    }

    std::int64_t unreadable() const { return m_unreadable; }
    std::int64_t memberRows() const { return m_memberRows; }

private:
    bool showStatus(const QString& systemPath)
    {
        WalkBatch status;
        // This is a batch with no rows, whose lastEntryPath names the archive being read.
        status.lastEntryPath = QStringLiteral("%1 (reading the archive's contents)").arg(systemPath);
        return m_onBatch(std::move(status));
    }

    bool sendMembers(const ListedArchive& archive)
    {
        // Nested archives are rows like any other member; their members
        // name them as their archive.
        auto outer = std::make_shared<EntryInside>();
        // Every direct member shares this one EntryInside, which names the archive by its
        // catalogue path.
        outer->archivePath = archive.fullPath;
        // Each nested holder path gets one EntryInside, shared by all the members it holds.
        QHash<QString, std::shared_ptr<const EntryInside>> holders;
        WalkBatch batch;
        for (const ArchiveMember& member : archive.listing.members) {
            NewEntry row;
            row.name = member.name;
            row.fullPath = archive.fullPath + QLatin1Char('\\') + member.path;
            row.type = member.isDirectory ? EntryType::Directory : EntryType::File;
            // Directories get size 0, whatever size the member records.
            row.size = member.isDirectory ? 0 : member.size;
            row.date = member.hasModified ? m_dates.format(member.modified) : QString();
            std::shared_ptr<const EntryInside> holder = outer;
            if (!member.holder.isEmpty()) {
                auto found = holders.constFind(member.holder);
                if (found == holders.cend()) {
                    auto nested = std::make_shared<EntryInside>();
                    nested->archivePath = archive.fullPath + QLatin1Char('\\') + member.holder;
                    found = holders.insert(member.holder, nested);
                }
                holder = found.value();
            }
            if (member.isNestedArchive) {
                // A nested archive's own row copies its holder's inside, so it names the same
                // containing archive, and then adds listedArchive.
                auto nestedArchive = std::make_shared<EntryInside>(*holder);
                nestedArchive->listedArchive = true;
                row.inside = std::move(nestedArchive);
            } else {
                row.inside = holder;
            }
            batch.rows.push_back(std::move(row));
            if (batch.rows.size() >= kMembersPerBatch && !flushMembers(batch, archive.systemPath))
                return false;
        }
        // The remainder is flushed unless the last full flush left the batch empty.
        return batch.rows.empty() || flushMembers(batch, archive.systemPath);
    }

    bool flushMembers(WalkBatch& batch, const QString& systemPath)
    {
        m_memberRows += static_cast<std::int64_t>(batch.rows.size());
        // With systemPath /mnt/a.zip and a last row whose fullPath ends in \docs\b.txt, the status
        // path is /mnt/a.zip/b.txt.
        batch.lastEntryPath = systemPath + QLatin1Char('/') + batch.rows.back().fullPath.section(QLatin1Char('\\'), -1);
        const bool more = m_onBatch(std::move(batch));
        // The moved-from batch is reset so the next rows start in an empty batch.
        batch = WalkBatch();
        return more;
    }

    VolumeFiles m_files;
    const InsideOptions& m_options;
    // The options and callback are held by reference, so both must outlive the walk; the walk
    // lives within one call of the source.
    const std::function<bool(WalkBatch&&)>& m_onBatch;
    ArchiveLimits m_limits;
    EntryDateFormatter m_dates;
    std::int64_t m_unreadable = 0;
    std::int64_t m_memberRows = 0;
};

} // namespace

VolumeFiles::VolumeFiles(const QString& root)
    : m_root(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')),
      m_rootFd(::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

VolumeFiles::~VolumeFiles()
{
    if (m_rootFd >= 0)
        ::close(m_rootFd);
}

int VolumeFiles::open(const QString& fullPath) const
{
    if (m_rootFd < 0)
        return -1;
    QByteArray folder;
    QByteArray name;
    // Every piece but the last is joined into folder with '/'. For example, \a\b\c.zip gives
    // folder a/b and name c.zip, with each piece passed through nativeFromName.
    for (const QString& piece : fullPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (!name.isEmpty()) {
            if (!folder.isEmpty())
                folder += '/';
            folder += name;
        }
        name = nativeFromName(piece);
    }
    // An empty path, or one made only of separators, names no file.
    if (name.isEmpty())
        return -1;
    const int directory = openDirectoryBelow(m_rootFd, folder);
    if (directory < 0)
        return -1;
    // O_NONBLOCK: a file that turned into a pipe since it was listed must
    // not hold the walk.
    const int fd = ::openat(directory, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(directory);
    // Only regular files are kept; anything else found under the name is closed and reported as
    // -1.
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    // Blocking is restored for the reads that follow, and the caller owns and closes the returned
    // descriptor.
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

QString VolumeFiles::systemPath(const QString& fullPath) const
{
    QString path = fullPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // mid(1) drops the leading backslash, since m_root already ends with '/'. Root /mnt/disk/ and
    // \a\b give /mnt/disk/a/b.
    return m_root + path.mid(1);
}

WalkSource withInsides(WalkSource inner, const QString& root, const InsideOptions& options)
{
    // With nothing to add, the inner source is returned as is and its batches get no extra pass.
    if (options.archives == InsideOptions::Archives::Never && !options.details)
        return inner;
    return [inner = std::move(inner), root, options](const std::function<bool(WalkBatch &&)>& onBatch) {
        // Each call gets a fresh InsideWalk with its own date caches and counters.
        InsideWalk walk(root, options, onBatch);
        WalkSummary summary = inner([&walk](WalkBatch&& batch) { return walk.take(std::move(batch)); });
        summary.archivesUnreadable += walk.unreadable();
        // Member rows are counted into entries on top of the inner walk's rows.
        summary.entries += walk.memberRows();
        return summary;
    };
}

} // namespace orvandel
