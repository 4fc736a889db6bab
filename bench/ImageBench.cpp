/*
 * Times two ways of reading disk images against outside tools in the same run: cataloguing a
 * 100,000-entry ISO that xorriso builds from a synthetic tree, compared with xorriso's own listing
 * and with the image read alone, and walking one flat 640,000-name UDF directory, compared with
 * cat of the same bytes. The images and the tree are built only when absent from the work
 * directory, so later runs reuse them. Each figure is a median from medianSeconds, after one
 * untimed pass that warms the page cache, and each comparison goes to report as a ratio with its
 * target.
 */
#include "ImageBench.h"

#include "BenchSupport.h"
#include "SyntheticUdf.h"
#include "SyntheticVolume.h"

#include "core/catalogue/Catalogue.h"
#include "core/images/ImageFile.h"
#include "core/tasks/DiskScan.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel::bench {

namespace {

constexpr int kEntries = 100000;
constexpr int kFlatUdfNames = 640000;


// Both output streams go to the null device and the wait has no time limit; the result is true
// only for a normal exit with code 0, so a crash and a nonzero exit both count as failure.
bool runQuietly(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

void runFlatUdfBench(const QString& workDirectory)
{
    const QString image = workDirectory + QStringLiteral("/flat.udf");
    // An existing flat.udf is reused as it stands, with no check of how it was written.
    if (!QFile::exists(image) && !writeSyntheticUdf(image, {.files = kFlatUdfNames, .sharedFileEntry = true})) {
        std::fprintf(stderr, "could not write the UDF image\n");
        return;
    }
    // The result of cat is ignored: only its time counts.
    const auto readBytes = [&] { runQuietly(QStringLiteral("cat"), {image}); };
    readBytes(); // warm the page cache
    const double cat = medianSeconds(3, readBytes);
    std::int64_t rows = 0;
    const double listing = medianSeconds(3, [&] {
        const DiskImageOpening opening = openDiskImage(image);
        // rows is reset at the start of each call, so after medianSeconds it holds the count from
        // the last call alone.
        rows = 0;
        if (opening.image)
            opening.image->source([&](WalkBatch&& batch) {
                rows += static_cast<std::int64_t>(batch.rows.size());
                return true;
            });
        else
            std::fprintf(stderr, "cannot open the UDF image: %s\n", qPrintable(opening.error));
    });
    // A wrong count is only warned about; the timings are still reported.
    if (rows != kFlatUdfNames)
        std::fprintf(stderr, "the UDF image gave %lld rows, not %d\n", static_cast<long long>(rows), kFlatUdfNames);
    // Allows twice the raw read time plus one microsecond per name: with cat at 0.05 s the budget
    // is 0.1 + 0.64 = 0.74 s, so a 0.5 s listing scores 0.68 against the target of 1.0.
    const double budget = 2 * cat + kFlatUdfNames * 1e-6;
    report(QStringLiteral("open and walk a 640,000-name flat UDF directory"), listing, QStringLiteral("s"));
    report(QStringLiteral("cat of the same image > /dev/null"), cat, QStringLiteral("s"));
    report(QStringLiteral("flat UDF / (2 x cat + 1 us per name)"), listing / budget, QStringLiteral("x"),
           QStringLiteral("<= 1.0"));
}

void runImageBench(const QString& workDirectory)
{
    const QString tree = workDirectory + QStringLiteral("/image-tree");
    const QString image = workDirectory + QStringLiteral("/bench.iso");
    if (!QFile::exists(image)) {
        // The tree is needed only to write a missing image, so it is built only in that case.
        if (!QFile::exists(tree) && !buildSyntheticVolume(tree, kEntries)) {
            std::fprintf(stderr, "could not build the tree for the image\n");
            return;
        }
        // -R and -J add Rock Ridge and Joliet names, and -joliet-long allows longer Joliet names.
        if (!runQuietly(QStringLiteral("xorriso"), {QStringLiteral("-as"), QStringLiteral("mkisofs"),
                                                    QStringLiteral("-R"), QStringLiteral("-J"),
                                                    QStringLiteral("-joliet-long"), QStringLiteral("-o"), image,
                                                    tree})) {
            std::fprintf(stderr, "xorriso could not write the image\n");
            return;
        }
    }
    const QStringList listing{QStringLiteral("-indev"), image, QStringLiteral("-find"), QStringLiteral("/"),
                              QStringLiteral("-exec"), QStringLiteral("lsdl")};
    runQuietly(QStringLiteral("xorriso"), listing); // warm the page cache

    std::int64_t stored = 0;
    int run = 0;
    const double catalogue = medianSeconds(3, [&] {
        // Each call gets its own directory (image0, image1, image2), cleared first, so no run adds
        // to a catalogue left by an earlier run or an earlier invocation.
        const QString catalogueDir = workDirectory + QStringLiteral("/image%1").arg(run++);
        QDir(catalogueDir).removeRecursively();
        QDir().mkpath(catalogueDir);
        QString error;
        auto target = Catalogue::openOrCreate(catalogueDir + QStringLiteral("/archive.mdb"), QString(), &error);
        const DiskImageOpening opening = openDiskImage(image);
        // A failure ends only this call; stored keeps its earlier value, and the mismatch warning
        // after the loop reports it.
        if (!target || !opening.image) {
            std::fprintf(stderr, "cannot catalogue the image: %s%s\n", qPrintable(error), qPrintable(opening.error));
            return;
        }
        // The disk takes the serial and label the image reports as its identity.
        const auto cdid = storeDisk(*target, opening.image->identity.serial, opening.image->identity.label, {});
        stored = scanIntoCatalogue(*target, *cdid, opening.image->source, [](const QString&) {}).rowsStored;
    });
    if (stored != kEntries)
        std::fprintf(stderr, "the image gave %lld rows, not %d\n", static_cast<long long>(stored), kEntries);
    const double xorriso = medianSeconds(3, [&] { runQuietly(QStringLiteral("xorriso"), listing); });
    // The reading alone, rows thrown away: what the image layer itself costs.
    const double readingOnly = medianSeconds(3, [&] {
        // The batches are dropped unread, so this time leaves out the catalogue's writing.
        const DiskImageOpening opening = openDiskImage(image);
        if (opening.image)
            opening.image->source([](WalkBatch&&) { return true; });
    });

    report(QStringLiteral("catalogue a 100,000-entry xorriso image"), catalogue, QStringLiteral("s"));
    report(QStringLiteral("xorriso -find / -exec lsdl over the same image"), xorriso, QStringLiteral("s"));
    report(QStringLiteral("reading the image alone, no catalogue"), readingOnly, QStringLiteral("s"));
    // With xorriso's listing at 1.0 s, cataloguing must finish within 2.0 s to meet the target.
    report(QStringLiteral("image / xorriso listing"), catalogue / xorriso, QStringLiteral("x"),
           QStringLiteral("<= 2.0"));
    report(QStringLiteral("reading alone / xorriso listing"), readingOnly / xorriso, QStringLiteral("x"));
}

} // namespace orvandel::bench
