/*
 * Builds or reuses a synthetic catalogue of 500 disks holding one million entries and opens it in
 * the real main window. Through that window it times the tree rebuild of the largest disk, Find
 * with a rare and a broad term, sorting the results by three columns, and search as you type. The
 * tree rebuild is set against the floor of inserting as many plain items into a bare DiskTree. All
 * steps share one window and its result model, so the broad Find must run before the sorts and the
 * typed search, which take their hit count from it.
 */
#include "BrowseBench.h"

#include "BenchSupport.h"
#include "SyntheticCatalogue.h"

#include "core/catalogue/CatalogueLocation.h"
#include "ui/main/frmMain.h"
#include "ui/models/DiskTree.h"
#include "ui/models/ResultListModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace orvandel::bench {

namespace {

constexpr int kBigDisk = 100000;
constexpr int kDisks = 500;
constexpr int kEntries = 1000000;

// Median of three runs that each fill a fresh DiskTree with kBigDisk plain items under one
// expanded root and let the events run; the tree owns the items and frees them when it leaves
// scope at the end of each run.
double floorOfPlainItems()
{
    return medianSeconds(3, [] {
        DiskTree tree;
        auto* root = new QTreeWidgetItem(QStringList{QStringLiteral("disk")});
        tree.addTopLevelItem(root);
        QList<QTreeWidgetItem*> items;
        items.reserve(kBigDisk);
        for (int i = 0; i < kBigDisk; ++i)
            items.append(new QTreeWidgetItem(QStringList{QStringLiteral("Urlaub %1.dat").arg(i)}));
        root->addChildren(items);
        root->setExpanded(true);
        QCoreApplication::processEvents();
    });
}

// The same query as a plain LIKE scan over every name, for comparison.
double likeScan(Catalogue& catalogue, const QString& term)
{
    // Opens its own read-only connection on the catalogue's file. Each of the three runs prepares
    // the statement again and steps through every matching row, so the median covers preparing and
    // the full scan.
    Database db;
    db.open(catalogue.path(), SQLITE_OPEN_READONLY);
    return medianSeconds(3, [&] {
        Statement query = db.prepare("SELECT f.ID, f.Name, c.CDLabel FROM Files f JOIN CDs c ON c.CDID = f.CDID "
                                     "WHERE f.Name LIKE '%' || ? || '%'");
        query.bind(1, term);
        int rows = 0;
        while (query.step() == SQLITE_ROW)
            ++rows;
    });
}

} // namespace

void runBrowseBench(const QString& workDirectory)
{
    const QString dir = workDirectory + QStringLiteral("/browse");
    QDir().mkpath(dir);
    const QString path = archivePathFor(dir);
    // The big disk holds 100,000 entries and the other 499 share the remaining 900,000 at 900,000
    // / 499 = 1,803 each. The last disk takes 900,000 - 498 x 1,803 = 2,106, so the total comes to
    // exactly 1,000,000.
    std::vector<int> sizes(kDisks, (kEntries - kBigDisk) / (kDisks - 1));
    sizes[0] = kBigDisk;
    sizes[kDisks - 1] = kEntries - kBigDisk - (kDisks - 2) * sizes[1];
    auto start = Clock::now();
    // A file left by an earlier run is kept; the reported build time then covers only this check.
    if (!QFileInfo::exists(path) && !buildSyntheticCatalogue(path, sizes)) {
        std::fprintf(stderr, "could not build the browse catalogue\n");
        return;
    }
    report(QStringLiteral("build catalogue 500 disks, 1M entries"), secondsSince(start), QStringLiteral("s"));
    report(QStringLiteral("catalogue bytes per entry (index included)"),
           static_cast<double>(QFileInfo(path).size()) / kEntries, QStringLiteral("B"), QStringLiteral("< 250"));

    SilentPrompter prompter;
    frmMain window({.archivePath = path, .prompter = &prompter});
    QCoreApplication::processEvents();
    QString bigDisk;
    // The trailing space keeps disks such as DISK_01 from matching; the item's key is kept so its
    // node can be found again after every refresh.
    for (int i = 0; i < window.diskTree()->topLevelItemCount(); ++i)
        if (window.diskTree()->topLevelItem(i)->text(0).startsWith(QLatin1String("DISK_0 ")))
            bigDisk = DiskTree::key(window.diskTree()->topLevelItem(i));

    std::vector<double> rebuilds;
    for (int run = 0; run < 3; ++run) {
        window.refreshDisks(); // unloads the previous run's tree, outside the timing
        QCoreApplication::processEvents();
        // Looked up again after each refresh, since refreshDisks replaced the tree's items.
        QTreeWidgetItem* disk = window.diskTree()->node(bigDisk);
        const auto clicked = Clock::now();
        // The click goes to the centre of the disk's row, and the time runs until the events it
        // queued are processed.
        window.onTreeMousePress(Qt::LeftButton, window.diskTree()->visualItemRect(disk).center());
        QCoreApplication::processEvents();
        rebuilds.push_back(secondsSince(clicked));
    }
    std::sort(rebuilds.begin(), rebuilds.end());
    // The three times are sorted, so the middle one is their median.
    const double rebuild = rebuilds[1];
    const double floor = floorOfPlainItems();
    report(QStringLiteral("rebuild of a 100,000-entry disk"), rebuild, QStringLiteral("s"), QStringLiteral("< 1.0 s"));
    report(QStringLiteral("floor: 100,000 plain items into the tree"), floor, QStringLiteral("s"));
    report(QStringLiteral("rebuild / floor"), rebuild / floor, QStringLiteral("x"), QStringLiteral("<= 3"));

    auto find = [&](const QString& term) {
        return medianSeconds(3, [&] {
            window.searchBox()->setText(term);
            window.find();
            QCoreApplication::processEvents();
        });
    };
    const double selective = find(kRareWord);
    const int selectiveHits = window.resultModel()->count();
    report(QStringLiteral("Find, selective term (%1 hits)").arg(selectiveHits), selective * 1000, QStringLiteral("ms"),
           QStringLiteral("< 30 ms"));
    report(QStringLiteral("same query as a LIKE scan"), likeScan(*window.conn(), kRareWord) * 1000,
           QStringLiteral("ms"));
    // The broad Find runs last so its rows stay in the model for the sorts, and its count sets the
    // target of the typed search.
    const double broad = find(kBroadWord);
    report(QStringLiteral("Find, broad term (%1 hits)").arg(window.resultModel()->count()), broad,
           QStringLiteral("s"), QStringLiteral("< 1.5 s"));

    // Sorting as a heading click does: the model orders its rows, the list
    // shows the first ones again.
    const auto sortBy = [&](int column) {
        // The order flips after each run (ascending, descending, ascending), so no run sorts rows
        // that are already in the requested order.
        Qt::SortOrder order = Qt::AscendingOrder;
        return medianSeconds(3, [&] {
            window.resultModel()->sort(column, order);
            order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
            QCoreApplication::processEvents();
        });
    };
    const int hits = window.resultModel()->count();
    report(QStringLiteral("sort %1 results by size").arg(hits), sortBy(ResultListModel::SizeColumn), QStringLiteral("s"),
           QStringLiteral("< 0.3 s"));
    report(QStringLiteral("sort %1 results by name").arg(hits), sortBy(ResultListModel::NameColumn), QStringLiteral("s"));
    report(QStringLiteral("sort %1 results by date").arg(hits), sortBy(ResultListModel::DateColumn), QStringLiteral("s"));
    window.resultModel()->sort(-1);

    // Search as you type with a term of 100,000 hits: the keys go in one by
    // one as typed, and the window must keep turning its event loop while the
    // search runs on its worker and while the rows are taken over.
    window.searchAsYouTypeAction()->setChecked(true);
    // Both are emptied so the count below starts at zero and the typed keys make up the whole
    // term.
    window.resultModel()->clear();
    window.searchBox()->clear();
    window.searchBox()->setFocus();
    double longestGap = 0;
    const auto typed = Clock::now();
    auto lastTurn = Clock::now();
    // A 1 ms timer only fires when the event loop turns, so the longest interval between its
    // timeouts is the longest time the window was blocked.
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, secondsSince(lastTurn));
        lastTurn = Clock::now();
    });
    turns.start(1);
    for (const QChar c : kBroadWord)
        QTest::keyClick(window.searchBox(), c.toLatin1());
    // Waits until as many rows are shown as the broad Find returned, giving up after 30 seconds;
    // each turn processes events for at most 5 ms.
    while (window.resultModel()->count() < hits && secondsSince(typed) < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double shown = secondsSince(typed);
    turns.stop();
    window.searchAsYouTypeAction()->setChecked(false);
    report(QStringLiteral("typed search, %1 hits shown after the last key").arg(window.resultModel()->count()), shown,
           QStringLiteral("s"));
    report(QStringLiteral("typed search, longest gap between event-loop turns"), longestGap * 1000,
           QStringLiteral("ms"), QStringLiteral("< 50 ms"));
}

} // namespace orvandel::bench
