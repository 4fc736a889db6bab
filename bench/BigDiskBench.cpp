/*
 * Benchmarks browsing one very large disk in the real main window, and measures how compact a
 * catalogue file gets. runBigDiskBench builds the 2,000,000-entry disk once into a cache file
 * named by the schema version, then copies it into the work directory. It passes that copy to
 * browseBigDisk, which drives frmMain directly through tree clicks, expansion, search and result
 * clicks, pumping events after each step and timing with the steady clock. Memory figures come
 * from /proc, so they need Linux. Last, reportBytesPerEntry compacts the separate 1,000,000-entry
 * browse catalogue and splits its size over tables and indexes.
 */
#include "BigDiskBench.h"

#include "BenchSupport.h"
#include "SyntheticCatalogue.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/catalogue/EntryWriter.h"
#include "core/catalogue/Schema.h"
#include "ui/main/frmMain.h"
#include "ui/models/DiskTree.h"
#include "ui/models/ResultListModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>

namespace orvandel::bench {

namespace {

// The cap on rows in the built disk, including the fixed top entries; the breadth-first fill stops
// exactly at this number.
constexpr int kBigDiskEntries = 2000000;
constexpr int kWideFolderEntries = 5000;
constexpr int kChainDepth = 29; // folders below the top; the deepest entry is 30 levels down
// The reveal target sits in chainFolder(24), so its path has 25 components.
constexpr int kRevealDepth = 25;

// This folder holds 5,000 files directly. The expand benchmark finds its node as the disk key plus
// this path.
const QString kWideFolder = QStringLiteral("\\Größter Ordner");

// The deepest folders: \Tiefe 1\Tiefe 2\...
QString chainFolder(int depth)
{
    QString path;
    for (int level = 1; level <= depth; ++level)
        path += QStringLiteral("\\Tiefe %1 ü").arg(level);
    return path;
}

QString revealTarget()
{
    return chainFolder(kRevealDepth - 1) + QStringLiteral("\\Zielgenau Ωmega.txt");
}

// A small deterministic generator, so every build gives the same disk.
struct Sequence {
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    // Shifts and XORs the 64-bit state in place and returns bits 11 to 42 of the new state. The
    // fixed start state makes the sequence, and so the disk, the same on every build.
    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 11);
    }
};

const QStringList kWords{QStringLiteral("Urlaub"),  QStringLiteral("Fête"),    QStringLiteral("Ørsted"),
                         QStringLiteral("ноты"),    QStringLiteral("写真"),    QStringLiteral("Quelle"),
                         QStringLiteral("Ärger"),   QStringLiteral("señal"),   QStringLiteral("Daten"),
                         QStringLiteral("Ελλάδα")};

// Breadth-first, as a walk stores a disk: a folder's entries, then the
// folders found in it, until the disk holds kBigDiskEntries rows.
bool buildBigDisk(const QString& path)
{
    // The disk is built under a .part name and renamed only at the end, so an interrupted build
    // never leaves a file at path, whose existence marks the cache as done.
    const QString scratch = path + QStringLiteral(".part");
    QFile::remove(scratch);
    QString error;
    if (!Catalogue::createEmpty(scratch, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    {
        auto catalogue = Catalogue::open(scratch, &error);
        if (!catalogue)
            return false;
        const auto cdid = catalogue->addDisk(20260001, QStringLiteral("GROSS"), QStringLiteral("Sicherung"));
        if (!cdid)
            return false;
        auto writer = EntryWriter::forDisk(*catalogue, *cdid);
        if (!writer)
            return false;
        Sequence random;
        int stored = 0;
        bool ok = true;
        // Stores one entry, taking its name from the last path component. The stored counter
        // drives the made-up date and a commit every 50,000 entries. Once ok turns false, later
        // adds and commits are skipped.
        auto add = [&](const QString& fullPath, EntryType type) {
            NewEntry entry;
            entry.fullPath = fullPath;
            entry.name = fullPath.mid(fullPath.lastIndexOf(QLatin1Char('\\')) + 1);
            entry.date = QStringLiteral("2019-%1-%2 10:%3:00")
                             .arg(1 + stored % 12, 2, 10, QLatin1Char('0'))
                             .arg(1 + stored % 28, 2, 10, QLatin1Char('0'))
                             .arg(stored % 60, 2, 10, QLatin1Char('0'));
            entry.type = type;
            entry.size = type == EntryType::File ? 1000 + random.next() % 5000000 : 0;
            ok = ok && writer->add(entry);
            if (++stored % 50000 == 0)
                ok = ok && writer->commit();
        };
        struct Folder {
            QString path;
            int depth;
        };
        std::deque<Folder> pending;
        // The top: the wide folder, the start of the deep chain, and folders to fill.
        add(kWideFolder, EntryType::Directory);
        // Only the first chain folder is added at the top; the loop below adds the rest of the
        // chain, outside the breadth-first queue.
        add(chainFolder(1), EntryType::Directory);
        // Adds 28 folders to fill, such as "\Urlaub 0" and "\Fête 1", each queued at depth 1.
        for (int i = 0; i < 28; ++i) {
            const QString folder = QStringLiteral("\\%1 %2").arg(kWords[i % kWords.size()]).arg(i);
            add(folder, EntryType::Directory);
            pending.push_back({folder, 1});
        }
        for (int i = 0; i < 10; ++i)
            add(QStringLiteral("\\liesmich %1.txt").arg(i), EntryType::File);
        for (int i = 0; i < kWideFolderEntries; ++i)
            add(kWideFolder + QStringLiteral("\\%1 Stück %2.dat").arg(kWords[i % kWords.size()]).arg(i),
                EntryType::File);
        // Each pass adds the next chain folder and four files into the current one. At depth 24
        // the reveal target also goes into chainFolder(24).
        for (int depth = 1; depth < kChainDepth; ++depth) {
            add(chainFolder(depth + 1), EntryType::Directory);
            for (int i = 0; i < 4; ++i)
                add(chainFolder(depth) + QStringLiteral("\\Blatt %1 é.txt").arg(i), EntryType::File);
            if (depth == kRevealDepth - 1)
                add(revealTarget(), EntryType::File);
        }
        for (int i = 0; i < 5; ++i)
            add(chainFolder(kChainDepth) + QStringLiteral("\\Boden %1.txt").arg(i), EntryType::File);

        // Queue order makes the fill breadth-first: each popped folder gets all its entries at
        // once, and the subfolders made here wait behind every folder already queued.
        while (ok && stored < kBigDiskEntries && !pending.empty()) {
            const Folder folder = pending.front();
            pending.pop_front();
            // Mostly tens to hundreds of entries, now and then thousands.
            const std::uint32_t roll = random.next() % 100;
            // Nine rolls in ten give 5 to 304 entries, the rest 300 to 5,000. The count is then
            // cut down to whatever remains of the 2,000,000.
            int entries = roll < 90 ? 5 + static_cast<int>(random.next() % 300)
                                    : 300 + static_cast<int>(random.next() % 4701);
            entries = std::min(entries, kBigDiskEntries - stored);
            // About one entry in twelve becomes a subfolder, with at least one, while the folder
            // is less than 12 levels deep; from depth 12 on there are only files. For example, 120
            // entries at depth 3 give 10 folders and 110 files.
            const int folders = folder.depth < 12 ? std::max(1, entries / 12) : 0;
            for (int i = 0; i < entries && ok; ++i) {
                const QString name = QStringLiteral("%1 %2 %3").arg(kWords[(i + folder.depth) % kWords.size()]).arg(i).arg(
                    kWords[random.next() % kWords.size()]);
                if (i < folders) {
                    const QString child = folder.path + QLatin1Char('\\') + name;
                    add(child, EntryType::Directory);
                    pending.push_back({child, folder.depth + 1});
                } else {
                    add(folder.path + QLatin1Char('\\') + name + QStringLiteral(".bin"), EntryType::File);
                }
            }
        }
        // A last commit covers the rows added after the last multiple of 50,000. Any failure is
        // reported with the writer's last error.
        ok = ok && writer->commit(true);
        if (!ok) {
            std::fprintf(stderr, "could not store the big disk: %s\n", qPrintable(writer->lastError()));
            return false;
        }
    }
    QFile::remove(path);
    return QFile::rename(scratch, path);
}

// Resident and peak memory of this process in KiB (Linux).
std::int64_t statusField(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QString loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll().trimmed()) : QString();
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void browseBigDisk(const QString& path)
{
    SilentPrompter prompter;
    // The window opens the copy with a prompter that answers no to every question, and one event
    // pass lets it fill its disk tree.
    frmMain window({.archivePath = path, .prompter = &prompter});
    QCoreApplication::processEvents();
    QTreeWidgetItem* disk = window.diskTree()->topLevelItemCount() > 0 ? window.diskTree()->topLevelItem(0) : nullptr;
    if (!disk) {
        std::fprintf(stderr, "the big disk is not in the tree\n");
        return;
    }
    // Nodes are looked up again by this key after each refreshDisks, because that call unloads the
    // tree.
    const QString diskKey = DiskTree::key(disk);

    std::vector<double> opens;
    std::int64_t extraKiB = 0;
    for (int run = 0; run < 3; ++run) {
        window.refreshDisks(); // unloads the previous run's tree, outside the timing
        QCoreApplication::processEvents();
        QTreeWidgetItem* node = window.diskTree()->node(diskKey);
        // Idle resident memory is read just before the peak reset, so VmHWM minus this value is
        // what the click added.
        const std::int64_t idle = statusField("VmRSS");
        resetPeakMemory();
        const auto clicked = Clock::now();
        // A simulated left click at the centre of the disk's row opens the disk. The timing runs
        // until the following event pass has finished.
        window.onTreeMousePress(Qt::LeftButton, window.diskTree()->visualItemRect(node).center());
        QCoreApplication::processEvents();
        opens.push_back(secondsSince(clicked));
        // A node left collapsed counts as a failure, and so does a non-empty status line.
        if (!node->isExpanded() || !window.statusLine()->text().isEmpty())
            std::fprintf(stderr, "the disk did not open\n");
        extraKiB = std::max(extraKiB, statusField("VmHWM") - idle);
    }
    std::sort(opens.begin(), opens.end());
    report(QStringLiteral("open the 2,000,000-entry disk (click to shown)"), opens[1] * 1000, QStringLiteral("ms"),
           QStringLiteral("< 100 ms"));
    report(QStringLiteral("peak memory above idle while opening"), static_cast<double>(extraKiB) / 1024.0,
           QStringLiteral("MiB"), QStringLiteral("< 50 MiB"));
    report(QStringLiteral("top-level nodes"), window.diskTree()->node(diskKey)->childCount(), QString());

    // The machine may be shared: the best and the median of several runs,
    // and the thread's own processor time, which waiting for a core does not
    // inflate.
    std::vector<double> expands;
    std::vector<double> expandCpu;
    int wideChildren = 0;
    // Each run reopens the disk outside the timing, then times only the expansion of the
    // 5,000-entry folder.
    for (int run = 0; run < 9; ++run) {
        window.refreshDisks();
        QCoreApplication::processEvents();
        QTreeWidgetItem* node = window.diskTree()->node(diskKey);
        window.onTreeMousePress(Qt::LeftButton, window.diskTree()->visualItemRect(node).center());
        QCoreApplication::processEvents();
        // Tree keys are the disk key followed by the backslash path, so this finds the wide
        // folder's node.
        QTreeWidgetItem* wide = window.diskTree()->node(diskKey + kWideFolder);
        if (!wide) {
            std::fprintf(stderr, "the wide folder has no node\n");
            return;
        }
        const double cpuStart = threadCpuSeconds();
        const auto start = Clock::now();
        wide->setExpanded(true);
        QCoreApplication::processEvents();
        expands.push_back(secondsSince(start));
        expandCpu.push_back(threadCpuSeconds() - cpuStart);
        wideChildren = wide->childCount();
        if (qEnvironmentVariableIsSet("ORVANDEL_BENCH_EACH"))
            std::printf("  run %d: %.1f ms, %.1f ms processor\n", run, expands.back() * 1000, expandCpu.back() * 1000);
    }
    std::sort(expands.begin(), expands.end());
    std::sort(expandCpu.begin(), expandCpu.end());
    // Index 4 of nine sorted times is the median. wideChildren is the child count from the last
    // run.
    report(QStringLiteral("expand a folder of %1 entries (median of 9)").arg(wideChildren),
           expands[expands.size() / 2] * 1000, QStringLiteral("ms"), QStringLiteral("< 50 ms"));
    report(QStringLiteral("  best of 9"), expands.front() * 1000, QStringLiteral("ms"));
    report(QStringLiteral("  processor time of the window's thread, median"), expandCpu[expandCpu.size() / 2] * 1000,
           QStringLiteral("ms"));

    // A result 25 levels down: found by a search, then clicked in the list.
    window.searchBox()->setText(QStringLiteral("Zielgenau"));
    window.find();
    QCoreApplication::processEvents();
    // Exactly one hit is required, because the reveal below clicks result row 0 and checks that it
    // is the target.
    if (window.resultModel()->count() != 1) {
        std::fprintf(stderr, "the deep result was not found (%d hits)\n", window.resultModel()->count());
        return;
    }
    std::vector<double> reveals;
    bool revealed = false;
    // Each run opens the disk first, so the timing covers only the result click. The revealed flag
    // keeps the outcome of the last run.
    for (int run = 0; run < 3; ++run) {
        window.refreshDisks();
        QCoreApplication::processEvents();
        QTreeWidgetItem* node = window.diskTree()->node(diskKey);
        window.onTreeMousePress(Qt::LeftButton, window.diskTree()->visualItemRect(node).center());
        QCoreApplication::processEvents();
        const auto start = Clock::now();
        window.onResultClick(0);
        QCoreApplication::processEvents();
        reveals.push_back(secondsSince(start));
        const QTreeWidgetItem* current = window.diskTree()->currentItem();
        // The reveal succeeded when the tree's current item has the target's key: the disk key
        // plus the path 25 levels down.
        revealed = current && DiskTree::key(current) == diskKey + revealTarget();
    }
    std::sort(reveals.begin(), reveals.end());
    report(QStringLiteral("reveal a result %1 levels deep%2").arg(kRevealDepth).arg(revealed ? "" : " (NOT SHOWN)"),
           reveals[1] * 1000, QStringLiteral("ms"), QStringLiteral("< 50 ms"));
    // The same with the disk not opened yet: the click opens it as well.
    {
        // A single run: refreshDisks leaves the disk unloaded, so this one click both opens the
        // disk and reveals the result.
        window.refreshDisks();
        QCoreApplication::processEvents();
        const auto start = Clock::now();
        window.onResultClick(0);
        QCoreApplication::processEvents();
        report(QStringLiteral("reveal it with its disk not yet open"), secondsSince(start) * 1000, QStringLiteral("ms"));
    }
}

// The file's bytes per entry once compacted, and the share of each table
// and index, from the engine's own page statistics.
void reportBytesPerEntry(const QString& path, const QString& workDirectory)
{
    const QString compacted = workDirectory + QStringLiteral("/compacted.mdb");
    QFile::remove(compacted);
    std::int64_t entries = 0;
    {
        Database db;
        if (!db.open(path, SQLITE_OPEN_READONLY))
            return;
        {
            // The count statement finishes in its own block before VACUUM INTO runs on the same
            // connection.
            Statement count = db.prepare("SELECT COUNT(*) FROM Files");
            if (count.step() == SQLITE_ROW)
                entries = count.int64(0);
        }
        // VACUUM INTO writes a fully compacted copy of the database to the bound file name and
        // leaves the source untouched.
        Statement vacuum = db.prepare("VACUUM INTO ?");
        vacuum.bind(1, compacted);
        if (!vacuum.run()) {
            std::fprintf(stderr, "could not compact: %s\n", qPrintable(db.errorMessage()));
            return;
        }
    }
    // With no rows there is no figure, which also keeps the divisions below from dividing by zero.
    if (entries == 0)
        return;
    report(QStringLiteral("bytes per entry, compacted, every index included"),
           static_cast<double>(QFileInfo(compacted).size()) / static_cast<double>(entries), QStringLiteral("B"),
           QStringLiteral("<= 100"));
    Database db;
    if (!db.open(compacted, SQLITE_OPEN_READONLY))
        return;
    // dbstat is SQLite's page-statistics virtual table. Summing pgsize by name gives each table's
    // and index's bytes, largest first, and each sum is then divided by the entry count. Preparing
    // fails when the table is absent.
    Statement parts = db.prepare("SELECT name, SUM(pgsize) FROM dbstat GROUP BY name ORDER BY 2 DESC");
    if (!parts.isValid()) {
        std::fprintf(stderr, "no page statistics in this SQLite build\n");
        return;
    }
    while (parts.step() == SQLITE_ROW)
        report(QStringLiteral("  of which %1").arg(parts.text(0)),
               static_cast<double>(parts.int64(1)) / static_cast<double>(entries), QStringLiteral("B"));
    QFile::remove(compacted);
}

} // namespace

void runBigDiskBench(const QString& workDirectory)
{
    std::printf("load average at start: %s\n", qPrintable(loadAverage()));
    // Built once per layout version; later runs reuse it.
    const QString cache = QStringLiteral("/tmp/orvandel-bench-cache");
    QDir().mkpath(cache);
    // The file name carries kSchemaVersion, so a schema change produces a new cache file and older
    // ones are ignored.
    const QString bigPath = cache + QStringLiteral("/bigdisk-v%1.mdb").arg(kSchemaVersion);
    if (!QFileInfo::exists(bigPath)) {
        const auto start = Clock::now();
        if (!buildBigDisk(bigPath)) {
            std::fprintf(stderr, "could not build the big disk\n");
            return;
        }
        report(QStringLiteral("build the 2,000,000-entry disk"), secondsSince(start), QStringLiteral("s"));
    }
    // The window works on a copy: opening it may write (its journal).
    const QString dir = workDirectory + QStringLiteral("/bigdisk");
    QDir().mkpath(dir);
    // A fresh copy is made on each run, so nothing the window writes reaches the cached file.
    const QString path = archivePathFor(dir);
    QFile::remove(path);
    QFile::copy(bigPath, path);
    browseBigDisk(path);

    // The browse benchmark's catalogue: 500 disks, 1,000,000 entries.
    const QString searchPath = cache + QStringLiteral("/browse-v%1.mdb").arg(kSchemaVersion);
    if (!QFileInfo::exists(searchPath)) {
        // The middle disks get 900,000 / 499 = 1,803 entries each and the first gets 100,000. The
        // last takes the remainder, 900,000 − 498 × 1,803 = 2,106, for a total of exactly
        // 1,000,000.
        std::vector<int> sizes(500, (1000000 - 100000) / 499);
        sizes[0] = 100000;
        sizes[499] = 1000000 - 100000 - 498 * sizes[1];
        if (!buildSyntheticCatalogue(searchPath, sizes)) {
            std::fprintf(stderr, "could not build the 1,000,000-entry catalogue\n");
            return;
        }
    }
    reportBytesPerEntry(searchPath, dir);
    std::printf("load average at end: %s\n", qPrintable(loadAverage()));
}

} // namespace orvandel::bench
