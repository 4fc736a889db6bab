// UDF images built byte by byte: what a walk of them gives, how a cut or a
// short partition shows, and the kinds of UDF that are refused by name.

#include "support/VolumeFixtures.h"

#include "SyntheticUdf.h"

#include "core/images/ImageFile.h"
#include "core/images/ImageUdfTree.h"
#include "core/walk/EntryDate.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;
using orvandel::bench::SyntheticUdfShape;
using orvandel::bench::writeSyntheticUdf;

namespace {

class SyntheticUdfImage : public ::testing::Test {
protected:
    QString make(const SyntheticUdfShape& shape, const QString& name = QStringLiteral("disk.udf"))
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(writeSyntheticUdf(path, shape));
        return path;
    }

    QTemporaryDir m_dir;
};

const std::int64_t kFileDate = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC).toSecsSinceEpoch();

} // namespace

TEST_F(SyntheticUdfImage, EveryEntryComesWithItsSizeAndDateInRecordedOrder)
{
    const QString path = make({.files = 700, .subdirectoryFiles = 3});
    const DiskImageOpening opening = openDiskImage(path);
    ASSERT_TRUE(opening.image) << opening.error.toStdString();
    EXPECT_EQ(opening.image->fileSystem, QStringLiteral("UDF"));
    WalkSummary summary;
    const std::vector<NewEntry> rows = walkAll(opening.image->source, &summary);
    ASSERT_EQ(rows.size(), 704u);
    const QString date = EntryDateFormatter().format(kFileDate);
    for (int i = 0; i < 700; ++i) {
        const NewEntry& row = rows[static_cast<std::size_t>(i)];
        EXPECT_EQ(row.fullPath, QStringLiteral("\\file%1.dat").arg(i + 1, 7, 10, QLatin1Char('0')));
        EXPECT_EQ(row.type, EntryType::File);
        EXPECT_EQ(row.size, i % 4000);
        EXPECT_EQ(row.date, date);
    }
    EXPECT_EQ(rows[700].fullPath, QStringLiteral("\\sub"));
    EXPECT_EQ(rows[700].type, EntryType::Directory);
    EXPECT_EQ(rows[703].fullPath, QStringLiteral("\\sub\\file0000703.dat"));
    EXPECT_EQ(rows[703].size, 702);
    EXPECT_TRUE(summary.damage.isEmpty()) << summary.damage.toStdString();
    EXPECT_EQ(summary.directoriesSkipped, 0);
}

// A large directory came out as one batch holding every row at once (and
// the status line stood still while it was read).
TEST_F(SyntheticUdfImage, ALargeDirectoryComesOutInSeveralBatchesInOrder)
{
    const QString path = make({.files = 20000, .sharedFileEntry = true});
    const DiskImageOpening opening = openDiskImage(path);
    ASSERT_TRUE(opening.image) << opening.error.toStdString();
    std::vector<std::size_t> sizes;
    int next = 1;
    bool inOrder = true;
    QString lastPath;
    const WalkSummary summary = opening.image->source([&](WalkBatch&& batch) {
        sizes.push_back(batch.rows.size());
        for (const NewEntry& row : batch.rows)
            inOrder = inOrder && row.name == QStringLiteral("file%1.dat").arg(next++, 7, 10, QLatin1Char('0'));
        lastPath = batch.lastEntryPath;
        return true;
    });
    EXPECT_GT(sizes.size(), 1u);
    for (std::size_t size : sizes)
        EXPECT_LE(size, 10000u);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(next, 20001);
    EXPECT_EQ(summary.entries, 20000);
    EXPECT_EQ(lastPath, path + QStringLiteral("/file0020000.dat"));
}

// Entries used to be found again by name, which gave every entry of a
// name the first one's size and date (and cost the square of the
// directory's length); each must keep its own.
TEST_F(SyntheticUdfImage, EntriesSharingANameKeepTheirOwnSizes)
{
    const QString path = make({.files = 5, .repeatedName = true});
    const DiskImageOpening opening = openDiskImage(path);
    ASSERT_TRUE(opening.image) << opening.error.toStdString();
    const std::vector<NewEntry> rows = walkAll(opening.image->source);
    ASSERT_EQ(rows.size(), 5u);
    // Each later namesake is marked where a name could have been cut, so
    // every entry keeps a path of its own.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].name,
                  QStringLiteral("file0000001.dat") + QStringLiteral("/00").repeated(i));
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].size, i) << "entry " << i;
    }
}

// Entry dates are worked out without QDateTime; they must agree with it for
// every day of the calendar, leap days and impossible dates included.
TEST(UdfEntryDates, AgreeWithQtsCalendar)
{
    QByteArray entry(2048, '\0');
    entry[0] = 5; // file entry tag 261
    entry[1] = 1;
    for (int year : {-400, -1, 1, 1600, 1899, 1900, 1969, 1970, 2000, 2024, 2100, 9999}) {
        for (int month = 0; month <= 13; ++month) {
            for (int day = 0; day <= 32; ++day) {
                entry[84] = 0;
                entry[85] = 0x10; // type 1, no offset
                entry[86] = static_cast<char>(year & 0xFF);
                entry[87] = static_cast<char>((year >> 8) & 0xFF);
                entry[88] = static_cast<char>(month);
                entry[89] = static_cast<char>(day);
                entry[90] = 13;
                entry[91] = 14;
                entry[92] = 15;
                unsigned sum = 0;
                for (int i = 0; i < 16; ++i)
                    if (i != 4)
                        sum += static_cast<unsigned char>(entry[i]);
                entry[4] = static_cast<char>(sum & 0xFF);
                const QDate date(year, month, day);
                const auto got =
                    udfEntryModified(reinterpret_cast<const unsigned char*>(entry.constData()), entry.size());
                if (!date.isValid()) {
                    EXPECT_FALSE(got) << year << "-" << month << "-" << day;
                    continue;
                }
                ASSERT_TRUE(got) << year << "-" << month << "-" << day;
                EXPECT_EQ(*got, QDateTime(date, QTime(13, 14, 15), Qt::UTC).toSecsSinceEpoch())
                    << year << "-" << month << "-" << day;
            }
        }
    }
}

// A cut UDF image used to be walked to "Done!" whenever its root survived:
// every cut must now be refused or show up as damage.
TEST_F(SyntheticUdfImage, ACutImageIsNeverTakenForWhole)
{
    const QString whole = make({.files = 40, .subdirectoryFiles = 5});
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString cutPath = m_dir.filePath(QStringLiteral("cut.udf"));
    for (qsizetype cut = 16 * 2048; cut < bytes.size(); cut += 1024) {
        ASSERT_TRUE(writeWholeFile(cutPath, bytes.left(cut)));
        const DiskImageOpening opening = openDiskImage(cutPath);
        if (!opening.image) {
            EXPECT_TRUE(opening.error.startsWith(cutPath)) << opening.error.toStdString();
            continue;
        }
        WalkSummary summary;
        walkAll(opening.image->source, &summary);
        EXPECT_FALSE(summary.damage.isEmpty()) << "cut at " << cut << " walked as if whole";
    }
}

// When the partition descriptor itself claims less than the entries use,
// entries beyond the end of the file must count as unreadable, not as
// empty files.
TEST_F(SyntheticUdfImage, EntriesBeyondTheEndOfTheFileAreCountedAsUnreadable)
{
    const struct {
        const char* what;
        std::uint32_t cutBlocks; // from the end of the image, where the files lie
        std::int64_t unreadable;
    } cases[] = {
        {"the last files of sub", 8, 1},
        {"every file of sub and the last of the root", 30, 2},
    };
    for (const auto& c : cases) {
        const QString path = make({.files = 40, .subdirectoryFiles = 5, .partitionShortBy = c.cutBlocks});
        QFile file(path);
        ASSERT_TRUE(file.resize(file.size() - std::int64_t{c.cutBlocks} * 2048)) << c.what;
        const DiskImageOpening opening = openDiskImage(path);
        ASSERT_TRUE(opening.image) << c.what << ": " << opening.error.toStdString();
        WalkSummary summary;
        walkAll(opening.image->source, &summary);
        EXPECT_EQ(summary.directoriesSkipped, c.unreadable) << c.what;
        EXPECT_TRUE(summary.damage.contains(QLatin1String("could not be read"))) << c.what << ": "
                                                                                 << summary.damage.toStdString();
    }
}

// A disc written in increments (a virtual allocation table) was called
// "neither ISO 9660 nor UDF"; it must be named for what it is.
TEST(IncrementalUdf, IsRefusedAsAnIncrementallyWrittenDisc)
{
    if (!haveTool("mkudffs"))
        GTEST_SKIP() << "mkudffs (udftools) is not installed";
    QTemporaryDir dir;
    for (const char* media : {"--media-type=cdr", "--media-type=bdr"}) {
        const QString image = dir.filePath(QStringLiteral("vat.img"));
        QFile::remove(image);
        const QByteArray bytes =
            makeImage(QStringLiteral("mkudffs"),
                      {QString::fromLatin1(media), QStringLiteral("--udfrev=2.50"), QStringLiteral("--blocksize=2048"),
                       QStringLiteral("--new-file"), image, QStringLiteral("4096")},
                      image);
        ASSERT_FALSE(bytes.isEmpty()) << media;
        const DiskImageOpening opening = openDiskImage(image);
        EXPECT_FALSE(opening.image) << media;
        EXPECT_TRUE(opening.error.contains(QLatin1String("incrementally written UDF disc"))) << media << ": "
                                                                                              << opening.error.toStdString();
    }
}

// A UDF image with 512-byte blocks (what mkudffs makes in a plain file by
// default) was refused as holding "neither an ISO 9660 nor a UDF file
// system". The UDF library reads 2048-byte blocks only: an image with blocks
// of any other size is refused with that size named.
TEST(UdfBlockSizes, OnlyTwoKilobyteBlocksAreReadAndOtherSizesAreNamed)
{
    if (!haveTool("mkudffs"))
        GTEST_SKIP() << "mkudffs (udftools) is not installed";
    QTemporaryDir dir;
    const struct {
        int blockSize;
        QStringList options; // the default, 512, takes none
    } cases[] = {
        {512, {}},
        {1024, {QStringLiteral("--blocksize=1024")}},
        {2048, {QStringLiteral("--blocksize=2048")}},
        {4096, {QStringLiteral("--blocksize=4096")}},
    };
    for (const auto& c : cases) {
        const QString image = dir.filePath(QStringLiteral("d%1.udf").arg(c.blockSize));
        {
            QFile file(image);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(20 * 1024 * 1024));
        }
        ASSERT_FALSE(makeImage(QStringLiteral("mkudffs"), QStringList(c.options) << image, image).isEmpty())
            << c.blockSize;
        const DiskImageOpening opening = openDiskImage(image);
        if (c.blockSize == 2048) {
            ASSERT_TRUE(opening.image) << opening.error.toStdString();
            EXPECT_EQ(opening.image->fileSystem, QStringLiteral("UDF"));
            continue;
        }
        EXPECT_FALSE(opening.image) << c.blockSize;
        EXPECT_EQ(opening.error, QStringLiteral("%1 holds a UDF file system with %2-byte blocks, which this program "
                                                "cannot read.")
                                     .arg(image)
                                     .arg(c.blockSize));
    }
}
