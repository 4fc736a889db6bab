// Find: the search's rows into the result list, with the window busy.

#include "app/frmMain.h"
#include "search/ResultListModel.h"
#include "search/SearchQuery.h"
#include "search/SearchRun.h"
#include "search/SearchTerm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>

namespace orvandel {

namespace {

// The window shows the hits read so far, and repaints, this often.
constexpr int kYieldIntervalMs = 30;

} // namespace

void frmMain::find()
{
    if (isBusy())
        return;
    // Find answers now; a search started by typing must not overwrite it later.
    if (m_typedSearch)
        m_typedSearch->cancel();
    m_typingPause->stop();
    const QString term = cleanSearchTerm(m_searchBox->text());
    m_searchBox->setText(term);
    if (!isSearchableTerm(term)) {
        m_statusLine->setText(QCoreApplication::translate("SearchTerm", kTermTooShort));
        return;
    }
    const SearchOptions options = searchOptions();
    {
        // A query that cannot be read searches nothing and keeps the
        // results on show, as a term too short does.
        const ParsedQuery parsed = parseSearchText(term, options.wordsInAnyOrder);
        if (!parsed.query) {
            m_statusLine->setText(parsed.error.message);
            return;
        }
    }

    {
        const BusyScope busy(m_busyState);
        // The list shows the first hits while the rest are read: it keeps
        // each hit's ID only and reads the rows in sight, so it is not
        // frozen like the tree while the window is busy.
        m_results->setUpdatesEnabled(true);
        clearResults();
        m_resultModel->startHits();
        m_busyState.startProgress(1);
        m_statusLine->setText(foundText(0));

        // Hits wait here between two showings; the status line counts them
        // and their bytes as it did when each row was a widget of its own.
        std::vector<std::int64_t> ids;       // every hit, in the search's order
        std::vector<std::int64_t> batch;     // hits not yet shown
        std::vector<std::size_t> provisional; // indexes into batch
        std::int64_t totalBytes = 0;         // every hit but the last
        std::int64_t lastBytes = 0;
        ResultKeyCheck keys([this, &ids](std::size_t position) {
            QString key;
            m_conn->entriesWithIds({ids[position]}, [&key](const SearchHit& hit) { key = hit.disk.cdid + hit.entry.fullPath; });
            return key;
        });
        QElapsedTimer sinceYield;
        sinceYield.start();
        // The last hits need no yield of their own: the window paints them
        // when Find returns, as it paints the finished status line.
        const auto show = [&](bool yield) {
            m_resultModel->appendHits(batch, provisional);
            batch.clear();
            provisional.clear();
            sinceYield.restart();
            if (yield)
                m_busyState.tick(0, foundText(static_cast<qsizetype>(ids.size())));
        };
        const SearchRun run = searchText(m_conn.get(), term, options, [&](const SearchHit& hit) {
            if (!keys.take(hit.disk.cdid + hit.entry.fullPath))
                provisional.push_back(batch.size());
            ids.push_back(hit.entry.id);
            batch.push_back(hit.entry.id);
            totalBytes += lastBytes;
            lastBytes = hit.entry.size;
            if (sinceYield.elapsed() >= kYieldIntervalMs)
                show(true);
        });
        if (!run.searched) {
            m_resultModel->clear();
            m_statusLine->setText(QCoreApplication::translate("SearchRun", kSearchFailed));
        } else {
            show(false);
            m_resultModel->finishHits();
            const auto count = static_cast<qsizetype>(ids.size());
            // As the last row collected left it: all rows counted, the bytes of all but the last.
            m_statusLine->setText(count == 0 ? foundText(0) : collectingText(count, count, totalBytes));
        }
        m_busyState.done();
    }
    m_results->setFocus();
}

} // namespace orvandel
