#include "core/walk/DiskWalk.h"

#include "core/walk/ListDir.h"

#include <QFile>
#include <QStringList>

#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel {

namespace {

// a, separator, b in one allocation: the walk makes one such path per entry.
QString joined(const QString& a, QChar separator, const QString& b)
{
    QString path;
    path.reserve(a.size() + 1 + b.size());
    path.append(a).append(separator).append(b);
    return path;
}

struct QueuedDirectory {
    QByteArray relativePath; // native names below the root joined by '/'; empty for the root
    QString fullPath;        // catalogue form, empty for the root
    QString systemPath;      // the system's own form, ends with '/'
    std::uint64_t device = 0; // as its parent listed it; 0 when that could not be read
    std::uint64_t inode = 0;
};

// Opens a queued directory below the root and makes sure it is still the
// directory its parent listed; -1 when it is gone, replaced or unreadable.
int openListedDirectory(int root, const QueuedDirectory& directory)
{
    const int fd = openDirectoryBelow(root, directory.relativePath);
    if (fd < 0 || directory.device == 0)
        return fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_dev) != directory.device ||
        static_cast<std::uint64_t>(info.st_ino) != directory.inode) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A directory's path as a user would type it: without the separator the
// walk keeps at its end, except for "/" itself.
QString shownDirectory(const QString& systemPath)
{
    if (systemPath.size() > 1 && systemPath.endsWith(QLatin1Char('/')))
        return systemPath.chopped(1);
    return systemPath;
}

} // namespace

void WalkSummary::countUnreadableDirectory(const QString& path)
{
    ++directoriesSkipped;
    if (unreadableDirectories.size() < kNamedUnreadableDirectories)
        unreadableDirectories.push_back(path);
}

QString unreadableDirectoriesText(const WalkSummary& summary)
{
    if (summary.unreadableDirectories.empty())
        return QString();
    QStringList named;
    for (const QString& path : summary.unreadableDirectories)
        named << path;
    QString text = named.join(QStringLiteral(", "));
    const std::int64_t more = summary.directoriesSkipped - static_cast<std::int64_t>(named.size());
    if (more > 0)
        text += QStringLiteral(" and %1 more").arg(more);
    return text;
}

DiskWalker::DiskWalker(QString root, const QLocale& locale) : m_root(std::move(root)), m_dates(locale)
{
    if (!m_root.endsWith(QLatin1Char('/')))
        m_root += QLatin1Char('/');
}

WalkSummary DiskWalker::walk(const std::function<bool(WalkBatch&&)>& onBatch)
{
    WalkSummary summary;
    summary.linksRecorded = true;
    // The root is resolved once, links included; everything below is opened
    // relative to this descriptor.
    const int root = ::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        summary.countUnreadableDirectory(shownDirectory(m_root));
        return summary;
    }

    std::deque<QueuedDirectory> queue;
    queue.push_back({QByteArray(), QString(), m_root});
    std::vector<ListedEntry> listing;

    while (!queue.empty()) {
        const QueuedDirectory directory = std::move(queue.front());
        queue.pop_front();

        if (ListDir(openListedDirectory(root, directory), listing))
            ++summary.directoriesRead;
        else
            summary.countUnreadableDirectory(shownDirectory(directory.systemPath));
        if (listing.empty())
            continue;

        WalkBatch batch;
        batch.rows.reserve(listing.size());
        for (ListedEntry& listed : listing) {
            NewEntry row;
            row.fullPath = joined(directory.fullPath, QLatin1Char('\\'), listed.name);
            row.date = listed.detailsRead ? m_dates.format(listed.modified) : QString();
            row.type = listed.isDirectory ? EntryType::Directory : EntryType::File;
            row.size = listed.size;
            // Only the few files with several names carry their identity:
            // the catalogue stores it beside their rows, not in every row.
            if (listed.isSymbolicLink)
                row.link.symbolic = true;
            else if (!listed.isDirectory && listed.nameCount > 1)
                row.link = {false, listed.device, listed.inode};
            if (listed.escaped)
                ++summary.renamedEntries;
            if (listed.isDirectory) {
                QByteArray relativePath = directory.relativePath;
                if (!relativePath.isEmpty())
                    relativePath += '/';
                relativePath += listed.nativeName;
                queue.push_back({std::move(relativePath), row.fullPath,
                                 directory.systemPath + listed.name + QLatin1Char('/'), listed.device,
                                 listed.inode});
            }
            row.name = std::move(listed.name);
            batch.rows.push_back(std::move(row));
        }
        batch.lastEntryPath = directory.systemPath + batch.rows.back().name;
        summary.entries += static_cast<std::int64_t>(batch.rows.size());
        if (!onBatch(std::move(batch))) {
            summary.stopped = true;
            break;
        }
    }
    ::close(root);
    return summary;
}

} // namespace orvandel

namespace orvandel {

WalkSource directoryWalkSource(const QString& root)
{
    return [root](const std::function<bool(WalkBatch&&)>& onBatch) {
        DiskWalker walker(root);
        return walker.walk(onBatch);
    };
}

} // namespace orvandel
