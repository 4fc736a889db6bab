/*
 * Times printing the Tree View of a large cached catalogue through the real main window into a PDF
 * file. runBigPrintBench copies the cached catalogue into the work directory and passes the copy
 * to printBigDisk. That function opens the window with a silent prompter and a printer factory
 * that writes the PDF, and selects the first disk with a simulated click. It then reports the
 * print time, the peak memory above the resident size just before printing, the tree nodes
 * printing added, and the PDF's size and page count, while the load averages printed before and
 * after give the machine's load for context.
 */
#include "PrintBench.h"

#include "BenchSupport.h"

#include "core/catalogue/CatalogueLocation.h"
#include "core/catalogue/Schema.h"
#include "ui/kit/SystemPrinter.h"
#include "ui/main/frmMain.h"
#include "ui/models/DiskTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

namespace orvandel::bench {

namespace {

QString loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    // If /proc/loadavg cannot be read, an empty string is printed.
    return load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll().trimmed()) : QString();
}

// The page count pdfinfo reads from the file; -1 when it cannot.
int pdfPages(const QString& path)
{
    // pdfinfo gets up to two minutes; on a timeout the result is -1. The multiline option lets ^
    // match the Pages line wherever it falls in the output.
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    if (!pdfinfo.waitForFinished(120000))
        return -1;
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                                             QRegularExpression::MultilineOption)
                                              .match(QString::fromLatin1(pdfinfo.readAllStandardOutput()));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

void printBigDisk(const QString& path, const QString& pdfPath)
{
    SilentPrompter prompter;
    frmMain window({.archivePath = path,
                    .prompter = &prompter,
                    .makePrinter = [pdfPath](const QString&) {
                        // Every printer the window asks for ignores its argument and writes to the
                        // same pdfPath.
                        return std::make_unique<SystemPrinter>(SystemPrinter::PdfFile{pdfPath});
                    }});
    // Running pending events lets the window fill its tree before it is read.
    QCoreApplication::processEvents();
    DiskTree& tree = *window.diskTree();
    QTreeWidgetItem* disk = tree.topLevelItemCount() > 0 ? tree.topLevelItem(0) : nullptr;
    if (!disk) {
        std::fprintf(stderr, "the big disk is not in the tree\n");
        return;
    }
    // A left click at the centre of the first disk's row selects it as a user would; the node
    // count taken after that click lets the count of nodes made by printing leave out the ones
    // already on show.
    window.onTreeMousePress(Qt::LeftButton, tree.visualItemRect(disk).center());
    QCoreApplication::processEvents();
    const int nodesShown = tree.nodeCount();

    const long idle = residentKiB("VmRSS:");
    resetPeakResident();
    const auto start = Clock::now();
    window.printTreeView();
    const double seconds = secondsSince(start);
    const long peak = residentKiB("VmHWM:");

    // A status line beginning with Printing is taken as success; otherwise its text is printed and
    // the figures are still reported.
    if (!window.statusLine()->text().startsWith(QLatin1String("Printing")))
        std::fprintf(stderr, "not printed: %s\n", qPrintable(window.statusLine()->text()));
    report(QStringLiteral("print the 2,000,000-entry disk (Tree View, PDF)"), seconds, QStringLiteral("s"));
    report(QStringLiteral("peak memory above idle while printing"), static_cast<double>(peak - idle) / 1024.0,
           QStringLiteral("MiB"), QStringLiteral("< 100 MiB"));
    report(QStringLiteral("nodes made by printing"), tree.nodeCount() - nodesShown, QString());
    report(QStringLiteral("PDF size"), static_cast<double>(QFileInfo(pdfPath).size()) / (1024.0 * 1024.0),
           QStringLiteral("MiB"));
    report(QStringLiteral("PDF pages"), pdfPages(pdfPath), QString());
}

} // namespace

void runBigPrintBench(const QString& workDirectory)
{
    std::printf("load average at start: %s\n", qPrintable(loadAverage()));
    // The cache file's name carries kSchemaVersion, so when it changes the bench looks for a file
    // with another name, which must be built again.
    const QString bigPath = QStringLiteral("/tmp/orvandel-bench-cache/bigdisk-v%1.mdb").arg(kSchemaVersion);
    if (!QFileInfo::exists(bigPath)) {
        std::fprintf(stderr, "%s is missing: run `orvandel-bench bigdisk` once to build it\n", qPrintable(bigPath));
        return;
    }
    // The window works on a copy: opening it may write (its journal).
    const QString dir = workDirectory + QStringLiteral("/bigprint");
    QDir().mkpath(dir);
    const QString path = archivePathFor(dir);
    // QFile::copy does not overwrite an existing file, so the copy from an earlier run is removed
    // first.
    QFile::remove(path);
    if (!QFile::copy(bigPath, path)) {
        std::fprintf(stderr, "could not copy %s\n", qPrintable(bigPath));
        return;
    }
    const QString pdfPath = dir + QStringLiteral("/bigdisk.pdf");
    printBigDisk(path, pdfPath);
    // The PDF is removed only after its size and pages have been reported.
    QFile::remove(pdfPath);
    std::printf("load average at end: %s\n", qPrintable(loadAverage()));
}

} // namespace orvandel::bench
