/*
 * Times three operations on synthetic catalogues built fresh in an export subfolder. The first
 * reads and paints the overview of a 100,000-entry disk. The second merges such a disk into an
 * empty catalogue, set against adding the same rows directly. The third exports one million
 * entries to CSV, set against sqlite3 -csv producing the same rows. Each timing is a median, and
 * each bench stops with a message on stderr when its catalogue cannot be built or read.
 */
#include "ExportBench.h"

#include "BenchSupport.h"
#include "SyntheticCatalogue.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/EntryWriter.h"
#include "core/export/CatalogueMerge.h"
#include "core/export/Exporter.h"
#include "ui/dialogs/OverviewWidgets.h"
#include "ui/dialogs/OverviewWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace orvandel::bench {

namespace {

void csvBench(const QString& directory)
{
    const QString path = directory + QStringLiteral("/export-1m.mdb");
    QFile::remove(path);
    // 10 disks of 100,000 entries make the million rows exported.
    if (!buildSyntheticCatalogue(path, 10, 100000)) {
        std::fprintf(stderr, "could not build the catalogue\n");
        return;
    }
    QString error;
    auto catalogue = Catalogue::open(path, &error);
    if (!catalogue) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return;
    }
    const QString ours = directory + QStringLiteral("/export.csv");
    const double exportTime = medianSeconds(3, [&] {
        // All disks go as CSV into one file, rewritten in each of the three runs.
        const ExportResult result = exportToFile(*catalogue, ExportScope::allDisks(), {ExportFormat::Csv, false}, ours);
        if (!result.ok)
            std::fprintf(stderr, "%s\n", qPrintable(result.message));
    });
    report(QStringLiteral("CSV export, 1,000,000 entries"), exportTime, QStringLiteral("s"));

    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // Without sqlite3, only the export's own time is reported.
    if (sqlite.isEmpty()) {
        std::fprintf(stderr, "sqlite3 is not installed; no yardstick\n");
        return;
    }
    // The same rows in the same order, with what a shell user would write.
    const QString query = QStringLiteral(
        "SELECT c.CDLabel, c.CustomLable, c.CDSerial, f.FullPath, f.Name, "
        "CASE f.Type WHEN 0 THEN 'directory' ELSE 'file' END, f.Size, f.Date "
        "FROM CDs c JOIN Files f ON f.CDID = c.CDID ORDER BY c.CDSerial, f.FullPath COLLATE NOCASE, f.ID");
    const QString theirs = directory + QStringLiteral("/sqlite3.csv");
    const double sqliteTime = medianSeconds(3, [&] {
        QProcess process;
        process.setStandardOutputFile(theirs);
        // -readonly leaves the catalogue unwritten, and the output goes straight into the file
        // whose size is compared below.
        process.start(sqlite, {QStringLiteral("-csv"), QStringLiteral("-header"), QStringLiteral("-readonly"), path, query});
        process.waitForFinished(-1);
    });
    report(QStringLiteral("sqlite3 -csv, the same rows"), sqliteTime, QStringLiteral("s"));
    report(QStringLiteral("CSV export / sqlite3 -csv"), exportTime / sqliteTime, QStringLiteral("x"),
           QStringLiteral("<= 2"));
    // A ratio above 1 means the export writes more bytes than sqlite3 for the same rows.
    report(QStringLiteral("CSV sizes: export / sqlite3"),
           static_cast<double>(QFileInfo(ours).size()) / static_cast<double>(QFileInfo(theirs).size()),
           QStringLiteral("x"));
}

void mergeBench(const QString& directory)
{
    const QString source = directory + QStringLiteral("/merge-source.mdb");
    QFile::remove(source);
    if (!buildSyntheticCatalogue(source, 1, 100000)) {
        std::fprintf(stderr, "could not build the catalogue\n");
        return;
    }
    QString error;
    std::vector<EntryRecord> rows;
    DiskRecord disk;
    {
        auto catalogue = Catalogue::open(source, &error);
        std::vector<DiskRecord> disks;
        if (!catalogue || !catalogue->disks(disks) || disks.empty()) {
            std::fprintf(stderr, "could not read the catalogue\n");
            return;
        }
        disk = disks.front();
        auto cursor = catalogue->diskEntries(disk.cdid, Catalogue::EntryOrder::AsStored);
        EntryRecord row;
        while (cursor->next(row))
            rows.push_back(row);
    }

    // Deletes the file together with its -wal and -shm side files from SQLite's write-ahead log,
    // so each run starts on a new empty catalogue; opening it falls inside the timing.
    const auto fresh = [&](const QString& name) {
        const QString path = directory + name;
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        Catalogue::createEmpty(path, &error);
        return Catalogue::open(path, &error);
    };
    const double merge = medianSeconds(3, [&] {
        auto target = fresh(QStringLiteral("/merge-target.mdb"));
        const MergeResult result = mergeCatalogue(*target, source);
        if (!result.ok)
            std::fprintf(stderr, "%s\n", qPrintable(result.message));
    });
    const double add = medianSeconds(3, [&] {
        auto target = fresh(QStringLiteral("/add-target.mdb"));
        // The add copies the source disk's serial and labels, then writes every stored row through
        // one EntryWriter committed at the end.
        const auto cdid = target->addDisk(disk.serial, disk.label, disk.customLabel, false);
        auto writer = EntryWriter::forDisk(*target, *cdid);
        for (const EntryRecord& row : rows)
            writer->add({row.name, row.date, row.fullPath, row.type, row.size});
        writer->commit(true);
    });
    report(QStringLiteral("merge of a 100,000-entry disk (with opening the target)"), merge, QStringLiteral("s"));
    report(QStringLiteral("fresh add of the same rows (with opening the target)"), add, QStringLiteral("s"));
    report(QStringLiteral("merge / fresh add"), merge / add, QStringLiteral("x"), QStringLiteral("<= 2"));
}

// From the click (the disk's rows not yet read) to the window painted.
void overviewBench(const QString& directory)
{
    const QString path = directory + QStringLiteral("/overview-100k.mdb");
    QFile::remove(path);
    if (!buildSyntheticCatalogue(path, 1, 100000)) {
        std::fprintf(stderr, "could not build the catalogue\n");
        return;
    }
    QString error;
    auto catalogue = Catalogue::open(path, &error);
    std::vector<DiskRecord> disks;
    if (!catalogue || !catalogue->disks(disks) || disks.empty()) {
        std::fprintf(stderr, "could not read the catalogue\n");
        return;
    }
    // These keep the split from the last of the five runs, not medians, while total is the median.
    double readTime = 0;
    double windowTime = 0;
    const double total = medianSeconds(5, [&] {
        const auto start = Clock::now();
        DiskOverview overview;
        readDiskOverview(*catalogue, disks.front().cdid.text(), overview);
        readTime = secondsSince(start);
        const auto shown = Clock::now();
        auto* window = new OverviewWindow(std::move(overview));
        window->show();
        // repaint() paints at once rather than scheduling a paint, so the window and its treemap
        // are drawn before the time is taken.
        window->repaint();
        window->treemap()->repaint();
        QApplication::processEvents();
        windowTime = secondsSince(shown);
        // Closing and its events fall inside the run, so they count toward total but not toward
        // windowTime.
        window->close();
        QApplication::processEvents();
    });
    report(QStringLiteral("overview of a 100,000-entry disk, click to painted window"), total, QStringLiteral("s"),
           QStringLiteral("< 0.5 s"));
    report(QStringLiteral("  rows, figures and tree (on the reader thread)"), readTime, QStringLiteral("s"));
    report(QStringLiteral("  window made and painted (on the window's thread)"), windowTime, QStringLiteral("s"),
           QStringLiteral("< 0.05 s"));
}

} // namespace

void runExportBench(const QString& workDirectory)
{
    const QString directory = workDirectory + QStringLiteral("/export");
    QDir().mkpath(directory);
    overviewBench(directory);
    mergeBench(directory);
    csvBench(directory);
}

} // namespace orvandel::bench
