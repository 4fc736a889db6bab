/*
 * Times rescanning a 100,000-entry synthetic volume with one file in a hundred changed against
 * adding it fresh, and adding it as a folder against find -printf. Each of three runs opens a
 * fresh catalogue in its own directory and adds the volume. It then grows a fixed set of files by
 * a byte, rescans, and shrinks them back, so the volume on disk ends each run as it began. The
 * medians of the runs are reported along with the rescan's peak resident memory above idle.
 */
#include "RescanBench.h"

#include "BenchSupport.h"
#include "SyntheticVolume.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/drives/FolderIdentity.h"
#include "core/tasks/DiskRescan.h"
#include "core/tasks/DiskScan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace orvandel::bench {

namespace {

// The volume is built with this count only when its directory is missing, so a volume left by an
// earlier run is reused at whatever size it has.
constexpr int kEntries = 100000;

// Wipes and recreates directory, then creates an empty catalogue at its archive path and opens it.
// It returns nullptr if creation fails and otherwise whatever open gives, so callers check for
// null.
std::unique_ptr<Catalogue> freshCatalogue(const QString& directory)
{
    QDir(directory).removeRecursively();
    QDir().mkpath(directory);
    const QString path = archivePathFor(directory);
    QString error;
    if (!Catalogue::createEmpty(path, &error))
        return nullptr;
    return Catalogue::open(path, &error);
}

// Adds the volume as a new disk; the seconds it took, or -1.
double timeAdd(Catalogue& catalogue, std::int32_t serial, const QString& root, QString* cdid)
{
    // The clock starts before storeDisk, so the figure covers making the disk record as well as
    // the walk and the store.
    const auto start = Clock::now();
    const auto stored = storeDisk(catalogue, serial, QStringLiteral("BENCH"), {});
    if (!stored)
        return -1;
    const ScanResult result = scanIntoCatalogue(catalogue, *stored, root, [](const QString&) {});
    // A non-empty writeError counts as failure. cdid is written only past this check, so a -1
    // return leaves it untouched.
    if (!result.writeError.isEmpty())
        return -1;
    *cdid = *stored;
    return secondsSince(start);
}

// Grows every hundredth file by a byte, or gives it back its size.
void toggleOnePercent(const std::vector<QString>& files, bool grow)
{
    // The caller picks the files to change. An unopenable file is skipped silently. Shrinking
    // takes a byte off the current size, so it assumes the same files were grown first.
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            continue;
        file.resize(grow ? file.size() + 1 : file.size() - 1);
    }
}

// Takes a copy so the caller's order is kept. With three values it returns the middle one, at
// index 1; with an even count it returns the upper of the two middle ones. The vector must not be
// empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

void runRescanBench(const QString& workDirectory)
{
    const QString volume = workDirectory + QStringLiteral("/volume");
    if (!QFile::exists(volume) && !buildSyntheticVolume(volume, kEntries)) {
        std::fprintf(stderr, "could not build the synthetic volume\n");
        return;
    }
    const QString root = volume + QLatin1Char('/');
    // Holds every hundredth path of the sorted file list. A volume of 1,000 directories and 99,000
    // files gives indices 0, 100, …, 98,900, which is 990 files.
    std::vector<QString> changing;
    {
        std::vector<QString> files;
        QDirIterator it(volume, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.push_back(it.next());
        // Sorting makes the chosen files the same in every run, whatever order QDirIterator
        // returns entries in.
        std::sort(files.begin(), files.end());
        for (std::size_t i = 0; i < files.size(); i += 100)
            changing.push_back(files[i]);
    }

    std::vector<double> adds;
    std::vector<double> rescans;
    long peakAboveIdle = 0;
    std::int64_t changed = 0;
    for (int run = 0; run < 3; ++run) {
        auto catalogue = freshCatalogue(workDirectory + QStringLiteral("/rescan%1").arg(run));
        QString cdid;
        // The comma operator records the add time before the check reads adds.back(), so a failed
        // add's -1 is what the check sees. Each run uses its own serial, 2000 plus the run.
        if (!catalogue || (adds.emplace_back(timeAdd(*catalogue, 2000 + run, root, &cdid)), adds.back() < 0)) {
            std::fprintf(stderr, "the fresh add failed\n");
            return;
        }
        // Files are grown only after the add, so the rescan sees them as changed against what was
        // stored.
        toggleOnePercent(changing, true);
        // idle is the resident size with the freshly added catalogue open. The high-water mark
        // read after the reset therefore measures the rescan's own rise above it.
        const long idle = residentKiB("VmRSS:");
        resetPeakResident();
        const auto start = Clock::now();
        // Only the rescan sits inside the clock; growing and shrinking the files stay outside it.
        const RescanResult result = rescanIntoCatalogue(*catalogue, cdid, directoryWalkSource(root), {}, {},
                                                        [](const QString&) { return true; });
        rescans.push_back(secondsSince(start));
        peakAboveIdle = std::max(peakAboveIdle, residentKiB("VmHWM:") - idle);
        // Sizes are given back before the result is checked, so even a failed rescan leaves the
        // volume as it was.
        toggleOnePercent(changing, false);
        if (!result.committed) {
            std::fprintf(stderr, "the rescan failed: %s\n", qPrintable(result.error));
            return;
        }
        // The changed count shown in the report is the last run's.
        changed = result.counts.changed;
    }

    // A folder: its identity, then the same walk and store as a volume.
    std::vector<double> folderAdds;
    for (int run = 0; run < 3; ++run) {
        auto catalogue = freshCatalogue(workDirectory + QStringLiteral("/folder%1").arg(run));
        if (!catalogue)
            return;
        const auto start = Clock::now();
        // Identity is worked out inside the timed span, so folderAdds covers identity, walk and
        // store. Without a found identity, the serial falls back to 3000 plus the run.
        const FolderIdentity identity = FolderIdentifier().identify(volume);
        QString cdid;
        timeAdd(*catalogue, identity.found ? identity.serial : 3000 + run, root, &cdid);
        folderAdds.push_back(secondsSince(start));
    }
    const double folderAdd = median(folderAdds);
    const double identify = medianSeconds(3, [&] { FolderIdentifier().identify(volume); });
    const double find = medianSeconds(3, [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        // find prints each entry's type, size, modification time and path to the null device.
        // waitForFinished(-1) waits with no timeout.
        process.start(QStringLiteral("find"), {volume, QStringLiteral("-printf"), QStringLiteral("%y %s %T@ %p\\n")});
        process.waitForFinished(-1);
    });

    const double add = median(adds);
    const double rescan = median(rescans);
    report(QStringLiteral("fresh add of 100,000 entries"), add, QStringLiteral("s"));
    report(QStringLiteral("rescan with 1% of the files changed (%1 changed)").arg(changed), rescan,
           QStringLiteral("s"));
    report(QStringLiteral("rescan / fresh add"), rescan / add, QStringLiteral("x"), QStringLiteral("<= 1.2"));
    report(QStringLiteral("rescan peak memory above idle"), static_cast<double>(peakAboveIdle) / 1024.0,
           QStringLiteral("MiB"), QStringLiteral("< 64 MiB"));
    report(QStringLiteral("add a folder of 100,000 entries (identity, walk, store)"), folderAdd, QStringLiteral("s"));
    report(QStringLiteral("  of which the folder's identity"), identify * 1000.0, QStringLiteral("ms"));
    report(QStringLiteral("find -printf over the same folder"), find, QStringLiteral("s"));
    // A ratio of 2.0 means the folder add took twice as long as find over the same tree.
    report(QStringLiteral("folder add / find"), folderAdd / find, QStringLiteral("x"), QStringLiteral("<= 2.0"));
}

} // namespace orvandel::bench
