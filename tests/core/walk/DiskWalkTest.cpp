/*
 * Builds real directory trees in temporary folders and walks them with DiskWalker, gathering the
 * rows of each batch it hands to a callback. The rows are compared with find(1)'s listing of the
 * same tree and checked for their order: breadth first, with each directory's rows kept together.
 * Other tests check how vanished, unreadable or swapped directories are counted and named in the
 * WalkSummary, and how dates are written in the walker's locale. The helpers create files with
 * POSIX calls, so they can make names of any bytes, links, sparse files and chains too deep to
 * name by one path. walkAll can run a hook on each batch before its rows are kept, which lets a
 * test change the tree in the middle of a walk.
 */
#include "core/tasks/DiskScan.h"
#include "core/walk/DiskWalk.h"
#include "core/walk/ListDir.h"
#include "support/TempCatalogue.h"
#include "support/UnreadableFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvandel;
using orvandel::testing::UnreadableFolders;

namespace {

// Holds only what find and the walk can both report; the defaulted equality lets two whole maps of
// rows be compared at once.
struct Row {
    EntryType type;
    std::int64_t size;
    bool operator==(const Row&) const = default;
};

// Uses open(2) on raw bytes, so names that are not valid UTF-8 are created as given; the file is
// truncated and is written only when contents are not empty, so the default makes an empty file.
void makeFile(const QByteArray& path, const QByteArray& contents = {})
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    if (!contents.isEmpty()) {
        ASSERT_EQ(::write(fd, contents.constData(), static_cast<size_t>(contents.size())), contents.size());
    }
    ::close(fd);
}

void makeDir(const QByteArray& path)
{
    ASSERT_EQ(::mkdir(path.constData(), 0755), 0) << path.constData();
}

// A directory chain far deeper than PATH_MAX, built one level at a time.
QByteArray makeDeepChain(const QByteArray& base, int levels)
{
    // Each level is made and entered relative to the descriptor of the level above, so no call
    // passes more than one 200-character component, and the depth is not bound by path length.
    const QByteArray component(200, 'd');
    int fd = ::open(base.constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < levels; ++i) {
        ::mkdirat(fd, component.constData(), 0755);
        const int next = ::openat(fd, component.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    const int file = ::openat(fd, "bottom.txt", O_WRONLY | O_CREAT, 0644);
    EXPECT_EQ(::write(file, "deep", 4), 4);
    ::close(file);
    ::close(fd);
    return component;
}

// What find(1) lists below root, keyed by the catalogue's FullPath text.
std::map<QString, Row> findListing(const QString& root)
{
    // -mindepth 1 leaves out the root itself; each record gives the type letter, the size in bytes
    // and the path relative to root, ended by a NUL, so names holding spaces or newlines still
    // split correctly.
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-mindepth"), QStringLiteral("1"), QStringLiteral("-printf"),
                                        QStringLiteral("%y %s %P\\0")});
    EXPECT_TRUE(find.waitForFinished(60000));
    std::map<QString, Row> rows;
    for (const QByteArray& record : find.readAllStandardOutput().split('\0')) {
        if (record.isEmpty())
            continue;
        // The first two spaces end the type and size fields; the path may hold spaces itself, so
        // everything after the second space is taken whole.
        const qsizetype firstSpace = record.indexOf(' ');
        const qsizetype secondSpace = record.indexOf(' ', firstSpace + 1);
        const bool isDirectory = record.at(0) == 'd';
        QString fullPath;
        // Each '/'-separated component goes through nameFromNative and gets a backslash in front,
        // so with space/x.txt becomes \with space\x.txt, the form the walk stores.
        for (const QByteArray& component : record.mid(secondSpace + 1).split('/'))
            fullPath += QLatin1Char('\\') + nameFromNative(component.constData(), static_cast<size_t>(component.size()));
        // Directories get size 0 whatever find reports for them, so the comparison holds only if
        // the walk stores 0 for each directory.
        rows[fullPath] = {isDirectory ? EntryType::Directory : EntryType::File,
                          isDirectory ? 0 : record.mid(firstSpace + 1, secondSpace - firstSpace - 1).toLongLong()};
    }
    return rows;
}

// A fixed US English locale keeps the date texts predictable; the hook sees each batch before its
// rows are moved out of it.
std::vector<NewEntry> walkAll(const QString& root, WalkSummary* summary = nullptr,
                              const std::function<void(const WalkBatch&)>& onBatch = {})
{
    std::vector<NewEntry> rows;
    DiskWalker walker(root, QLocale(QLocale::English, QLocale::UnitedStates));
    const WalkSummary result = walker.walk([&](WalkBatch&& batch) {
        if (onBatch)
            onBatch(batch);
        for (NewEntry& row : batch.rows)
            rows.push_back(std::move(row));
        return true;
    });
    if (summary)
        *summary = result;
    return rows;
}

// Counts backslashes, so \a has depth 1 and \a\b has depth 2.
int depthOf(const QString& fullPath)
{
    return static_cast<int>(fullPath.count(QLatin1Char('\\')));
}

} // namespace

// Lays out one tree with the hard cases: spaces and quotes, non-ASCII and non-UTF-8 names, a
// 255-byte name, empty files and folders, a hidden folder, a link loop, a sparse file beyond 32
// bits, and a very deep chain.
class TrickyTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The byte form of the temporary path, with a trailing slash, so the helpers can append
        // raw names to it.
        root = QFile::encodeName(dir.path()) + '/';
        makeDir(root + "with space");
        makeFile(root + "with space/it's \"quoted\".txt", "12345");
        makeDir(root + "Ärzte ünd Ωmega");
        makeFile(root + "Ärzte ünd Ωmega/日本語.txt", "x");
        makeFile(root + "latin1-\xe9t\xe9.txt", "abc");   // not valid UTF-8
        makeFile(root + "latin1-\xe8t\xe9.txt", "abcd");  // differs only in an invalid byte
        makeFile(root + QByteArray(255, 'n'));
        makeDir(root + "empty");
        makeFile(root + "empty file");
        makeDir(root + ".hidden dir");
        makeFile(root + ".hidden dir/inside", "in");
        makeDir(root + "loop");
        // loop/up points back at the root and "link to loop" points at loop, so a walk that
        // followed links would never end.
        ASSERT_EQ(::symlink("..", (root + "loop/up").constData()), 0);
        ASSERT_EQ(::symlink("loop", (root + "link to loop").constData()), 0);
        const int sparse = ::open((root + "sparse.iso").constData(), O_WRONLY | O_CREAT, 0644);
        // ftruncate extends the file without writing data, so its reported size is 5,000,000,000
        // bytes while it takes up little disk space.
        ASSERT_EQ(::ftruncate(sparse, 5'000'000'000LL), 0);
        ::close(sparse);
        makeDir(root + "deep");
        makeDeepChain(root + "deep", 25); // about 5,000 characters of path
    }

    QTemporaryDir dir;
    QByteArray root;
};

// The walk must store exactly what the file system holds: every entry, with
// the right type and size, links unfollowed, names of any encoding kept apart.
TEST_F(TrickyTree, StoresExactlyWhatFindLists)
{
    WalkSummary summary;
    const std::vector<NewEntry> rows = walkAll(dir.path() + QLatin1Char('/'), &summary);

    std::map<QString, Row> walked;
    for (const NewEntry& row : rows) {
        // Each path must appear in exactly one row, and its name must be the last
        // backslash-separated part of that path.
        EXPECT_TRUE(walked.emplace(row.fullPath, Row{row.type, row.size}).second)
            << "two rows for " << row.fullPath.toStdString();
        EXPECT_EQ(row.name, row.fullPath.section(QLatin1Char('\\'), -1));
    }
    const std::map<QString, Row> expected = findListing(dir.path());
    // Covers every path, type and size; the entry count must match as well, with nothing skipped.
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(summary.directoriesSkipped, 0);
    EXPECT_EQ(summary.entries, static_cast<std::int64_t>(expected.size()));

    EXPECT_EQ(walked.at(QStringLiteral("\\sparse.iso")).size, 5'000'000'000LL);
    // A link is reported as the link itself, which find's type letter (not d) also maps to File.
    EXPECT_EQ(walked.at(QStringLiteral("\\loop\\up")).type, EntryType::File) << "links are never followed";
    EXPECT_EQ(walked.at(QStringLiteral("\\empty file")), (Row{EntryType::File, 0}));
    // The two non-UTF-8 names differ only in one invalid byte and must come out as two distinct
    // paths; this checks one of them by its expected text.
    EXPECT_TRUE(walked.count(QStringLiteral("\\latin1-/E9t/E9.txt")));
    const auto deepest = std::max_element(rows.begin(), rows.end(), [](const NewEntry& a, const NewEntry& b) {
        return a.fullPath.size() < b.fullPath.size();
    });
    // The longest path must be the file at the bottom of the 25-level chain.
    EXPECT_GT(deepest->fullPath.size(), 5000);
    EXPECT_EQ(deepest->name, QStringLiteral("bottom.txt"));
}

// Checks, row by row, that each parent directory appeared earlier (the root, an empty path, from
// the start), that a parent's run of rows never resumes once left, and that depth never goes down.
TEST_F(TrickyTree, IsBreadthFirstWithEachDirectoryContiguous)
{
    const std::vector<NewEntry> rows = walkAll(dir.path() + QLatin1Char('/'));
    std::set<QString> seenDirectories{QString()};
    std::set<QString> finishedParents;
    QString currentParent;
    int previousDepth = 1;
    for (const NewEntry& row : rows) {
        const QString parent = row.fullPath.section(QLatin1Char('\\'), 0, -2);
        EXPECT_TRUE(seenDirectories.count(parent)) << "parent row first: " << row.fullPath.toStdString();
        if (parent != currentParent) {
            EXPECT_FALSE(finishedParents.count(parent)) << "contiguous: " << row.fullPath.toStdString();
            finishedParents.insert(currentParent);
            currentParent = parent;
        }
        EXPECT_GE(depthOf(row.fullPath), previousDepth);
        previousDepth = depthOf(row.fullPath);
        if (row.type == EntryType::Directory)
            seenDirectories.insert(row.fullPath);
    }
}

// A directory that cannot be read is counted and passed over; the walk goes on.
TEST(DiskWalk, DirectoryThatVanishesIsCountedAndTheWalkGoesOn)
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    makeDir(root + "gone");
    makeFile(root + "gone/lost.txt");
    makeDir(root + "kept");
    makeFile(root + "kept/found.txt");

    WalkSummary summary;
    // The hook fires on the batch of top-level rows, after gone and kept are listed, and deletes
    // gone, so the walk then fails to open it.
    const std::vector<NewEntry> rows = walkAll(dir.path(), &summary, [&](const WalkBatch& batch) {
        if (batch.rows.front().fullPath.count(QLatin1Char('\\')) == 1)
            QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively();
    });
    EXPECT_EQ(summary.directoriesSkipped, 1);
    std::set<QString> paths;
    for (const NewEntry& row : rows)
        paths.insert(row.fullPath);
    // gone keeps its row because it was already listed, but lost.txt is absent.
    EXPECT_EQ(paths, (std::set<QString>{QStringLiteral("\\gone"), QStringLiteral("\\kept"),
                                        QStringLiteral("\\kept\\found.txt")}));
}

TEST(DiskWalk, UnreadableDirectoryIsCounted)
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    makeDir(root + "locked");
    makeFile(root + "locked/secret");
    WalkSummary summary;
    {
        // The walk runs only while locked is alive, and the checks come after it is gone; usable()
        // false means the folder stayed readable, so the test is skipped.
        const UnreadableFolders locked({dir.filePath(QStringLiteral("locked"))});
        if (!locked.usable())
            GTEST_SKIP() << "this system lets root read every directory";
        walkAll(dir.path(), &summary);
    }
    EXPECT_EQ(summary.directoriesSkipped, 1);
}

// "1 directory could not be read" left the user to search the volume for
// it: the walk keeps the first few such directories' paths to name them,
// and only counts the rest, however many there are.
TEST(DiskWalk, UnreadableDirectoriesAreNamedUpToAFewAndTheRestCounted)
{
    // With 1, 3 and 5 folders, at most three paths are kept, so 5 folders give three names and "
    // and 2 more".
    for (const int count : {1, 3, 5}) {
        QTemporaryDir dir;
        QStringList folders;
        for (int n = 0; n < count; ++n) {
            const QString folder = dir.filePath(QStringLiteral("d%1").arg(n));
            makeDir(QFile::encodeName(folder));
            makeFile(QFile::encodeName(folder) + "/inside");
            folders << folder;
        }
        WalkSummary summary;
        {
            const UnreadableFolders locked(folders);
            if (!locked.usable())
                GTEST_SKIP() << "this system lets root read every directory";
            walkAll(dir.path(), &summary);
        }
        EXPECT_EQ(summary.directoriesSkipped, count);
        const int named = std::min(count, 3);
        ASSERT_EQ(summary.unreadableDirectories.size(), static_cast<std::size_t>(named)) << count;
        QStringList expected;
        // The kept paths may be any of the locked folders in any order, so the expected text is
        // built from the summary's own list, joined with ", ".
        for (const QString& folder : summary.unreadableDirectories) {
            EXPECT_TRUE(folders.contains(folder)) << folder.toStdString();
            expected << folder;
        }
        EXPECT_EQ(unreadableDirectoriesText(summary),
                  expected.join(QStringLiteral(", ")) +
                      (count > named ? QStringLiteral(" and %1 more").arg(count - named) : QString()));
    }
}

// A root that cannot be opened at all is named too, without the separator
// the walk adds to it.
TEST(DiskWalk, RootThatCannotBeOpenedIsNamed)
{
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("not there"));
    WalkSummary summary;
    walkAll(gone, &summary);
    // The root counts as the one skipped directory and is the only name in the text.
    EXPECT_EQ(summary.directoriesSkipped, 1);
    EXPECT_EQ(unreadableDirectoriesText(summary), gone);
}

TEST(DiskWalk, DatesUseTheLocalesShortDateAndLongTime)
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    makeFile(root + "noon");
    makeFile(root + "midnight");
    // TZ=UTC with tzset() makes local time equal UTC, so the set times read back unchanged
    // whatever the machine's zone.
    qputenv("TZ", "UTC");
    tzset();
    const timespec noon[2] = {{1118793600 + 45296, 0}, {1118793600 + 45296, 0}}; // 2005-06-15 12:34:56
    const timespec midnight[2] = {{1118793600, 0}, {1118793600, 0}};             // 2005-06-15 00:00:00
    ::utimensat(AT_FDCWD, (root + "noon").constData(), noon, 0);
    ::utimensat(AT_FDCWD, (root + "midnight").constData(), midnight, 0);

    std::map<QString, QString> dates;
    for (const NewEntry& row : walkAll(dir.path()))
        dates[row.name] = row.date;
    // At noon both date and time are shown; at exactly midnight only the date is shown.
    EXPECT_EQ(dates[QStringLiteral("noon")], QStringLiteral("6/15/05 12:34:56 PM"));
    EXPECT_EQ(dates[QStringLiteral("midnight")], QStringLiteral("6/15/05"));

    DiskWalker german(dir.path(), QLocale(QLocale::German, QLocale::Germany));
    german.walk([&](WalkBatch&& batch) {
        for (const NewEntry& row : batch.rows)
            if (row.name == QLatin1String("noon")) {
                // The same file in a German locale uses that locale's short date and a 24-hour
                // time.
                EXPECT_EQ(row.date, QStringLiteral("15.06.05 12:34:56"));
            }
        return true;
    });
}

// A root given as a symbolic link lost every directory deeper than PATH_MAX
// below it: the deep path was reopened from "/" refusing every link on the
// way, the root's own link included.
TEST(DiskWalk, RootThatIsALinkIsWalkedToTheBottom)
{
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    makeDir(base + "real");
    makeDeepChain(base + "real", 25);
    ASSERT_EQ(::symlink("real", (base + "link").constData()), 0);

    WalkSummary summary;
    const std::vector<NewEntry> rows = walkAll(dir.filePath(QStringLiteral("link")), &summary);
    EXPECT_EQ(summary.directoriesSkipped, 0);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().name, QStringLiteral("bottom.txt"));
    // The link's children are at depth 1, so the 25 chain levels put bottom.txt at depth 26.
    EXPECT_EQ(depthOf(rows.back().fullPath), 26);
}

// A directory replaced after its parent was listed and before it is opened
// must not be walked: a link to "/" there stored the whole system.
TEST(DiskWalk, DirectoryReplacedBeforeItIsOpenedIsNotWalked)
{
    const struct {
        const char* how;
        QByteArray replaced;    // below the root, listed before the swap
        QByteArray afterBatch;  // the swap happens once this directory's rows arrive ("" for the root)
        bool byLink;            // a link to the foreign folder, else the foreign folder moved in
    } cases[] = {
        {"by a link", "target", "", true},
        {"by another directory", "target", "", false},
        {"a parent, by a link", "target", "target", true},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QByteArray root = QFile::encodeName(dir.path()) + '/';
        const QByteArray foreign = QFile::encodeName(outside.path()) + '/';
        makeDir(root + "target");
        makeDir(root + "target/sub");
        makeFile(root + "target/sub/own.txt");
        makeDir(root + "kept");
        makeFile(root + "kept/kept.txt");
        makeDir(foreign + "elsewhere");
        makeDir(foreign + "elsewhere/sub");
        makeFile(foreign + "elsewhere/sub/foreign.txt");
        makeFile(foreign + "elsewhere/foreign.txt");

        // An empty afterBatch means swapping after the root's batch, whose rows have an empty
        // parent; otherwise the swap comes after the batch listing target's contents.
        const QString swapAfter = c.afterBatch.isEmpty() ? QString() : QStringLiteral("\\") + QString::fromUtf8(c.afterBatch);
        bool swapped = false;
        WalkSummary summary;
        const std::vector<NewEntry> rows = walkAll(dir.path(), &summary, [&](const WalkBatch& batch) {
            // Swaps only once: the listed directory is renamed aside, and a link or the foreign
            // folder is put in its place before the walk opens it.
            if (swapped || batch.rows.front().fullPath.section(QLatin1Char('\\'), 0, -2) != swapAfter)
                return;
            swapped = true;
            const QByteArray victim = root + c.replaced;
            ASSERT_EQ(::rename(victim.constData(), (root + "moved away").constData()), 0);
            if (c.byLink)
                ASSERT_EQ(::symlink((foreign + "elsewhere").constData(), victim.constData()), 0);
            else
                ASSERT_EQ(::rename((foreign + "elsewhere").constData(), victim.constData()), 0);
        });
        ASSERT_TRUE(swapped) << c.how;
        // In the third case target is already open and sub is listed, so reaching sub again
        // through the new link must be refused; either way exactly one directory is refused.
        EXPECT_EQ(summary.directoriesSkipped, 1) << c.how;
        for (const NewEntry& row : rows)
            EXPECT_NE(row.name, QStringLiteral("foreign.txt")) << c.how << ": " << row.fullPath.toStdString();
        std::set<QString> paths;
        for (const NewEntry& row : rows)
            paths.insert(row.fullPath);
        // kept's file must still be stored, showing the walk went on after the refusal.
        EXPECT_TRUE(paths.count(QStringLiteral("\\kept\\kept.txt"))) << c.how << ": the walk goes on";
    }
}
