/*
 * Runs catalogue searches on one worker thread, one at a time, guarded by a mutex and a generation
 * counter. start and cancel bump the generation and interrupt the worker's running statement;
 * start then leaves a single pending job stamped with the new generation. The worker sleeps until
 * a job or a stop arrives, opens its own connection on the first job, runs the job and gathers the
 * hits as IDs. A result is posted to the owner's thread only if its generation is still current,
 * and it is checked once more on arrival. The destructor stops and interrupts, then joins the
 * worker.
 */
#include "ui/models/BackgroundSearch.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/NameSearch.h"

namespace orvandel {

BackgroundSearch::BackgroundSearch(QString cataloguePath, QObject* parent)
    : QObject(parent), m_path(std::move(cataloguePath))
{
    // The worker runs from construction until the destructor joins it.
    m_thread = std::thread([this] { work(); });
}

BackgroundSearch::~BackgroundSearch()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Interrupting the running statement lets the join below return without waiting for the
        // search to finish.
        cancelLocked();
    }
    m_wake.notify_all();
    m_thread.join();
}

void BackgroundSearch::start(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        cancelLocked();
        // The job takes the generation just bumped by cancelLocked, so only its result can count;
        // an unstarted older job is simply replaced.
        m_pending = Pending{std::move(job), m_generation};
    }
    m_wake.notify_all();
}

void BackgroundSearch::cancel()
{
    const std::lock_guard lock(m_mutex);
    cancelLocked();
}

void BackgroundSearch::cancelLocked()
{
    // A new generation invalidates both a job still running and a result already posted but not
    // yet delivered.
    ++m_generation;
    m_pending.reset();
    if (m_connection)
        m_connection->interrupt();
}

void BackgroundSearch::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_pending.has_value(); });
        if (m_stopping)
            break;
        // The job is taken and the slot cleared before unlocking, so a start arriving during the
        // search waits as a new pending job.
        Pending pending = std::move(*m_pending);
        m_pending.reset();
        lock.unlock();

        if (!m_connection) {
            // Only this thread sets the connection; the owner reads it under
            // the lock, so it is handed over under the lock.
            QString error;
            auto connection = Catalogue::open(m_path, &error);
            lock.lock();
            m_connection = std::move(connection);
            lock.unlock();
        }
        auto result = std::make_shared<Result>();
        if (m_connection) {
            Catalogue& connection = *m_connection;
            std::vector<std::int64_t>& ids = result->ids;
            // Given a position, the check reads that earlier hit back by its ID to rebuild its
            // key.
            ResultKeyCheck keys([&connection, &ids](std::size_t position) {
                QString key;
                entriesWithIds(connection, {ids[position]}, [&key](const SearchHit& hit) {
                    key = hit.disk.cdid.text() + hit.entry.fullPath;
                });
                return key;
            });
            const SearchRun run = pending.job(connection, [&](const SearchHit& hit) {
                if (!keys.take(hit.disk.cdid.text() + hit.entry.fullPath))
                    result->provisional.push_back(ids.size());
                ids.push_back(hit.entry.id);
            });
            result->searched = run.searched;
            result->refusal = run.refusal;
            // A search that did not run delivers no IDs and no provisional marks, only its
            // refusal.
            if (!run.searched) {
                ids.clear();
                result->provisional.clear();
            }
        }

        lock.lock();
        // The generation changed while the job ran, so its result is dropped and the worker waits
        // again.
        if (pending.generation != m_generation)
            continue;
        const quint64 generation = pending.generation;
        // Delivered on the owner's thread, and only if no newer search or
        // cancel came in the meantime.
        QMetaObject::invokeMethod(
            this,
            [this, result, generation] {
                bool current;
                {
                    const std::lock_guard guard(m_mutex);
                    // A start or cancel may come after the result is posted, so the generation is
                    // checked again where the result is delivered.
                    current = generation == m_generation;
                }
                if (current)
                    emit finished(result);
            },
            Qt::QueuedConnection);
    }
    // The connection is released on the worker, the only thread that used it.
    m_connection.reset();
}

} // namespace orvandel
