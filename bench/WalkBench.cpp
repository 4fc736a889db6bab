#include "WalkBench.h"

#include "BenchSupport.h"
#include "SyntheticVolume.h"

#include "app/Prompter.h"
#include "app/frmMain.h"
#include "archive/CatalogueLocation.h"
#include "reader/DiskScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel::bench {

namespace {

constexpr int kEntries = 100000;


long residentKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').front().toLong();
    return -1;
}

// Resets the kernel's peak-RSS mark so the walk's own peak can be read.
void resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

double timeFind(const QString& root)
{
    return medianSeconds(3, [&] {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {root, QStringLiteral("-printf"), QStringLiteral("%y %s %T@ %p\\n")});
        find.waitForFinished(-1);
    });
}

} // namespace

void runWalkBench(const QString& workDirectory)
{
    const QString volume = workDirectory + QStringLiteral("/volume");
    if (!QFile::exists(volume) && !buildSyntheticVolume(volume, kEntries)) {
        std::fprintf(stderr, "could not build the synthetic volume\n");
        return;
    }
    timeFind(volume); // warm the page cache

    SilentPrompter prompter;
    std::vector<double> walkTimes;
    double longestTurn = 0;
    long peakAboveIdle = 0;
    for (int run = 0; run < 3; ++run) {
        const QString catalogueDir = workDirectory + QStringLiteral("/walk%1").arg(run);
        QDir(catalogueDir).removeRecursively();
        QDir().mkpath(catalogueDir);
        frmMain window({.archivePath = archivePathFor(catalogueDir), .prompter = &prompter});
        QCoreApplication::processEvents();
        const auto cdid = storeDisk(*window.conn(), 1000 + run, QStringLiteral("BENCH"), {});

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

        const long idle = residentKiB("VmRSS:");
        resetPeakResident();
        lastTurn = Clock::now();
        const auto start = Clock::now();
        window.readDisk(*cdid, volume + QLatin1Char('/'));
        walkTimes.push_back(secondsSince(start));
        longest = std::max(longest, secondsSince(lastTurn));
        turns.stop();
        longestTurn = std::max(longestTurn, longest);
        peakAboveIdle = std::max(peakAboveIdle, residentKiB("VmHWM:") - idle);
        if (window.conn()->diskEntries(*cdid)->count() != kEntries)
            std::fprintf(stderr, "walk stored the wrong number of rows\n");
    }
    const double listingOnly = medianSeconds(3, [&] {
        DiskWalker walker(volume + QLatin1Char('/'));
        walker.walk([](WalkBatch&&) { return true; });
    });
    std::sort(walkTimes.begin(), walkTimes.end());
    const double walk = walkTimes[1];
    const double find = timeFind(volume);
    report(QStringLiteral("walk + store 100,000 entries"), walk, QStringLiteral("s"));
    report(QStringLiteral("find -printf over the same tree"), find, QStringLiteral("s"));
    report(QStringLiteral("listing alone, no catalogue (one thread)"), listingOnly, QStringLiteral("s"));
    report(QStringLiteral("walk / find"), walk / find, QStringLiteral("x"), QStringLiteral("<= 2.0"));
    report(QStringLiteral("walk peak memory above idle"), static_cast<double>(peakAboveIdle) / 1024.0,
           QStringLiteral("MiB"), QStringLiteral("< 50 MiB"));
    report(QStringLiteral("longest gap between event-loop turns"), longestTurn * 1000.0, QStringLiteral("ms"),
           QStringLiteral("< 100 ms"));
}

} // namespace orvandel::bench
