#include "CatalogueBench.h"

#include "BenchSupport.h"
#include "SyntheticCatalogue.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/catalogue/Maintenance.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace orvandel::bench {

void runCatalogueBench(const QString& workDirectory)
{
    const QString directory = workDirectory + QStringLiteral("/catalogue");
    QDir().mkpath(directory);
    const QString path = archivePathFor(directory);
    // Removed first, so every run measures a newly built file rather than one left by an earlier
    // run.
    QFile::remove(path);
    if (!buildSyntheticCatalogue(path, 1000, 1000)) {
        std::fprintf(stderr, "could not build the catalogue\n");
        return;
    }
    report(QStringLiteral("catalogue file, 1,000 disks x 1,000 entries"),
           static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0), QStringLiteral("MB"));

    const double check = medianSeconds(5, [&] {
        Database db;
        // A failed open ends that run early, so its time covers only the attempt.
        if (!db.open(path, SQLITE_OPEN_READONLY))
            return;
        Statement quick = db.prepare("PRAGMA quick_check");
        quick.step();
    });
    report(QStringLiteral("quick_check of 1M entries"), check, QStringLiteral("s"),
           QStringLiteral("< 0.2 s to run before the window"));

    // The returned catalogue is dropped at once, so each run both opens and closes it.
    const double opening = medianSeconds(5, [&] { Catalogue::open(path, nullptr); });
    report(QStringLiteral("open with schema checks (1M entries)"), opening, QStringLiteral("s"));

    QString error;
    auto catalogue = Catalogue::open(path, &error);
    if (!catalogue) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return;
    }
    const auto start = Clock::now();
    // Timed once rather than as a median, since it works on the file the later steps no longer
    // use.
    const MaintenanceResult result = compressCatalogue(*catalogue);
    report(QStringLiteral("Compress DB of 1M entries (backup, vacuum, check)"), secondsSince(start),
           QStringLiteral("s"));
    if (!result.ok)
        std::fprintf(stderr, "%s\n", qPrintable(result.message));
}

} // namespace orvandel::bench
