/*
 * Writes a folder of about 2 GB once and reuses it on later runs. Over that folder it times
 * xxhsum, adding the folder to a fresh catalogue without and with content checksums, and verifying
 * the checksummed disk, each as the median of three runs. Both checksum timings are judged against
 * the sum of xxhsum and the plain add. The folder and the catalogue directory are removed at the
 * end.
 */
#include "ChecksumBench.h"

#include "BenchSupport.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/tasks/ContentCheck.h"
#include "core/tasks/DiskScan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>

#include <cstdio>
#include <random>

namespace orvandel::bench {

namespace {

// 60 files of 32 MiB and 2,000 of 64 KiB: about 2 GiB, as a disc holds
// large files and many small ones.
constexpr int kLargeFiles = 60;
constexpr qint64 kLargeBytes = 32 << 20;
constexpr int kSmallFiles = 2000;
constexpr qint64 kSmallBytes = 64 << 10;
// 60 x 33,554,432 plus 2,000 x 65,536 bytes gives 2,144,337,920, printed as 2.14 GB.
constexpr qint64 kTotalBytes = kLargeFiles * kLargeBytes + kSmallFiles * kSmallBytes;

bool makeFolder(const QString& root)
{
    // The marker is written only after every file, so a folder left by an interrupted run is wiped
    // and written again, while a finished one is reused.
    const QString marker = root + QStringLiteral("/.complete");
    if (QFile::exists(marker))
        return true;
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/small"));
    // The fixed seed fills the 1 MiB block with the same random bytes on every run.
    std::mt19937_64 random(42);
    QByteArray block(1 << 20, '\0');
    for (qsizetype i = 0; i + 8 <= block.size(); i += 8) {
        const std::uint64_t value = random();
        std::memcpy(block.data() + i, &value, 8);
    }
    const auto writeFile = [&](const QString& path, qint64 bytes, int seed) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // Each 1 MiB chunk gets the file's seed in its first two bytes, so no two files share
        // content. Large files use seeds 0 to 59 and small ones 1000 to 2999, all below 65,536. A
        // 64 KiB file writes only the first 64 KiB of the block.
        for (qint64 written = 0; written < bytes; written += block.size()) {
            block[0] = static_cast<char>(seed); // every file its own content
            block[1] = static_cast<char>(seed >> 8);
            if (file.write(block.constData(), std::min<qint64>(block.size(), bytes - written)) < 0)
                return false;
        }
        return true;
    };
    for (int i = 0; i < kLargeFiles; ++i)
        if (!writeFile(root + QStringLiteral("/large%1.bin").arg(i), kLargeBytes, i))
            return false;
    for (int i = 0; i < kSmallFiles; ++i)
        if (!writeFile(root + QStringLiteral("/small/s%1.dat").arg(i), kSmallBytes, 1000 + i))
            return false;
    QFile done(marker);
    return done.open(QIODevice::WriteOnly);
}

QStringList filesBelow(const QString& root)
{
    QStringList files;
    // Hidden files are included, so the .complete marker is listed and hashed along with the 2,060
    // data files.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

std::unique_ptr<Catalogue> freshCatalogue(const QString& directory)
{
    // Any earlier catalogue in the directory is deleted first; a failed create returns null.
    QDir(directory).removeRecursively();
    QDir().mkpath(directory);
    const QString path = archivePathFor(directory);
    QString error;
    if (!Catalogue::createEmpty(path, &error))
        return nullptr;
    return Catalogue::open(path, &error);
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    // The first three space-separated fields of /proc/loadavg, the 1, 5 and 15 minute averages, or
    // a question mark if the file cannot be read.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

} // namespace

void runChecksumBench(const QString& workDirectory)
{
    const QString root = workDirectory + QStringLiteral("/checksum-volume");
    QDir().mkpath(workDirectory);
    // Requires twice the folder's size free, 4,288,675,840 bytes.
    if (QStorageInfo(workDirectory).bytesAvailable() < kTotalBytes * 2) {
        std::fprintf(stderr, "checksums: not enough free space in %s for the 2 GB folder\n", qPrintable(workDirectory));
        return;
    }
    if (!makeFolder(root)) {
        std::fprintf(stderr, "checksums: the folder could not be written\n");
        return;
    }
    const QString folderRoot = root + QLatin1Char('/');
    const QStringList files = filesBelow(root);
    const QString catalogueDirectory = workDirectory + QStringLiteral("/checksum-catalogue");
    constexpr int kRuns = 3;

    // xxhsum over the same files, also warming the cache for everything after.
    QStringList xxhsumArguments{QStringLiteral("-H2"), QStringLiteral("-q")};
    xxhsumArguments << files;
    const auto xxhsum = [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("xxhsum"), xxhsumArguments);
        process.waitForFinished(-1);
    };
    // The untimed first run is the warm-up; only the next three are measured.
    xxhsum();
    const double xxhsumSeconds = medianSeconds(kRuns, xxhsum);

    const double plainSeconds = medianSeconds(kRuns, [&] {
        auto catalogue = freshCatalogue(catalogueDirectory);
        const QString cdid = *storeDisk(*catalogue, 1, QStringLiteral("BENCH"), QString());
        scanIntoCatalogue(*catalogue, cdid, folderRoot, [](const QString&) {});
    });

    std::unique_ptr<Catalogue> summed;
    QString summedDisk;
    std::int64_t filesSummed = 0;
    const double checksumSeconds = medianSeconds(kRuns, [&] {
        // The previous run's catalogue is closed before freshCatalogue deletes its directory.
        // After the last run it stays open for verify.
        summed.reset();
        summed = freshCatalogue(catalogueDirectory);
        summedDisk = *storeDisk(*summed, 1, QStringLiteral("BENCH"), QString());
        scanIntoCatalogue(*summed, summedDisk, folderRoot, [](const QString&) {});
        // Each run scans and checksums into a new catalogue, so the time covers both; filesSummed
        // keeps the last run's count.
        filesSummed = checksumIntoCatalogue(*summed, summedDisk, folderContentWalk(folderRoot),
                                            [](const ContentProgress&) { return true; })
                          .filesSummed;
    });

    std::int64_t intact = 0;
    const double verifySeconds = medianSeconds(kRuns, [&] {
        // All three runs verify the same catalogue from the last checksum run, and intact keeps
        // the last run's count.
        intact = verifyDisk(*summed, summedDisk, folderContentWalk(folderRoot), [](const ContentProgress&) {
                     return true;
                 }).counts.intact;
    });
    // Closed before its directory is removed.
    summed.reset();
    QDir(catalogueDirectory).removeRecursively();

    // The yardstick for both limits: with xxhsum at 1.0 s and a plain add at 0.5 s, the add with
    // checksums may take up to 1.95 s and verify up to 1.8 s.
    const double baseline = xxhsumSeconds + plainSeconds;
    std::printf("checksums: %lld files, %.2f GB, load average %s\n", static_cast<long long>(filesSummed),
                static_cast<double>(kTotalBytes) / 1e9, qPrintable(loadAverage()));
    report(QStringLiteral("xxhsum -H2 over the folder"), xxhsumSeconds, QStringLiteral("s"));
    report(QStringLiteral("add without checksums"), plainSeconds, QStringLiteral("s"));
    report(QStringLiteral("add with checksums"), checksumSeconds, QStringLiteral("s"),
           QStringLiteral("<= %1 s (1.3 x (xxhsum + plain add))").arg(1.3 * baseline, 0, 'f', 3));
    report(QStringLiteral("add with checksums / (xxhsum + plain add)"), checksumSeconds / baseline, QStringLiteral("x"),
           QStringLiteral("<= 1.3"));
    report(QStringLiteral("verify"), verifySeconds, QStringLiteral("s"),
           QStringLiteral("<= %1 s (1.2 x (xxhsum + plain add))").arg(1.2 * baseline, 0, 'f', 3));
    report(QStringLiteral("verify / (xxhsum + plain add)"), verifySeconds / baseline, QStringLiteral("x"),
           QStringLiteral("<= 1.2"));
    // Only reported on stderr; the timings above are printed either way.
    if (intact != filesSummed)
        std::fprintf(stderr, "checksums: verify found %lld of %lld files intact\n", static_cast<long long>(intact),
                     static_cast<long long>(filesSummed));
    std::printf("checksums: load average after %s\n", qPrintable(loadAverage()));
    // Two gigabytes are not left behind, whichever directory they were made in.
    QDir(root).removeRecursively();
}

} // namespace orvandel::bench
