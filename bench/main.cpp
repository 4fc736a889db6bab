// Orvandel's figures: each benchmark builds its own data in a scratch
// directory and prints one line per measurement.
//   orvandel-bench [startup] [walk] [browse] [image] [udf] [catalogue] [query] [export] [rescan] [inside] [checksums]
//                  [walk2m] [bigdisk] [bigsearch] [bigprint] [--dir DIR]
// walk2m, bigdisk, bigsearch and bigprint run only when named: their folder
// and disk of 2,000,000 entries and their catalogues of up to 20,000,000
// entries take minutes to make the first time (bigprint prints bigdisk's disk).

#include "BigDiskBench.h"
#include "BigSearchBench.h"
#include "BrowseBench.h"
#include "CatalogueBench.h"
#include "ChecksumBench.h"
#include "ExportBench.h"
#include "ImageBench.h"
#include "InsideBench.h"
#include "PrintBench.h"
#include "QueryBench.h"
#include "RescanBench.h"
#include "StartupBench.h"
#include "WalkBench.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const std::map<QString, void (*)(const QString&)> benches{
        {QStringLiteral("startup"), orvandel::bench::runStartupBench},
        {QStringLiteral("browse"), orvandel::bench::runBrowseBench},
        {QStringLiteral("walk"), orvandel::bench::runWalkBench},
        {QStringLiteral("image"), orvandel::bench::runImageBench},
        {QStringLiteral("catalogue"), orvandel::bench::runCatalogueBench},
        {QStringLiteral("udf"), orvandel::bench::runFlatUdfBench},
        {QStringLiteral("query"), orvandel::bench::runQueryBench},
        {QStringLiteral("export"), orvandel::bench::runExportBench},
        {QStringLiteral("rescan"), orvandel::bench::runRescanBench},
        {QStringLiteral("inside"), orvandel::bench::runInsideBench},
        {QStringLiteral("checksums"), orvandel::bench::runChecksumBench},
        {QStringLiteral("walk2m"), orvandel::bench::runLargeWalkBench},
        {QStringLiteral("bigdisk"), orvandel::bench::runBigDiskBench},
        {QStringLiteral("bigsearch"), orvandel::bench::runBigSearchBench},
        {QStringLiteral("bigprint"), orvandel::bench::runBigPrintBench},
    };
    const QStringList onRequestOnly{QStringLiteral("walk2m"), QStringLiteral("bigdisk"),
                                     QStringLiteral("bigsearch"), QStringLiteral("bigprint")};

    QStringList wanted;
    QString directory;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            directory = args[++i];
        else if (benches.count(args[i]))
            wanted << args[i];
        else {
            std::fprintf(stderr, "unknown argument: %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    QTemporaryDir scratch;
    if (directory.isEmpty())
        directory = scratch.path();
    for (const auto& [name, run] : benches)
        if (wanted.contains(name) || (wanted.isEmpty() && !onRequestOnly.contains(name)))
            run(directory);
    return 0;
}
