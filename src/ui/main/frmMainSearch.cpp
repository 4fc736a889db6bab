// Find: the search's rows into the result list, with the window busy.

#include "core/catalogue/NameSearch.h"
#include "core/search/SearchQuery.h"
#include "core/search/SearchRun.h"
#include "core/search/SearchTerm.h"
#include "ui/main/frmMain.h"
#include "ui/models/ResultListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>

namespace orvandel {

namespace {

// The window counts the hits read so far, and repaints, this often; the
// list takes the hits read meanwhile at the first yield and then this
// seldom.
constexpr int kYieldIntervalMs = 30;
constexpr int kListIntervalMs = 1000;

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
            entriesWithIds(*m_conn, {ids[position]},
                           [&key](const SearchHit& hit) { key = hit.disk.cdid.text() + hit.entry.fullPath; });
            return key;
        });
        QElapsedTimer sinceYield;
        sinceYield.start();
        QElapsedTimer sinceListed;
        sinceListed.start();
        // The list takes hits in few large batches: the view lays out all
        // its rows again each time rows are added, which for a million rows
        // costs more than reading them. The first batch goes in at once, so
        // the first hits are shown while the rest are read; the status line
        // counts every hit at every yield.
        const auto list = [&] {
            m_resultModel->appendHits(batch, provisional);
            batch.clear();
            provisional.clear();
            sinceListed.restart();
        };
        const SearchRun run = searchText(m_conn.get(), term, options, [&](const HitBytes& hit) {
            if (!keys.take(hit.cdid, hit.fullPath))
                provisional.push_back(batch.size());
            ids.push_back(hit.id);
            batch.push_back(hit.id);
            totalBytes += lastBytes;
            lastBytes = hit.size;
            if (sinceYield.elapsed() < kYieldIntervalMs)
                return;
            if (m_resultModel->count() == 0 || sinceListed.elapsed() >= kListIntervalMs)
                list();
            sinceYield.restart();
            m_busyState.tick(0, foundText(static_cast<qsizetype>(ids.size())));
        });
        if (!run.searched) {
            m_resultModel->clear();
            m_statusLine->setText(QCoreApplication::translate("SearchRun", kSearchFailed));
        } else {
            // The last hits need no yield of their own: the window paints
            // them when Find returns, as it paints the finished status line.
            list();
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
