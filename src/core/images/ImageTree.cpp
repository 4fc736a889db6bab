#include "core/images/ImageTree.h"

#include "core/walk/ContentRead.h"
#include "core/walk/EntryDate.h"

#include <QHash>
#include <QSet>
#include <QStringBuilder>

#include <algorithm>
#include <deque>

namespace orvandel {

namespace {

constexpr std::size_t kMaxBatchRows = 8192;

struct QueuedDirectory {
    std::shared_ptr<void> handle;
    QString fullPath;   // catalogue form, empty for the root
    QString systemPath; // image path, then the path inside it; ends with '/'
    int depth = 0;
};

QString damageText(std::int64_t unreadable, std::int64_t loops, std::int64_t tooDeep, bool tooMany,
                   const QString& firstProblem)
{
    QStringList parts;
    if (unreadable > 0) {
        parts << QStringLiteral("%1 %2 of the image could not be read (%3)")
                     .arg(unreadable)
                     .arg(unreadable == 1 ? QStringLiteral("directory") : QStringLiteral("directories"))
                     .arg(firstProblem);
    }
    if (loops > 0) {
        parts << QStringLiteral("%1 %2 back to a directory already read and %3 not read again")
                     .arg(loops)
                     .arg(loops == 1 ? QStringLiteral("directory leads") : QStringLiteral("directories lead"))
                     .arg(loops == 1 ? QStringLiteral("was") : QStringLiteral("were"));
    }
    if (tooDeep > 0) {
        parts << QStringLiteral("%1 %2 nested deeper than %3 levels %4 not read")
                     .arg(tooDeep)
                     .arg(tooDeep == 1 ? QStringLiteral("directory") : QStringLiteral("directories"))
                     .arg(kMaxImageDepth)
                     .arg(tooDeep == 1 ? QStringLiteral("was") : QStringLiteral("were"));
    }
    if (tooMany)
        parts << QStringLiteral("the image lists more entries than it has room for, so the rest was not read");
    return parts.join(QStringLiteral("; "));
}

// The image libraries end a name at its first NUL, so two recorded names
// can arrive as one (as can the names of a crafted image). The later one is
// marked as cut where the NUL stood ("/00", which no listed name holds), so
// every entry keeps a path of its own. Names are compared by hash first:
// a directory of a million names costs a sort, not a million set insertions.
void keepSiblingNamesApart(std::vector<ImageEntry>& listing)
{
    std::vector<std::size_t> hashes;
    hashes.reserve(listing.size());
    for (const ImageEntry& entry : listing)
        hashes.push_back(qHash(entry.name));
    std::sort(hashes.begin(), hashes.end());
    if (std::adjacent_find(hashes.begin(), hashes.end()) == hashes.end())
        return;
    QSet<QString> taken;
    taken.reserve(static_cast<qsizetype>(listing.size()));
    for (const ImageEntry& entry : listing)
        taken.insert(entry.name);
    QSet<QString> seen;
    for (ImageEntry& entry : listing) {
        if (!seen.contains(entry.name)) {
            seen.insert(entry.name);
            continue;
        }
        do
            entry.name += QLatin1String("/00");
        while (taken.contains(entry.name));
        taken.insert(entry.name);
        seen.insert(entry.name);
    }
}

} // namespace

std::unique_ptr<ContentFile> ImageTree::openFile(const ImageEntry&, QString* error)
{
    *error = QStringLiteral("the image's file system cannot be read for contents");
    return nullptr;
}

WalkSummary walkImageTree(ImageTree& tree, const QString& imagePath, std::int64_t maxEntries,
                          const std::function<bool(WalkBatch&&)>& onBatch,
                          const std::function<bool(const NewEntry& row, const ImageEntry& entry)>& onFile)
{
    WalkSummary summary;
    EntryDateFormatter dates;
    std::int64_t loops = 0;
    std::int64_t tooDeep = 0;
    bool tooMany = false;
    QString firstProblem;

    std::deque<QueuedDirectory> queue;
    queue.push_back({tree.root(), QString(), imagePath + QLatin1Char('/'), 0});
    std::vector<ImageEntry> listing;

    while (!queue.empty()) {
        const QueuedDirectory directory = std::move(queue.front());
        queue.pop_front();

        listing.clear();
        QString problem;
        bool loopsBack = false;
        // One more than the room left, so that running out of room shows.
        if (tree.list(directory.handle, listing, &problem, &loopsBack, maxEntries - summary.entries + 1)) {
            ++summary.directoriesRead;
        } else {
            summary.countUnreadableDirectory(directory.systemPath.chopped(1));
            if (firstProblem.isEmpty())
                firstProblem = directory.fullPath.isEmpty() ? problem
                                                            : directory.fullPath + QStringLiteral(": ") + problem;
        }
        if (loopsBack)
            ++loops;
        if (listing.empty())
            continue;

        // A large directory goes out in several batches: the rows in memory
        // stay few, and the status line moves on while it is read.
        WalkBatch batch;
        batch.rows.reserve(std::min(listing.size(), kMaxBatchRows));
        const auto send = [&] {
            batch.lastEntryPath = directory.systemPath + batch.rows.back().name;
            summary.entries += static_cast<std::int64_t>(batch.rows.size());
            if (!onBatch(std::move(batch))) {
                summary.stopped = true;
                return false;
            }
            batch = WalkBatch();
            batch.rows.reserve(kMaxBatchRows);
            return true;
        };
        bool rowsSent = false;
        keepSiblingNamesApart(listing);
        for (ImageEntry& entry : listing) {
            if (summary.entries + static_cast<std::int64_t>(batch.rows.size()) >= maxEntries) {
                tooMany = true;
                break;
            }
            // An escaped or marked name is the only kind that holds "/".
            if (entry.name.contains(QLatin1Char('/')))
                ++summary.renamedEntries;
            NewEntry row;
            row.fullPath = directory.fullPath % QLatin1Char('\\') % entry.name;
            if (entry.modified)
                row.date = dates.format(*entry.modified);
            row.type = entry.isDirectory ? EntryType::Directory : EntryType::File;
            row.size = entry.isDirectory ? 0 : entry.size;
            row.link.symbolic = entry.isSymbolicLink;
            if (entry.isDirectory) {
                if (directory.depth + 1 < kMaxImageDepth)
                    queue.push_back({std::move(entry.directory), row.fullPath,
                                     directory.systemPath + entry.name + QLatin1Char('/'), directory.depth + 1});
                else
                    ++tooDeep;
            }
            if (onFile && !entry.isDirectory && !onFile(row, entry)) {
                summary.stopped = true;
                break;
            }
            row.name = std::move(entry.name);
            batch.rows.push_back(std::move(row));
            if (batch.rows.size() >= kMaxBatchRows) {
                if (!send())
                    break;
                rowsSent = true;
            }
        }
        if (summary.stopped)
            break;
        if (batch.rows.empty() && !rowsSent)
            break;
        if (!batch.rows.empty() && !send())
            break;
        if (tooMany)
            break;
    }
    summary.damage = damageText(summary.directoriesSkipped, loops, tooDeep, tooMany, firstProblem);
    return summary;
}

} // namespace orvandel
