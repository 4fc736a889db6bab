/*
 * Measures what looking inside files adds to a walk. It builds, once per work directory, a volume
 * holding 200 zips and a volume of media copies with outside tools (python3, ffmpeg, exiftool),
 * then walks each one into fresh catalogues under different InsideOptions. timeWalk returns the
 * run with the median wall time, together with that run's processor time, row count and catalogue
 * size, plus the largest peak memory over all three runs. runInsideBench compares walks with
 * archives or details turned on against the same walk with both off, and an untimed walk first
 * warms the page cache for each volume.
 */
#include "InsideBench.h"

#include "BenchSupport.h"
#include "SyntheticVolume.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/insides/InsideWalk.h"
#include "core/tasks/DiskScan.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>

namespace orvandel::bench {

namespace {

constexpr int kEntries = 100000;
constexpr int kZips = 200;
constexpr int kMembers = 100;
constexpr int kMediaFiles = 2000; // of each kind

// Unlike a quiet run, standard error is passed through to the bench's own output, so a failing
// tool's message shows; standard output is never read.
bool runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The synthetic volume with 200 of its files replaced by zips of 100 members.
bool buildArchiveVolume(const QString& root)
{
    // The zips and their folder make up the rest of the entries.
    if (!buildSyntheticVolume(root, kEntries - kZips - 1))
        return false;
    // The synthetic volume holds 99,799 entries; the zips folder made here and its 200 zips bring
    // the total to 100,000.
    QDir().mkpath(root + QStringLiteral("/zips"));
    // Zips are named backup 000.zip to backup 199.zip, and member m goes into folder m % 10, so
    // each zip holds 10 folders of 10 members; this is why the archive walk expects 110 more rows
    // per zip.
    return runTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile\n"
                        "for z in range(int(sys.argv[2])):\n"
                        "    with zipfile.ZipFile('%s/zips/backup %03d.zip' % (sys.argv[1], z), 'w',"
                        " zipfile.ZIP_DEFLATED) as out:\n"
                        "        for m in range(int(sys.argv[3])):\n"
                        "            out.writestr('folder %d/member %d.txt' % (m % 10, m), 'text %d' % m)\n"),
         root, QString::number(kZips), QString::number(kMembers)});
}

// 2,000 copies each of a tagged MP3 and a JPEG with EXIF data.
bool buildMediaVolume(const QString& root)
{
    QDir().mkpath(root + QStringLiteral("/music"));
    QDir().mkpath(root + QStringLiteral("/photos"));
    const QString mp3 = root + QStringLiteral("/music/song 0.mp3");
    const QString jpg = root + QStringLiteral("/photos/photo 0.jpg");
    // The chain stops at the first failure: a 30-second tagged sine tone, one 1920x1080 test
    // frame, and EXIF fields written into that frame in place.
    if (!runTool(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("sine=duration=30"), QStringLiteral("-metadata"),
                  QStringLiteral("artist=Bench Band"), QStringLiteral("-metadata"), QStringLiteral("album=Bench Album"),
                  QStringLiteral("-metadata"), QStringLiteral("title=Bench Song"), mp3}) ||
        !runTool(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc=size=1920x1080"), QStringLiteral("-frames:v"),
                  QStringLiteral("1"), jpg}) ||
        !runTool(QStringLiteral("exiftool"),
                 {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-Make=Bench"),
                  QStringLiteral("-Model=Camera 1"), QStringLiteral("-DateTimeOriginal=2014:06:15 10:20:30"), jpg}))
        return false;
    // Starting at 1 keeps the generated originals as copy 0, giving 2,000 files of each kind.
    for (int i = 1; i < kMediaFiles; ++i) {
        if (!QFile::copy(mp3, root + QStringLiteral("/music/song %1.mp3").arg(i)) ||
            !QFile::copy(jpg, root + QStringLiteral("/photos/photo %1.jpg").arg(i)))
            return false;
    }
    return true;
}

// Processor time this process has used so far, all its threads together.
double processorTimeSoFar()
{
    // User and system time are summed and the microseconds are divided only after the sum, so 1 s
    // 600,000 us user with 0 s 500,000 us system gives 1 + 1.1 = 2.1 s.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The figures from one walk; timeWalk returns one of these as its median.
struct WalkFigures {
    double seconds = 0;
    double processorSeconds = 0; // all threads: less swayed than seconds by other work on the machine
    // Peak resident size read after the walk (VmHWM), minus the resident size just before it, in
    // MiB.
    double peakAboveIdleMiB = 0;
    std::int64_t rows = 0;
    // Page count times page size after the walk, which is the catalogue's size in bytes.
    std::int64_t catalogueBytes = 0;
};

// Median of three walks of root into fresh catalogues with options.
WalkFigures timeWalk(const QString& workDirectory, const QString& root, const InsideOptions& options)
{
    // The directories inside-walk0 to inside-walk2 are cleared and reused on each call; if a
    // catalogue cannot be opened, an empty WalkFigures with every field zero is returned.
    std::vector<WalkFigures> runs;
    for (int run = 0; run < 3; ++run) {
        const QString catalogueDir = workDirectory + QStringLiteral("/inside-walk%1").arg(run);
        QDir(catalogueDir).removeRecursively();
        QDir().mkpath(catalogueDir);
        QString error;
        auto catalogue = Catalogue::openOrCreate(archivePathFor(catalogueDir), QString(), &error);
        if (!catalogue) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return {};
        }
        // Each run stores its disk under a serial of its own: 3000, 3001 or 3002.
        const auto cdid = storeDisk(*catalogue, 3000 + run, QStringLiteral("BENCH"), {});
        // The idle size is read and the peak is reset just before the walk, so the peak reflects
        // this walk rather than the ones before it.
        const long idle = residentKiB("VmRSS:");
        resetPeakResident();
        const auto start = Clock::now();
        const double processorStart = processorTimeSoFar();
        // The directory walk is wrapped by withInsides so the options decide what is read inside
        // files; progress messages are dropped.
        const ScanResult result = scanIntoCatalogue(
            *catalogue, *cdid, withInsides(directoryWalkSource(root), root, options), [](const QString&) {});
        WalkFigures figures;
        figures.seconds = secondsSince(start);
        figures.processorSeconds = processorTimeSoFar() - processorStart;
        figures.peakAboveIdleMiB = static_cast<double>(residentKiB("VmHWM:") - idle) / 1024.0;
        figures.rows = result.rowsStored;
        Statement pages =
            CatalogueConnection::of(*catalogue).prepare("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
        figures.catalogueBytes = pages.step() == SQLITE_ROW ? pages.int64(0) : 0;
        runs.push_back(figures);
    }
    // Sorting by wall time puts the median of three at index 1; its processor time and row count
    // come from that same run and are not medians of their own.
    std::sort(runs.begin(), runs.end(),
              [](const WalkFigures& a, const WalkFigures& b) { return a.seconds < b.seconds; });
    WalkFigures median = runs[1];
    // The peak is the largest of the three runs, so a lower peak in the median-time run cannot
    // hide a higher one.
    for (const WalkFigures& run : runs)
        median.peakAboveIdleMiB = std::max(median.peakAboveIdleMiB, run.peakAboveIdleMiB);
    return median;
}

} // namespace

void runInsideBench(const QString& workDirectory)
{
    const QString archives = workDirectory + QStringLiteral("/inside-archives");
    if (!QFile::exists(archives) && !buildArchiveVolume(archives)) {
        std::fprintf(stderr, "could not build the volume with archives\n");
        return;
    }
    const QString media = workDirectory + QStringLiteral("/inside-media");
    if (!QFile::exists(media) && !buildMediaVolume(media)) {
        std::fprintf(stderr, "could not build the volume of media files\n");
        return;
    }

    // Each option set starts from none, so each comparison changes only one thing: zipsOnly
    // indexes archives and detailsOnly reads details.
    InsideOptions none;
    none.archives = InsideOptions::Archives::Never;
    none.details = false;
    InsideOptions zipsOnly = none;
    zipsOnly.archives = InsideOptions::Archives::Indexed;
    InsideOptions detailsOnly = none;
    detailsOnly.details = true;

    timeWalk(workDirectory, archives, none); // warm the page cache
    const WalkFigures plain = timeWalk(workDirectory, archives, none);
    const WalkFigures listed = timeWalk(workDirectory, archives, zipsOnly);
    // 200 zips of 110 rows each mean the archive walk should store 22,000 rows more than the plain
    // walk.
    if (listed.rows != plain.rows + kZips * (kMembers + 10))
        std::fprintf(stderr, "the archive walk stored %lld rows\n", static_cast<long long>(listed.rows));
    report(QStringLiteral("walk 100,000 entries, archives off"), plain.seconds, QStringLiteral("s"));
    report(QStringLiteral("walk with 200 zips of 100 members listed"), listed.seconds, QStringLiteral("s"));
    report(QStringLiteral("zips listed / archives off"), listed.seconds / plain.seconds, QStringLiteral("x"),
           QStringLiteral("<= 1.5"));
    report(QStringLiteral("processor time, zips listed / archives off"), listed.processorSeconds / plain.processorSeconds,
           QStringLiteral("x"));

    // An untimed walk warms the page cache for the media volume as well.
    timeWalk(workDirectory, media, none);
    const WalkFigures bare = timeWalk(workDirectory, media, none);
    const WalkFigures detailed = timeWalk(workDirectory, media, detailsOnly);
    report(QStringLiteral("walk 2,000 MP3 + 2,000 JPEG, details off"), bare.seconds, QStringLiteral("s"));
    report(QStringLiteral("the same with details"), detailed.seconds, QStringLiteral("s"));
    report(QStringLiteral("details / details off"), detailed.seconds / bare.seconds, QStringLiteral("x"),
           QStringLiteral("<= 3.0"));
    report(QStringLiteral("processor time, details / details off"), detailed.processorSeconds / bare.processorSeconds,
           QStringLiteral("x"));
    report(QStringLiteral("peak memory above idle, details on"), detailed.peakAboveIdleMiB, QStringLiteral("MiB"),
           QStringLiteral("< 100 MiB"));
    // The difference in catalogue bytes is spread over 4,000 files: 600,000 extra bytes would give
    // 150 bytes per file, under the target of 200.
    report(QStringLiteral("catalogue growth per detailed file"),
           static_cast<double>(detailed.catalogueBytes - bare.catalogueBytes) / (2.0 * kMediaFiles),
           QStringLiteral("bytes"), QStringLiteral("< 200"));
}

} // namespace orvandel::bench
