/*
 * Walks a directory tree on disk breadth first and hands its rows to a callback one directory at a
 * time. DiskWalker::walk takes each queued directory, lists it with ListDir and turns every listed
 * entry into a NewEntry with a backslash-joined catalogue path and a formatted date. Each
 * subdirectory is queued by its native path, its catalogue path and its system path. The callback
 * gets each directory's batch and can stop the walk by returning false. directoryWalkSource wraps
 * a root in a WalkSource that builds a new walker, with new date caches, for each call.
 */
#include "reader/DiskWalk.h"

#include "reader/ListDir.h"

#include <QFile>

#include <deque>

namespace orvandel {

namespace {

struct QueuedDirectory {
    QByteArray nativePath; // ends with '/'
    QString fullPath;      // catalogue form, empty for the root
    QString systemPath;    // the system's own form, ends with '/'
};

} // namespace

DiskWalker::DiskWalker(QString root, const QLocale& locale) : m_root(std::move(root)), m_dates(locale)
{
    // The trailing slash lets the walk append names directly onto the root and onto every queued
    // system path.
    if (!m_root.endsWith(QLatin1Char('/')))
        m_root += QLatin1Char('/');
}

WalkSummary DiskWalker::walk(const std::function<bool(WalkBatch&&)>& onBatch)
{
    WalkSummary summary;
    std::deque<QueuedDirectory> queue;
    queue.push_back({QFile::encodeName(m_root), QString(), m_root});
    std::vector<ListedEntry> listing;

    while (!queue.empty()) {
        const QueuedDirectory directory = std::move(queue.front());
        queue.pop_front();

        if (ListDir(directory.nativePath, listing))
            ++summary.directoriesRead;
        else
            ++summary.directoriesSkipped;
        if (listing.empty())
            continue;

        WalkBatch batch;
        batch.rows.reserve(listing.size());
        for (ListedEntry& listed : listing) {
            NewEntry row;
            // The root's catalogue path is empty, so a top-level entry a becomes "\a" and an entry
            // b inside it becomes "\a\b".
            row.fullPath = directory.fullPath + QLatin1Char('\\') + listed.name;
            row.date = listed.detailsRead ? m_dates.format(listed.modified) : QString();
            row.type = listed.isDirectory ? EntryType::Directory : EntryType::File;
            row.size = listed.size;
            if (listed.isDirectory) {
                // This is queued before name is moved two lines below. The child's native path is
                // built from the native name, so the child is reopened by the bytes the listing
                // returned.
                queue.push_back({directory.nativePath + listed.nativeName + '/', row.fullPath,
                                 directory.systemPath + listed.name + QLatin1Char('/')});
            }
            row.name = std::move(listed.name);
            batch.rows.push_back(std::move(row));
        }
        batch.lastEntryPath = directory.systemPath + batch.rows.back().name;
        summary.entries += static_cast<std::int64_t>(batch.rows.size());
        // A false return sets stopped and leaves any directories still in the queue unread.
        if (!onBatch(std::move(batch))) {
            summary.stopped = true;
            break;
        }
    }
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
