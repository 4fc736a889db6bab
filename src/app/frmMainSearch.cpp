// Find: the search's rows into the result list, with the window busy.

#include "app/frmMain.h"
#include "search/ResultListModel.h"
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

constexpr int kItemsPerYield = 200;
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

    {
        const BusyScope busy(m_busyState);
        SearchRun run = searchText(m_conn.get(), term, searchOptions());
        if (!run.refusal.isEmpty()) {
            // A query that cannot be read searches nothing and keeps the
            // results on show, as a term too short does.
            m_statusLine->setText(run.refusal);
            return;
        }
        clearResults();
        std::vector<QString> keys = resultKeys(run.hits);
        const auto count = static_cast<qsizetype>(run.hits.size());
        m_busyState.startProgress(count);
        m_statusLine->setText(foundText(count));

        // The status line counts the rows and their bytes as it did when each
        // row was a widget of its own; the window repaints every few dozen
        // milliseconds, not at every 200th row.
        std::int64_t totalBytes = 0;
        QElapsedTimer sinceYield;
        sinceYield.start();
        for (qsizetype i = 0; i < count; ++i) {
            if (((i + 1) % kItemsPerYield == 0 && sinceYield.elapsed() >= kYieldIntervalMs) || i + 1 == count) {
                sinceYield.restart();
                m_busyState.tick(i + 1, collectingText(i + 1, count, totalBytes));
            }
            totalBytes += run.hits[static_cast<std::size_t>(i)].entry.size;
        }
        m_resultModel->setResults(std::move(run.hits), std::move(keys));
        if (!run.searched)
            m_statusLine->setText(QCoreApplication::translate("SearchRun", kSearchFailed));

        m_busyState.done();
    }
    m_results->setFocus();
}

} // namespace orvandel
