/*
 * Measures adding a synthetic folder through the main window against find -printf over the same
 * tree, including CPU time, peak memory and the longest gap between event-loop turns. runWalkBench
 * makes three window walks of the 100,000-entry volume. It also splits the cost into listing alone
 * and storing alone. runLargeWalkBench makes one walk over a 2,000,000-entry folder that stays in
 * the temp directory between runs. Each bench runs find once first to warm the caches.
 */
#include "WalkBench.h"

#include "BenchSupport.h"
#include "SyntheticVolume.h"

#include "core/catalogue/CatalogueLocation.h"
#include "core/tasks/DiskScan.h"
#include "core/tasks/DiskSource.h"
#include "ui/dialogs/frmInput.h"
#include "ui/kit/Prompter.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orvandel::bench {

namespace {

// The row count each window walk is checked against.
constexpr int kEntries = 100000;

// CPU seconds (user and system) of this process, or of its finished children.
double cpuSeconds(int who)
{
    // who is RUSAGE_SELF or RUSAGE_CHILDREN; the children's figure counts only terminated children
    // that have been waited for. If getrusage fails, the zeroed struct gives 0.
    rusage usage {};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double timeFind(const QString& root, double* cpu = nullptr)
{
    // Children's CPU is cumulative, so the figure is the difference across the three runs divided
    // by three. That is a mean per run, while the returned wall time is the median.
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    const double median = medianSeconds(3, [&] {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {root, QStringLiteral("-printf"), QStringLiteral("%y %s %T@ %p\\n")});
        find.waitForFinished(-1);
    });
    if (cpu)
        *cpu = (cpuSeconds(RUSAGE_CHILDREN) - cpuBefore) / 3;
    return median;
}

// Figures from one walk through the window; rows stays 0 unless the walk added exactly one disk.
struct WindowWalk {
    double seconds = 0;
    double longestTurn = 0;
    double cpu = 0; // CPU seconds of all the process's threads
    long peakAboveIdleKiB = 0;
    std::int64_t rows = 0;
};

// Adds root as a new disk through the window, as Add Drive or Folder does,
// the label dialog answered with Enter as soon as it shows.
WindowWalk walkThroughWindow(const QString& catalogueDir, std::int32_t serial, const QString& root)
{
    SilentPrompter prompter;
    // Wiping the directory makes the window open a new catalogue with no disks.
    QDir(catalogueDir).removeRecursively();
    QDir().mkpath(catalogueDir);
    frmMain window({.archivePath = archivePathFor(catalogueDir), .prompter = &prompter});
    QCoreApplication::processEvents();
    // The disk is described by hand as a found folder whose source is the plain directory walk of
    // root.
    DiskAtPath disk;
    disk.found = true;
    disk.serial = serial;
    disk.volumeLabel = QStringLiteral("BENCH");
    disk.source = directoryWalkSource(root);
    disk.origin = DiskOrigin{OriginKind::Folder, QDir::cleanPath(root), QString()};
    QTimer answer;
    // Polls every millisecond for the modal label dialog and presses Return in its label box. It
    // stops on the first hit, so the key is sent once.
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        if (auto* dialog = qobject_cast<frmInput*>(QApplication::activeModalWidget())) {
            answer.stop();
            QTest::keyClick(dialog->labelBox(), Qt::Key_Return);
        }
    });
    answer.start(1);

    // A zero-interval timer fires once per event-loop turn; the largest
    // gap between firings is the longest the window went unpainted.
    QTimer turns;
    auto lastTurn = Clock::now();
    double longest = 0;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, secondsSince(lastTurn));
        lastTurn = Clock::now();
    });
    turns.start(0);

    WindowWalk walk;
    const long idle = residentKiB("VmRSS:");
    resetPeakResident();
    // Reset here so the window's opening is not counted as a gap.
    lastTurn = Clock::now();
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    const auto start = Clock::now();
    // Both timers can fire during addDisk only if it turns the event loop itself; the answer timer
    // depends on that to close the dialog.
    const bool added = window.addDisk(disk, false);
    walk.seconds = secondsSince(start);
    walk.cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    // The gap from the last firing to the end of the add counts too, so a walk that never turns
    // the loop reports its whole length.
    walk.longestTurn = std::max(longest, secondsSince(lastTurn));
    turns.stop();
    walk.peakAboveIdleKiB = residentKiB("VmHWM:") - idle;
    std::vector<DiskRecord> disks;
    // Rows are read back from the catalogue, so the count checks what was stored, not what was
    // walked.
    if (added && window.conn()->disks(disks) && disks.size() == 1)
        walk.rows = window.conn()->diskEntries(disks.front().cdid)->count();
    return walk;
}

} // namespace

void runWalkBench(const QString& workDirectory)
{
    const QString volume = workDirectory + QStringLiteral("/volume");
    if (!QFile::exists(volume) && !buildSyntheticVolume(volume, kEntries)) {
        std::fprintf(stderr, "could not build the synthetic volume\n");
        return;
    }
    // The result is discarded; this run only fills the page cache, so the timed runs compare warm
    // against warm.
    timeFind(volume); // warm the page cache

    std::vector<double> walkTimes;
    std::vector<double> walkCpu;
    double longestTurn = 0;
    long peakAboveIdle = 0;
    for (int run = 0; run < 3; ++run) {
        const WindowWalk walk =
            walkThroughWindow(workDirectory + QStringLiteral("/walk%1").arg(run), 1000 + run, volume + QLatin1Char('/'));
        walkTimes.push_back(walk.seconds);
        walkCpu.push_back(walk.cpu);
        longestTurn = std::max(longestTurn, walk.longestTurn);
        peakAboveIdle = std::max(peakAboveIdle, walk.peakAboveIdleKiB);
        // A wrong row count is reported, but the run's figures are still used.
        if (walk.rows != kEntries)
            std::fprintf(stderr, "walk stored the wrong number of rows\n");
    }
    // Runs the walker alone with its batches dropped, giving the listing cost without the
    // catalogue.
    const double listingOnly = medianSeconds(3, [&] {
        DiskWalker walker(volume + QLatin1Char('/'));
        walker.walk([](WalkBatch&&) { return true; });
    });
    // The rows are listed beforehand, so that the figure is the storing's own.
    std::vector<double> storingTimes;
    for (int run = 0; run < 3; ++run) {
        // Batches are collected outside the clock, so only the storing is timed.
        std::vector<WalkBatch> batches;
        DiskWalker(volume + QLatin1Char('/')).walk([&](WalkBatch&& batch) {
            batches.push_back(std::move(batch));
            return true;
        });
        const QString directory = workDirectory + QStringLiteral("/storing");
        QDir(directory).removeRecursively();
        QDir().mkpath(directory);
        QString error;
        const QString path = archivePathFor(directory);
        std::unique_ptr<Catalogue> catalogue = Catalogue::createEmpty(path, &error) ? Catalogue::open(path, &error) : nullptr;
        const auto cdid = catalogue ? storeDisk(*catalogue, 900, QStringLiteral("BENCH"), {}) : std::nullopt;
        if (!cdid)
            return;
        // Feeds the saved batches in order and stops as soon as onBatch returns false. Batches are
        // moved out, so each replay works once, which is why they are listed again every run. A
        // default WalkSummary is returned.
        const WalkSource replay = [&](const std::function<bool(WalkBatch&&)>& onBatch) {
            for (WalkBatch& batch : batches)
                if (!onBatch(std::move(batch)))
                    break;
            return WalkSummary();
        };
        const auto start = Clock::now();
        scanIntoCatalogue(*catalogue, *cdid, replay, [](const QString&) {});
        storingTimes.push_back(secondsSince(start));
    }
    // Sorting three values puts the median at index 1.
    std::sort(storingTimes.begin(), storingTimes.end());
    const double storingOnly = storingTimes[1];
    std::sort(walkTimes.begin(), walkTimes.end());
    std::sort(walkCpu.begin(), walkCpu.end());
    const double walk = walkTimes[1];
    double findCpu = 0;
    // findCpu is the per-run mean from this last timing, set against the median walk CPU.
    const double find = timeFind(volume, &findCpu);
    report(QStringLiteral("walk + store 100,000 entries"), walk, QStringLiteral("s"));
    report(QStringLiteral("find -printf over the same tree"), find, QStringLiteral("s"));
    report(QStringLiteral("listing alone, no catalogue (one thread)"), listingOnly, QStringLiteral("s"));
    report(QStringLiteral("storing alone, rows listed beforehand"), storingOnly, QStringLiteral("s"));
    report(QStringLiteral("walk CPU time (all threads) / find CPU time"), walkCpu[1] / findCpu, QStringLiteral("x"));
    report(QStringLiteral("walk / find"), walk / find, QStringLiteral("x"), QStringLiteral("<= 2.0"));
    report(QStringLiteral("walk peak memory above idle"), static_cast<double>(peakAboveIdle) / 1024.0,
           QStringLiteral("MiB"), QStringLiteral("< 50 MiB"));
    report(QStringLiteral("longest gap between event-loop turns"), longestTurn * 1000.0, QStringLiteral("ms"),
           QStringLiteral("< 100 ms"));
}

} // namespace orvandel::bench

namespace orvandel::bench {

void runLargeWalkBench(const QString& workDirectory)
{
    constexpr int kLargeEntries = 2000000;
    // The folder lives in the system temp directory, outside workDirectory, and is kept between
    // runs.
    const QString folder = QDir::tempPath() + QStringLiteral("/orvandel-bench-walk-2m");
    // Made complete or not at all: the mark appears only once every entry is there.
    const QString madeMark = folder + QStringLiteral(".complete");
    // Without the mark, the folder is rebuilt from scratch, which removes any half-made tree an
    // interrupted build left behind.
    if (!QFile::exists(madeMark)) {
        struct statvfs room {};
        const QByteArray parent = QFile::encodeName(QDir::tempPath());
        // Requires 2,100,000 inodes free for unprivileged use and 8 GiB of available space
        // (f_bavail times f_frsize). Otherwise it reports and returns without building.
        if (::statvfs(parent.constData(), &room) != 0 || room.f_favail < kLargeEntries + 100000 ||
            static_cast<double>(room.f_bavail) * static_cast<double>(room.f_frsize) < 8.0 * 1024 * 1024 * 1024) {
            std::fprintf(stderr, "not enough room under %s for a 2,000,000-entry folder (inodes and 8 GiB)\n",
                         parent.constData());
            return;
        }
        std::fprintf(stderr, "making %s once (a few minutes)...\n", qPrintable(folder));
        QDir(folder).removeRecursively();
        if (!buildSyntheticVolume(folder, kLargeEntries)) {
            std::fprintf(stderr, "could not build the 2,000,000-entry folder\n");
            return;
        }
        // Opening for writing creates the empty mark file, which closes when mark leaves scope. If
        // it cannot be made, the bench stops and the next run rebuilds.
        QFile mark(madeMark);
        if (!mark.open(QIODevice::WriteOnly))
            return;
    }
    timeFind(folder); // warm the caches

    // A single walk, so walk.seconds is one run's figure, not a median.
    const WindowWalk walk = walkThroughWindow(workDirectory + QStringLiteral("/walk2m"), 1500, folder + QLatin1Char('/'));
    if (walk.rows != kLargeEntries)
        std::fprintf(stderr, "walk stored the wrong number of rows\n");
    // The 2,000,000-row catalogue is removed before the final find is timed.
    QDir(workDirectory + QStringLiteral("/walk2m")).removeRecursively();
    const double find = timeFind(folder);
    report(QStringLiteral("walk + store 2,000,000 entries"), walk.seconds, QStringLiteral("s"));
    report(QStringLiteral("find -printf over the same tree"), find, QStringLiteral("s"));
    report(QStringLiteral("walk / find (2,000,000 entries)"), walk.seconds / find, QStringLiteral("x"),
           QStringLiteral("<= 2.0"));
    report(QStringLiteral("walk peak memory above idle (2,000,000 entries)"),
           static_cast<double>(walk.peakAboveIdleKiB) / 1024.0, QStringLiteral("MiB"), QStringLiteral("< 100 MiB"));
    report(QStringLiteral("longest gap between event-loop turns"), walk.longestTurn * 1000.0, QStringLiteral("ms"),
           QStringLiteral("< 100 ms"));
}

} // namespace orvandel::bench
