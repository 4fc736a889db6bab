/*
 * Compares the catalogue's search with plocate on two large generated catalogues, and measures
 * search, sorting and memory in the real main window. runBigSearchBench goes through the 1M and
 * 20M sets. For each set, prepare builds the catalogue and its plocate index into a cache folder
 * once, marking a finished build with a shape text. compareWithLocate times the command-line
 * search and plocate as whole processes, once before and once after measureWindow. measureWindow
 * times start-up, a selective search, and a broad search with its first visible hits, CPU time and
 * memory, followed by two full sorts. Memory figures are read from /proc, so the run needs Linux.
 */
#include "BigSearchBench.h"

#include "BenchSupport.h"
#include "BigCatalogue.h"

#include "core/catalogue/CatalogueLocation.h"
#include "ui/main/frmMain.h"
#include "ui/models/ResultListModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <sys/resource.h>

namespace orvandel::bench {

namespace {

// One benchmark catalogue: a name that also names its cache subfolder, its shape, and the file
// paths that prepare fills in.
struct BigSet {
    QString name;
    BigCatalogueShape shape;
    QString archive;
    QString locateIndex;
};

QString cacheFolder()
{
    const QString configured = qEnvironmentVariable("ORVANDEL_BIG_CACHE");
    return configured.isEmpty() ? QStringLiteral("/tmp/orvandel-bench-big") : configured;
}

QString shapeText(BigCatalogueShape shape)
{
    // The marker text, for example "200 disks x 5000 entries v1". Changing its wording makes every
    // cached set rebuild.
    return QStringLiteral("%1 disks x %2 entries v1").arg(shape.disks).arg(shape.entriesPerDisk);
}

// The catalogue and its locate index, built when the cache does not hold
// them for this shape yet. A marker written last tells a finished build
// from one cut short.
bool prepare(BigSet& set)
{
    const QString folder = cacheFolder() + QLatin1Char('/') + set.name;
    QDir().mkpath(folder);
    set.archive = archivePathFor(folder);
    set.locateIndex = folder + QStringLiteral("/names.plocate");
    const QString marker = folder + QStringLiteral("/ready");
    QFile ready(marker);
    // The cache is reused only when the marker holds this exact shape text and both files exist.
    // Otherwise the marker is deleted before building, so a build cut short leaves no marker and
    // is redone next time.
    if (ready.open(QIODevice::ReadOnly) && QString::fromUtf8(ready.readAll()) == shapeText(set.shape) &&
        QFileInfo::exists(set.archive) && QFileInfo::exists(set.locateIndex))
        return true;
    ready.close();
    QFile::remove(marker);

    const QString names = folder + QStringLiteral("/names.txt");
    const auto start = Clock::now();
    QString error;
    if (!buildBigCatalogue(set.archive, names, set.shape, &error)) {
        std::fprintf(stderr, "could not build the %s catalogue: %s\n", qPrintable(set.name), qPrintable(error));
        return false;
    }
    report(QStringLiteral("build %1 catalogue (%2)").arg(set.name, shapeText(set.shape)), secondsSince(start),
           QStringLiteral("s"));
    const auto locateStart = Clock::now();
    const QString builder = QStandardPaths::findExecutable(QStringLiteral("plocate-build"),
                                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (builder.isEmpty()) {
        std::fprintf(stderr, "plocate-build is missing (scripts/deps.sh test installs it)\n");
        return false;
    }
    QProcess build;
    build.start(builder, {QStringLiteral("-p"), QStringLiteral("-l"), QStringLiteral("no"), names, set.locateIndex});
    if (!build.waitForFinished(-1) || build.exitCode() != 0) {
        std::fprintf(stderr, "plocate-build failed: %s\n", build.readAllStandardError().constData());
        return false;
    }
    // The names list is only input for plocate-build, so it is deleted once the index build
    // succeeds.
    QFile::remove(names);
    report(QStringLiteral("  build its plocate index"), secondsSince(locateStart), QStringLiteral("s"));
    // The marker is written last, after both builds have succeeded.
    if (!ready.open(QIODevice::WriteOnly))
        return false;
    ready.write(shapeText(set.shape).toUtf8());
    return true;
}

// Unlike residentKiB, this returns 0 rather than -1 when the file or the field is missing. Callers
// pass the colon as part of the field.
long long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The peak of the process's private memory while a search runs. The
// search reads the catalogue through a memory map, and the mapped pages
// count as resident but are the system's file cache, shared and dropped at
// will; the kernel keeps a peak of resident memory only, so private memory
// is sampled.
class PrivatePeak {
public:
    // Sampling starts at construction: a thread reads RssAnon every 2 ms and keeps the largest
    // value seen.
    PrivatePeak()
    {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                m_peakKb = std::max(m_peakKb.load(), statusKb("RssAnon:"));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~PrivatePeak() { stop(); }
    PrivatePeak(const PrivatePeak&) = delete;
    PrivatePeak& operator=(const PrivatePeak&) = delete;
    // Stops and joins the sampler, then returns its peak or a final reading, whichever is larger.
    // A second call, such as the one from the destructor, finds the thread already joined.
    long long stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return std::max(m_peakKb.load(), statusKb("RssAnon:"));
    }

private:
    std::atomic<bool> m_stop{false};
    // Only the sampler thread writes this until the join; stop reads it afterwards.
    std::atomic<long long> m_peakKb{0};
    std::thread m_thread;
};

void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QString loadText()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

// CPU seconds the calling thread has used: on a busy machine the wall time
// also counts the turns other processes take.
double threadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    // Adds user and system time, summing seconds and microseconds separately. For example, 1 s
    // 600,000 µs plus 0 s 500,000 µs gives 1 + 1.1 = 2.1 s.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall time of a whole process, its output thrown away.
double processSeconds(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Output goes to the null device, so the timing covers only starting, running and ending the
    // process.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const auto start = Clock::now();
    process.start(program, arguments);
    process.waitForFinished(-1);
    return secondsSince(start);
}

int countLines(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    // Hits are counted as output lines, one per path.
    return static_cast<int>(process.readAllStandardOutput().count('\n'));
}

void compareWithLocate(const BigSet& set, const QString& term)
{
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/orvandel-cli");
    const QString locate = QStandardPaths::findExecutable(QStringLiteral("plocate"));
    if (locate.isEmpty() || !QFileInfo::exists(cli)) {
        std::fprintf(stderr, "plocate or orvandel-cli is missing\n");
        return;
    }
    const QStringList cliArguments{QStringLiteral("--archive"), set.archive, QStringLiteral("search"), term};
    const QStringList locateArguments{QStringLiteral("-d"), set.locateIndex, QStringLiteral("-i"), QStringLiteral("-b"),
                                      term};
    // Hit counts come from separate runs outside the timing.
    const int cliHits = countLines(cli, cliArguments);
    const int locateHits = countLines(locate, locateArguments);
    // Alternating runs share whatever the machine is doing meanwhile.
    constexpr int kRuns = 11;
    std::vector<double> cliTimes;
    std::vector<double> locateTimes;
    // The two programs alternate on each run. Of the 11 sorted times, index 5 is the median.
    for (int run = 0; run < kRuns; ++run) {
        cliTimes.push_back(processSeconds(cli, cliArguments));
        locateTimes.push_back(processSeconds(locate, locateArguments));
    }
    std::sort(cliTimes.begin(), cliTimes.end());
    std::sort(locateTimes.begin(), locateTimes.end());
    const double cliMedian = cliTimes[kRuns / 2];
    const double locateMedian = locateTimes[kRuns / 2];
    report(QStringLiteral("orvandel-cli search %1, %2 (%3 hits)").arg(term, set.name).arg(cliHits), cliMedian * 1000.0,
           QStringLiteral("ms"));
    report(QStringLiteral("  baseline plocate -i -b (%1 hits)").arg(locateHits), locateMedian * 1000.0,
           QStringLiteral("ms"));
    report(QStringLiteral("  ratio to plocate"), cliMedian / locateMedian, QStringLiteral("x"), QStringLiteral("<= 2.0"));
}

void measureWindow(const BigSet& set)
{
    SilentPrompter prompter;
    std::vector<double> startups;
    // Each run builds, shows and processes events for a fresh window, which is destroyed at the
    // end of the iteration. startups[1] is the median of the three runs.
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        frmMain window({.archivePath = set.archive, .prompter = &prompter});
        window.show();
        QCoreApplication::processEvents();
        startups.push_back(secondsSince(start));
    }
    std::sort(startups.begin(), startups.end());
    report(QStringLiteral("start-up to a usable window, %1").arg(set.name), startups[1], QStringLiteral("s"),
           QStringLiteral("< 0.3 s"));

    frmMain window({.archivePath = set.archive, .prompter = &prompter});
    window.show();
    QCoreApplication::processEvents();
    const auto search = [&](const QString& term) {
        window.searchBox()->setText(term);
        window.find();
    };
    search(kBigRareWord.toLower()); // the first run warms the file's pages
    // The median of five runs after the warm-up. The reported hit count is the one from the last
    // run.
    const double selective = medianSeconds(5, [&] { search(kBigRareWord.toLower()); });
    report(QStringLiteral("selective search in the window, %1 (%2 hits)").arg(set.name).arg(window.resultModel()->count()),
           selective * 1000.0, QStringLiteral("ms"), QStringLiteral("< 30 ms"));

    search(QStringLiteral("zzzzzz")); // an empty list first
    // Idle figures are taken with the result list empty, so the differences below are what the
    // broad search adds.
    const long long idleKb = statusKb("VmRSS:");
    const long long idlePrivateKb = statusKb("RssAnon:");
    resetPeakMemory();
    PrivatePeak privatePeak;
    ResultListModel* model = window.resultModel();
    double firstShown = -1;
    auto start = Clock::now();
    // Whichever comes first, inserted rows or a reset that leaves rows, records the time to the
    // first visible hits. firstShown stays -1 if neither happens.
    const auto seen = QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [&] {
        if (firstShown < 0)
            firstShown = secondsSince(start);
    });
    const auto reset = QObject::connect(model, &QAbstractItemModel::modelReset, model, [&] {
        if (firstShown < 0 && model->rowCount() > 0)
            firstShown = secondsSince(start);
    });
    // start is set again just before the search, so connecting the signals and starting the
    // sampler are not counted.
    start = Clock::now();
    double cpu = threadCpuSeconds();
    // all is the wall time until find returns.
    search(kBigBroadWord.toLower());
    const double all = secondsSince(start);
    const double allCpu = threadCpuSeconds() - cpu;
    // VmHWM includes the catalogue's mapped file pages, so it is reported only as a secondary
    // figure. The sampled private peak is the one held to the target.
    const long long peakKb = statusKb("VmHWM:");
    const long long peakPrivateKb = privatePeak.stop();
    QObject::disconnect(seen);
    QObject::disconnect(reset);
    const int hits = model->count();
    report(QStringLiteral("broad search %1 (%2 hits): first hits shown").arg(set.name).arg(hits), firstShown,
           QStringLiteral("s"), QStringLiteral("< 0.2 s"));
    report(QStringLiteral("  all counted"), all, QStringLiteral("s"), QStringLiteral("< 3 s"));
    report(QStringLiteral("    of this CPU time of the window's thread"), allCpu, QStringLiteral("s"));
    // Reports a value of 0 with the status line's text in the target column, so the line simply
    // shows that text.
    report(QStringLiteral("  status line"), 0, {}, window.statusLine()->text());
    report(QStringLiteral("  peak memory above idle (private)"), static_cast<double>(peakPrivateKb - idlePrivateKb) / 1024.0,
           QStringLiteral("MiB"), QStringLiteral("< 150 MiB"));
    report(QStringLiteral("    resident, with the catalogue's mapped pages"), static_cast<double>(peakKb - idleKb) / 1024.0,
           QStringLiteral("MiB"));
    // Sorting every hit by a column reads each one's key once.
    start = Clock::now();
    cpu = threadCpuSeconds();
    model->sort(ResultListModel::SizeColumn, Qt::DescendingOrder);
    report(QStringLiteral("  sort all hits by size"), secondsSince(start), QStringLiteral("s"));
    report(QStringLiteral("    of this CPU time of the window's thread"), threadCpuSeconds() - cpu, QStringLiteral("s"));
    start = Clock::now();
    cpu = threadCpuSeconds();
    model->sort(ResultListModel::NameColumn, Qt::AscendingOrder);
    report(QStringLiteral("  sort all hits by name"), secondsSince(start), QStringLiteral("s"));
    report(QStringLiteral("    of this CPU time of the window's thread"), threadCpuSeconds() - cpu, QStringLiteral("s"));
    model->sort(-1);
}

} // namespace

void runBigSearchBench(const QString&)
{
    std::printf("load average at the start: %s\n", qPrintable(loadText()));
    // The 1M set is 200 disks of 5,000 entries, and the 20M set is 4,000 disks of 5,000.
    BigSet sets[] = {{QStringLiteral("1M"), {200, 5000}, {}, {}}, {QStringLiteral("20M"), {4000, 5000}, {}, {}}};
    // Setting ORVANDEL_BIG_ONLY to a set's name runs only that set.
    const QString only = qEnvironmentVariable("ORVANDEL_BIG_ONLY");
    for (BigSet& set : sets) {
        if (!only.isEmpty() && only != set.name)
            continue;
        // A failed preparation ends the whole run, skipping any later set.
        if (!prepare(set))
            return;
        compareWithLocate(set, kBigRareWord.toLower());
        measureWindow(set);
        // The comparison is repeated after the window measurements, with whatever those left in
        // the file cache.
        compareWithLocate(set, kBigRareWord.toLower());
        std::printf("load average: %s\n", qPrintable(loadText()));
    }
}

} // namespace orvandel::bench
