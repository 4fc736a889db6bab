#pragma once

#include "core/catalogue/NameSearch.h"
#include "core/search/SearchRun.h"
#include "ui/models/ResultListModel.h"

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace orvandel {

class Catalogue;

// Searches on a thread of its own, over a connection of its own to the
// catalogue file, so that the window keeps taking keys while a search runs.
// Only the newest search counts: starting one stops the one running (its
// statement is interrupted) and no result of an older search is delivered.
class BackgroundSearch : public QObject {
    Q_OBJECT
public:
    // What a search does on the worker's connection: it hands each hit to
    // onHit as it is read and keeps none itself.
    using Job = std::function<SearchRun(Catalogue&, const std::function<void(const SearchHit&)>& onHit)>;

    // The hits as IDs, in the search's order, for ResultListModel::appendHits:
    // a search of any size costs a few bytes per hit until its rows are shown.
    struct Result {
        bool searched = false; // false when the catalogue could not be searched
        QString refusal;       // why the term was not searched, if it was not
        std::vector<std::int64_t> ids;
        std::vector<std::size_t> provisional; // indexes into ids of hits whose key an earlier hit took
    };

    explicit BackgroundSearch(QString cataloguePath, QObject* parent = nullptr);
    ~BackgroundSearch() override;

    // Runs job on the worker; finished() follows on this object's thread
    // unless another search starts or cancel() comes first.
    void start(Job job);
    // Stops the search running or waiting, if any; nothing of it is delivered.
    void cancel();

signals:
    void finished(std::shared_ptr<orvandel::BackgroundSearch::Result> result);

private:
    struct Pending {
        Job job;
        quint64 generation = 0;
    };

    void work();
    void cancelLocked();

    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Pending> m_pending;
    quint64 m_generation = 0;
    bool m_stopping = false;
    // Opened by the worker on its first search and used only there; the
    // owner's thread touches it only to interrupt it, under m_mutex.
    std::unique_ptr<Catalogue> m_connection;
    std::thread m_thread;
};

} // namespace orvandel
