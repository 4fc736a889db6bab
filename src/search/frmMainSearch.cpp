// Find: every entry whose name contains the term, over all disks, into the
// result list.

#include "app/EntryTexts.h"
#include "app/ImageList.h"
#include "app/frmMain.h"
#include "search/SearchTerm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSet>
#include <QTreeWidget>

namespace orvandel {

namespace {

constexpr int kItemsPerYield = 200;
constexpr int kYieldIntervalMs = 30;

QString collectingText(qsizetype position, qsizetype count, std::int64_t totalBytes)
{
    return QStringLiteral("Collecting Search results... %1 from %2, %3%, %4")
        .arg(position)
        .arg(count)
        .arg(qRound64(100.0 * static_cast<double>(position) / static_cast<double>(count)))
        .arg(orvandel::sizeText(static_cast<double>(totalBytes)));
}

} // namespace

void frmMain::find()
{
    if (m_busy)
        return;
    const QString term = cleanSearchTerm(m_searchBox->text());
    m_searchBox->setText(term);
    if (!isSearchableTerm(term)) {
        m_statusLine->setText(QString::fromLatin1(kTermTooShort));
        return;
    }

    setBusy(true);
    clearResults();

    std::vector<SearchHit> hits;
    const bool searched =
        m_conn && m_conn->search(term, [&hits](const SearchHit& hit) { hits.push_back(hit); });
    const auto count = static_cast<qsizetype>(hits.size());
    m_progress->setMaximum(static_cast<int>(std::max<qsizetype>(count, 1)));
    m_statusLine->setText(QStringLiteral("Found %1 Items").arg(count));

    const QIcon icons[2] = {imageListIcon(kImageDirectory), imageListIcon(kImageFile)};
    QSet<QString> keys;
    keys.reserve(count);
    QList<QTreeWidgetItem*> items;
    items.reserve(count);
    std::int64_t totalBytes = 0;
    QElapsedTimer sinceYield;
    sinceYield.start();
    for (qsizetype i = 0; i < count; ++i) {
        const SearchHit& hit = hits[static_cast<std::size_t>(i)];
        auto* item = new QTreeWidgetItem;
        item->setText(0, hit.entry.name);
        item->setIcon(0, icons[hit.entry.type == EntryType::File ? 1 : 0]);
        // The key leads to the entry's node in the tree; a key already used
        // by another result keeps the provisional one, so every item stays
        // listed. A node's key starts with its disk's number, so a "#" in front
        // can never name a node, and stays readable wherever it shows.
        QString key = hit.disk.cdid + hit.entry.fullPath;
        if (keys.contains(key))
            key = QLatin1Char('#') + QString::number(hit.entry.id);
        keys.insert(key);
        item->setData(0, kResultKeyRole, key);
        item->setData(0, kResultRowRole, static_cast<qulonglong>(i));
        items.append(item);
        // The window repaints every few dozen milliseconds, not at every
        // 200th item: a repaint costs as much as hundreds of items.
        if (((i + 1) % kItemsPerYield == 0 && sinceYield.elapsed() >= kYieldIntervalMs) || i + 1 == count) {
            sinceYield.restart();
            m_statusLine->setText(collectingText(i + 1, count, totalBytes));
            m_progress->setValue(static_cast<int>(i + 1));
            QCoreApplication::processEvents();
        }
        totalBytes += hit.entry.size;
    }
    // One insertion: a list view lays out all its rows after each insertion,
    // so adding in small batches would cost time that grows with the square
    // of the number of results.
    m_resultHits = std::move(hits);
    m_results->addTopLevelItems(items);
    if (!searched)
        m_statusLine->setText(QStringLiteral("The catalogue could not be searched."));

    m_progress->setValue(0);
    setBusy(false);
    m_results->setFocus();
}

} // namespace orvandel
