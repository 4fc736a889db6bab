#include "core/tasks/DiskScan.h"

#include "core/catalogue/EntryWriter.h"
#include "core/insides/ArchiveListing.h"
#include "core/text/EnglishCount.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace orvandel {

namespace {

// Batches travel from the listing thread to the writing thread through this
// queue. Its bound keeps memory flat when the catalogue writes more slowly
// than the disk lists. It leaves room for what the disk lists while a
// commit indexes the names of the last quarter second: with 20,000 rows the
// listing stopped at every commit and a 2,000,000-entry walk took 1.9-2.1
// times find; with 50,000 (about 10 MiB more) 1.7-1.8 times.
class BatchQueue {
public:
    static constexpr std::size_t kMaxQueuedRows = 50000;

    // Blocks while the queue is full; false when the consumer has gone.
    bool push(WalkBatch&& batch)
    {
        std::unique_lock lock(m_mutex);
        m_spaceFree.wait(lock, [&] { return m_abandoned || m_queuedRows < kMaxQueuedRows || m_batches.empty(); });
        if (m_abandoned)
            return false;
        m_queuedRows += batch.rows.size();
        m_batches.push_back(std::move(batch));
        m_ready.notify_one();
        return true;
    }

    enum class Pop { Batch, Timeout, Finished };

    Pop pop(WalkBatch& batch, std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        if (!m_ready.wait_for(lock, wait, [&] { return !m_batches.empty() || m_finished; }))
            return Pop::Timeout;
        if (m_batches.empty())
            return Pop::Finished;
        batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_queuedRows -= batch.rows.size();
        m_spaceFree.notify_one();
        return Pop::Batch;
    }

    void finish()
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_ready.notify_one();
    }

    void abandon()
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_batches.clear();
        m_spaceFree.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_spaceFree;
    std::deque<WalkBatch> m_batches;
    std::size_t m_queuedRows = 0;
    bool m_finished = false;
    bool m_abandoned = false;
};

} // namespace

std::optional<QString> storeDisk(Catalogue& catalogue, std::int32_t serial, const QString& volumeLabel,
                                 const QString& customLabel)
{
    const QString label = volumeLabel.trimmed();
    // Not complete until the walk's last commit says so: a disk whose walk
    // is killed, stopped or fails stays marked as such.
    const std::optional<DiskId> stored =
        catalogue.addDisk(serial, label.isEmpty() ? QString::fromLatin1(kNoLabel) : label, customLabel, false);
    if (!stored)
        return std::nullopt;
    return stored->text();
}

ScanResult scanIntoCatalogue(Catalogue& catalogue, const QString& cdid, const WalkSource& source,
                             const std::function<void(const QString&)>& tick, std::chrono::milliseconds tickInterval)
{
    ScanResult result;
    // Rows are written through a connection of the writing thread's own, so
    // neither the listing nor the writing (whose commits take a while: each
    // one also indexes its names) ever keeps the calling thread from its ticks.
    QString openError;
    StoreFailure openFailure = StoreFailure::None;
    std::unique_ptr<Catalogue> connection = Catalogue::open(catalogue.path(), &openError, {}, {}, &openFailure);
    std::optional<EntryWriter> writer =
        connection ? EntryWriter::forDisk(*connection, DiskId::fromText(cdid)) : std::nullopt;
    if (!writer) {
        result.writeError = connection ? connection->lastError() : openError;
        result.writeFailure = connection ? connection->lastFailure() : openFailure;
        if (result.writeFailure == StoreFailure::None)
            result.writeFailure = StoreFailure::Other;
        return result;
    }

    BatchQueue queue;
    std::thread lister([&] {
        result.walk = source([&](WalkBatch&& batch) { return queue.push(std::move(batch)); });
        queue.finish();
    });

    // What the writer has done so far, for the calling thread's ticks.
    std::mutex progressMutex;
    std::condition_variable writerFinished;
    QString lastPath;
    bool finished = false;

    std::thread writing([&] {
        using Clock = std::chrono::steady_clock;
        // Each commit hands its rows to the name index in one statement,
        // whose cost is mostly fixed: a few commits a second keep it cheap.
        constexpr auto kCommitInterval = std::chrono::milliseconds(250);
        auto lastCommit = Clock::now();
        QString writeError;
        StoreFailure writeFailure = StoreFailure::None;
        const auto noteWriterFailure = [&] {
            writeError = writer->lastError();
            writeFailure = writer->lastFailure() == StoreFailure::None ? StoreFailure::Other : writer->lastFailure();
        };
        WalkBatch batch;
        for (;;) {
            const auto popped = queue.pop(batch, kCommitInterval);
            if (popped == BatchQueue::Pop::Finished)
                break;
            if (popped == BatchQueue::Pop::Batch && writeError.isEmpty()) {
                for (const NewEntry& row : batch.rows) {
                    if (!writer->add(row)) {
                        noteWriterFailure();
                        queue.abandon();
                        break;
                    }
                }
                std::lock_guard lock(progressMutex);
                lastPath = batch.lastEntryPath;
            }
            if (Clock::now() - lastCommit >= kCommitInterval) {
                if (!writer->commit() && writeError.isEmpty()) {
                    noteWriterFailure();
                    queue.abandon();
                }
                lastCommit = Clock::now();
            }
        }
        // The walk has handed over its summary before it finished the queue.
        const bool ranToEnd = writeError.isEmpty() && !result.walk.stopped;
        if (result.walk.linksRecorded)
            writer->markLinksRecorded();
        if (!writer->commit(ranToEnd) && writeError.isEmpty())
            noteWriterFailure();
        // Rows count once they are committed: a failed commit takes its rows with it.
        const std::int64_t stored = writer->committedRows();
        writer.reset();
        std::lock_guard lock(progressMutex);
        result.rowsStored = stored;
        result.writeError = writeError;
        result.writeFailure = writeFailure;
        finished = true;
        writerFinished.notify_one();
    });

    for (;;) {
        QString pathNow;
        {
            std::unique_lock lock(progressMutex);
            if (writerFinished.wait_for(lock, tickInterval, [&] { return finished; }))
                break;
            pathNow = lastPath;
        }
        tick(pathNow);
    }
    writing.join();
    lister.join();
    return result;
}

namespace {

// Entries stored under escaped names, as a clause of the status line; empty
// when there are none.
QString renamedClause(std::int64_t renamed)
{
    if (renamed == 0)
        return QString();
    return renamed == 1 ? QStringLiteral("1 name held characters no file name may hold; it is shown escaped.")
                        : QStringLiteral("%1 names held characters no file name may hold; they are shown escaped.")
                              .arg(renamed);
}

// Archives whose members could not be listed, as a clause of the status
// line; empty when there are none.
QString unreadableArchivesClause(std::int64_t archives)
{
    if (archives == 0)
        return QString();
    return archives == 1 ? QStringLiteral("1 archive could not be read; it is stored as a plain file.")
                         : QStringLiteral("%1 archives could not be read; they are stored as plain files.").arg(archives);
}

// Archives listed only in part, as clauses of the status line naming the
// bound each one met; empty when there are none.
QString tooDeepArchivesClause(std::int64_t archives)
{
    if (archives == 0)
        return QString();
    return archives == 1 ? QStringLiteral("1 archive holds members more than %1 folders deep; they are left out.")
                               .arg(kMaxMemberDepth)
                         : QStringLiteral("%1 archives hold members more than %2 folders deep; they are left out.")
                               .arg(archives)
                               .arg(kMaxMemberDepth);
}

QString tooLongArchivesClause(std::int64_t archives)
{
    const std::int64_t megabytes = kMaxMemberPathText / (1024 * 1024);
    if (archives == 0)
        return QString();
    return archives == 1
               ? QStringLiteral("1 archive names more than %1 MB of member paths; its members past that are left out.")
                     .arg(megabytes)
               : QStringLiteral("%1 archives name more than %2 MB of member paths each; their members past that are "
                                "left out.")
                     .arg(archives)
                     .arg(megabytes);
}

QString scanStatusWithoutRenames(const ScanResult& result);

} // namespace

QString scanStatusText(const ScanResult& result)
{
    QString status = scanStatusWithoutRenames(result);
    for (const QString& clause :
         {renamedClause(result.walk.renamedEntries), unreadableArchivesClause(result.walk.archivesUnreadable),
          tooDeepArchivesClause(result.walk.archivesTooDeep), tooLongArchivesClause(result.walk.archivesTooLong)}) {
        if (clause.isEmpty())
            continue;
        if (status == QLatin1String("Done!"))
            status = QStringLiteral("Done, but ") + clause;
        else
            status += QLatin1Char(' ') + clause;
    }
    return status;
}

namespace {

QString scanStatusWithoutRenames(const ScanResult& result)
{
    const QString stored = result.rowsStored == 1 ? QStringLiteral("1 entry was stored")
                                                  : QStringLiteral("%1 entries were stored").arg(result.rowsStored);
    if (!result.writeError.isEmpty())
        return QStringLiteral("Stopped: the catalogue could not be written (%1). %2.").arg(result.writeError, stored);
    if (result.walk.stopped) {
        return QStringLiteral("Stopped: %1; the disk is marked incomplete, and adding it again completes it.")
            .arg(stored);
    }
    if (!result.walk.damage.isEmpty())
        return QStringLiteral("Done, but %1; %2.").arg(result.walk.damage, stored);
    if (result.walk.directoriesSkipped > 0) {
        QString text = QStringLiteral("Done, but %1 could not be read; %2.")
                           .arg(englishCount(result.walk.directoriesSkipped, "directory", "directories"), stored);
        // Named after the count, so that the sentence before reads as it
        // always did.
        const QString named = unreadableDirectoriesText(result.walk);
        if (!named.isEmpty())
            text += QStringLiteral(" Not read: %1.").arg(named);
        return text;
    }
    return QStringLiteral("Done!");
}

} // namespace

} // namespace orvandel
