#include "core/tasks/DiskScan.h"
#include "support/TempCatalogue.h"
#include "support/UnreadableFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvandel;
using orvandel::testing::UnreadableFolders;
using orvandel::testing::TempCatalogue;

namespace {

// A small volume: root holds A (with x), b and C (with y).
QString makeVolume(QTemporaryDir& dir, int extraFiles = 0)
{
    // The empty `many` folder is always made, so even with no extra files the root yields six
    // entries: `A`, `A\x`, `b`, `C`, `C\y` and `many`.
    QDir root(dir.path());
    root.mkpath(QStringLiteral("A"));
    root.mkpath(QStringLiteral("C"));
    for (const char* name : {"A/x", "b", "C/y"}) {
        QFile file(root.filePath(QLatin1String(name)));
        file.open(QIODevice::WriteOnly);
        file.write("data");
    }
    root.mkpath(QStringLiteral("many"));
    for (int i = 0; i < extraFiles; ++i) {
        QFile file(root.filePath(QStringLiteral("many/file %1").arg(i)));
        file.open(QIODevice::WriteOnly);
    }
    // The returned root ends in a slash, the form the scans here are given.
    return dir.path() + QLatin1Char('/');
}

// This returns true only if SQLite reports `ok` and no `Files` row names a CDID missing from
// `CDs`.
bool integrityOk(const QString& path)
{
    Database db;
    if (!db.open(path, SQLITE_OPEN_READWRITE))
        return false;
    Statement check = db.prepare("PRAGMA integrity_check");
    if (check.step() != SQLITE_ROW || check.text(0) != QLatin1String("ok"))
        return false;
    Statement orphans = db.prepare("SELECT COUNT(*) FROM Files WHERE CDID NOT IN (SELECT CDID FROM CDs)");
    return orphans.step() == SQLITE_ROW && orphans.int64(0) == 0;
}

} // namespace

TEST(DiskScan, StoresEveryEntryUnderItsDiskAndSaysDone)
{
    QTemporaryDir volume;
    const QString root = makeVolume(volume);
    TempCatalogue temp;
    const auto cdid = storeDisk(temp.catalogue(), -77, QStringLiteral("  "), QStringLiteral("mine"));
    ASSERT_TRUE(cdid.has_value());

    const ScanResult result = scanIntoCatalogue(temp.catalogue(), *cdid, root, [](const QString&) {});
    EXPECT_EQ(scanStatusText(result), QStringLiteral("Done!"));
    // The six rows are the three files and three folders `makeVolume` creates.
    EXPECT_EQ(result.rowsStored, 6);

    std::vector<QString> paths;
    auto cursor = temp.catalogue().diskEntries(DiskId::fromText(*cdid));
    EntryRecord row;
    while (cursor->next(row)) {
        paths.push_back(row.fullPath);
        if (row.fullPath == QLatin1String("\\A\\x")) {
            EXPECT_EQ(row.name, QStringLiteral("x"));
            EXPECT_EQ(row.size, 4);
            EXPECT_EQ(row.type, EntryType::File);
        }
        if (row.fullPath == QLatin1String("\\A")) {
            EXPECT_EQ(row.type, EntryType::Directory);
            // Folders are stored with size 0; the file `x` has its 4 bytes of data.
            EXPECT_EQ(row.size, 0);
        }
    }
    EXPECT_EQ(paths, (std::vector<QString>{QStringLiteral("\\A"), QStringLiteral("\\A\\x"), QStringLiteral("\\b"),
                                           QStringLiteral("\\C"), QStringLiteral("\\C\\y"), QStringLiteral("\\many")}));
    EXPECT_EQ(temp.catalogue().labels(DiskId::fromText(*cdid))->second, QStringLiteral("[No Label]"));
}

TEST(DiskScan, TicksWhileItWorksWithTheLastPathRead)
{
    QTemporaryDir volume;
    const QString root = makeVolume(volume, 3000);
    TempCatalogue temp;
    const auto cdid = storeDisk(temp.catalogue(), 1, QStringLiteral("VOL"), {});
    QStringList seen;
    // Zero milliseconds is passed as the last argument, so the test does not rely on time passing
    // before a tick.
    const ScanResult result = scanIntoCatalogue(temp.catalogue(), *cdid, root,
                                                [&](const QString& path) { seen << path; },
                                                std::chrono::milliseconds(0));
    // 3006 is the six base entries plus the 3000 files in `many`.
    EXPECT_EQ(result.rowsStored, 3006);
    ASSERT_FALSE(seen.isEmpty());
    // Ticks carry the host path under the scanned root, not the stored backslash form.
    EXPECT_TRUE(seen.last().startsWith(root)) << seen.last().toStdString();
}

TEST(DiskScan, EmptyVolumeStoresTheDiskAndNoEntries)
{
    QTemporaryDir volume;
    TempCatalogue temp;
    const auto cdid = storeDisk(temp.catalogue(), 2, QStringLiteral("EMPTY"), {});
    const ScanResult result = scanIntoCatalogue(temp.catalogue(), *cdid, volume.path() + QLatin1Char('/'),
                                                [](const QString&) {});
    EXPECT_EQ(scanStatusText(result), QStringLiteral("Done!"));
    EXPECT_EQ(temp.catalogue().diskEntries(DiskId::fromText(*cdid))->count(), 0);
}

TEST(DiskScan, StatusSaysHowManyDirectoriesWereSkipped)
{
    ScanResult result;
    result.rowsStored = 10;
    result.walk.directoriesSkipped = 2;
    // With `writeError` empty and two directories skipped, the status is the "Done, but" sentence
    // in the plural.
    EXPECT_EQ(scanStatusText(result), QStringLiteral("Done, but 2 directories could not be read; 10 entries were stored."));
    result.walk.directoriesSkipped = 1;
    EXPECT_TRUE(scanStatusText(result).contains(QLatin1String("1 directory could")));
    result.writeError = QStringLiteral("disk full");
    // A write error turns the status into one starting with "Stopped".
    EXPECT_TRUE(scanStatusText(result).startsWith(QLatin1String("Stopped")));
}

// The status named no unreadable directory, and said "1 entries were
// stored": it names the first few after the sentence that counts them (so
// that the sentence reads as scripts knew it), and one entry is one entry.
TEST(DiskScan, StatusNamesTheUnreadableDirectoriesAndCountsInTheRightNumber)
{
    const QString a = QStringLiteral("/media/cd/a");
    // This path contains ", c", so the status must join names as they are, without splitting or
    // escaping them.
    const QString b = QStringLiteral("/media/cd/b, c");
    const QString third = QStringLiteral("/media/cd/c");
    const struct {
        std::int64_t skipped;
        std::vector<QString> named;
        std::int64_t rows;
        bool stopped;
        QString expected;
    } cases[] = {
        {1, {a}, 1, false, QStringLiteral("Done, but 1 directory could not be read; 1 entry was stored. Not read: %1.").arg(a)},
        {2, {a, b}, 10, false,
         QStringLiteral("Done, but 2 directories could not be read; 10 entries were stored. Not read: %1, %2.").arg(a, b)},
        {7, {a, b, third}, 0, false,
         QStringLiteral("Done, but 7 directories could not be read; 0 entries were stored. Not read: %1, %2, %3 and 4 "
                        "more.")
             .arg(a, b, third)},
        {2, {}, 10, false, QStringLiteral("Done, but 2 directories could not be read; 10 entries were stored.")},
        {0, {}, 1, true,
         QStringLiteral("Stopped: 1 entry was stored; the disk is marked incomplete, and adding it again completes it.")},
        {0, {}, 3, true,
         QStringLiteral("Stopped: 3 entries were stored; the disk is marked incomplete, and adding it again completes it.")},
    };
    // The cases cover one directory versus several, more skips than named paths (7 skipped with 3
    // named gives "and 4 more"), skips with no names, and stopped walks with one or several rows.
    for (const auto& c : cases) {
        ScanResult result;
        result.rowsStored = c.rows;
        result.walk.directoriesSkipped = c.skipped;
        result.walk.unreadableDirectories = c.named;
        result.walk.stopped = c.stopped;
        EXPECT_EQ(scanStatusText(result), c.expected);
    }
}

// The walk's own names reach the status: a folder no one may read is named
// by its path.
TEST(DiskScan, StatusNamesAFolderTheWalkCouldNotRead)
{
    QTemporaryDir volume;
    QDir(volume.path()).mkpath(QStringLiteral("locked"));
    TempCatalogue temp;
    const auto cdid = storeDisk(temp.catalogue(), 3, QStringLiteral("LOCKED"), {});
    ScanResult result;
    {
        const UnreadableFolders locked({volume.filePath(QStringLiteral("locked"))});
        if (!locked.usable())
            GTEST_SKIP() << "this system lets root read every directory";
        result = scanIntoCatalogue(temp.catalogue(), *cdid, volume.path() + QLatin1Char('/'), [](const QString&) {});
    }
    EXPECT_EQ(scanStatusText(result),
              QStringLiteral("Done, but 1 directory could not be read; 1 entry was stored. Not read: %1.")
                  .arg(volume.filePath(QStringLiteral("locked"))));
}

// A crash in the middle of a walk must leave a sound catalogue in which
// every stored entry still has its disk.
TEST(DiskScan, KilledMidWalkLeavesASoundCatalogue)
{
    QTemporaryDir volume;
    const QString root = makeVolume(volume, 5000);
    TempCatalogue temp;
    const QString path = temp.path();
    temp.close();

    // The child does the scan itself and kills itself, so no destructor or commit runs after the
    // third tick.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto catalogue = Catalogue::open(path, nullptr);
        const auto cdid = storeDisk(*catalogue, 9, QStringLiteral("VOL"), {});
        int ticks = 0;
        scanIntoCatalogue(*catalogue, *cdid, root,
                          [&](const QString&) {
                              if (++ticks == 3)
                                  raise(SIGKILL);
                          },
                          std::chrono::milliseconds(0));
        // `_exit` keeps the child from going on to run the rest of the test program.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The child must have died by the signal, which shows the kill came mid-walk rather than after
    // a finished scan.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(integrityOk(path));
    auto catalogue = Catalogue::open(path, nullptr);
    ASSERT_NE(catalogue, nullptr);
    // The disk record from `storeDisk` survives the kill even though its walk did not finish.
    EXPECT_EQ(catalogue->countSerial(9), 1);
    std::vector<DiskRecord> disks;
    ASSERT_TRUE(catalogue->disks(disks));
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_FALSE(disks[0].complete) << "a disk whose walk was killed is marked incomplete";
}

namespace {

// A volume of `rows` files in one directory, handed over in batches of 50;
// it reports a stop instead of its end when asked to.
WalkSource syntheticSource(int rows, bool stopsEarly = false)
{
    // The source hands rows over in batches of 50 plus a final short one, and each file's size is
    // its index. With `stopsEarly` it hands over every row but still reports the walk as stopped.
    return [=](const std::function<bool(WalkBatch&&)>& onBatch) {
        WalkSummary summary;
        WalkBatch batch;
        for (int i = 0; i < rows; ++i) {
            const QString name = QStringLiteral("file%1").arg(i);
            batch.rows.push_back(NewEntry{name, QStringLiteral("1/2/2003"), QLatin1Char('\\') + name, EntryType::File, i});
            ++summary.entries;
            // With 300 rows there are six full batches, and `file150` is the first row of the
            // fourth.
            if (batch.rows.size() == 50 || i + 1 == rows) {
                // `lastEntryPath` is set to the bare name, without the leading backslash the
                // stored path has.
                batch.lastEntryPath = name;
                if (!onBatch(std::move(batch))) {
                    summary.stopped = true;
                    return summary;
                }
                batch = WalkBatch();
            }
        }
        summary.stopped = stopsEarly;
        return summary;
    };
}

std::int64_t rowsOfDisk(Catalogue& catalogue, const QString& cdid)
{
    auto cursor = catalogue.diskEntries(DiskId::fromText(cdid));
    // -1 stands for "no cursor", so it cannot be mistaken for an empty disk.
    return cursor ? cursor->count() : -1;
}

bool isComplete(Catalogue& catalogue, const QString& cdid)
{
    std::vector<DiskRecord> disks;
    catalogue.disks(disks);
    for (const DiskRecord& disk : disks)
        if (disk.cdid.text() == cdid)
            return disk.complete;
    // A missing disk fails the test here and returns false, so the caller's check fails too.
    ADD_FAILURE() << "no disk " << cdid.toStdString();
    return false;
}

} // namespace

// A disk used to look whole whatever became of its walk; only a walk that
// ran to its end may leave it marked complete.
TEST(DiskScan, DiskIsCompleteOnlyWhenItsWalkRanToItsEnd)
{
    // Only a walk that reaches its end with every write accepted may leave the disk complete.
    const struct {
        const char* what;
        bool stopsEarly;
        const char* failingTrigger; // made to fail a write part-way
        bool complete;
    } cases[] = {
        {"walk to the end", false, nullptr, true},
        {"walk stopped", true, nullptr, false},
        {"write refused", false, "RAISE(ABORT, 'no space left')", false},
    };
    for (const auto& c : cases) {
        TempCatalogue temp;
        if (c.failingTrigger) {
            // The trigger refuses the insert of `file150`, so part of the scan has been written
            // when it fails.
            const QByteArray trigger = QByteArrayLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON Files "
                                                         "WHEN NEW.Name = 'file150' BEGIN SELECT ") +
                                       c.failingTrigger + "; END;";
            Database db;
            ASSERT_TRUE(db.open(temp.path(), SQLITE_OPEN_READWRITE));
            ASSERT_TRUE(db.exec(trigger.constData())) << c.what;
        }
        const auto cdid = storeDisk(temp.catalogue(), 3, QStringLiteral("VOL"), {});
        ASSERT_TRUE(cdid) << c.what;
        // Right after `storeDisk` the disk is not yet complete.
        EXPECT_FALSE(isComplete(temp.catalogue(), *cdid)) << c.what << ": not complete while its walk runs";
        const ScanResult result = scanIntoCatalogue(temp.catalogue(), *cdid, syntheticSource(300, c.stopsEarly),
                                                    [](const QString&) {});
        EXPECT_EQ(isComplete(temp.catalogue(), *cdid), c.complete) << c.what;
        // Only the trigger case yields a write error; a walk that merely stopped does not.
        EXPECT_EQ(result.writeError.isEmpty(), c.failingTrigger == nullptr) << c.what;
    }
}

// A failed walk used to report the rows it had handed to the catalogue, not
// the ones the catalogue kept ("31200 entries were stored" with 14,750 in it).
TEST(DiskScan, FailedWalkCountsOnlyTheRowsThatWereCommitted)
{
    // One refused statement loses its own rows; a failure that rolls back
    // loses the whole transaction.
    for (const char* failure : {"RAISE(ABORT, 'no space left')", "RAISE(ROLLBACK, 'database or disk is full')"}) {
        // With ABORT only the refused statement's rows are lost, while ROLLBACK also undoes the
        // rest of the open transaction. Either way `rowsStored` must match the rows actually left
        // in the catalogue.
        TempCatalogue temp;
        {
            Database db;
            ASSERT_TRUE(db.open(temp.path(), SQLITE_OPEN_READWRITE));
            const QByteArray trigger = QByteArrayLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON Files "
                                                         "WHEN NEW.Name = 'file150' BEGIN SELECT ") +
                                       failure + "; END;";
            ASSERT_TRUE(db.exec(trigger.constData())) << failure;
        }
        const auto cdid = storeDisk(temp.catalogue(), 4, QStringLiteral("VOL"), {});
        const ScanResult result = scanIntoCatalogue(temp.catalogue(), *cdid, syntheticSource(300),
                                                    [](const QString&) {});
        ASSERT_FALSE(result.writeError.isEmpty()) << failure;
        EXPECT_EQ(result.rowsStored, rowsOfDisk(temp.catalogue(), *cdid)) << failure;
        // The status must quote that same committed count.
        EXPECT_TRUE(scanStatusText(result).contains(QStringLiteral("%1 entries were stored").arg(result.rowsStored)));
    }
}
