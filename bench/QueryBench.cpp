/*
 * Builds a catalogue of one million entries on 100 disks, with patterns of names and sizes that
 * give known numbers of hits, then times the program's searches and its duplicate finder against
 * plain SQLite queries over the same file. measureQuery pairs each search text with a LIKE or
 * column scan that reads the same columns, and the Size index's share of the file comes from
 * dbstat. Duplicate finding is timed in wall time and processor time, and its peak memory is
 * measured after the kernel's high-water mark has been reset; a SQL GROUP BY then gives its
 * baseline. The catalogue is rebuilt on every run.
 */
#include "QueryBench.h"

#include "BenchSupport.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/catalogue/EntryWriter.h"
#include "core/search/Duplicates.h"
#include "core/search/SearchRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace orvandel::bench {

namespace {

constexpr int kDisks = 100;
constexpr int kEntriesPerDisk = 10000;
constexpr std::int64_t kMb = 1024 * 1024;
const QString kRareWord = QStringLiteral("Quintessenz"); // one name in 20,000
const QString kSomeWord = QStringLiteral("Kassiopeia");  // one name in 1,000, all .dat

// A word is picked by index modulo 10, and an extension by number modulo 8.
const QString kWords[] = {QStringLiteral("Urlaub"), QStringLiteral("Ärzte"),   QStringLiteral("photo"),
                          QStringLiteral("música"), QStringLiteral("Report"),  QStringLiteral("Übersicht"),
                          QStringLiteral("backup"), QStringLiteral("Данные"), QStringLiteral("track"),
                          QStringLiteral("Konzert")};
const QString kExtensions[] = {QStringLiteral("jpg"), QStringLiteral("mp3"), QStringLiteral("txt"),
                               QStringLiteral("pdf"), QStringLiteral("flac"), QStringLiteral("doc"),
                               QStringLiteral("png"), QStringLiteral("avi")};

// A tenth of each disk's files carry names and sizes that every disk
// shares (1,000 groups of 100 copies); the rest are unique. One file in
// 1,000 is larger than 100 MB.
bool buildQueryCatalogue(const QString& path)
{
    // The catalogue is always rebuilt from an empty file.
    QFile::remove(path);
    QString error;
    if (!Catalogue::createEmpty(path, &error))
        return false;
    auto catalogue = Catalogue::open(path, &error);
    if (!catalogue)
        return false;
    // global numbers entries over all disks, from 0 to 999,999; together with e it decides the
    // marked names and sizes.
    long long global = 0;
    for (int d = 0; d < kDisks; ++d) {
        const auto cdid = catalogue->addDisk(1000 + d, QStringLiteral("DISK %1").arg(d), {});
        if (!cdid)
            return false;
        auto writer = EntryWriter::forDisk(*catalogue, *cdid);
        QString folder;
        for (int e = 0; e < kEntriesPerDisk; ++e, ++global) {
            NewEntry entry;
            // The minute field runs from 00 to 59 with e, zero-padded to two digits.
            entry.date = QStringLiteral("14/03/2009 12:%1:00").arg(e % 60, 2, 10, QLatin1Char('0'));
            // Every 50th entry is a folder. Since e is a multiple of 50 there, e % 10 is 0 and
            // every folder name starts with kWords[0].
            if (e % 50 == 0) {
                entry.type = EntryType::Directory;
                entry.name = QStringLiteral("%1 folder %2").arg(kWords[e % 10]).arg(e);
                // When e % 200 == 0 the path starts again at the root, so folders nest four deep
                // (e = 0, 50, 100, 150) before restarting, and each file lands in the latest
                // folder.
                folder = (e % 200 == 0 ? QString() : folder) + QLatin1Char('\\') + entry.name;
                entry.fullPath = folder;
            } else {
                // Shared names and sizes use e in place of global, so e = 1, 11, 21 and so on
                // repeat on every disk. None of these is a folder, since e % 50 == 0 would give e
                // % 10 == 0, so there are 1,000 groups of 100 copies.
                const bool shared = e % 10 == 1;
                const long long number = shared ? e : global;
                QString name;
                // global % 20000 == 10001 picks 50 files, all at e = 1 on odd-numbered disks;
                // global % 1000 == 503 picks 10 files per disk, 1,000 in all.
                if (global % 20000 == 10001)
                    name = QStringLiteral("%1 %2 %3.dat").arg(kWords[global % 10], kRareWord).arg(number);
                else if (global % 1000 == 503)
                    name = QStringLiteral("%1 %2 take %3.dat").arg(kWords[global % 10], kSomeWord).arg(number);
                else
                    name = QStringLiteral("%1 %2.%3").arg(kWords[number % 10]).arg(number).arg(kExtensions[number % 8]);
                entry.name = name;
                // The normal size is 1000 + (number * 7919) % 5000000, so at most 5,000,999 bytes,
                // below 100 MB. Only the 1,000 files with global % 1000 == 7 pass 100 MB
                // (104,857,600 + global), and the marked .dat files always exceed 1 KB.
                entry.size = global % 1000 == 503 ? 2000 + global % 5000
                             : global % 1000 == 7 ? 100 * kMb + global
                                                  : 1000 + (number * 7919) % 5000000;
                entry.fullPath = folder + QLatin1Char('\\') + entry.name;
            }
            if (!writer->add(entry))
                return false;
            // Commits follow e = 4999 and e = 9999, and once more after the loop.
            if (e % 5000 == 4999 && !writer->commit())
                return false;
        }
        if (!writer->commit())
            return false;
    }
    return true;
}

// A plain SQLite scan reading the same columns a search reads.
std::size_t scanRows(const QString& path, const char* where, const std::function<void(Statement&)>& bind)
{
    // Each call opens its own read-only connection, so opening it is part of the timed baseline;
    // where is appended as it stands, and bind fills its ? parameters. On a failed open the count
    // is 0.
    Database db;
    if (!db.open(path, SQLITE_OPEN_READONLY))
        return 0;
    const QByteArray sql = QByteArrayLiteral(
                               "SELECT f.ID, f.CDID, f.Name, f.Date, f.FullPath, f.Type, f.Size, c.CDID, c.CDSerial, "
                               "c.CDLabel, c.CustomLable, c.Complete FROM Files f JOIN CDs c ON c.CDID = f.CDID WHERE ") +
                           where + " ORDER BY f.ID";
    Statement query = db.prepare(sql.constData());
    bind(query);
    std::size_t rows = 0;
    while (query.step() == SQLITE_ROW) {
        // The text columns Name, Date, FullPath, CDLabel and CustomLable are fetched and
        // discarded, so SQLite produces the same strings a search would read.
        for (int column : {2, 3, 4, 9, 10})
            (void)query.text(column);
        ++rows;
    }
    return rows;
}

double processCpuSeconds()
{
    // This clock counts processor time for every thread of the process.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

long long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Returns the first number after the field's name, in the kB that /proc reports, or 0 if the
    // field or the file is missing.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return 0;
}

void measureQuery(Catalogue& catalogue, const QString& path, const QString& name, const QString& query,
                  const char* likeWhere, const std::function<void(Statement&)>& bind, const QString& target)
{
    std::size_t hits = 0;
    // Five search runs against three scans; hits and rows keep the counts from the last call.
    const double searched = medianSeconds(5, [&] { hits = searchText(&catalogue, query).hits.size(); });
    std::size_t rows = 0;
    const double scanned = medianSeconds(3, [&] { rows = scanRows(path, likeWhere, bind); });
    report(QStringLiteral("%1 (%2 hits)").arg(name).arg(hits), searched * 1000.0, QStringLiteral("ms"), target);
    report(QStringLiteral("  baseline plain SQLite scan, LIKE or column (%1 rows)").arg(rows), scanned * 1000.0, QStringLiteral("ms"));
}

} // namespace

void runQueryBench(const QString& workDirectory)
{
    const QString directory = workDirectory + QStringLiteral("/query");
    QDir().mkpath(directory);
    const QString path = archivePathFor(directory);
    if (!buildQueryCatalogue(path)) {
        std::fprintf(stderr, "could not build the query catalogue\n");
        return;
    }
    QString error;
    auto catalogue = Catalogue::open(path, &error);
    if (!catalogue) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return;
    }

    // The search gets the lowercased word, while the LIKE pattern keeps its capital; SQLite's LIKE
    // ignores ASCII case by default, so both find the 50 rare names.
    measureQuery(*catalogue, path, QStringLiteral("plain term \"%1\"").arg(kRareWord.toLower()), kRareWord.toLower(),
                 "f.Name LIKE ?", [](Statement& q) { q.bind(1, QLatin1Char('%') + kRareWord + QLatin1Char('%')); },
                 QStringLiteral("< 30 ms"));
    measureQuery(*catalogue, path, QStringLiteral("*%1*.dat ext:dat size:>1kb").arg(kSomeWord.toLower()),
                 QStringLiteral("*%1*.dat ext:dat size:>1kb").arg(kSomeWord.toLower()),
                 "f.Name LIKE ? AND f.Type = 1 AND f.Size > 1024",
                 [](Statement& q) { q.bind(1, QLatin1Char('%') + kSomeWord + QStringLiteral("%.dat")); },
                 QStringLiteral("< 50 ms"));
    // 100 * kMb is 104,857,600 bytes, the same limit that size:>100mb gives the search.
    const auto bindHundredMb = [](Statement& q) { q.bind(1, std::int64_t{100 * kMb}); };
    measureQuery(*catalogue, path, QStringLiteral("size:>100mb (index on Size)"), QStringLiteral("size:>100mb"),
                 "f.Type = 1 AND f.Size > ?", bindHundredMb, QStringLiteral("< 150 ms"));
    {
        // What the index costs: its own pages against the rest of the file.
        Statement pages = CatalogueConnection::of(*catalogue).prepare("SELECT SUM(pgsize) FROM dbstat WHERE name = 'FilesBySize'");
        const double fileBytes = static_cast<double>(QFileInfo(path).size());
        // dbstat exists only when SQLite is built with it; otherwise the statement is not valid
        // and this figure is left out. An 8 MB index in a 108 MB file counts as 8 %.
        if (pages.isValid() && pages.step() == SQLITE_ROW) {
            const double indexBytes = static_cast<double>(pages.int64(0));
            report(QStringLiteral("catalogue growth from the Size index"), 100.0 * indexBytes / (fileBytes - indexBytes),
                   QStringLiteral("%"), QStringLiteral("< 10 %"));
        }
    }

    // Peak memory from here on: the kernel's high-water mark is reset first.
    const long long idleKb = statusKb("VmRSS:");
    {
        // Writing 5 to clear_refs resets the kernel's peak resident size (VmHWM) to the current
        // size, so the peak read after the runs covers only the duplicate search.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    std::size_t groups = 0;
    std::vector<double> cpuTimes;
    const double duplicates = medianSeconds(3, [&] {
        const double cpuStart = processCpuSeconds();
        groups = findDuplicates(catalogue.get()).groups.size();
        cpuTimes.push_back(processCpuSeconds() - cpuStart);
    });
    std::sort(cpuTimes.begin(), cpuTimes.end());
    // Each call adds one processor time, so the middle of the sorted list, index 1 of 3, is their
    // median.
    const double duplicatesCpu = cpuTimes[cpuTimes.size() / 2];
    const long long peakKb = statusKb("VmHWM:");
    report(QStringLiteral("duplicates over 1M entries (%1 groups)").arg(groups), duplicates, QStringLiteral("s"),
           QStringLiteral("< 2 s"));
    // On a shared machine the wall time includes waiting for a processor.
    report(QStringLiteral("  processor time (median of the same runs)"), duplicatesCpu, QStringLiteral("s"));
    report(QStringLiteral("  peak memory above idle"), static_cast<double>(peakKb - idleKb) / 1024.0,
           QStringLiteral("MiB"), QStringLiteral("< 200 MiB"));
    // One run only. The unary + on Size stops SQLite using the Size index for that condition, and
    // the rows are stepped through unread.
    const double grouped = medianSeconds(1, [&] {
        Database db;
        if (!db.open(path, SQLITE_OPEN_READONLY))
            return;
        Statement query = db.prepare("SELECT Name, Size, COUNT(*) FROM Files WHERE Type = 1 AND +Size >= 1 "
                                     "GROUP BY Name COLLATE NOCASE, Size HAVING COUNT(*) > 1");
        while (query.step() == SQLITE_ROW) {
        }
    });
    report(QStringLiteral("  baseline SQL GROUP BY name, size"), grouped, QStringLiteral("s"));
}

} // namespace orvandel::bench
