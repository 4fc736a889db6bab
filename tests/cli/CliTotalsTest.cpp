// orvandel-cli's sums over a disk: the overview counts the volume's files
// apart from the members of its archives, and totals of sizes an archive
// may declare near 2^63 saturate instead of overflowing.

#include "support/TempCatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <limits>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// 2^63-1, the largest std::int64_t; used both as a declared size and as the value a saturated sum
// must report.
constexpr std::int64_t kHuge = std::numeric_limits<std::int64_t>::max();

// `exit` holds the exit code only for a normal exit and stays -1 otherwise, so a crashed run, such
// as a sanitizer abort, fails the ASSERT_EQ against 0.
struct CliRun {
    int exit = -1;
    QByteArray out;
    QString err;
};

// Puts `--archive` and the catalogue before the subcommand, waits up to 120 seconds, and keeps
// stdout as raw bytes for `contains` and stderr as text for failure messages.
CliRun cli(const QString& archive, const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli"),
                  QStringList{QStringLiteral("--archive"), archive} + arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// The overview gave the files and bytes of the members on top of their
// archive's (72,604 files where the folder holds 64,932).
TEST(CliTotals, OverviewCountsTheVolumeAndShowsTheMembersApart)
{
    TempCatalogue temp;
    const QString zip = QStringLiteral("\\Backup\\a.zip");
    // Volume files are the listed archive and notes.txt: 2 files of 300+20 = 320 bytes. The three
    // members are shown apart as 3 files of 1000+2000+3000 = 6000 bytes, and the folder count of 1
    // and the Documents kind (1 file, 20 bytes) both leave the member rows out.
    const QString cdid = temp.addDisk(
        5, QStringLiteral("VOL"), QString(),
        {directory(QStringLiteral("\\Backup")), listedArchive(zip, 300), file(QStringLiteral("\\notes.txt"), 20),
         memberFolder(zip, zip + QStringLiteral("\\docs")), member(zip, zip + QStringLiteral("\\docs\\a.doc"), 1000),
         member(zip, zip + QStringLiteral("\\b.doc"), 2000), member(zip, zip + QStringLiteral("\\c.doc"), 3000)});
    // Closed before the child process opens the same catalogue file.
    temp.close();

    const CliRun text = cli(temp.path(), {QStringLiteral("overview"), cdid});
    ASSERT_EQ(text.exit, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains("files\t2\n")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("folders\t1\n"));
    EXPECT_TRUE(text.out.contains("bytes\t320\n"));
    EXPECT_TRUE(text.out.contains("insideArchives\t3\t6000\n"));
    EXPECT_TRUE(text.out.contains("kind\tDocuments\t1\t20\n"));

    // No CDID is given, so this covers the whole catalogue, which here holds just this one disk.
    const CliRun json = cli(temp.path(), {QStringLiteral("--json"), QStringLiteral("overview")});
    ASSERT_EQ(json.exit, 0) << json.err.toStdString();
    const QJsonObject all = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(all[QStringLiteral("files")].toInteger(), 2);
    EXPECT_EQ(all[QStringLiteral("bytes")].toInteger(), 320);
    EXPECT_EQ(all[QStringLiteral("insideArchives")][QStringLiteral("files")].toInteger(), 3);
    EXPECT_EQ(all[QStringLiteral("insideArchives")][QStringLiteral("bytes")].toInteger(), 6000);
}

// Members declaring 2^63-1 bytes made the overview's sums and the
// duplicates' wasted bytes overflow (UBSan aborted; Release printed
// -9,223,372,036,854,775,808).
TEST(CliTotals, HugeDeclaredSizesGiveMoreThan8EiB)
{
    TempCatalogue temp;
    const QString zip = QStringLiteral("\\a.zip");
    // The volume's files alone sum to 300 + 2·(2^63-10), past 2^63-1, and the two members sum to
    // 2·(2^63-1); both totals must saturate.
    const QString cdid =
        temp.addDisk(5, QStringLiteral("VOL"), QString(),
                     {listedArchive(zip, 300), member(zip, zip + QStringLiteral("\\x.bin"), kHuge),
                      member(zip, zip + QStringLiteral("\\y.bin"), kHuge), file(QStringLiteral("\\big.img"), kHuge - 9),
                      file(QStringLiteral("\\big2.img"), kHuge - 9)});
    // Disks 6, 7 and 8 each hold a half.bin of 2^62 bytes, a group of three copies for the
    // duplicates check.
    for (int disk = 0; disk < 3; ++disk)
        temp.addDisk(6 + disk, QStringLiteral("COPY"), QString(),
                     {file(QStringLiteral("\\half.bin"), std::int64_t{1} << 62)});
    temp.close();

    const CliRun text = cli(temp.path(), {QStringLiteral("overview"), cdid});
    ASSERT_EQ(text.exit, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains("bytes\tmore than 8 EiB\n")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("insideArchives\t2\tmore than 8 EiB\n"));
    const CliRun json = cli(temp.path(), {QStringLiteral("--json"), QStringLiteral("overview")});
    ASSERT_EQ(json.exit, 0) << json.err.toStdString();
    // JSON reports the saturated total as the number 2^63-1, where the text says "more than 8
    // EiB".
    EXPECT_EQ(QJsonDocument::fromJson(json.out).object()[QStringLiteral("bytes")].toInteger(), kHuge);

    // Three copies of 2^62 bytes: two of them waste 2^63, one more than fits.
    const CliRun duplicates = cli(temp.path(), {QStringLiteral("duplicates")});
    ASSERT_EQ(duplicates.exit, 0) << duplicates.err.toStdString();
    // 4611686018427387904 is 2^62.
    EXPECT_TRUE(duplicates.out.contains("half.bin\t4611686018427387904\t3 copies\tmore than 8 EiB wasted"))
        << duplicates.out.toStdString();
    const CliRun duplicatesJson = cli(temp.path(), {QStringLiteral("--json"), QStringLiteral("duplicates")});
    const QJsonArray groups = QJsonDocument::fromJson(duplicatesJson.out).array();
    ASSERT_FALSE(groups.isEmpty()) << duplicatesJson.out.toStdString();
    // groups[0] is expected to be half.bin's group, whose wasted bytes clamp to 2^63-1 as in the
    // text.
    EXPECT_EQ(groups[0][QStringLiteral("wasted")].toInteger(), kHuge);
}
