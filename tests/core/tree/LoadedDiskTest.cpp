/*
 * Tests LoadedDisk, which holds one disk's entries as a tree addressed by entry position, with -1
 * standing for the disk itself. A disk is filled either whole, by load, then add for each row and
 * arrange last, or folder by folder through addChildren. The tests check that both ways give the
 * same children lists. Siblings are ordered by path without regard to case, equal names keep their
 * stored order, and a path met twice keeps its first row. They also cover keys made of the disk
 * key and the path, the parents to create for an entry, the top-down directory list, the marks of
 * which children are made, and the empty answers for positions or keys that name no entry.
 */
#include "core/tree/LoadedDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orvandel;

namespace {

struct Row {
    const char* path;
    // Rows are directories unless a file is asked for.
    EntryType type = EntryType::Directory;
};

// Only the path, name and type are set; the name is the part after the last backslash.
EntryRecord recordOf(const Row& row)
{
    EntryRecord entry;
    entry.fullPath = QString::fromUtf8(row.path);
    entry.name = entry.fullPath.section(QLatin1Char('\\'), -1);
    entry.type = row.type;
    return entry;
}

// Loads rows in the order given, as the catalogue hands them over.
LoadedDisk loadedWith(const std::vector<Row>& rows, const QString& key = QStringLiteral("7"))
{
    LoadedDisk disk;
    disk.load(key, QStringLiteral("VOLUME"), QStringLiteral("Photos [7]"));
    // The row count is known here, so room is reserved before the adds.
    disk.reserve(rows.size());
    for (const Row& row : rows)
        disk.add(recordOf(row));
    // Called after every row has been added; the tree the tests query is built from the rows in
    // this step.
    disk.arrange();
    return disk;
}

// The tree as the window would show it fully opened: one line per entry,
// two spaces of indent per level.
void outlineOf(const LoadedDisk& disk, int parent, int depth, std::string& out)
{
    for (int child : disk.childrenOf(parent)) {
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
        out += disk.entry(child)->fullPath.toStdString() + '\n';
        outlineOf(disk, child, depth + 1, out);
    }
}

std::string outlineOf(const LoadedDisk& disk)
{
    std::string out;
    outlineOf(disk, -1, 0, out);
    return out;
}

int indexOf(const LoadedDisk& disk, const char* path)
{
    return disk.indexOfPath(QString::fromUtf8(path));
}

} // namespace

struct ArrangeCase {
    const char* what;
    std::vector<Row> rows;
    const char* outline;
};

class LoadedDiskArrange : public ::testing::TestWithParam<ArrangeCase> {};

TEST_P(LoadedDiskArrange, PlacesEveryRowUnderItsParentInPathOrder)
{
    const ArrangeCase& c = GetParam();
    const LoadedDisk disk = loadedWith(c.rows);
    EXPECT_EQ(outlineOf(disk), c.outline) << c.what;
    // Every entry appears once in the tree and its parent agrees with the children lists.
    for (int index = 0; index < static_cast<int>(disk.entries().size()); ++index) {
        // The parent's children list must contain the entry exactly once, which also catches a
        // duplicate or a lost entry.
        const std::vector<int>& siblings = disk.childrenOf(disk.parentOf(index));
        EXPECT_EQ(std::count(siblings.begin(), siblings.end(), index), 1) << c.what << " entry " << index;
    }
}

// The cases cover a file root sorting between directories ("\a" before "\B"), children stored
// before their parents, and an entry whose parent is missing sorted among the roots by its full
// path. In "\Readme", "\README" the two names differ only in case and keep their stored order,
// while "\readme.txt" is longer and comes last. A path added twice is kept once, with its child
// under it.
INSTANTIATE_TEST_SUITE_P(
    Disks, LoadedDiskArrange,
    ::testing::Values(
        ArrangeCase{"empty disk", {}, ""},
        ArrangeCase{"roots ordered without regard to case",
                    {{"\\c"}, {"\\B"}, {"\\a", EntryType::File}},
                    "\\a\n\\B\n\\c\n"},
        ArrangeCase{"children stored before their parents",
                    {{"\\Music\\Rock\\b.mp3", EntryType::File},
                     {"\\Music\\Rock\\A.mp3", EntryType::File},
                     {"\\Music\\Rock"},
                     {"\\Music\\Jazz"},
                     {"\\Music"}},
                    "\\Music\n"
                    "  \\Music\\Jazz\n"
                    "  \\Music\\Rock\n"
                    "    \\Music\\Rock\\A.mp3\n"
                    "    \\Music\\Rock\\b.mp3\n"},
        ArrangeCase{"an entry whose parent is missing stands under the disk among the roots",
                    {{"\\b"}, {"\\a\\gone\\x.txt", EntryType::File}, {"\\a"}, {"\\c"}},
                    "\\a\n\\a\\gone\\x.txt\n\\b\n\\c\n"},
        ArrangeCase{"names equal but for case keep the order they were stored in",
                    {{"\\Readme", EntryType::File},
                     {"\\README", EntryType::File},
                     {"\\readme.txt", EntryType::File}},
                    "\\Readme\n\\README\n\\readme.txt\n"},
        ArrangeCase{"the same path twice makes one entry",
                    {{"\\d"}, {"\\d\\f", EntryType::File}, {"\\d"}, {"\\d\\f", EntryType::File}},
                    "\\d\n  \\d\\f\n"}),
    [](const ::testing::TestParamInfo<ArrangeCase>& param) { return "Case" + std::to_string(param.index); });

TEST(LoadedDisk, APathMetTwiceKeepsItsFirstRow)
{
    LoadedDisk disk;
    disk.load(QStringLiteral("7"), QString(), QString());
    EntryRecord first = recordOf({"\\d\\f", EntryType::File});
    first.size = 1;
    EntryRecord second = recordOf({"\\d\\f", EntryType::File});
    second.size = 2;
    // add reports whether the path was new: true the first time, false for the repeat.
    EXPECT_TRUE(disk.add(std::move(first)));
    EXPECT_FALSE(disk.add(std::move(second)));
    disk.arrange();
    ASSERT_EQ(disk.entries().size(), 1u);
    // The repeat's size of 2 was dropped, so the entry keeps the first row's size.
    EXPECT_EQ(disk.entry(0)->size, 1);
}

struct KeyCase {
    const char* key;
    const char* path; // the entry the key names, or null for none
};

class LoadedDiskKeys : public ::testing::TestWithParam<KeyCase> {};

// A key is the disk key followed by the entry's path. indexOfKey must match it whole, and keyOf
// must rebuild the same key from the position.
TEST_P(LoadedDiskKeys, FindsAnEntryOnlyByItsExactKey)
{
    const KeyCase& c = GetParam();
    const LoadedDisk disk =
        loadedWith({{"\\Music"}, {"\\Music\\a.mp3", EntryType::File}, {"\\x\\y", EntryType::File}},
                   QStringLiteral("12"));
    const int index = disk.indexOfKey(QString::fromUtf8(c.key));
    if (!c.path) {
        EXPECT_EQ(index, -1) << c.key;
        return;
    }
    ASSERT_GE(index, 0) << c.key;
    EXPECT_EQ(disk.entry(index)->fullPath, QString::fromUtf8(c.path));
    // The key the window gives the entry's node leads back to the entry.
    EXPECT_EQ(disk.keyOf(index), QString::fromUtf8(c.key));
}

// A trailing backslash or a change of case makes the key name nothing, as does an empty key.
INSTANTIATE_TEST_SUITE_P(
    Keys, LoadedDiskKeys,
    ::testing::Values(KeyCase{"12\\Music", "\\Music"}, KeyCase{"12\\Music\\a.mp3", "\\Music\\a.mp3"},
                      KeyCase{"12\\x\\y", "\\x\\y"},
                      // the parent path of an orphan names no entry
                      KeyCase{"12\\x", nullptr},
                      // the disk node is not an entry
                      KeyCase{"12", nullptr}, KeyCase{"12\\", nullptr},
                      // another disk whose key starts like the loaded one's, or is a part of it
                      KeyCase{"123\\Music", nullptr}, KeyCase{"1\\Music", nullptr},
                      KeyCase{"1\\2\\Music", nullptr},
                      // paths are looked up as stored, letter case included
                      KeyCase{"12\\music", nullptr}, KeyCase{"12\\Music\\", nullptr}, KeyCase{"", nullptr}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return "Case" + std::to_string(param.index); });

// parentsToMake lists, from the disk (-1) down to the entry's direct parent, the nodes to create
// before the entry; the entry itself is not included. "\o" was never stored, so "\o\p" hangs under
// the disk and needs only -1. The disk node itself and a position beyond the entries need nothing.
TEST(LoadedDisk, NamesTheDirectoriesToMakeForAnEntryFromTheDiskDown)
{
    const LoadedDisk disk = loadedWith({{"\\a\\b\\c\\f", EntryType::File},
                                        {"\\a"},
                                        {"\\a\\b"},
                                        {"\\a\\b\\c"},
                                        {"\\o\\p", EntryType::File},
                                        {"\\r", EntryType::File}});
    const int a = indexOf(disk, "\\a");
    const int b = indexOf(disk, "\\a\\b");
    const int c = indexOf(disk, "\\a\\b\\c");
    EXPECT_EQ(disk.parentsToMake(indexOf(disk, "\\a\\b\\c\\f")), (std::vector<int>{-1, a, b, c}));
    EXPECT_EQ(disk.parentsToMake(b), (std::vector<int>{-1, a}));
    EXPECT_EQ(disk.parentsToMake(indexOf(disk, "\\r")), (std::vector<int>{-1}));
    EXPECT_EQ(disk.parentsToMake(indexOf(disk, "\\o\\p")), (std::vector<int>{-1}));
    EXPECT_TRUE(disk.parentsToMake(-1).empty());
    EXPECT_TRUE(disk.parentsToMake(99).empty());
}

TEST(LoadedDisk, ListsEveryDirectoryWithChildrenAfterItsParent)
{
    const LoadedDisk disk = loadedWith({{"\\z\\y\\x\\w", EntryType::File},
                                        {"\\z\\y\\x"},
                                        {"\\z\\y"},
                                        {"\\z"},
                                        {"\\a\\empty"},
                                        {"\\a"},
                                        {"\\f", EntryType::File}});
    // "\a\empty" is a directory without children and "\f" is a file, so neither is in the list; -1
    // is, because the disk has children.
    const std::vector<int> order = disk.directoriesTopDown();
    std::vector<int> expected{-1};
    for (const char* path : {"\\z\\y\\x", "\\z\\y", "\\z", "\\a"})
        expected.push_back(indexOf(disk, path));
    EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), expected.begin(), expected.end()));
    // Distance from the start of the list; the disk, parent of the root directories, must come
    // before each of them.
    auto position = [&](int index) { return std::find(order.begin(), order.end(), index) - order.begin(); };
    for (int directory : order) {
        if (directory < 0)
            continue;
        EXPECT_LT(position(disk.parentOf(directory)), position(directory)) << directory;
    }
}

// Each node, the disk included, carries its own mark; marking a position that is no entry records
// nothing.
TEST(LoadedDisk, RemembersWhichChildrenAreMadeUntilTheNextLoad)
{
    LoadedDisk disk = loadedWith({{"\\a"}, {"\\a\\b", EntryType::File}});
    const int a = indexOf(disk, "\\a");
    EXPECT_FALSE(disk.childrenMade(-1));
    EXPECT_FALSE(disk.childrenMade(a));
    disk.markChildrenMade(-1);
    EXPECT_TRUE(disk.childrenMade(-1));
    EXPECT_FALSE(disk.childrenMade(a));
    disk.markChildrenMade(a);
    EXPECT_TRUE(disk.childrenMade(a));
    // Positions that are not entries are never made.
    disk.markChildrenMade(99);
    EXPECT_FALSE(disk.childrenMade(99));

    // Loading another disk clears every mark, even for position 0, which names an entry again
    // after this load.
    disk.load(QStringLiteral("8"), QString(), QString());
    disk.add(recordOf({"\\a"}));
    disk.arrange();
    EXPECT_FALSE(disk.childrenMade(-1));
    EXPECT_FALSE(disk.childrenMade(0));
}

TEST(LoadedDisk, AnEmptyDiskIsLoadedButHoldsNothing)
{
    const LoadedDisk disk = loadedWith({}, QStringLiteral("5"));
    EXPECT_TRUE(disk.isLoaded());
    EXPECT_EQ(disk.key(), QStringLiteral("5"));
    EXPECT_EQ(disk.tag(), QStringLiteral("VOLUME"));
    EXPECT_EQ(disk.text(), QStringLiteral("Photos [7]"));
    EXPECT_TRUE(disk.entries().empty());
    EXPECT_TRUE(disk.childrenOf(-1).empty());
    // A loaded disk with no entries still lists the disk node, whereas a cleared disk lists
    // nothing.
    EXPECT_EQ(disk.directoriesTopDown(), (std::vector<int>{-1}));
    EXPECT_EQ(disk.indexOfKey(QStringLiteral("5\\a")), -1);
    EXPECT_EQ(disk.entry(0), nullptr);
}

TEST(LoadedDisk, NothingLoadedAnswersEveryQuestionWithNothing)
{
    LoadedDisk disk = loadedWith({{"\\a"}, {"\\a\\b", EntryType::File}});
    disk.clear();
    EXPECT_FALSE(disk.isLoaded());
    EXPECT_TRUE(disk.entries().empty());
    EXPECT_TRUE(disk.directoriesTopDown().empty());
    EXPECT_TRUE(disk.childrenOf(-1).empty());
    EXPECT_FALSE(disk.childrenMade(-1));
    EXPECT_EQ(disk.indexOfKey(QStringLiteral("7\\a")), -1);
    EXPECT_EQ(disk.indexOfKey(QStringLiteral("\\a")), -1);
    EXPECT_EQ(disk.keyOf(0), QString());
    // With nothing loaded there is no parent to report, so any position answers -1.
    EXPECT_EQ(disk.parentOf(0), -1);
}

TEST(LoadedDisk, PositionsOutOfRangeAreNoEntries)
{
    const LoadedDisk disk = loadedWith({{"\\a"}, {"\\a\\b", EntryType::File}});
    for (int index : {-2, 2, 1000}) {
        EXPECT_EQ(disk.entry(index), nullptr) << index;
        EXPECT_TRUE(disk.childrenOf(index).empty()) << index;
        EXPECT_FALSE(disk.hasChildren(index)) << index;
        EXPECT_EQ(disk.keyOf(index), QString()) << index;
    }
    // -1 is the disk node, which has children lists but is not an entry.
    EXPECT_EQ(disk.entry(-1), nullptr);
    EXPECT_TRUE(disk.hasChildren(indexOf(disk, "\\a")));
    EXPECT_FALSE(disk.hasChildren(indexOf(disk, "\\a\\b")));
}

namespace {

FolderEntry folderEntryOf(const Row& row, std::int64_t id, bool hasChildren = false)
{
    // The flag says whether the folder can be opened before its own children have been read.
    FolderEntry entry{recordOf(row), hasChildren};
    entry.entry.id = id;
    return entry;
}

} // namespace

// A disk read one folder at a time must show what the whole disk shows:
// the same order (letter case ignored, the stored order among equals), a
// path met twice once, and whether a folder can be opened before it is read.
TEST(LoadedDisk, FolderByFolderGivesTheTreeOfTheWholeDisk)
{
    // "\b" and "\B" differ only in case; rows 4 and 5 repeat "\b\y" with ids 5 and 6.
    const std::vector<Row> rows{{"\\b"},           {"\\B"},          {"\\a", EntryType::File},
                                {"\\b\\Z", EntryType::File}, {"\\b\\y"}, {"\\b\\y"},
                                {"\\b\\y\\x", EntryType::File}, {"\\c"}};
    const LoadedDisk whole = loadedWith(rows);

    LoadedDisk lazy;
    lazy.load(QStringLiteral("7"), QStringLiteral("VOLUME"), QStringLiteral("Photos [7]"));
    // Before the first read the disk's folder is unread and its id is 0.
    EXPECT_FALSE(lazy.childrenRead(-1));
    EXPECT_EQ(lazy.folderId(-1), 0);
    // The root folder's read: rows 0, 1, 2 and 7, with ids matching their row positions plus one.
    lazy.addChildren(-1, {folderEntryOf(rows[0], 1, true), folderEntryOf(rows[1], 2), folderEntryOf(rows[2], 3),
                          folderEntryOf(rows[7], 8)});
    EXPECT_TRUE(lazy.childrenRead(-1));
    const int b = lazy.indexOfPath(QStringLiteral("\\b"));
    // hasChildren here comes from the flag passed with the row, since "\b" has no children added
    // yet.
    EXPECT_TRUE(lazy.hasChildren(b)) << "known before its folder is read";
    EXPECT_FALSE(lazy.hasChildren(lazy.indexOfPath(QStringLiteral("\\c"))));
    EXPECT_FALSE(lazy.childrenRead(b));
    EXPECT_EQ(lazy.folderId(b), 1);
    lazy.addChildren(b, {folderEntryOf(rows[3], 4), folderEntryOf(rows[4], 5, true), folderEntryOf(rows[5], 6, true)});
    const int y = lazy.indexOfPath(QStringLiteral("\\b\\y"));
    // Of ids 5 and 6 for the same path, the first row's id stays.
    EXPECT_EQ(lazy.folderId(y), 5) << "a path met twice keeps its first row";
    lazy.addChildren(y, {folderEntryOf(rows[6], 7)});
    // Read twice, a folder keeps what it had.
    lazy.addChildren(y, {folderEntryOf(rows[6], 7)});

    // The whole disk's outline, from all rows and arrange, is the reference.
    EXPECT_EQ(outlineOf(lazy), outlineOf(whole));
    EXPECT_EQ(lazy.parentsToMake(lazy.indexOfPath(QStringLiteral("\\b\\y\\x"))), (std::vector<int>{-1, b, y}));
}

// A folder's children are compared from the end of the path they all share;
// the order must stay the one a whole disk's sort gives, including names
// that begin alike but for letter case, names that begin other names, and
// names beyond ASCII.
TEST(LoadedDisk, AFolderReadAtOnceKeepsTheWholeDisksOrder)
{
    // Each inner list holds "\F" first and then its children, in a stored order that differs from
    // the sorted order.
    const std::vector<std::vector<Row>> folders{
        {{"\\F"}, {"\\F\\abc10"}, {"\\F\\ABC1"}, {"\\F\\abc1"}, {"\\F\\Ab"}, {"\\F\\abc"}, {"\\F\\ab"}},
        {{"\\F"}, {"\\F\\Zeta"}, {"\\F\\zeta"}, {"\\F\\zet"}, {"\\F\\ZETA"}},
        {{"\\F"}, {"\\F\\\xc3\xa4pfel"}, {"\\F\\apfel"}, {"\\F\\Apfel"}, {"\\F\\\xc3\x84pfel"}, {"\\F\\b"}},
        {{"\\F"}, {"\\F\\same prefix b"}, {"\\F\\same prefix a"}, {"\\F\\same prefix"}},
        {{"\\F"}, {"\\F\\only"}},
    };
    for (const std::vector<Row>& rows : folders) {
        const LoadedDisk whole = loadedWith(rows);
        LoadedDisk lazy;
        lazy.load(QStringLiteral("7"), QStringLiteral("VOLUME"), QStringLiteral("Photos [7]"));
        // Only "\F" is in the root folder, flagged as having children so it can then be read.
        lazy.addChildren(-1, {folderEntryOf(rows[0], 1, true)});
        std::vector<FolderEntry> children;
        // Ids start at 2 because "\F" took 1, so every row in a folder has its own id.
        for (std::size_t i = 1; i < rows.size(); ++i)
            children.push_back(folderEntryOf(rows[i], static_cast<std::int64_t>(i + 1)));
        lazy.addChildren(lazy.indexOfPath(QStringLiteral("\\F")), std::move(children));
        // The first child's path names which folder's order differs.
        EXPECT_EQ(outlineOf(lazy), outlineOf(whole)) << rows[1].path;
    }
}
