/*
 * Rescans a disk into the catalogue. A worker thread on its own connection opens a rescan
 * transaction. A lister thread runs the walk into a bounded queue while the worker loads the
 * stored entries; the worker then compares each queued row and commits only when the walk ran to
 * its end and read something. Meanwhile the calling thread waits on the worker and ticks with the
 * last compared path, and a false tick cancels. rescanDisk derives the choices, builds the walk
 * with inside reading, rescans and may then run a checksum pass.
 */
#include "core/tasks/DiskRescan.h"

#include "core/catalogue/Catalogue.h"
#include "core/tasks/DiskReaders.h"
#include "core/tasks/DiskReadingChoices.h"
#include "core/text/EnglishCount.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace orvandel {

namespace {

// Both overloads come here; a nullopt choices leaves the disk's stored reading choices untouched.
RescanResult rescanWithChoices(Catalogue& catalogue, const QString& cdid, const WalkSource& source,
                               const QString& volumeLabel, const DiskOrigin& origin,
                               const std::optional<ReadingChoices>& choices,
                               const std::function<bool(const QString&)>& tick, std::chrono::milliseconds tickInterval)
{
    RescanResult result;
    QString openError;
    StoreFailure openFailure = StoreFailure::None;
    // A connection of the worker's own: the caller's stays free for reading
    // (the old entries stay on show until the commit).
    std::unique_ptr<Catalogue> connection = Catalogue::open(catalogue.path(), &openError, {}, {}, &openFailure);
    if (!connection) {
        result.error = openError;
        result.failure = openFailure;
        return result;
    }

    // cancel is set by the calling thread's ticks and read by the walk's batch callback; lastPath
    // and finished are guarded by progressMutex.
    std::atomic<bool> cancel{false};
    std::mutex progressMutex;
    std::condition_variable workerFinished;
    QString lastPath;
    bool finished = false;

    // Every local is captured by reference; the worker is joined before any of them goes out of
    // scope.
    std::thread worker([&] {
        QString error;
        StoreFailure failure = StoreFailure::None;
        std::unique_ptr<RescanTransaction> rescan =
            RescanTransaction::begin(*connection, DiskId::fromText(cdid), &error);
        // If begin fails, rescan stays null: nothing is walked, and only the error and the
        // connection's failure kind reach the result.
        if (!rescan)
            failure = connection->lastFailure();
        if (rescan && choices) {
            // Read inside the transaction: what the disk was read with until now.
            const std::optional<ReadingChoices> before =
                diskReadingChoices(*connection, DiskId::fromText(cdid));
            // before is read on the worker's connection inside the transaction. The second
            // argument is true only when before is known and its details flag differs from the new
            // one, e.g. a disk read without details now rescanned with them.
            rescan->keepReadingChoices(*choices, before && before->details != choices->details);
        }
        if (rescan) {
            // The walk starts at once and its batches wait here while the
            // stored entries are read: the two overlap, and comparing is
            // quicker than listing, so the wait stays short.
            // The queue is bounded so that memory stays flat whatever the
            // catalogue's speed.
            constexpr std::size_t kMaxQueuedRows = 20000;
            std::mutex queueMutex;
            std::condition_variable queued;
            std::condition_variable spaceFree;
            std::deque<WalkBatch> batches;
            std::size_t queuedRows = 0;
            bool walked = false;
            bool abandoned = false;
            std::thread lister([&] {
                WalkSummary summary = source([&](WalkBatch&& batch) {
                    std::unique_lock lock(queueMutex);
                    // An empty queue always takes a batch, so one batch larger than kMaxQueuedRows
                    // cannot block forever; abandoned also releases a waiting lister.
                    spaceFree.wait(lock, [&] { return abandoned || batches.empty() || queuedRows < kMaxQueuedRows; });
                    queuedRows += batch.rows.size();
                    batches.push_back(std::move(batch));
                    queued.notify_one();
                    // Returning false stops the walk once a tick has cancelled or the stored
                    // entries failed to load; the batch just pushed is still drained.
                    return !cancel.load() && !abandoned;
                });
                // The summary is stored and walked is set under queueMutex, so the worker sees a
                // complete result.walk once the queue is empty and walked is true.
                std::lock_guard lock(queueMutex);
                result.walk = std::move(summary);
                walked = true;
                queued.notify_one();
            });
            // This runs while the lister already walks; on failure, abandoned makes the lister's
            // next push return false.
            const bool loaded = rescan->loadStoredEntries();
            if (!loaded) {
                std::lock_guard lock(queueMutex);
                abandoned = true;
                spaceFree.notify_one();
            }
            // Drains until the lister has finished and the queue is empty; each pop notifies
            // spaceFree so a waiting lister can push again.
            for (;;) {
                WalkBatch batch;
                {
                    std::unique_lock lock(queueMutex);
                    queued.wait(lock, [&] { return walked || !batches.empty(); });
                    if (batches.empty())
                        break;
                    batch = std::move(batches.front());
                    batches.pop_front();
                    queuedRows -= batch.rows.size();
                    spaceFree.notify_one();
                }
                // After a failed load, batches are still popped and dropped, so nothing is
                // compared.
                if (!loaded)
                    continue;
                for (NewEntry& row : batch.rows)
                    rescan->compare(std::move(row));
                // lastPath changes only after a whole batch is compared, so a tick shows an entry
                // already handled.
                std::lock_guard lock(progressMutex);
                lastPath = batch.lastEntryPath;
            }
            // walked is true here, so the summary is in place; the join only waits for the thread
            // to exit.
            lister.join();
            if (!loaded) {
                error = QStringLiteral("the catalogue could not be read (%1)").arg(rescan->lastError());
                failure = connection->lastFailure();
            } else if (result.walk.stopped) {
                result.cancelled = true;
            } else if (result.walk.directoriesRead == 0 && result.walk.entries == 0 &&
                       (result.walk.directoriesSkipped > 0 || !result.walk.damage.isEmpty())) {
                // Nothing at all could be read: the volume is gone, which is
                // no reason to empty the disk.
                error = QStringLiteral("the volume could not be read");
            } else {
                // Counts and changes are taken before the commit; they are cleared after the join
                // if the commit fails.
                result.counts = rescan->counts();
                result.changes = rescan->changes();
                rescan->setLinksRecorded(result.walk.linksRecorded);
                if (rescan->commit(volumeLabel, origin))
                    result.committed = true;
                else {
                    error = QStringLiteral("the catalogue could not be written (%1)").arg(rescan->lastError());
                    failure = connection->lastFailure();
                }
            }
            // The transaction ends here, on the worker, so the worker's connection is used from
            // one thread only; without a commit the disk keeps its old entries.
            rescan.reset();
        }
        // error, failure and finished are written together under progressMutex, so the calling
        // thread reads them only after its wait sees finished.
        std::lock_guard lock(progressMutex);
        result.error = error;
        result.failure = failure;
        finished = true;
        workerFinished.notify_one();
    });

    // Each wait lasts at most tickInterval; every timeout without finished gives one tick with the
    // path copied under the lock, e.g. about every 30 ms by default. A false tick sets cancel,
    // which the walk sees at its next batch; ticks continue until the worker ends.
    for (;;) {
        QString pathNow;
        {
            std::unique_lock lock(progressMutex);
            if (workerFinished.wait_for(lock, tickInterval, [&] { return finished; }))
                break;
            pathNow = lastPath;
        }
        if (!tick(pathNow))
            cancel = true;
    }
    worker.join();
    // A disk that was not committed reports no counts or changes, even when comparing ran before a
    // failed commit.
    if (!result.committed) {
        result.counts = {};
        result.changes.clear();
    }
    return result;
}

} // namespace

RescanResult rescanIntoCatalogue(Catalogue& catalogue, const QString& cdid, const WalkSource& source,
                                 const QString& volumeLabel, const DiskOrigin& origin,
                                 const std::function<bool(const QString&)>& tick,
                                 std::chrono::milliseconds tickInterval)
{
    // nullopt leaves the disk's stored reading choices as they are.
    return rescanWithChoices(catalogue, cdid, source, volumeLabel, origin, std::nullopt, tick, tickInterval);
}

RescanResult rescanIntoCatalogue(Catalogue& catalogue, const QString& cdid, const WalkSource& source,
                                 const QString& volumeLabel, const DiskOrigin& origin, const ReadingChoices& choices,
                                 const std::function<bool(const QString&)>& tick,
                                 std::chrono::milliseconds tickInterval)
{
    return rescanWithChoices(catalogue, cdid, source, volumeLabel, origin, choices, tick, tickInterval);
}

QString rescanStatusText(const RescanResult& result)
{
    // This is checked before committed, since a cancelled rescan also has committed false and an
    // empty error.
    if (result.cancelled)
        return QStringLiteral("Rescan cancelled; the disk was left as it was.");
    if (!result.committed)
        return QStringLiteral("Rescan failed: %1; the disk was left as it was.").arg(result.error);
    QString text = QStringLiteral("%1 added, %2 removed, %3 changed")
                       .arg(result.counts.added)
                       .arg(result.counts.removed)
                       .arg(result.counts.changed);
    // Skipped directories are reported only for a committed rescan, whose listing dropped their
    // entries.
    if (result.walk.directoriesSkipped > 0) {
        text += QStringLiteral("; %1 could not be read")
                    .arg(englishCount(result.walk.directoriesSkipped, "directory", "directories"));
        if (const QString named = unreadableDirectoriesText(result.walk); !named.isEmpty())
            text += QStringLiteral(" (%1)").arg(named);
    }
    if (!result.walk.damage.isEmpty())
        text += QStringLiteral("; ") + result.walk.damage;
    return text;
}

DiskRescanResult rescanDisk(Catalogue& catalogue, const QString& cdid, const DiskAtPath& at,
                            const ReadingChanges& changes, const RescanProgress& progress)
{
    DiskRescanResult result;
    // The choices are read on the caller's connection before the rescan opens its own; if they
    // cannot be read, nothing is walked.
    const std::optional<ReadingChoices> before = diskReadingChoices(catalogue, DiskId::fromText(cdid));
    if (!before) {
        result.outcome = DiskRescanResult::Outcome::CatalogueUnreadable;
        result.error = catalogue.lastError();
        result.failure = catalogue.lastFailure();
        return result;
    }
    result.choices = changedChoices(*before, changes);
    // Inside reading uses the origin's path and options from the changed choices, e.g. archives
    // turned on for a disk read with Never give Indexed.
    const WalkSource source = walkWithInsides(at.source, at.origin, at.origin.path, insideOptionsFor(result.choices));
    progress.step(RescanProgress::Step::WalkBegins);
    // progress.reading serves as the tick, with the default interval.
    result.rescan =
        rescanIntoCatalogue(catalogue, cdid, source, at.volumeLabel, at.origin, result.choices, progress.reading);
    progress.step(RescanProgress::Step::WalkEnded);

    // Files new or changed have no checksum yet, nor those a reading cut
    // short never reached: only they are read.
    if (result.rescan.committed && result.choices.checksums && at.origin.kind != OriginKind::Unknown) {
        // The pass runs only after a commit, and only for a known origin kind, because the content
        // walk opens files at the origin's path.
        ContentPassSettings settings;
        // Checksums already stored are kept, so only entries without one are read.
        settings.keepStoredSums = true;
        progress.step(RescanProgress::Step::ContentBegins);
        // The contents are walked from the same kind and path the listing was read from.
        result.sums = checksumIntoCatalogue(catalogue, cdid, contentWalkFor(at.origin.kind, at.origin.path),
                                            progress.summing, settings);
        progress.step(RescanProgress::Step::ContentEnded);
    }
    return result;
}

} // namespace orvandel
