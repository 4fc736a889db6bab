
/*
 * Checks `rescanIntoCatalogue`, which rescans a disk already stored in a temporary catalogue from
 * a `WalkSource`. The source is either the fixed-row `listing` helper or `directoryWalkSource`
 * over a real temporary folder. Each test checks the `RescanResult` counts and change list,
 * `rescanStatusText`, the rows left on the disk and their IDs, the disk record, and the name index
 * as seen through `searchNames`. The parameterized suite replays each `Difference` listing against
 * the same four rows in `kStored`. Other tests cover exact comparison of non-ASCII paths and
 * dates, rescans that end without committing, a second connection trying to rescan while the first
 * runs, and folders that vanish or cannot be read during the walk.
 */
#include "core/catalogue/NameSearch.h"
#include "core/tasks/DiskRescan.h"
#include "core/tasks/DiskScan.h"
#include "support/TempCatalogue.h"
#include "support/UnreadableFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// A source that hands over fixed rows, one batch per directory level.
WalkSource listing(std::vector<NewEntry> rows, std::function<void()> afterFirstBatch = {})
{
    // Rows are grouped by how many backslashes their path holds, so each directory depth becomes
    // one batch, and `std::map` hands the depths over in ascending order. For example, `kStored`
    // gives a depth-1 batch {`\Music`, `\readme.txt`} and a depth-2 batch {`song.mp3`, `old.mp3`}.
    return [rows = std::move(rows), afterFirstBatch](const std::function<bool(WalkBatch&&)>& onBatch) {
        WalkSummary summary;
        // `directoriesRead` is fixed at 1 whatever the rows are.
        summary.directoriesRead = 1;
        std::map<int, WalkBatch> levels;
        for (const NewEntry& row : rows)
            levels[static_cast<int>(row.fullPath.count(QLatin1Char('\\')))].rows.push_back(row);
        // With an empty row vector no batch exists, so `onBatch` and `afterFirstBatch` are never
        // called.
        bool first = true;
        for (auto& [depth, batch] : levels) {
            // `back()` cannot see an empty batch, because a map entry is only created by pushing a
            // row into it; the last path is the last row of that depth in listing order.
            batch.lastEntryPath = batch.rows.back().fullPath;
            // `entries` is added before `onBatch` runs, so a refused batch still counts in the
            // summary.
            summary.entries += static_cast<std::int64_t>(batch.rows.size());
            // A false return ends the walk as stopped, and no later depth is handed over.
            if (!onBatch(std::move(batch))) {
                summary.stopped = true;
                break;
            }
            // The hook runs only after the first batch has been accepted, so a test can pause or
            // act in the middle of the walk.
            if (first && afterFirstBatch)
                afterFirstBatch();
            first = false;
        }
        return summary;
    };
}

// Every row of a disk as "path|date|size|type|id", in ID order.
std::vector<QString> rowsOf(Catalogue& catalogue, const QString& cdid, bool withIds = true)
{
    std::vector<QString> rows;
    // A null cursor leaves the loop at once and yields an empty vector.
    auto cursor = catalogue.diskEntries(DiskId::fromText(cdid), Catalogue::EntryOrder::AsStored);
    EntryRecord row;
    while (cursor && cursor->next(row)) {
        rows.push_back(QStringLiteral("%1|%2|%3|%4").arg(row.fullPath, row.date).arg(row.size).arg(
                           static_cast<int>(row.type)) +
                       (withIds ? QStringLiteral("|%1").arg(row.id) : QString()));
    }
    return rows;
}

// Hits are counted across every disk in the catalogue, not just the rescanned one.
int hitsFor(Catalogue& catalogue, const QString& term)
{
    int hits = 0;
    searchNames(catalogue, term, [&](const SearchHit&) { ++hits; });
    return hits;
}

// These are the rows stored before each parameterized rescan; every `Difference` is described
// relative to them.
const std::vector<NewEntry> kStored = {
    directory(QStringLiteral("\\Music")),
    file(QStringLiteral("\\readme.txt"), 10),
    file(QStringLiteral("\\Music\\song.mp3"), 4000),
    file(QStringLiteral("\\Music\\old.mp3"), 3000),
};

// Each field is one part of a parameter case: a test name, the rows the walk returns, the expected
// counts, and the expected changes in the order the result reports them.
struct Difference {
    const char* name;
    std::vector<NewEntry> listing;
    RescanCounts counts;
    std::vector<std::pair<EntryChange::Kind, const char*>> changes;
};

// gtest prints a failing parameter through this overload, so it shows the case name rather than
// raw bytes.
void PrintTo(const Difference& difference, std::ostream* out)
{
    *out << difference.name;
}

class RescanDifferences : public ::testing::TestWithParam<Difference> {};

// The stored disk becomes exactly the new listing; rows that stay keep their
// IDs, and the name index follows.
TEST_P(RescanDifferences, DiskHoldsTheNewListingAndTheChangesAreCounted)
{
    const Difference& difference = GetParam();
    TempCatalogue temp;
    // The serial -42 and the custom label are checked after the rescan, to show that a rescan
    // keeps them.
    const QString cdid = temp.addDisk(-42, QStringLiteral("OLD LABEL"), QStringLiteral("my label"), kStored);
    const QString other = temp.addDisk(7, QStringLiteral("OTHER"), {}, {file(QStringLiteral("\\old.mp3"), 1)});
    const std::vector<QString> before = rowsOf(temp.catalogue(), cdid);

    // The tick callback always returns true, so this rescan is never cancelled.
    const RescanResult result = rescanIntoCatalogue(
        temp.catalogue(), cdid, listing(difference.listing), QStringLiteral("NEW LABEL"),
        DiskOrigin{OriginKind::Folder, QStringLiteral("/media/stick"), QStringLiteral("vfat 1234-ABCD /")},
        [](const QString&) { return true; });

    ASSERT_TRUE(result.committed) << result.error.toStdString();
    EXPECT_EQ(result.counts.added, difference.counts.added);
    EXPECT_EQ(result.counts.removed, difference.counts.removed);
    EXPECT_EQ(result.counts.changed, difference.counts.changed);
    std::vector<std::pair<EntryChange::Kind, QString>> changes;
    for (const EntryChange& change : result.changes)
        changes.emplace_back(change.kind, change.fullPath);
    std::vector<std::pair<EntryChange::Kind, QString>> expected;
    for (const auto& [kind, path] : difference.changes)
        expected.emplace_back(kind, QString::fromUtf8(path));
    // The vectors are compared in order. The cases list removals, then changes, then additions,
    // and `diskEmptied` shows removals sorted by path.
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(rescanStatusText(result), QStringLiteral("%1 added, %2 removed, %3 changed")
                                            .arg(difference.counts.added)
                                            .arg(difference.counts.removed)
                                            .arg(difference.counts.changed));

    // Exactly the listing, each row once.
    std::multiset<QString> stored;
    // Rows go into multisets without IDs, so order is ignored but a duplicated row would still
    // fail.
    for (const QString& row : rowsOf(temp.catalogue(), cdid, false))
        stored.insert(row);
    std::multiset<QString> listed;
    for (const NewEntry& row : difference.listing)
        listed.insert(QStringLiteral("%1|%2|%3|%4")
                          .arg(row.fullPath, row.date)
                          .arg(row.type == EntryType::Directory ? 0 : row.size)
                          .arg(static_cast<int>(row.type)));
    EXPECT_EQ(stored, listed);
    // A row whose path and values stayed is the same row.
    for (const QString& row : rowsOf(temp.catalogue(), cdid)) {
        // Sections 0 to 3 are path, date, size and type, which leaves out the ID.
        const QString values = row.section(QLatin1Char('|'), 0, 3);
        for (const QString& old : before) {
            if (old.section(QLatin1Char('|'), 0, 3) == values) {
                // A row whose values match an old row must be that row, ID included, not a fresh
                // insert.
                EXPECT_EQ(row, old);
            }
        }
    }

    // The disk keeps its CDID, custom label and serial; the label is the volume's now.
    std::optional<DiskRecord> disk;
    ASSERT_TRUE(temp.catalogue().diskWithKey(DiskId::fromText(cdid), disk));
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->serial, -42);
    EXPECT_EQ(disk->customLabel, QStringLiteral("my label"));
    // The label is replaced by the volume label passed to the rescan, while the custom label
    // stays.
    EXPECT_EQ(disk->label, QStringLiteral("NEW LABEL"));
    std::optional<DiskOrigin> origin;
    ASSERT_TRUE(temp.catalogue().diskOrigin(DiskId::fromText(cdid), origin));
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->path, QStringLiteral("/media/stick"));

    // The name index holds the new names only; the other disk is untouched.
    int listedOld = 0;
    int listedNew = 0;
    for (const NewEntry& row : difference.listing) {
        // Each comparison adds 1 or 0, counting the rows with that name in the new listing.
        listedOld += row.name == QLatin1String("old.mp3");
        listedNew += row.name == QLatin1String("new.ogg");
    }
    // The `+ 1` is the other disk's `old.mp3`.
    EXPECT_EQ(hitsFor(temp.catalogue(), QStringLiteral("old.mp3")), listedOld + 1);
    EXPECT_EQ(hitsFor(temp.catalogue(), QStringLiteral("new.ogg")), listedNew);
    // The other disk's one row is untouched by the rescan.
    EXPECT_EQ(temp.catalogue().diskEntries(DiskId::fromText(other))->count(), 1);
}

using Kind = EntryChange::Kind;

// The name generator makes each case a readable test name, such as
// `Listings/RescanDifferences.X/folderBecameAFile`.
INSTANTIATE_TEST_SUITE_P(
    Listings, RescanDifferences,
    ::testing::Values(
        Difference{"nothingChanged", kStored, {0, 0, 0}, {}},
        Difference{"fileAddedRemovedAndResized",
                   {directory(QStringLiteral("\\Music")), file(QStringLiteral("\\readme.txt"), 11),
                    file(QStringLiteral("\\Music\\song.mp3"), 4000), file(QStringLiteral("\\Music\\new.ogg"), 5)},
                   {1, 1, 1},
                   {{Kind::Removed, "\\Music\\old.mp3"},
                    {Kind::Changed, "\\readme.txt"},
                    {Kind::Added, "\\Music\\new.ogg"}}},
        Difference{"dateChanged",
                   {directory(QStringLiteral("\\Music")), file(QStringLiteral("\\readme.txt"), 10, QStringLiteral("5/6/2024")),
                    file(QStringLiteral("\\Music\\song.mp3"), 4000), file(QStringLiteral("\\Music\\old.mp3"), 3000)},
                   {0, 0, 1},
                   {{Kind::Changed, "\\readme.txt"}}},
        // A folder turned into a file under the same path: changed, and its
        // contents removed.
        Difference{"folderBecameAFile",
                   {file(QStringLiteral("\\Music"), 9), file(QStringLiteral("\\readme.txt"), 10)},
                   {0, 2, 1},
                   {{Kind::Removed, "\\Music\\old.mp3"},
                    {Kind::Removed, "\\Music\\song.mp3"},
                    {Kind::Changed, "\\Music"}}},
        // Paths are compared exactly: another letter case is another entry.
        Difference{"letterCaseChanged",
                   {directory(QStringLiteral("\\Music")), file(QStringLiteral("\\README.txt"), 10),
                    file(QStringLiteral("\\Music\\song.mp3"), 4000), file(QStringLiteral("\\Music\\old.mp3"), 3000)},
                   {1, 1, 0},
                   {{Kind::Removed, "\\readme.txt"}, {Kind::Added, "\\README.txt"}}},
        Difference{"diskEmptied", {}, {0, 4, 0},
                   {{Kind::Removed, "\\Music"},
                    {Kind::Removed, "\\Music\\old.mp3"},
                    {Kind::Removed, "\\Music\\song.mp3"},
                    {Kind::Removed, "\\readme.txt"}}}),
    [](const ::testing::TestParamInfo<Difference>& difference) { return std::string(difference.param.name); });

// A rescan that compared paths or dates in another form than the stored
// UTF-8 would report unchanged entries with non-ASCII names as changed, or
// would take one Unicode form of a name for another.
TEST(Rescan, NonAsciiNamesAndDatesCompareExactly)
{
    // The composed and decomposed forms look alike but differ in code points, so as paths they
    // must count as different entries.
    const QString composed = QString::fromUtf8("\\Caf\u00E9");                  // é as one letter
    const QString decomposed = QString::fromUtf8("\\Cafe\u0301");               // e and a combining accent
    const QString japanese = QString::fromUtf8("\\\u97F3\u697D\\\U0001F600.flac"); // three- and four-byte letters
    // The date holds a non-ASCII letter, so comparing dates in another encoding would report the
    // file as changed.
    const QString date = QString::fromUtf8("13.12.2026 \u00E0 10:00:00");
    const std::vector<NewEntry> stored = {directory(composed), directory(QString::fromUtf8("\\\u97F3\u697D")),
                                          file(japanese, 5, date)};
    struct Case {
        const char* name;
        std::vector<NewEntry> listing;
        RescanCounts counts;
    };
    // In `otherUnicodeForm` the folder's path differs only in Unicode form, giving one added and
    // one removed entry. In `dateOneLetterApart` only the accent on one date letter differs,
    // giving one changed entry.
    const std::vector<Case> cases = {
        {"sameListing", stored, {0, 0, 0}},
        {"otherUnicodeForm",
         {directory(decomposed), directory(QString::fromUtf8("\\\u97F3\u697D")), file(japanese, 5, date)},
         {1, 1, 0}},
        {"dateOneLetterApart",
         {directory(composed), directory(QString::fromUtf8("\\\u97F3\u697D")),
          file(japanese, 5, QString::fromUtf8("13.12.2026 \u00E1 10:00:00"))},
         {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh catalogue, so cases do not see each other's rescans.
        TempCatalogue temp;
        const QString cdid = temp.addDisk(5, QStringLiteral("L"), {}, stored);
        // An empty label and a default origin are enough here, since only the counts are checked.
        const RescanResult result = rescanIntoCatalogue(temp.catalogue(), cdid, listing(c.listing), {}, {},
                                                        [](const QString&) { return true; });
        ASSERT_TRUE(result.committed) << result.error.toStdString();
        EXPECT_EQ(result.counts.added, c.counts.added);
        EXPECT_EQ(result.counts.removed, c.counts.removed);
        EXPECT_EQ(result.counts.changed, c.counts.changed);
    }
}

// Ways a rescan ends without its listing: each leaves every row exactly as it was.
TEST(Rescan, CancelledOrUnreadableRescanLeavesTheOldRowsExactly)
{
    TempCatalogue temp;
    const QString cdid = temp.addDisk(5, QStringLiteral("DISK"), QStringLiteral("kept"), kStored);
    const std::vector<QString> before = rowsOf(temp.catalogue(), cdid);
    const DiskOrigin origin{OriginKind::Folder, QStringLiteral("/gone"), {}};
    const std::vector<NewEntry> other = {file(QStringLiteral("\\other"), 1)};

    // Cancelled from the tick (Escape, or the Cancel button) halfway through.
    const RescanResult cancelled = rescanIntoCatalogue(
        temp.catalogue(), cdid,
        listing({directory(QStringLiteral("\\A")), file(QStringLiteral("\\A\\b"), 1)},
                [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }),
        {}, origin, [](const QString&) { return false; });
    // The 200 ms pause after the first batch lets the tick callback, which always returns false,
    // run while the walk is still going.
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.committed);
    EXPECT_EQ(rescanStatusText(cancelled), QStringLiteral("Rescan cancelled; the disk was left as it was."));
    // The rows, IDs included, are exactly those from before the rescan.
    EXPECT_EQ(rowsOf(temp.catalogue(), cdid), before);

    // The volume is gone: its root cannot be opened.
    QTemporaryDir gone;
    // `stick/` is never created inside the temporary folder, so the walk's root cannot be opened.
    const QString root = gone.path() + QStringLiteral("/stick/");
    const RescanResult unreadable =
        rescanIntoCatalogue(temp.catalogue(), cdid, directoryWalkSource(root), {}, origin,
                            [](const QString&) { return true; });
    EXPECT_FALSE(unreadable.committed);
    EXPECT_EQ(rescanStatusText(unreadable),
              QStringLiteral("Rescan failed: the volume could not be read; the disk was left as it was."));
    // A failed walk leaves the rows as they were, just as a cancel does.
    EXPECT_EQ(rowsOf(temp.catalogue(), cdid), before);

    // A disk that is not there.
    const RescanResult missing = rescanIntoCatalogue(temp.catalogue(), QStringLiteral("999"), listing(other), {},
                                                     origin, [](const QString&) { return true; });
    // CDID 999 was never added, so the rescan fails with an error naming it.
    EXPECT_FALSE(missing.committed);
    EXPECT_TRUE(missing.error.contains(QLatin1String("no disk 999"))) << missing.error.toStdString();
}

// Until the rescan commits, everyone else reads the old entries; a second
// rescan meanwhile (another program's) waits a moment for the first, then is
// refused with a reason and changes nothing.
TEST(Rescan, OldEntriesStayVisibleAndASecondRescanIsRefusedMeanwhile)
{
    TempCatalogue temp;
    const QString cdid = temp.addDisk(5, QStringLiteral("DISK"), {}, kStored);
    const DiskOrigin origin{OriginKind::Folder, QStringLiteral("/x"), {}};
    // A second connection to the same catalogue file plays the other program.
    std::unique_ptr<Catalogue> otherProgram = Catalogue::open(temp.path(), nullptr);
    ASSERT_TRUE(otherProgram);

    // `checked` makes the reads and the second rescan happen once, on the first tick.
    bool checked = false;
    int oldHitsDuring = -1;
    int newHitsDuring = -1;
    RescanResult second;
    const RescanResult first = rescanIntoCatalogue(
        temp.catalogue(), cdid,
        listing({directory(QStringLiteral("\\Music")), file(QStringLiteral("\\Music\\new.ogg"), 1)},
                // Longer than the second one waits for the catalogue.
                [] { std::this_thread::sleep_for(std::chrono::milliseconds(3000)); }),
        {}, origin, [&](const QString&) {
            if (!checked) {
                checked = true;
                // These reads go through the other connection while the first rescan is still
                // uncommitted.
                oldHitsDuring = hitsFor(*otherProgram, QStringLiteral("old.mp3"));
                newHitsDuring = hitsFor(*otherProgram, QStringLiteral("new.ogg"));
                // The second rescan, with an empty listing, goes through the other connection and
                // must be refused rather than wait until the first finishes.
                second = rescanIntoCatalogue(*otherProgram, cdid, listing({}), {}, origin,
                                             [](const QString&) { return true; });
            }
            return true;
        });

    ASSERT_TRUE(checked);
    // During the rescan the other connection still sees the stored `old.mp3` and none of the new
    // name.
    EXPECT_EQ(oldHitsDuring, 1);
    EXPECT_EQ(newHitsDuring, 0);
    EXPECT_FALSE(second.committed);
    EXPECT_TRUE(second.error.contains(QLatin1String("another program is changing the catalogue")))
        << second.error.toStdString();
    ASSERT_TRUE(first.committed) << first.error.toStdString();
    // Once the first rescan commits, the other connection sees only the new names.
    EXPECT_EQ(hitsFor(*otherProgram, QStringLiteral("old.mp3")), 0);
    EXPECT_EQ(hitsFor(*otherProgram, QStringLiteral("new.ogg")), 1);
    // The two rows are exactly the rescan's listing: `\Music` and `\Music\new.ogg`.
    EXPECT_EQ(otherProgram->diskEntries(DiskId::fromText(cdid))->count(), 2);
}

// A folder removed while the walk runs: the disk gets the listing the walk
// saw, whole, never a mix of old and new rows, and the status says a
// directory could not be read.
TEST(Rescan, FolderRemovedMidWalkGivesTheListingTheWalkSaw)
{
    QTemporaryDir volume;
    QDir root(volume.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("gone/deeper")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("kept")));
    for (const char* name : {"gone/lost.txt", "kept/found.txt", "top.txt"}) {
        QFile made(root.filePath(QLatin1String(name)));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    TempCatalogue temp;
    const auto cdid = storeDisk(temp.catalogue(), 11, QStringLiteral("STICK"), QStringLiteral("mine"));
    ASSERT_TRUE(cdid);
    ASSERT_TRUE(scanIntoCatalogue(temp.catalogue(), *cdid, volume.path() + QLatin1Char('/'), [](const QString&) {})
                    .writeError.isEmpty());
    ASSERT_EQ(temp.catalogue().diskEntries(DiskId::fromText(*cdid))->count(), 6);

    const WalkSource plain = directoryWalkSource(volume.path() + QLatin1Char('/'));
    // The wrapper deletes `gone` just after the first batch has been passed on. So `\gone` itself
    // has already been listed, but its contents can no longer be read.
    const WalkSource removing = [&](const std::function<bool(WalkBatch&&)>& onBatch) {
        bool first = true;
        return plain([&](WalkBatch&& batch) {
            const bool goOn = onBatch(std::move(batch));
            if (first)
                QDir(root.filePath(QStringLiteral("gone"))).removeRecursively();
            first = false;
            return goOn;
        });
    };
    const RescanResult result = rescanIntoCatalogue(temp.catalogue(), *cdid, removing, {}, {},
                                                    [](const QString&) { return true; });

    ASSERT_TRUE(result.committed) << result.error.toStdString();
    // `gone` is the one directory counted as skipped.
    EXPECT_EQ(result.walk.directoriesSkipped, 1);
    EXPECT_EQ(result.counts.removed, 2); // gone/deeper and gone/lost.txt
    EXPECT_EQ(rescanStatusText(result), QStringLiteral("0 added, 2 removed, 0 changed; 1 directory could not be read (%1)")
                                            .arg(root.filePath(QStringLiteral("gone"))));
    std::set<QString> paths;
    auto cursor = temp.catalogue().diskEntries(DiskId::fromText(*cdid));
    EntryRecord row;
    while (cursor->next(row))
        paths.insert(row.fullPath);
    // `\gone` remains, since the walk saw it, while its two children are gone from the disk.
    EXPECT_EQ(paths, (std::set<QString>{QStringLiteral("\\gone"), QStringLiteral("\\kept"),
                                        QStringLiteral("\\kept\\found.txt"), QStringLiteral("\\top.txt")}));
}

// A subfolder the walk cannot read loses its entries, as on a first
// reading, and the status says so; the rest is the new listing.
TEST(Rescan, UnreadableSubfolderIsCountedInTheStatus)
{
    QTemporaryDir volume;
    QDir root(volume.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("locked")));
    QFile secret(root.filePath(QStringLiteral("locked/secret")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();
    TempCatalogue temp;
    const auto cdid = storeDisk(temp.catalogue(), 12, QStringLiteral("STICK"), {});
    ASSERT_TRUE(cdid);
    // The first scan stores `\locked` and `\locked\secret`.
    scanIntoCatalogue(temp.catalogue(), *cdid, volume.path() + QLatin1Char('/'), [](const QString&) {});
    RescanResult result;
    {
        // The rescan runs inside this block, while `locked` exists.
        const UnreadableFolders locked({root.filePath(QStringLiteral("locked"))});
        // When folder permissions cannot block reading, the test is skipped instead of failing.
        if (!locked.usable())
            GTEST_SKIP() << "this system lets root read every directory";
        result = rescanIntoCatalogue(temp.catalogue(), *cdid, directoryWalkSource(volume.path() + QLatin1Char('/')),
                                     {}, {}, [](const QString&) { return true; });
    }
    // The one removed entry is `\locked\secret`; the folder itself was still listed.
    ASSERT_TRUE(result.committed) << result.error.toStdString();
    // The status named no folder; it names the one it could not read.
    EXPECT_EQ(rescanStatusText(result), QStringLiteral("0 added, 1 removed, 0 changed; 1 directory could not be read (%1)")
                                            .arg(root.filePath(QStringLiteral("locked"))));
}

} // namespace
