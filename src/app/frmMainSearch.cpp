// Find: the search's rows into the result list, with the window busy.

#include "app/ImageList.h"
#include "app/frmMain.h"
#include "search/SearchRun.h"
#include "search/SearchTerm.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace orvandel {

namespace {

constexpr int kItemsPerYield = 200;
constexpr int kYieldIntervalMs = 30;

} // namespace

void frmMain::find()
{
    if (isBusy())
        return;
    const QString term = cleanSearchTerm(m_searchBox->text());
    m_searchBox->setText(term);
    if (!isSearchableTerm(term)) {
        m_statusLine->setText(QString::fromLatin1(kTermTooShort));
        return;
    }

    {
        const BusyScope busy(m_busyState);
        clearResults();

        SearchRun run = searchCatalogue(m_conn.get(), term);
        const std::vector<QString> keys = resultKeys(run.hits);
        const auto count = static_cast<qsizetype>(run.hits.size());
        m_busyState.startProgress(count);
        m_statusLine->setText(foundText(count));

        const QIcon icons[2] = {imageListIcon(kImageDirectory), imageListIcon(kImageFile)};
        QList<QTreeWidgetItem*> items;
        items.reserve(count);
        std::int64_t totalBytes = 0;
        QElapsedTimer sinceYield;
        sinceYield.start();
        for (qsizetype i = 0; i < count; ++i) {
            const SearchHit& hit = run.hits[static_cast<std::size_t>(i)];
            auto* item = new QTreeWidgetItem;
            item->setText(0, hit.entry.name);
            item->setIcon(0, icons[hit.entry.type == EntryType::File ? 1 : 0]);
            item->setData(0, kResultKeyRole, keys[static_cast<std::size_t>(i)]);
            item->setData(0, kResultRowRole, static_cast<qulonglong>(i));
            items.append(item);
            // The window repaints every few dozen milliseconds, not at every
            // 200th item: a repaint costs as much as hundreds of items.
            if (((i + 1) % kItemsPerYield == 0 && sinceYield.elapsed() >= kYieldIntervalMs) || i + 1 == count) {
                sinceYield.restart();
                m_busyState.tick(i + 1, collectingText(i + 1, count, totalBytes));
            }
            totalBytes += hit.entry.size;
        }
        // One insertion: a list view lays out all its rows after each
        // insertion, so adding in small batches would cost time that grows
        // with the square of the number of results.
        m_resultHits = std::move(run.hits);
        m_results->addTopLevelItems(items);
        if (!run.searched)
            m_statusLine->setText(QString::fromLatin1(kSearchFailed));

        m_busyState.done();
    }
    m_results->setFocus();
}

} // namespace orvandel
