/*
 * Runs one Find over the catalogue, collecting every hit in order, and derives each hit's
 * result-row key and the status-line texts; searched stays false when there is no catalogue or its
 * search fails.
 */
#include "search/SearchRun.h"

#include "app/EntryTexts.h"

#include <QSet>

namespace orvandel {

SearchRun searchCatalogue(Catalogue* catalogue, const QString& term)
{
    SearchRun run;
    run.searched =
        catalogue && catalogue->search(term, [&run](const SearchHit& hit) { run.hits.push_back(hit); });
    return run;
}

std::vector<QString> resultKeys(const std::vector<SearchHit>& hits)
{
    std::vector<QString> keys;
    keys.reserve(hits.size());
    QSet<QString> used;
    used.reserve(static_cast<qsizetype>(hits.size()));
    for (const SearchHit& hit : hits) {
        QString key = hit.disk.cdid + hit.entry.fullPath;
        // A second hit with the same disk and path, say cdid "7" and "\a.txt" twice, gets "#" plus
        // its entry id instead.
        if (used.contains(key))
            key = QLatin1Char('#') + QString::number(hit.entry.id);
        used.insert(key);
        keys.push_back(std::move(key));
    }
    return keys;
}

QString foundText(qsizetype count)
{
    return QStringLiteral("Found %1 Items").arg(count);
}

QString collectingText(qsizetype position, qsizetype count, std::int64_t totalBytes)
{
    return QStringLiteral("Collecting Search results... %1 from %2, %3%, %4")
        .arg(position)
        .arg(count)
        .arg(qRound64(100.0 * static_cast<double>(position) / static_cast<double>(count)))
        .arg(sizeText(static_cast<double>(totalBytes)));
}

} // namespace orvandel
