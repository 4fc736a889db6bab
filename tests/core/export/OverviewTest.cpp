// The overview's figures and its treemap layout, without a window.

#include "core/text/SizeText.h"
#include "core/export/DiskOverview.h"
#include "core/text/SaturatingSum.h"
#include "support/TempCatalogue.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

using namespace orvandel;
using namespace orvandel::testing;

// The kind comes from the last dot's suffix, whatever its case: "a.b.JPeG" is Pictures,
// "archive.zip.part" is Other. A name that is nothing but an extension, ".mp3", still counts as
// Audio, while a trailing dot gives Other.
TEST(Overview, FileKindsComeFromTheExtension)
{
    const std::pair<const char*, FileKind> cases[] = {
        {"film.MKV", FileKind::Video},       {"song.mp3", FileKind::Audio},     {"a.b.JPeG", FileKind::Pictures},
        {"notes.txt", FileKind::Documents},  {"backup.tar.gz", FileKind::Archives}, {"setup.exe", FileKind::Programs},
        {"README", FileKind::Other},         {"trailing.", FileKind::Other},    {".mp3", FileKind::Audio},
        {"archive.zip.part", FileKind::Other}, {"x.iso", FileKind::Archives},
    };
    // The name is streamed after a failed check so the report says which case broke.
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(fileKindOf(QString::fromLatin1(name)), kind) << name;
}

TEST(Overview, SquarifiedBoxesAreProportionalCoverTheAreaAndDoNotOverlap)
{
    // The cases cover one dominant size beside tiny ones, zero sizes, halving sizes and 500 equal
    // boxes.
    const std::vector<std::vector<double>> cases = {
        {6, 6, 4, 3, 2, 2, 1},  {100},           {1, 1, 1, 1},        {1000000, 1, 1},
        {50, 25, 12.5, 6.25, 3}, {7, 0, 0},      {5, 4, 3, 2, 1, 0.5}, std::vector<double>(500, 1.0),
    };
    // The bounds include an offset origin, a tall narrow shape and a 1 by 1 square, so positions
    // and tiny areas are tested as well.
    for (const QRectF& bounds : {QRectF(0, 0, 600, 400), QRectF(10, 20, 90, 700), QRectF(0, 0, 1, 1)}) {
        for (const std::vector<double>& sizes : cases) {
            const std::vector<QRectF> rects = squarify(sizes, bounds);
            ASSERT_EQ(rects.size(), sizes.size());
            const double total = std::accumulate(sizes.begin(), sizes.end(), 0.0);
            const double area = bounds.width() * bounds.height();
            double covered = 0;
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                const double boxArea = rects[i].width() * rects[i].height();
                // Each box must cover its share of the bounds: for {6, 6, 4, 3, 2, 2, 1} the total
                // is 24, so in 600 by 400 (240,000) the first box must cover 6 / 24 × 240,000 =
                // 60,000. The tolerance scales with the area so the 1 by 1 bounds are held to the
                // same relative precision.
                EXPECT_NEAR(boxArea, sizes[i] / total * area, area * 1e-9) << i;
                // Only boxes with a size are checked for position; a zero-size box has no area, so
                // where it lies does not matter.
                if (sizes[i] > 0) {
                    // The bounds are widened by 1e-6 to allow for floating-point rounding at the
                    // edges.
                    EXPECT_TRUE(bounds.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(rects[i])) << i;
                }
                covered += boxArea;
                for (std::size_t j = 0; j < i; ++j) {
                    const QRectF overlap = rects[i].intersected(rects[j]);
                    // Overlap is measured by area, so boxes that merely share an edge pass.
                    EXPECT_LT(overlap.width() * overlap.height(), area * 1e-9) << i << " and " << j;
                }
            }
            // With no overlaps, summed areas equal to the whole area mean the boxes tile the
            // bounds.
            EXPECT_NEAR(covered, area, area * 1e-9);
        }
    }
    // Equal sizes in a square come out square, not as slivers.
    for (const QRectF& box : squarify({1, 1, 1, 1}, QRectF(0, 0, 100, 100)))
        EXPECT_NEAR(box.width(), box.height(), 1e-9);
}

TEST(Overview, DiskFiguresAndTreeSumWhatTheFoldersHold)
{
    TempCatalogue temp;
    // The returned identifier is what readDiskOverview takes. The song's unreadable date checks
    // that a bad date does not keep a file out of the counts.
    const QString cdid = temp.addDisk(
        9, QStringLiteral("VOL"), QString(),
        {directory(QStringLiteral("\\Films")), file(QStringLiteral("\\Films\\a.mkv"), 7000),
         directory(QStringLiteral("\\Films\\Old")), file(QStringLiteral("\\Films\\Old\\b.avi"), 3000),
         file(QStringLiteral("\\song.mp3"), 500, QStringLiteral("not a date")), file(QStringLiteral("\\z.txt"), 20),
         directory(QStringLiteral("\\Empty"))});
    // A second disk, whose file must show only in the catalogue-wide figures.
    temp.addDisk(10, QStringLiteral("OTHER"), QString(), {file(QStringLiteral("\\big.iso"), 100000)});

    DiskOverview overview;
    ASSERT_TRUE(readDiskOverview(temp.catalogue(), cdid, overview));
    const OverviewTotals& totals = overview.totals;
    // Four files (a.mkv, b.avi, song.mp3, z.txt) and three folders (Films, Films\Old, Empty); 7000
    // + 3000 + 500 + 20 = 10520 bytes.
    EXPECT_EQ(totals.files, 4);
    EXPECT_EQ(totals.folders, 3);
    EXPECT_EQ(totals.bytes, 10520);
    // Video holds a.mkv and b.avi: 7000 + 3000 = 10000 bytes in 2 files.
    EXPECT_EQ(totals.kinds[static_cast<int>(FileKind::Video)].bytes, 10000);
    EXPECT_EQ(totals.kinds[static_cast<int>(FileKind::Video)].files, 2);
    EXPECT_EQ(totals.kinds[static_cast<int>(FileKind::Audio)].files, 1);
    // Largest first: a.mkv 7000, b.avi 3000, song.mp3 500, z.txt 20.
    ASSERT_EQ(totals.largest.size(), 4u);
    EXPECT_EQ(totals.largest[0].entry.name, QStringLiteral("a.mkv"));
    EXPECT_EQ(totals.largest[3].entry.name, QStringLiteral("z.txt"));

    // Node 0 is the root, named after the label, summing every byte below it.
    const OverviewTree tree(QStringLiteral("VOL"), overview.rows);
    EXPECT_EQ(tree.node(0).bytes, 10520);
    // The root's four children are Films, song.mp3, z.txt and Empty; Films comes first as the
    // largest.
    ASSERT_EQ(tree.node(0).children.size(), 4u);
    const OverviewTree::Node& films = tree.node(tree.node(0).children[0]);
    EXPECT_EQ(films.name, QStringLiteral("Films"));
    EXPECT_EQ(films.bytes, 10000);
    EXPECT_EQ(tree.node(films.children[0]).name, QStringLiteral("a.mkv")); // largest first
    // The second child of Films is Old, holding b.avi's 3000 bytes.
    EXPECT_EQ(tree.node(films.children[1]).bytes, 3000);

    OverviewTotals all;
    ASSERT_TRUE(readCatalogueOverview(temp.catalogue(), all));
    EXPECT_EQ(all.disks, 2);
    // 10520 from VOL plus 100000 from OTHER.
    EXPECT_EQ(all.bytes, 110520);
    // Catalogue-wide, the largest file carries the label of the disk it is on.
    EXPECT_EQ(all.largest[0].diskLabel, QStringLiteral("OTHER"));
    EXPECT_EQ(all.kinds[static_cast<int>(FileKind::Archives)].bytes, 100000);

    // An unknown disk identifier makes the read fail.
    EXPECT_FALSE(readDiskOverview(temp.catalogue(), QStringLiteral("404"), overview));
}

TEST(Overview, KeepsOnlyTheLargestFilesItShows)
{
    TempCatalogue temp;
    std::vector<NewEntry> entries;
    // Since 37 and 50 share no factor, (i × 37) % 50 gives each size from 0 to 49 exactly once, so
    // the kept list must run 49, 48, 47 and so on.
    for (int i = 0; i < 50; ++i)
        entries.push_back(file(QStringLiteral("\\f%1").arg(i), (i * 37) % 50));
    const QString cdid = temp.addDisk(1, QStringLiteral("V"), QString(), entries);
    DiskOverview overview;
    ASSERT_TRUE(readDiskOverview(temp.catalogue(), cdid, overview));
    // The list is cut to kLargestKept entries.
    ASSERT_EQ(overview.totals.largest.size(), OverviewTotals::kLargestKept);
    for (std::size_t i = 0; i < OverviewTotals::kLargestKept; ++i)
        EXPECT_EQ(overview.totals.largest[i].entry.size, 49 - static_cast<std::int64_t>(i));
}

// The members of an archive were counted as files on top of their archive,
// and their declared sizes added to the disk's bytes.
TEST(Overview, CountsTheVolumesFilesAndTheArchivesMembersApart)
{
    TempCatalogue temp;
    const QString zip = QStringLiteral("\\Backup\\a.zip");
    const QString cdid = temp.addDisk(
        9, QStringLiteral("VOL"), QString(),
        {directory(QStringLiteral("\\Backup")), listedArchive(zip, 100), file(QStringLiteral("\\notes.txt"), 10),
         member(zip, zip + QStringLiteral("\\big.mkv"), 5000), memberFolder(zip, zip + QStringLiteral("\\docs")),
         member(zip, zip + QStringLiteral("\\docs\\x.doc"), 7)});

    DiskOverview overview;
    ASSERT_TRUE(readDiskOverview(temp.catalogue(), cdid, overview));
    const OverviewTotals& totals = overview.totals;
    // Only a.zip and notes.txt are files, and only Backup a folder: the member folder docs counts
    // for nothing, and the bytes are 100 + 10 = 110.
    EXPECT_EQ(totals.files, 2);
    EXPECT_EQ(totals.folders, 1);
    EXPECT_EQ(totals.bytes, 110);
    EXPECT_EQ(totals.insideFiles, 2);
    // Members are summed apart: big.mkv and x.doc, 5000 + 7 = 5007 bytes.
    EXPECT_EQ(totals.insideBytes, 5007);
    // big.mkv is a member, so it adds nothing to the Video kind.
    EXPECT_EQ(totals.kinds[static_cast<int>(FileKind::Video)].files, 0);
    EXPECT_EQ(totals.kinds[static_cast<int>(FileKind::Archives)].bytes, 100);
    ASSERT_EQ(totals.largest.size(), 2u);
    // The largest list holds volume files only, so the 100-byte archive leads.
    EXPECT_EQ(totals.largest[0].entry.fullPath, zip);
    // The map shows the room the volume gives: the archive is one box of its own size.
    EXPECT_EQ(overview.tree->node(0).bytes, 110);
    // Four nodes match the root, Backup, a.zip and notes.txt.
    EXPECT_EQ(overview.tree->size(), 4);

    OverviewTotals all;
    ASSERT_TRUE(readCatalogueOverview(temp.catalogue(), all));
    EXPECT_EQ(all.files, 2);
    EXPECT_EQ(all.bytes, 110);
    EXPECT_EQ(all.insideFiles, 2);
}

// Sizes near 2^63 (a zip member may declare 2^63-1 bytes) overflowed the
// sums: undefined behaviour, and a negative total shown.
TEST(Overview, TotalsSaturateInsteadOfOverflowing)
{
    constexpr std::int64_t kHuge = std::numeric_limits<std::int64_t>::max();
    TempCatalogue temp;
    const QString zip = QStringLiteral("\\a.zip");
    // Two members and two volume files near the limit, so both the volume sum and the member sum
    // pass 2^63 - 1.
    const QString cdid = temp.addDisk(
        9, QStringLiteral("VOL"), QString(),
        {listedArchive(zip, 100), member(zip, zip + QStringLiteral("\\one.bin"), kHuge),
         member(zip, zip + QStringLiteral("\\two.bin"), kHuge), directory(QStringLiteral("\\d")),
         file(QStringLiteral("\\d\\x.bin"), kHuge - 5), file(QStringLiteral("\\d\\y.bin"), kHuge - 5)});

    DiskOverview overview;
    ASSERT_TRUE(readDiskOverview(temp.catalogue(), cdid, overview));
    // Every sum that would pass the limit must stop at it instead.
    EXPECT_TRUE(isSaturated(overview.totals.bytes));
    EXPECT_TRUE(isSaturated(overview.totals.insideBytes));
    EXPECT_TRUE(isSaturated(overview.totals.kinds[static_cast<int>(FileKind::Archives)].bytes));
    EXPECT_TRUE(isSaturated(overview.tree->node(0).bytes));
    // A saturated total is shown as a bound, not a number; 2^63 bytes is 8 EiB.
    EXPECT_EQ(totalSizeText(overview.totals.bytes, QLocale::c()), QStringLiteral("more than 8 EiB"));
    EXPECT_EQ(totalSizeText(100, QLocale::c()), QStringLiteral("100 b"));

    // The overflow checks themselves, at the edges.
    EXPECT_EQ(addSaturated(kHuge, 1), kHuge);
    // kHuge - 1 plus 1 reaches the limit exactly, without clamping.
    EXPECT_EQ(addSaturated(kHuge - 1, 1), kHuge);
    // -kHuge - 5 falls below the minimum, -kHuge - 1, so it clamps there.
    EXPECT_EQ(addSaturated(-kHuge, -5), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(addSaturated(5, -7), -2);
    // 2^62 × 2 = 2^63 is one past the limit and clamps; 2^61 × 3 fits.
    EXPECT_EQ(multiplySaturated(std::int64_t{1} << 62, 2), kHuge);
    EXPECT_EQ(multiplySaturated(std::int64_t{1} << 61, 3), (std::int64_t{1} << 61) * 3);
    // Zero times the limit is zero, not a clamped value.
    EXPECT_EQ(multiplySaturated(kHuge, 0), 0);
}
