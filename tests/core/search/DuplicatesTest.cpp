/*
 * These tests fill temporary catalogues with disks through addDisk and then check what
 * findDuplicates returns. Files count as copies when their names match apart from letter case and
 * their sizes match. Folders never count, and neither do files below the minimum size. describe
 * turns each group into one line of text, so a whole run can be compared as a list of strings.
 */
#include "core/catalogue/NameSearch.h"
#include "core/search/Duplicates.h"

#include "support/TempCatalogue.h"

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// A group as "name size: disk+path, disk+path, ...".
QString describe(const DuplicateGroup& group)
{
    QStringList copies;
    for (const SearchHit& copy : group.copies)
        copies << copy.disk.label + copy.entry.fullPath;
    // Gives the group's name and size, then each copy as disk label plus full path, for example
    // "song.mp3 50: A\song.mp3, B\SONG.mp3, C\song.mp3".
    return QStringLiteral("%1 %2: %3").arg(group.name).arg(group.size).arg(copies.join(QLatin1String(", ")));
}

} // namespace

TEST(Duplicates, GroupsFilesOfTheSameNameAndSizeLargestWasteFirst)
{
    TempCatalogue temp;
    temp.addDisk(1, QStringLiteral("A"), QString(),
                 {directory(QStringLiteral("\\Backup")), file(QStringLiteral("\\movie.mkv"), 700),
                  file(QStringLiteral("\\Backup\\movie.mkv"), 700), file(QStringLiteral("\\song.mp3"), 50),
                  file(QStringLiteral("\\Größe.txt"), 9), file(QStringLiteral("\\empty.txt"), 0),
                  file(QStringLiteral("\\other size.bin"), 10), file(QStringLiteral("\\𝐀 Ω.txt"), 7)});
    // "song.mp3 copy" differs by more than letter case, and "other size.bin" is 11 bytes against
    // A's 10, so neither one joins a group.
    temp.addDisk(2, QStringLiteral("B"), QString(),
                 {directory(QStringLiteral("\\Backup")), file(QStringLiteral("\\MOVIE.MKV"), 700),
                  file(QStringLiteral("\\SONG.mp3"), 50), file(QStringLiteral("\\song.mp3 copy"), 50),
                  file(QStringLiteral("\\GRÖSSE.txt"), 9), file(QStringLiteral("\\gröSSe.txt"), 9),
                  file(QStringLiteral("\\empty.txt"), 0), file(QStringLiteral("\\other size.bin"), 11)});
    temp.addDisk(3, QStringLiteral("C"), QString(),
                 {file(QStringLiteral("\\song.mp3"), 50), file(QStringLiteral("\\𝐀 ω.txt"), 7)});

    // With the default minimum of one byte, the two empty.txt files stay out.
    const DuplicateRun run = findDuplicates(&temp.catalogue());
    ASSERT_TRUE(run.searched);
    QStringList groups;
    for (const DuplicateGroup& group : run.groups)
        groups << describe(group);
    // Folders named alike, names differing in more than letter case, other
    // sizes and empty files (below the default minimum of one byte) are no copies.
    EXPECT_EQ(groups, (QStringList{
                          QStringLiteral("movie.mkv 700: A\\movie.mkv, A\\Backup\\movie.mkv, B\\MOVIE.MKV"),
                          QStringLiteral("song.mp3 50: A\\song.mp3, B\\SONG.mp3, C\\song.mp3"),
                          QStringLiteral("GRÖSSE.txt 9: B\\GRÖSSE.txt, B\\gröSSe.txt"),
                          QStringLiteral("𝐀 Ω.txt 7: A\\𝐀 Ω.txt, C\\𝐀 ω.txt"),
                      }));
    // For three copies of 700 bytes, 1400 is 700 times the two copies beyond the first.
    EXPECT_EQ(run.groups.front().wastedBytes(), 1400);

    // A minimum of 100 bytes drops song.mp3 at 50 bytes and the smaller groups, which leaves only
    // movie.mkv at 700.
    const DuplicateRun large = findDuplicates(&temp.catalogue(), 100);
    ASSERT_EQ(large.groups.size(), 1u);
    EXPECT_EQ(large.groups.front().name, QStringLiteral("movie.mkv"));

    // A minimum of zero lets empty.txt in as a fifth group, and with zero bytes it sorts last.
    const DuplicateRun all = findDuplicates(&temp.catalogue(), 0);
    ASSERT_EQ(all.groups.size(), 5u);
    EXPECT_EQ(describe(all.groups.back()), QStringLiteral("empty.txt 0: A\\empty.txt, B\\empty.txt"));
}

TEST(Duplicates, NoCatalogueIsAFailedRun)
{
    // A null catalogue gives a run that was not searched, while an empty catalogue is searched and
    // simply finds no groups.
    EXPECT_FALSE(findDuplicates(nullptr).searched);
    TempCatalogue temp;
    const DuplicateRun none = findDuplicates(&temp.catalogue());
    EXPECT_TRUE(none.searched);
    EXPECT_TRUE(none.groups.empty());
}

// Many copies are read in one pass over the rows rather than one lookup
// each; every copy must still arrive once, with its own disk.
TEST(Duplicates, ManyCopiesKeepTheirDisks)
{
    TempCatalogue temp;
    std::vector<NewEntry> first;
    std::vector<NewEntry> second;
    // Each "copy i.bin" on A pairs only with "Backup\COPY i.bin" on B. B's own "copy i.bin" is one
    // byte larger, and "only on A" has no partner, so there are exactly 800 groups of two.
    for (int i = 0; i < 800; ++i) {
        first.push_back(file(QStringLiteral("\\copy %1.bin").arg(i), 100 + i));
        first.push_back(file(QStringLiteral("\\only on A %1.bin").arg(i), 100 + i));
        second.push_back(file(QStringLiteral("\\Backup\\COPY %1.bin").arg(i), 100 + i));
        second.push_back(file(QStringLiteral("\\copy %1.bin").arg(i), 101 + i));
    }
    temp.addDisk(1, QStringLiteral("A"), QString(), first);
    temp.addDisk(2, QStringLiteral("B"), QStringLiteral("Spare"), second);

    const DuplicateRun run = findDuplicates(&temp.catalogue());
    ASSERT_TRUE(run.searched);
    ASSERT_EQ(run.groups.size(), 800u);
    for (const DuplicateGroup& group : run.groups) {
        ASSERT_EQ(group.copies.size(), 2u) << group.name.toStdString();
        EXPECT_EQ(group.copies[0].disk.label + group.copies[0].entry.fullPath,
                  QStringLiteral("A\\") + group.name);
        // The second copy carries disk B's custom label, so each copy keeps its own disk even when
        // many copies are read together.
        EXPECT_EQ(group.copies[1].disk.customLabel, QStringLiteral("Spare"));
        EXPECT_EQ(group.copies[1].entry.fullPath.toCaseFolded(), (QStringLiteral("\\Backup\\") + group.name).toCaseFolded());
        EXPECT_EQ(group.copies[1].entry.size, group.size);
    }
    // "copy 799.bin", at 899 bytes, wastes the most, so it comes first.
    EXPECT_EQ(run.groups.front().name, QStringLiteral("copy 799.bin"));
}
