/*
 * Times opening the main window on a catalogue of 1,000 disks with 1,000 entries each, and
 * refreshing the disk list of a 10,000-disk catalogue that holds no entries. Both catalogues are
 * made first by the synthetic builder, and each figure is the median of five runs.
 */
#include "StartupBench.h"

#include "BenchSupport.h"
#include "SyntheticCatalogue.h"

#include "core/catalogue/CatalogueLocation.h"
#include "ui/kit/Prompter.h"
#include "ui/main/frmMain.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace orvandel::bench {

namespace {

} // namespace

void runStartupBench(const QString& workDirectory)
{
    SilentPrompter prompter;
    const QString bigDir = workDirectory + QStringLiteral("/startup");
    QDir().mkpath(bigDir);
    const QString big = archivePathFor(bigDir);
    auto start = Clock::now();
    if (!buildSyntheticCatalogue(big, 1000, 1000)) {
        std::fprintf(stderr, "could not build the start-up catalogue\n");
        return;
    }
    report(QStringLiteral("build catalogue 1,000 disks x 1,000 entries"), secondsSince(start), QStringLiteral("s"));

    // Each run constructs the window and runs one pass of pending events. The window is destroyed
    // as the lambda returns, so its teardown is inside each timed run.
    const double startup = medianSeconds(5, [&] {
        frmMain window({.archivePath = big, .prompter = &prompter});
        QCoreApplication::processEvents();
    });
    report(QStringLiteral("start-up to shown window (1,000 disks, 1M entries)"), startup, QStringLiteral("s"),
           QStringLiteral("< 0.3 s"));

    const QString manyDir = workDirectory + QStringLiteral("/refresh");
    QDir().mkpath(manyDir);
    const QString many = archivePathFor(manyDir);
    if (!buildSyntheticCatalogue(many, 10000, 0)) {
        std::fprintf(stderr, "could not build the 10,000-disk catalogue\n");
        return;
    }
    // One window stays open for all five refreshes, so only refreshDisks is timed, not the
    // start-up.
    frmMain window({.archivePath = many, .prompter = &prompter});
    QCoreApplication::processEvents();
    const double refresh = medianSeconds(5, [&] { window.refreshDisks(); });
    report(QStringLiteral("RefreshCDs of 10,000 disks"), refresh, QStringLiteral("s"), QStringLiteral("< 0.3 s"));
}

} // namespace orvandel::bench
