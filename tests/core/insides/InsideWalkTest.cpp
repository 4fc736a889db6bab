/*
 * Builds small volumes on disk with command-line tools (python3's zipfile, 7z, bsdtar, ffmpeg,
 * xorriso, genisoimage), scans them into a temporary catalogue through withInsides or
 * withImageInsides, and checks what was stored for archive members and media details. Most tests
 * go through scan, which stores one disk, runs scanIntoCatalogue and reads every row back with
 * storedRows, a map from FullPath to its type, size and owning archive. Rescans, disk removal,
 * reader threads, stopping mid-walk and the caps on member depth and path text are checked against
 * that same map or raw queries. The last test calls VolumeFiles directly and checks which paths it
 * refuses to open.
 */
#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/InsideTables.h"
#include "core/catalogue/NameSearch.h"
#include "core/images/ImageFile.h"
#include "core/insides/ArchiveListing.h"
#include "core/insides/InsideWalk.h"
#include "core/insides/MediaDetailsReader.h"
#include "core/tasks/DiskRescan.h"
#include "core/tasks/DiskScan.h"
#include "core/walk/EntryDate.h"
#include "support/TempCatalogue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <map>
#include <unistd.h>

using namespace orvandel;
using orvandel::testing::TempCatalogue;

namespace {

// Runs a fixture tool from an argument list; false (with its output in the
// failure) when it cannot run or fails.
bool run(const QString& program, const QStringList& arguments, const QString& workingDirectory = QString())
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    // Merging stdout into stderr lets the single readAll below carry everything the tool printed
    // into the failure message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The wait is two minutes; a timeout, a crash or a non-zero exit all count as failure, so a
    // missing tool fails the test rather than being skipped.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAll().toStdString();
        return false;
    }
    return true;
}

// Python's zipfile writes names as given, hostile ones included.
bool python(const QString& script, const QStringList& arguments)
{
    // The script goes in with -c, and the arguments follow it, so inside the script they start at
    // sys.argv[1].
    return run(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + arguments);
}

// Parent folders are made first so callers can write deep paths in one call. The ASSERT inside
// returns only from this helper, so a failed open does not stop the calling test.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An unreadable file gives an empty array, which later writes would turn into an empty file rather
// than an error.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every row of the disk: FullPath → (type, size, the FullPath of its archive or "").
struct StoredRow {
    // In these tests 1 marks a file row and 0 a folder row, as the checks below expect.
    int type = 0;
    std::int64_t size = 0;
    QString archive;
    // The defaulted comparison lets whole row maps from two scans be compared with one EXPECT_EQ.
    bool operator==(const StoredRow&) const = default;
};

// Keying by FullPath means rows sharing a path collapse into one entry, so counts of duplicates
// must come from the scan result rather than this map.
std::map<QString, StoredRow> storedRows(Catalogue& catalogue)
{
    std::map<QString, StoredRow> rows;
    // When the catalogue has no ArchiveMembers table, the fallback query selects NULL for the
    // archive column, so every row reads as having no archive.
    const bool members = hasInsideTable(CatalogueConnection::of(catalogue), "ArchiveMembers");
    Statement query =
        CatalogueConnection::of(catalogue).prepare(members ? "SELECT f.FullPath, f.Type, f.Size, a.FullPath FROM Files f "
                                               "LEFT JOIN ArchiveMembers m ON m.ID = f.ID "
                                               "LEFT JOIN Files a ON a.ID = m.ArchiveID"
                                             : "SELECT FullPath, Type, Size, NULL FROM Files");
    // Each member row is joined to its ArchiveMembers entry and from there to the archive's own
    // Files row, to recover that archive's FullPath.
    while (query.step() == SQLITE_ROW)
        rows[query.text(0)] = {static_cast<int>(query.int64(1)), query.int64(2), query.text(3)};
    return rows;
}

// Pairs the scan's counters and status with the rows it left behind, so a test can check both.
struct Scanned {
    ScanResult result;
    std::map<QString, StoredRow> rows;
};

// Each call stores a fresh disk in the given catalogue, so a test must use one TempCatalogue per
// scan for its rows to stand alone. The progress callback is ignored.
Scanned scan(TempCatalogue& temp, const QString& root, const InsideOptions& options)
{
    const auto cdid = storeDisk(temp.catalogue(), 5, QStringLiteral("disk"), QString());
    EXPECT_TRUE(cdid.has_value());
    Scanned scanned;
    scanned.result = scanIntoCatalogue(temp.catalogue(), cdid.value_or(QString()),
                                       withInsides(directoryWalkSource(root), root, options), [](const QString&) {});
    scanned.rows = storedRows(temp.catalogue());
    return scanned;
}

// Each member's content is "data of " plus its name, so sizes are predictable: "docs/report.doc"
// holds 23 bytes.
const char* kMakeZip = R"py(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for name in sys.argv[2:]:
        z.writestr(name, 'data of ' + name)
)py";

} // namespace

// Members of zip, 7z and tar.gz files must become rows below their archive,
// with folders made up where the archive names none, and be marked as members.
TEST(InsideWalk, ListsArchiveMembersBelowTheArchiveRow)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    // Nesting the zip under Backup shows members land below the archive's full path, not below the
    // volume root.
    QDir().mkpath(root + QStringLiteral("Backup"));
    ASSERT_TRUE(python(QString::fromLatin1(kMakeZip), {root + QStringLiteral("Backup/2014.zip"),
                                                       QStringLiteral("docs/report.doc"), QStringLiteral("top.txt")}));
    QTemporaryDir source;
    write(source.path() + QStringLiteral("/music/a.txt"), "12345");
    // 7z and bsdtar run from the source folder so the archives hold the relative path music/a.txt,
    // which is what the row paths below expect.
    ASSERT_TRUE(
        run(QStringLiteral("7z"),
            {QStringLiteral("a"), QStringLiteral("-bd"), root + QStringLiteral("set.7z"), QStringLiteral("music")},
            source.path()));
    ASSERT_TRUE(run(QStringLiteral("bsdtar"),
                    {QStringLiteral("-czf"), root + QStringLiteral("old.tar.gz"), QStringLiteral("music")},
                    source.path()));

    // Each case pairs an Archives setting with whether the tar.gz and the zip are expected to be
    // listed; the 7z is only checked in cases where the zip is listed.
    struct Case {
        InsideOptions::Archives archives;
        bool tarListed;
        bool zipListed;
    };
    // Never lists nothing, Indexed lists the zip (and the 7z) but not the tar.gz, and All lists
    // all three.
    for (const Case& c :
         {Case{InsideOptions::Archives::Never, false, false}, Case{InsideOptions::Archives::Indexed, false, true},
          Case{InsideOptions::Archives::All, true, true}}) {
        SCOPED_TRACE(static_cast<int>(c.archives));
        TempCatalogue temp;
        InsideOptions options;
        options.archives = c.archives;
        const Scanned scanned = scan(temp, root, options);
        EXPECT_EQ(scanned.result.walk.archivesUnreadable, 0);
        const auto& rows = scanned.rows;
        // The archive row itself must exist under every setting, Never included.
        ASSERT_TRUE(rows.count(QStringLiteral("\\Backup\\2014.zip")));
        EXPECT_EQ(rows.at(QStringLiteral("\\Backup\\2014.zip")).type, 1) << "the archive stays a file row";
        EXPECT_EQ(rows.count(QStringLiteral("\\Backup\\2014.zip\\docs\\report.doc")), c.zipListed ? 1u : 0u);
        EXPECT_EQ(rows.count(QStringLiteral("\\old.tar.gz\\music\\a.txt")), c.tarListed ? 1u : 0u);
        if (!c.zipListed)
            continue;
        const StoredRow& report = rows.at(QStringLiteral("\\Backup\\2014.zip\\docs\\report.doc"));
        EXPECT_EQ(report.type, 1);
        // The size is the member's declared content, "data of docs/report.doc", which is 23 bytes.
        EXPECT_EQ(report.size, QByteArray("data of docs/report.doc").size());
        EXPECT_EQ(report.archive, QStringLiteral("\\Backup\\2014.zip"));
        const StoredRow& docs = rows.at(QStringLiteral("\\Backup\\2014.zip\\docs"));
        // The zip names only docs/report.doc, so the docs folder row must be made up and still
        // marked as belonging to the zip.
        EXPECT_EQ(docs.type, 0) << "a folder the zip never names is made up";
        EXPECT_EQ(docs.archive, QStringLiteral("\\Backup\\2014.zip"));
        EXPECT_EQ(rows.at(QStringLiteral("\\set.7z\\music\\a.txt")).size, 5);
        EXPECT_EQ(rows.at(QStringLiteral("\\set.7z\\music\\a.txt")).archive, QStringLiteral("\\set.7z"));
        // A folder of the volume itself stays unmarked; only entries below an archive carry one.
        EXPECT_TRUE(rows.at(QStringLiteral("\\Backup")).archive.isEmpty());

        // Search finds members by name, like any entry.
        int found = 0;
        // Exactly one hit shows the member is indexed once for search, no more and no less.
        searchNames(temp.catalogue(), QStringLiteral("report"), [&](const SearchHit&) { ++found; });
        EXPECT_EQ(found, 1);
    }
}

// A zip keeps its members' times as the clock showed them, with no zone:
// the member's row must show that same time in any zone, in summer and in
// winter, whatever TZ the program started with.
TEST(InsideWalk, AZipMemberShowsTheTimeItsZipWrote)
{
    QTemporaryDir volume;
    const QString zip = volume.path() + QStringLiteral("/times.zip");
    // ZipInfo sets each member's stored wall-clock time; one date falls in summer and one in
    // winter, so a daylight-saving shift would show as an hour's difference in zones that observe
    // it.
    ASSERT_TRUE(python(QStringLiteral("import sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                      "    z.writestr(zipfile.ZipInfo('summer.txt', (2014, 6, 15, 10, 20, 30)), 's')\n"
                                      "    z.writestr(zipfile.ZipInfo('winter.txt', (2014, 1, 5, 23, 40, 2)), 'w')\n"),
                       {zip}));
    // The starting TZ is saved so it can be put back after the loop; a null value means it was
    // unset.
    const QByteArray startedWith = qgetenv("TZ");
    // ":/etc/localtime" is the system zone; the other zones cover UTC, a zone with daylight saving
    // and one with a half-hour offset.
    for (const char* zone : {":/etc/localtime", "UTC", "America/New_York", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        // tzset makes the C library reread TZ, so the new zone takes effect inside this process
        // before the scan.
        tzset();
        TempCatalogue temp;
        scan(temp, volume.path(), InsideOptions());
        std::map<QString, QString> dates;
        Statement query = CatalogueConnection::of(temp.catalogue()).prepare("SELECT Name, Date FROM Files");
        while (query.step() == SQLITE_ROW)
            dates[query.text(0)] = query.text(1);
        // As a file of the disk changed at that time of the day is shown.
        EntryDateFormatter dateText;
        // The expectation runs the same wall time through local seconds and the formatter, so it
        // equals what a disk file changed at that local time would show in the current zone.
        const auto shown = [&](QDate day, QTime time) {
            return dateText.format(QDateTime(day, time).toSecsSinceEpoch());
        };
        EXPECT_EQ(dates[QStringLiteral("summer.txt")], shown(QDate(2014, 6, 15), QTime(10, 20, 30)));
        EXPECT_EQ(dates[QStringLiteral("winter.txt")], shown(QDate(2014, 1, 5), QTime(23, 40, 2)));
    }
    // TZ is restored so later tests in the same process see the zone they started with.
    if (startedWith.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", startedWith);
    tzset();
}

// An archive inside an archive is listed too, but no deeper than two levels.
TEST(InsideWalk, ListsNestedArchivesToADepthOfTwo)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    QTemporaryDir work;
    const QString w = work.path() + QLatin1Char('/');
    // third.zip is built in a separate work folder and only reaches the volume packed inside
    // second.zip, which in turn is packed inside first.zip.
    ASSERT_TRUE(
        python(QString::fromLatin1(kMakeZip), {w + QStringLiteral("third.zip"), QStringLiteral("deepest.txt")}));
    ASSERT_TRUE(python(QStringLiteral("import sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                      "    z.write(sys.argv[2], 'in/third.zip')\n"
                                      "    z.writestr('second.txt', 'x')\n"),
                       {w + QStringLiteral("second.zip"), w + QStringLiteral("third.zip")}));
    // first.zip is the only file on the volume, so every row below it comes from reading the
    // archives.
    ASSERT_TRUE(python(QStringLiteral("import sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                      "    z.write(sys.argv[2], 'second.zip')\n"),
                       {root + QStringLiteral("first.zip"), w + QStringLiteral("second.zip")}));
    TempCatalogue temp;
    const Scanned scanned = scan(temp, root, InsideOptions());
    const auto& rows = scanned.rows;
    // second.txt sits in the second level of nesting, the deepest level whose members are listed.
    ASSERT_TRUE(rows.count(QStringLiteral("\\first.zip\\second.zip\\second.txt")));
    EXPECT_EQ(rows.at(QStringLiteral("\\first.zip\\second.zip\\second.txt")).archive,
              QStringLiteral("\\first.zip\\second.zip"));
    EXPECT_EQ(rows.at(QStringLiteral("\\first.zip\\second.zip")).archive, QStringLiteral("\\first.zip"));
    // third.zip, a third-level archive, is still stored as a row of second.zip, but none of its
    // own members are.
    EXPECT_TRUE(rows.count(QStringLiteral("\\first.zip\\second.zip\\in\\third.zip")));
    EXPECT_FALSE(rows.count(QStringLiteral("\\first.zip\\second.zip\\in\\third.zip\\deepest.txt")));
    EXPECT_EQ(scanned.result.walk.archivesUnreadable, 0);
}

// Hostile member names must be stored as names inside the archive: never
// leading out of it, never splitting at a "\", and nothing written anywhere.
TEST(InsideWalk, StoresHostileMemberNamesAsNames)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    // The names try climbing out with "..", an absolute path, a "." step, control characters and a
    // duplicate name, all written as-is by Python.
    ASSERT_TRUE(python(QString::fromLatin1(kMakeZip),
                       {root + QStringLiteral("evil.zip"), QStringLiteral("../../etc/passwd"),
                        QStringLiteral("/abs/file"), QStringLiteral("./dot/x"), QStringLiteral("tab\there\x01.txt"),
                        QStringLiteral("dup.txt"), QStringLiteral("dup.txt")}));
    TempCatalogue temp;
    const Scanned scanned = scan(temp, root, InsideOptions());
    const auto& rows = scanned.rows;
    // Each ".." step is kept as a folder name with both dots escaped as "/2E", so it cannot be
    // read as a step up.
    EXPECT_TRUE(rows.count(QStringLiteral("\\evil.zip\\/2E/2E\\/2E/2E\\etc\\passwd")));
    // A leading "/" is dropped rather than rooting the member outside the archive.
    EXPECT_TRUE(rows.count(QStringLiteral("\\evil.zip\\abs\\file")));
    // A lone "." step is escaped the same way instead of being folded away.
    EXPECT_TRUE(rows.count(QStringLiteral("\\evil.zip\\/2E\\dot\\x")));
    // Tab and control characters are stored unchanged; only path-forming names are escaped.
    EXPECT_TRUE(rows.count(QStringLiteral("\\evil.zip\\tab\there\x01.txt")));
    // Two members named dup.txt must leave a row at that path; since the map keys by path, this
    // checks presence, not how many rows were written.
    EXPECT_EQ(rows.count(QStringLiteral("\\evil.zip\\dup.txt")), 1u);
    // Going over every row checks that no ".." path step and no empty step (two backslashes in a
    // row) survived anywhere.
    for (const auto& [path, row] : rows) {
        EXPECT_FALSE(path.contains(QLatin1String("\\..\\")) || path.endsWith(QLatin1String("\\..")))
            << path.toStdString();
        EXPECT_FALSE(path.contains(QLatin1String("\\\\"))) << path.toStdString();
    }
    // Only the archive itself is on the volume: nothing was unpacked.
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("evil.zip")});
}

// A "\" inside a member name must stay part of the name, not become a folder.
TEST(InsideWalk, KeepsABackslashInsideAMemberName)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    QTemporaryDir source;
    // On this platform a backslash is an ordinary file name character, so this creates one file,
    // not a folder and a file.
    write(source.path() + QStringLiteral("/a\\b.txt"), "x");
    ASSERT_TRUE(run(QStringLiteral("bsdtar"),
                    {QStringLiteral("-cf"), root + QStringLiteral("names.tar"), QStringLiteral("a\\b.txt")},
                    source.path()));
    TempCatalogue temp;
    InsideOptions options;
    // The tar is only listed with Archives::All; the first test shows other settings leave tar
    // archives unlisted.
    options.archives = InsideOptions::Archives::All;
    const Scanned scanned = scan(temp, root, options);
    // The backslash in the name is escaped as "/5C", keeping it one member rather than folder a
    // and file b.txt.
    EXPECT_TRUE(scanned.rows.count(QStringLiteral("\\names.tar\\a/5Cb.txt")));
    EXPECT_FALSE(scanned.rows.count(QStringLiteral("\\names.tar\\a")));
}

// Damaged archives must be counted and stored as plain files, and the walk
// must go on past them.
TEST(InsideWalk, CountsDamagedArchivesAndStoresThemAsPlainFiles)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    ASSERT_TRUE(python(QString::fromLatin1(kMakeZip),
                       {root + QStringLiteral("good.zip"), QStringLiteral("one.txt"), QStringLiteral("two.txt")}));
    // The valid zip is reused to make the damaged copies, so only the damage differs between them.
    const QByteArray good = read(root + QStringLiteral("good.zip"));
    // Half the bytes cut off the central directory and end record that sit at the tail of a zip.
    write(root + QStringLiteral("truncated.zip"), good.left(good.size() / 2));
    // The end record's directory offset points past the file.
    QByteArray badDirectory = good;
    // The end-of-central-directory record is found by its standard signature; searching from the
    // end finds the real record, not a stray match in member data.
    const qsizetype end = badDirectory.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GE(end, 0);
    // Bytes 16 to 19 of that record hold the little-endian central directory offset; setting its
    // low and high bytes makes the offset far larger than this small file.
    badDirectory[end + 16] = '\xF0';
    badDirectory[end + 19] = '\x7F';
    write(root + QStringLiteral("baddir.zip"), badDirectory);
    // A 7z full of one repeated byte has no valid header at all.
    write(root + QStringLiteral("noise.7z"), QByteArray(4096, '\x5A'));
    // A plain file beside the damaged archives must still be stored, showing the walk carried on
    // past them.
    write(root + QStringLiteral("zzz-after.txt"), "still walked");

    TempCatalogue temp;
    const Scanned scanned = scan(temp, root, InsideOptions());
    // Three archives fail: the truncated zip, the zip with the bad offset and the 7z of filler;
    // good.zip still reads.
    EXPECT_EQ(scanned.result.walk.archivesUnreadable, 3);
    for (const char* name : {"\\truncated.zip", "\\baddir.zip", "\\noise.7z"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(scanned.rows.count(QLatin1String(name)));
        EXPECT_EQ(scanned.rows.at(QLatin1String(name)).type, 1);
        for (const auto& [path, row] : scanned.rows)
            EXPECT_FALSE(path.startsWith(QLatin1String(name) + QLatin1Char('\\'))) << path.toStdString();
    }
    EXPECT_TRUE(scanned.rows.count(QStringLiteral("\\good.zip\\two.txt")));
    EXPECT_TRUE(scanned.rows.count(QStringLiteral("\\zzz-after.txt")));
    // The status text reports the unreadable count and that those archives were kept as plain
    // files.
    EXPECT_EQ(scanStatusText(scanned.result),
              QStringLiteral("Done, but 3 archives could not be read; they are stored as plain files."));
}

// A symbolic link named like an archive was opened as one, failed, and was
// counted as an archive that could not be read.
TEST(InsideWalk, ALinkNamedLikeAnArchiveIsNeitherReadNorCounted) {
    QTemporaryDir outside;
    ASSERT_TRUE(python(QString::fromLatin1(kMakeZip),
                       {outside.path() + QStringLiteral("/far.zip"), QStringLiteral("far.txt")}));
    QTemporaryDir work;
    const QString tree = work.path() + QStringLiteral("/tree/");
    QDir().mkpath(tree + QStringLiteral("lib"));
    // A jar is a zip; its member row below shows the walk reads a real .jar on the volume.
    ASSERT_TRUE(python(QString::fromLatin1(kMakeZip),
                       {tree + QStringLiteral("lib/slf4j-nop.jar"), QStringLiteral("org/Nop.class")}));
    const QByteArray t = QFile::encodeName(tree);
    // A relative link named like a versioned jar points at the real jar beside it; it must be
    // stored without being read as an archive.
    ASSERT_EQ(::symlink("slf4j-nop.jar", (t + "lib/slf4j-nop-1.7.32.jar").constData()), 0);
    // A link named .zip points at a folder, so opening it as an archive would reach a directory.
    ASSERT_EQ(::symlink("lib", (t + "folder.zip").constData()), 0);
    // This link's target does not exist.
    ASSERT_EQ(::symlink("missing.7z", (t + "dangling.7z").constData()), 0);
    const QByteArray far = QFile::encodeName(outside.path()) + "/far.zip";
    // An absolute link leads outside the scanned tree to a real zip, whose far.txt must never
    // appear as a member.
    ASSERT_EQ(::symlink(far.constData(), (t + "far.zip").constData()), 0);

    // Shared by the folder scan and the image scan: no archive counts as unreadable, the status is
    // plain, the real jar is listed, and each link is either absent or a file row with nothing
    // below it.
    const auto check = [](const ScanResult& result, const std::map<QString, StoredRow>& rows) {
        EXPECT_EQ(result.walk.archivesUnreadable, 0);
        EXPECT_EQ(scanStatusText(result), QStringLiteral("Done!"));
        EXPECT_TRUE(rows.count(QStringLiteral("\\lib\\slf4j-nop.jar\\org\\Nop.class")));
        for (const char* link :
             {"\\lib\\slf4j-nop-1.7.32.jar", "\\folder.zip", "\\dangling.7z", "\\far.zip"}) {
            SCOPED_TRACE(link);
            const auto found = rows.find(QLatin1String(link));
            // An absent link is accepted, as the note says; the ISO check below then requires the
            // jar link to be present anyway.
            if (found == rows.end())
                continue; // the ISO tree leaves out a link it cannot follow
            EXPECT_EQ(found->second.type, 1);
            for (const auto& [path, row] : rows)
                EXPECT_FALSE(path.startsWith(QLatin1String(link) + QLatin1Char('\\'))) << path.toStdString();
        }
    };
    {
        SCOPED_TRACE("folder");
        TempCatalogue temp;
        const Scanned scanned = scan(temp, tree, InsideOptions());
        check(scanned.result, scanned.rows);
        // In a folder scan the outside link is still stored as a row, just not read.
        EXPECT_TRUE(scanned.rows.count(QStringLiteral("\\far.zip")));
    }
    {
        SCOPED_TRACE("ISO 9660 with Rock Ridge links");
        const QString image = work.path() + QStringLiteral("/links.iso");
        // -R adds Rock Ridge records, which keep the symbolic links as links inside the image.
        ASSERT_TRUE(run(QStringLiteral("xorriso"),
                        {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                         QStringLiteral("-R"), QStringLiteral("-o"), image, tree}));
        // The image is opened without mounting and its own source feeds withImageInsides, so links
        // are judged from the image's records.
        DiskImageOpening opening = openDiskImage(image);
        ASSERT_TRUE(opening.image) << opening.error.toStdString();
        TempCatalogue temp;
        const auto cdid = storeDisk(temp.catalogue(), 6, QStringLiteral("image"), QString());
        ASSERT_TRUE(cdid);
        const ScanResult result = scanIntoCatalogue(
            temp.catalogue(), *cdid, withImageInsides(opening.image->source, image, InsideOptions()),
            [](const QString&) {});
        const auto rows = storedRows(temp.catalogue());
        // The image must still hold the jar link, so check really tests a link there rather than
        // skipping it.
        ASSERT_TRUE(rows.count(QStringLiteral("\\lib\\slf4j-nop-1.7.32.jar"))) << "the image keeps the link";
        check(result, rows);
    }
}

// A 128 KB zip naming one member 32,000 folders deep made 32,002 rows, each
// repeating every name above it: gigabytes for one archive.
TEST(InsideWalk, LeavesOutMembersDeeperThanOneArchiveMayGo) {
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    // kMaxMemberDepth - 1 folders plus the file make a member exactly kMaxMemberDepth steps deep.
    const QString deepest = QStringLiteral("a/").repeated(kMaxMemberDepth - 1) + QStringLiteral("kept.txt");
    // One more folder than allowed, plus the file, is one step too deep.
    const QString tooDeep = QStringLiteral("b/").repeated(kMaxMemberDepth) + QStringLiteral("out.txt");
    // 32,000 folders of one letter compress well, which is why the whole zip stays small.
    const QString hostile = QStringLiteral("c/").repeated(32000) + QStringLiteral("out.txt");
    ASSERT_TRUE(
        python(QString::fromLatin1(kMakeZip), {root + QStringLiteral("deep.zip"), QStringLiteral("first.txt"),
                                               deepest, tooDeep, hostile, QStringLiteral("last.txt")}));
    // The size check shows the hostile path costs little on disk even though listing it in full
    // would not.
    ASSERT_LT(QFileInfo(root + QStringLiteral("deep.zip")).size(), 200 * 1024);

    TempCatalogue temp;
    const Scanned scanned = scan(temp, root, InsideOptions());
    const auto& rows = scanned.rows;
    // Member names use "/"; stored paths use "\" below the archive row, so the lookup converts
    // before searching.
    const auto stored = [&](const QString& member) {
        return rows.count(QStringLiteral("\\deep.zip\\") +
                          QString(member).replace(QLatin1Char('/'), QLatin1Char('\\'))) == 1;
    };
    EXPECT_TRUE(stored(QStringLiteral("first.txt")));
    EXPECT_TRUE(stored(QStringLiteral("last.txt")));
    EXPECT_TRUE(stored(deepest)) << "a member exactly as deep as allowed is kept";
    // Not even the top folder b of the too-deep member is stored, so a member is dropped whole
    // rather than cut off at the limit.
    EXPECT_FALSE(stored(QStringLiteral("b"))) << "nothing of a member too deep is kept, not even its folders";
    EXPECT_FALSE(stored(QStringLiteral("c")));
    // The total is the zip row, first.txt and last.txt, and the a-chain's kMaxMemberDepth rows:
    // kMaxMemberDepth - 1 folders and kept.txt.
    EXPECT_EQ(rows.size(), 1u + 2u + static_cast<std::size_t>(kMaxMemberDepth));
    // Both too-deep members sit in one zip, which is counted once.
    EXPECT_EQ(scanned.result.walk.archivesTooDeep, 1);
    EXPECT_EQ(scanned.result.walk.archivesUnreadable, 0);
    EXPECT_EQ(
        scanStatusText(scanned.result),
        QStringLiteral("Done, but 1 archive holds members more than 256 folders deep; they are left out."));
}

// Folders of long names, each a row repeating the names above it, let a
// small zip name far more path text than its size: one archive stops adding
// once its member paths reach the bound, and keeps what came before.
TEST(InsideWalk, StopsListingAnArchiveWhosePathsReachTheBound) {
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    // Each of the two tops is a path of 200 folders of 250 letters, and every folder is a row
    // repeating all the names above it.
    ASSERT_TRUE(python(QStringLiteral("import sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                      "    z.writestr('first.txt', 'x')\n"
                                      "    for top in 'pq':\n"
                                      "        z.writestr('/'.join([top * 250] * 200) + '/end.txt', 'x')\n"
                                      "    z.writestr('last.txt', 'x')\n"),
                       {root + QStringLiteral("long.zip")}));
    // Repeated letters compress well, so the zip stays small while naming millions of characters
    // of path.
    ASSERT_LT(QFileInfo(root + QStringLiteral("long.zip")).size(), 256 * 1024);
    // A byte-for-byte copy under another name shows the bound applies to each archive on its own,
    // not to the whole scan.
    write(root + QStringLiteral("zz-after.zip"), read(root + QStringLiteral("long.zip")));

    TempCatalogue temp;
    const Scanned scanned = scan(temp, root, InsideOptions());
    // For each archive, path text is summed as the length of every row path after the archive's
    // prefix.
    for (const char* archive : {"\\long.zip", "\\zz-after.zip"}) {
        SCOPED_TRACE(archive);
        const QString prefix = QLatin1String(archive) + QLatin1Char('\\');
        std::int64_t text = 0;
        bool firstTopWhole = false;
        for (const auto& [path, row] : scanned.rows) {
            if (!path.startsWith(prefix))
                continue;
            // One top's rows add up to about 5.1 million characters (row k is 251k - 1 long,
            // summed over 200 rows, plus end.txt), so two would be about 10.2 million.
            text += path.size() - prefix.size();
            firstTopWhole = firstTopWhole || path.endsWith(QLatin1String("\\end.txt"));
        }
        // Whatever was kept stays within the bound, and the next check shows more than half of it
        // was kept, so the walk did not drop everything.
        EXPECT_LE(text, kMaxMemberPathText);
        EXPECT_GT(text, kMaxMemberPathText / 2);
        EXPECT_TRUE(scanned.rows.count(prefix + QStringLiteral("first.txt")));
        EXPECT_TRUE(firstTopWhole) << "the first deep member fits whole";
        EXPECT_FALSE(scanned.rows.count(prefix + QStringLiteral("last.txt")))
            << "what comes after the bound is left out";
    }
    // Both archives hit the bound, each counted once.
    EXPECT_EQ(scanned.result.walk.archivesTooLong, 2);
    EXPECT_EQ(scanned.result.walk.archivesUnreadable, 0);
    EXPECT_EQ(scanStatusText(scanned.result),
              QStringLiteral(
                  "Done, but 2 archives name more than 8 MB of member paths each; their members past that "
                  "are left out."));
}

// A zip holding a file "a" and a member "a/b" stored "a" as a file with
// children. The name is the folder, in either order, and the file stays
// beside it as "a/2F" (the escape of "/", a name no member can have); an
// archive inside the zip moved aside keeps its members.
TEST(InsideWalk, ANameThatIsAFileAndAFolderIsTheFolderWithTheFileBeside) {
    QTemporaryDir work;
    const QString inner = work.path() + QStringLiteral("/inner.zip");
    // inner.zip stands in as a member that is itself an archive, for the cases marked "@".
    ASSERT_TRUE(python(QString::fromLatin1(kMakeZip), {inner, QStringLiteral("in.txt")}));
    // Each case lists the zip's members in order and says where the folder should be stored and
    // the size expected for the file set aside.
    struct Case {
        const char* order;
        QStringList members;    // "@x.zip" stores the inner zip as x.zip
        QString folder;         // below \t.zip
        std::int64_t asideSize; // -1: the inner zip
    };
    // Sizes follow kMakeZip's contents: "data of a" is 9 bytes and "data of d/a" is 11. The last
    // two cases put an archive where the clash is.
    for (const Case& c : {
             Case{"file first", {QStringLiteral("a"), QStringLiteral("a/b")}, QStringLiteral("a"), 9},
             Case{"folder first", {QStringLiteral("a/b"), QStringLiteral("a")}, QStringLiteral("a"), 9},
             Case{"file, then the folder's own entry",
                  {QStringLiteral("a"), QStringLiteral("a/"), QStringLiteral("a/b")},
                  QStringLiteral("a"),
                  9},
             Case{
                 "file deeper", {QStringLiteral("d/a"), QStringLiteral("d/a/b")}, QStringLiteral("d\\a"), 11},
             Case{"file twice",
                  {QStringLiteral("a"), QStringLiteral("a/b"), QStringLiteral("a")},
                  QStringLiteral("a"),
                  9},
             Case{"nested archive first",
                  {QStringLiteral("@x.zip"), QStringLiteral("x.zip/b")},
                  QStringLiteral("x.zip"),
                  -1},
             Case{"nested archive last",
                  {QStringLiteral("x.zip/b"), QStringLiteral("@x.zip")},
                  QStringLiteral("x.zip"),
                  -1},
         }) {
        SCOPED_TRACE(c.order);
        QTemporaryDir volume;
        const QString root = volume.path() + QLatin1Char('/');
        // Names starting with "@" copy the inner zip under that name, names ending in "/" become
        // explicit folder entries, and all others get the "data of" contents.
        ASSERT_TRUE(python(QStringLiteral("import sys, zipfile\n"
                                          "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                          "    for name in sys.argv[3:]:\n"
                                          "        if name.startswith('@'):\n"
                                          "            z.write(sys.argv[2], name[1:])\n"
                                          "        elif name.endswith('/'):\n"
                                          "            z.writestr(zipfile.ZipInfo(name), '')\n"
                                          "        else:\n"
                                          "            z.writestr(name, 'data of ' + name)\n"),
                           QStringList{root + QStringLiteral("t.zip"), inner} + c.members));
        TempCatalogue temp;
        const Scanned scanned = scan(temp, root, InsideOptions());
        const auto& rows = scanned.rows;
        // c.folder already uses "\" between steps, as the "file deeper" case shows.
        const QString folder = QStringLiteral("\\t.zip\\") + c.folder;
        ASSERT_TRUE(rows.count(folder));
        EXPECT_EQ(rows.at(folder).type, 0);
        ASSERT_TRUE(rows.count(folder + QStringLiteral("\\b")));
        EXPECT_EQ(rows.at(folder + QStringLiteral("\\b")).type, 1);
        // "/2F" is appended to the clashing name itself, so the file sits beside the folder under
        // a name no member can produce.
        const QString aside = folder + QStringLiteral("/2F");
        ASSERT_TRUE(rows.count(aside));
        EXPECT_EQ(rows.at(aside).type, 1);
        EXPECT_EQ(rows.at(aside).archive, QStringLiteral("\\t.zip"));
        // When the set-aside file is an archive, its members are stored below the "/2F" name and
        // marked as belonging to it.
        if (c.asideSize < 0) {
            ASSERT_TRUE(rows.count(aside + QStringLiteral("\\in.txt")));
            EXPECT_EQ(rows.at(aside + QStringLiteral("\\in.txt")).archive, aside);
        } else {
            EXPECT_EQ(rows.at(aside).size, c.asideSize);
        }
        // No file but an archive holds rows.
        for (const auto& [path, row] : rows) {
            // Archives, including those set aside with "/2F", are the only file rows allowed to
            // hold children.
            if (row.type != 1 || path.endsWith(QLatin1String(".zip/2F")) ||
                path.endsWith(QLatin1String(".zip")))
                continue;
            const QString below = path + QLatin1Char('\\');
            // Paths that start with the row's path plus "\" sort together, so the first key at or
            // after that prefix is one of them when any exist.
            const auto next = rows.lower_bound(below);
            EXPECT_FALSE(next != rows.end() && next->first.startsWith(below)) << path.toStdString();
        }
        EXPECT_EQ(scanned.result.walk.archivesUnreadable, 0);
    }
}

// A member declaring a terabyte must be listed by its declared size and
// never unpacked.
TEST(InsideWalk, ListsAZipBombByItsDeclaredSize)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    // A stored member whose local header and central directory both
    // declare 1 TB through zip64 fields; its data is one byte.
    ASSERT_TRUE(python(QStringLiteral(R"py(
import struct, sys, zlib
name = b'huge.bin'
tb = 1 << 40
data = b'x'
crc = zlib.crc32(data)
extra = struct.pack('<HHQQ', 1, 16, tb, len(data))
local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, 0, 0, 0, crc, 0xFFFFFFFF, 0xFFFFFFFF, len(name), len(extra)) + name + extra + data
cextra = struct.pack('<HHQQ', 1, 16, tb, len(data))
central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 45, 45, 0, 0, 0, 0, crc, 0xFFFFFFFF, 0xFFFFFFFF, len(name), len(cextra), 0, 0, 0, 0, 0) + name + cextra
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, len(central), len(local), 0)
open(sys.argv[1], 'wb').write(local + central + end)
)py"),
                       {root + QStringLiteral("bomb.zip")}));
    // The member declares 1 TB in its zip64 fields while holding one byte, so reading its data
    // would find the mismatch; listing must use the declared size alone.
    TempCatalogue temp;
    const Scanned scanned = scan(temp, root, InsideOptions());
    ASSERT_TRUE(scanned.rows.count(QStringLiteral("\\bomb.zip\\huge.bin")));
    // 1 << 40 is 1,099,511,627,776 bytes, the size declared in both the local and central headers.
    EXPECT_EQ(scanned.rows.at(QStringLiteral("\\bomb.zip\\huge.bin")).size, std::int64_t{1} << 40);
}

// An archive of 100,000 members must be stored whole, each member once.
TEST(InsideWalk, StoresAHundredThousandMembers)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    // 100,000 empty members are spread over 100 folders, d0 to d99, by index modulo 100.
    ASSERT_TRUE(python(QStringLiteral("import sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                      "    for i in range(100000):\n"
                                      "        z.writestr('d%d/f%d' % (i % 100, i), '')\n"),
                       {root + QStringLiteral("many.zip")}));
    TempCatalogue temp;
    const Scanned scanned = scan(temp, root, InsideOptions());
    // The zip row, its 100 made-up folders and 100,000 members give 100,101 rows.
    EXPECT_EQ(scanned.rows.size(), 1u + 100u + 100000u);
    // rowsStored counts writes, so a member stored twice would show here even though the path map
    // would merge it.
    EXPECT_EQ(scanned.result.rowsStored, 1 + 100 + 100000);
}

// Removing a disk must take its member and detail rows with it.
TEST(InsideWalk, RemovingTheDiskRemovesItsSideRows)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    // The zip gives one member row and the tagged MP3 gives one detail row, so both side tables
    // start non-empty.
    ASSERT_TRUE(python(QString::fromLatin1(kMakeZip), {root + QStringLiteral("a.zip"), QStringLiteral("x.txt")}));
    ASSERT_TRUE(run(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=1"),
                     QStringLiteral("-metadata"), QStringLiteral("artist=Someone"), root + QStringLiteral("s.mp3")}));
    TempCatalogue temp;
    scan(temp, root, InsideOptions());
    Database& db = CatalogueConnection::of(temp.catalogue());
    // A query that returns no row yields -1, which no count can equal.
    auto count = [&db](const char* sql) {
        Statement query = db.prepare(sql);
        return query.step() == SQLITE_ROW ? query.int64(0) : -1;
    };
    EXPECT_EQ(count("SELECT COUNT(*) FROM ArchiveMembers"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM EntryDetails"), 1);
    // The catalogue is fresh, so the disk stored by scan is the only one to remove.
    ASSERT_TRUE(temp.catalogue().removeDisk(DiskId(1)));
    // Both side tables must be emptied along with the Files rows of the removed disk.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ArchiveMembers"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM EntryDetails"), 0);
}

// A rescan must keep the members of an unchanged archive and store those of
// a new one as members, not drop them as entries the plain walk never lists.
TEST(InsideWalk, ARescanKeepsMembersAndListsNewArchives)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    // The first scan stores old.zip and its member before new.zip exists.
    ASSERT_TRUE(python(QString::fromLatin1(kMakeZip), {root + QStringLiteral("old.zip"), QStringLiteral("kept.txt")}));
    TempCatalogue temp;
    scan(temp, root, InsideOptions());
    // new.zip appears only after the first scan, so the rescan has to list it afresh.
    ASSERT_TRUE(python(QString::fromLatin1(kMakeZip), {root + QStringLiteral("new.zip"), QStringLiteral("added.txt")}));

    // The rescan walks with insides like the first scan, so members it finds can be matched
    // against those stored; the callback accepts every change.
    const RescanResult rescan =
        rescanIntoCatalogue(temp.catalogue(), QStringLiteral("1"), withInsides(directoryWalkSource(root), root, {}),
                            QStringLiteral("disk"), DiskOrigin{}, [](const QString&) { return true; });
    ASSERT_TRUE(rescan.committed) << rescan.error.toStdString();
    // Nothing counts as removed, so kept.txt was matched to its stored row rather than dropped and
    // added again.
    EXPECT_EQ(rescan.counts.removed, 0);
    const auto rows = storedRows(temp.catalogue());
    ASSERT_TRUE(rows.count(QStringLiteral("\\old.zip\\kept.txt")));
    EXPECT_EQ(rows.at(QStringLiteral("\\old.zip\\kept.txt")).archive, QStringLiteral("\\old.zip"));
    ASSERT_TRUE(rows.count(QStringLiteral("\\new.zip\\added.txt")));
    EXPECT_EQ(rows.at(QStringLiteral("\\new.zip\\added.txt")).archive, QStringLiteral("\\new.zip"));
}

namespace {

// A volume of several folders mixing zips (one holding a zip, one damaged),
// tagged MP3s, JPEGs and plain files, so that reads of many files overlap.
void buildMixedVolume(const QString& root)
{
    // One MP3 and one JPEG are made once here and copied everywhere, which keeps the build quick.
    const QString tone = root + QStringLiteral("tone.mp3");
    ASSERT_TRUE(run(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                     QStringLiteral("-i"), QStringLiteral("sine=duration=1"), QStringLiteral("-metadata"),
                     QStringLiteral("artist=Mixed"), tone}));
    const QString picture = root + QStringLiteral("picture.jpg");
    ASSERT_TRUE(run(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                     QStringLiteral("-i"), QStringLiteral("testsrc=size=64x48"), QStringLiteral("-frames:v"),
                     QStringLiteral("1"), picture}));
    // inner.zip gives three rows: the made-up deep folder, deep/x.txt and y.txt.
    ASSERT_TRUE(python(QString::fromLatin1(kMakeZip),
                       {root + QStringLiteral("inner.zip"), QStringLiteral("deep/x.txt"), QStringLiteral("y.txt")}));
    // The inner zip's bytes are kept so a truncated copy can be written into each folder later.
    const QByteArray inner = read(root + QStringLiteral("inner.zip"));
    // outer.zip nests inner.zip one folder down, adding nested, nested/inner.zip with its three
    // rows, and top.txt: six rows.
    ASSERT_TRUE(python(QStringLiteral("import sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                      "    z.write(sys.argv[2], 'nested/inner.zip')\n"
                                      "    z.writestr('top.txt', 'top')\n"),
                       {root + QStringLiteral("outer.zip"), root + QStringLiteral("inner.zip")}));
    // Each folder holds its own row, sub, 12 songs, 12 photos, 12 notes, three outer zips of seven
    // rows, three plain zips of five rows and one broken zip: 75 rows. Four of them and the 13
    // root rows give 313.
    for (int folder = 0; folder < 4; ++folder) {
        const QString dir = root + QStringLiteral("folder %1/").arg(folder);
        QDir().mkpath(dir + QStringLiteral("sub"));
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(QFile::copy(tone, dir + QStringLiteral("song %1.mp3").arg(i)));
            ASSERT_TRUE(QFile::copy(picture, dir + QStringLiteral("sub/photo %1.jpg").arg(i)));
            write(dir + QStringLiteral("note %1.txt").arg(i), "note");
        }
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(QFile::copy(root + QStringLiteral("outer.zip"), dir + QStringLiteral("outer %1.zip").arg(i)));
            ASSERT_TRUE(python(QString::fromLatin1(kMakeZip), {dir + QStringLiteral("plain %1.zip").arg(i),
                                                               QStringLiteral("a/b/c.txt"), QStringLiteral("a/d.txt")}));
        }
        // Half of a zip lacks its directory, so each folder adds one unreadable archive: four in
        // total.
        write(dir + QStringLiteral("broken.zip"), inner.left(inner.size() / 2));
    }
}

// Every stored row with everything stored beside it, in ID order.
QStringList everyRow(Catalogue& catalogue)
{
    QStringList rows;
    // Joins every Files row with its archive link and details and sorts by ID, so equal lists mean
    // the same rows under the same IDs in the same order.
    Statement query = CatalogueConnection::of(catalogue).prepare(
        "SELECT f.ID, f.FullPath, f.Type, f.Size, f.Parent, m.ArchiveID, d.Artist, d.Width "
        "FROM Files f LEFT JOIN ArchiveMembers m ON m.ID = f.ID LEFT JOIN EntryDetails d ON d.ID = f.ID ORDER BY f.ID");
    while (query.step() == SQLITE_ROW) {
        QStringList fields;
        // All eight columns are joined with "|", so an empty or NULL detail shows as an empty
        // field between separators.
        for (int i = 0; i < 8; ++i)
            fields << query.text(i);
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Files read on reader threads must not change what is stored: the same
// rows, in the same order, under the same IDs, as when the walk's own
// thread reads every file.
TEST(InsideWalk, ReaderThreadsStoreTheSameRowsInTheSameOrder)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    // ASSERT failures inside buildMixedVolume only return from it, so the test checks for them
    // here before scanning.
    buildMixedVolume(root);
    if (::testing::Test::HasFatalFailure())
        return;
    QStringList alone;
    // Zero readers means the walk's own thread reads every file, which becomes the reference list.
    for (const int readers : {0, 1, 2, 4}) {
        SCOPED_TRACE(readers);
        TempCatalogue temp;
        const auto cdid = storeDisk(temp.catalogue(), 5, QStringLiteral("disk"), QString());
        ASSERT_TRUE(cdid);
        const ScanResult result =
            scanIntoCatalogue(temp.catalogue(), *cdid, withInsides(directoryWalkSource(root), root, {}, readers),
                              [](const QString&) {});
        // Each folder's broken.zip fails to read, whichever thread reads it.
        EXPECT_EQ(result.walk.archivesUnreadable, 4);
        const QStringList rows = everyRow(temp.catalogue());
        if (readers == 0) {
            alone = rows;
            // 313 matches the count traced in buildMixedVolume.
            ASSERT_EQ(rows.size(), 313);
            // Members and details were read at all.
            EXPECT_EQ(rows.filter(QStringLiteral("nested\\inner.zip\\deep\\x.txt")).size(), 13);
            // 49 artists: the root tone.mp3 plus 12 songs in each of the four folders.
            EXPECT_EQ(rows.filter(QStringLiteral("|Mixed|")).size(), 49);
            // The JPEGs are 64 pixels wide; 49 is the root picture plus 12 photos per folder.
            EXPECT_EQ(rows.filter(QStringLiteral("|64")).size(), 49);
            continue;
        }
        // With any number of readers the full row list, IDs included, must match the single-thread
        // walk exactly.
        EXPECT_EQ(rows, alone);
    }
}

// A receiver that stops the walk while reader threads still have files to
// read must get no more batches, and the walk must end, saying it stopped.
TEST(InsideWalk, StopsWhileReadersHaveFilesLeft)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    buildMixedVolume(root);
    if (::testing::Test::HasFatalFailure())
        return;
    // Both the single-thread walk and two readers are tried, stopping at the first or the third
    // batch.
    for (const int readers : {0, 2}) {
        for (const int batches : {1, 3}) {
            SCOPED_TRACE(QStringLiteral("%1 readers, stop at batch %2").arg(readers).arg(batches).toStdString());
            int received = 0;
            // The receiver returns false on the batch that reaches the limit, so with batches = 1
            // the very first batch stops the walk.
            const WalkSummary summary = withInsides(directoryWalkSource(root), root, {}, readers)([&](WalkBatch&&) {
                return ++received < batches;
            });
            // received equal to batches shows no batch arrived after the receiver said stop.
            EXPECT_TRUE(summary.stopped);
            EXPECT_EQ(received, batches);
        }
    }
}

// A zip, a large zip (read through the file, not in one go), a nested zip,
// a tagged MP3 and a JPEG inside a disk image read without mounting must be
// looked into through the image library, giving the rows and details the
// same files give in a folder.
TEST(InsideWalk, LooksInsideFilesOfADiskImage)
{
    QTemporaryDir work;
    const QString tree = work.path() + QStringLiteral("/tree/");
    QDir().mkpath(tree + QStringLiteral("box"));
    ASSERT_TRUE(python(QString::fromLatin1(kMakeZip), {tree + QStringLiteral("box/set.zip"),
                                                       QStringLiteral("docs/report.doc"), QStringLiteral("top.txt")}));
    // Three megabytes of random bytes do not compress, pushing large.zip over the size checked
    // below, while the nested set.zip and 300 small members follow them.
    ASSERT_TRUE(python(QStringLiteral("import os, sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                      "    z.writestr('noise.bin', os.urandom(3 * 1024 * 1024))\n"
                                      "    z.write(sys.argv[2], 'again/set.zip')\n"
                                      "    for i in range(300):\n"
                                      "        z.writestr('many/%d.txt' % i, 'x')\n"),
                       {tree + QStringLiteral("large.zip"), tree + QStringLiteral("box/set.zip")}));
    // The size check confirms the zip really is large enough to be read from the image piece by
    // piece.
    ASSERT_GT(QFileInfo(tree + QStringLiteral("large.zip")).size(), 2 * 1024 * 1024);
    ASSERT_TRUE(run(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                     QStringLiteral("-i"), QStringLiteral("sine=duration=1"), QStringLiteral("-metadata"),
                     QStringLiteral("artist=On The Disc"), tree + QStringLiteral("song.mp3")}));
    ASSERT_TRUE(run(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                     QStringLiteral("-i"), QStringLiteral("testsrc=size=96x64"), QStringLiteral("-frames:v"),
                     QStringLiteral("1"), tree + QStringLiteral("box/photo.jpg")}));

    // Maps FullPath to "artist|width", so a song reads "artist|" and a picture "|width".
    auto details = [](Catalogue& catalogue) {
        std::map<QString, QString> found;
        Statement query = CatalogueConnection::of(catalogue).prepare(
            "SELECT f.FullPath, d.Artist, d.Width FROM EntryDetails d JOIN Files f ON f.ID = d.ID");
        while (query.step() == SQLITE_ROW)
            found[query.text(0)] = query.text(1) + QLatin1Char('|') + query.text(2);
        return found;
    };
    TempCatalogue fromFolder;
    // The folder scan gives the reference rows and details that each image must reproduce.
    const Scanned folder = scan(fromFolder, tree, InsideOptions());
    ASSERT_EQ(folder.rows.at(QStringLiteral("\\large.zip\\again\\set.zip\\docs\\report.doc")).archive,
              QStringLiteral("\\large.zip\\again\\set.zip"));
    const std::map<QString, QString> folderDetails = details(fromFolder.catalogue());
    ASSERT_EQ(folderDetails.at(QStringLiteral("\\song.mp3")), QStringLiteral("On The Disc|"));
    ASSERT_EQ(folderDetails.at(QStringLiteral("\\box\\photo.jpg")), QStringLiteral("|96"));

    struct Maker {
        const char* fileSystem;
        QString program;
        QStringList arguments;
    };
    const QString image = work.path() + QStringLiteral("/disk.img");
    // The same tree is written as ISO 9660 with Rock Ridge and Joliet, then as UDF, each read
    // without mounting.
    for (const Maker& maker :
         {Maker{"ISO 9660", QStringLiteral("xorriso"),
                {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"), QStringLiteral("-R"),
                 QStringLiteral("-J"), QStringLiteral("-o"), image, tree}},
          Maker{"UDF", QStringLiteral("genisoimage"),
                {QStringLiteral("-quiet"), QStringLiteral("-udf"), QStringLiteral("-R"), QStringLiteral("-J"),
                 QStringLiteral("-o"), image, tree}}}) {
        SCOPED_TRACE(maker.fileSystem);
        // The image path is reused, so the previous image is removed before the next tool writes
        // there.
        QFile::remove(image);
        ASSERT_TRUE(run(maker.program, maker.arguments));
        // The reported file system must begin with the expected name, proving the right reader was
        // picked.
        DiskImageOpening opening = openDiskImage(image);
        ASSERT_TRUE(opening.image) << opening.error.toStdString();
        EXPECT_TRUE(opening.image->fileSystem.startsWith(QLatin1String(maker.fileSystem)))
            << opening.image->fileSystem.toStdString();
        TempCatalogue temp;
        const auto cdid = storeDisk(temp.catalogue(), 6, QStringLiteral("image"), QString());
        ASSERT_TRUE(cdid);
        const ScanResult result =
            scanIntoCatalogue(temp.catalogue(), *cdid, withImageInsides(opening.image->source, image, InsideOptions()),
                              [](const QString&) {});
        EXPECT_EQ(result.walk.archivesUnreadable, 0);
        EXPECT_TRUE(result.walk.damage.isEmpty()) << result.walk.damage.toStdString();
        // Rows and details from the image must equal those from the folder, nested archive and
        // large zip included.
        EXPECT_EQ(storedRows(temp.catalogue()), folder.rows);
        EXPECT_EQ(details(temp.catalogue()), folderDetails);
    }
}

// A rescan used to store a member new to an archive that was already
// stored as a plain row (not marked as a member), and kept the details a
// changed file had before.
TEST(InsideWalk, ARescanMarksNewMembersAndRefreshesDetails)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    // -y lets ffmpeg overwrite the song when it is tagged again before the rescan.
    auto tagged = [&](const QString& name, const QString& artist, int seconds) {
        return run(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                    QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=%1").arg(seconds),
                    QStringLiteral("-metadata"), QStringLiteral("artist=") + artist, root + name});
    };
    // Each change also moves the file's date, as a rewrite on a real disk would.
    auto age = [&](const QString& name) {
        // Opening for writing just to set the time moves the modification date three days back, so
        // a later rewrite lands on a different date.
        QFile file(root + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    };
    // The zip, the tagged song and the other MP3 are stored by the first scan with their aged
    // dates.
    ASSERT_TRUE(python(QString::fromLatin1(kMakeZip), {root + QStringLiteral("box.zip"), QStringLiteral("a.txt")}));
    ASSERT_TRUE(tagged(QStringLiteral("song.mp3"), QStringLiteral("First"), 1));
    ASSERT_TRUE(tagged(QStringLiteral("other.mp3"), QStringLiteral("Other"), 1));
    age(QStringLiteral("box.zip"));
    age(QStringLiteral("song.mp3"));
    age(QStringLiteral("other.mp3"));
    TempCatalogue temp;
    // This scan stores box.zip with one member and both MP3s with their artists.
    scan(temp, root, InsideOptions());

    // Rewriting box.zip adds deep/b.txt, so the rescan meets a new member and a new folder in a
    // known archive.
    ASSERT_TRUE(python(QString::fromLatin1(kMakeZip),
                       {root + QStringLiteral("box.zip"), QStringLiteral("a.txt"), QStringLiteral("deep/b.txt")}));
    ASSERT_TRUE(tagged(QStringLiteral("song.mp3"), QStringLiteral("Second"), 2));
    // other.mp3 becomes 5000 bytes of one letter, no longer tagged audio, so its old details must
    // go.
    write(root + QStringLiteral("other.mp3"), QByteArray(5000, 'x'));
    // The rescan walks with insides, as the first scan did, and accepts every change.
    const RescanResult rescan =
        rescanIntoCatalogue(temp.catalogue(), QStringLiteral("1"), withInsides(directoryWalkSource(root), root, {}),
                            QStringLiteral("disk"), DiskOrigin{}, [](const QString&) { return true; });
    ASSERT_TRUE(rescan.committed) << rescan.error.toStdString();
    EXPECT_EQ(rescan.counts.removed, 0);
    const auto rows = storedRows(temp.catalogue());
    for (const char* member : {"\\box.zip\\a.txt", "\\box.zip\\deep", "\\box.zip\\deep\\b.txt"}) {
        SCOPED_TRACE(member);
        ASSERT_TRUE(rows.count(QString::fromLatin1(member)));
        EXPECT_EQ(rows.at(QString::fromLatin1(member)).archive, QStringLiteral("\\box.zip"));
    }
    std::map<QString, QString> artists;
    Statement query = CatalogueConnection::of(temp.catalogue()).prepare(
        "SELECT f.FullPath, d.Artist FROM EntryDetails d JOIN Files f ON f.ID = d.ID");
    while (query.step() == SQLITE_ROW)
        artists[query.text(0)] = query.text(1);
    // Only song.mp3 keeps a detail row, now with its new artist; other.mp3's stale details are
    // gone.
    EXPECT_EQ(artists, (std::map<QString, QString>{{QStringLiteral("\\song.mp3"), QStringLiteral("Second")}}));
}

// The readers open files by their FullPath below the volume's root: only
// regular files are opened, no link is followed on the way or at the end,
// the root is never left, and a FIFO in a file's place must not hold the
// walk. Paths longer than the system takes in one call are opened too.
TEST(VolumeFiles, OpensOnlyRegularFilesBelowTheRoot)
{
    QTemporaryDir outside;
    write(outside.path() + QStringLiteral("/secret"), "secret");
    QTemporaryDir volume;
    const QByteArray root = QFile::encodeName(volume.path());
    write(volume.path() + QStringLiteral("/docs/plain.txt"), "plain");
    write(volume.path() + QStringLiteral("/docs/back\\slash.txt"), "slash");
    // Made a folder at a time: the whole path is longer than PATH_MAX.
    QString deepPath;
    // The deep path is built with mkdirat and openat step by step, because no single call accepts
    // the whole path.
    int folder = ::open(root.constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 20; ++i) {
        // Each piece is 240 letters and its index, so 20 of them make a path of about 4,850
        // characters.
        const QByteArray piece = QByteArray(240, 'd') + QByteArray::number(i);
        ASSERT_EQ(::mkdirat(folder, piece.constData(), 0700), 0);
        const int below = ::openat(folder, piece.constData(), O_RDONLY | O_DIRECTORY);
        ::close(folder);
        folder = below;
        deepPath += QLatin1Char('\\') + QString::fromLatin1(piece);
    }
    // The file at the bottom is created relative to the deepest folder's descriptor.
    const int bottom = ::openat(folder, "bottom.txt", O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::write(bottom, "bottom", 6), 6);
    ::close(bottom);
    ::close(folder);
    // An absolute link to a real file: opening it must be refused at the final step.
    ASSERT_EQ(::symlink((root + "/docs/plain.txt").constData(), (root + "/link.txt").constData()), 0);
    // A link to a folder inside the volume: going through it must be refused even though the
    // target is below the root.
    ASSERT_EQ(::symlink((root + "/docs").constData(), (root + "/linked").constData()), 0);
    // A link leading out of the volume to the folder holding secret.
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(), (root + "/out").constData()), 0);
    // A FIFO opened for reading would wait for a writer; it is not a regular file, so it must be
    // refused.
    ASSERT_EQ(::mkfifo((root + "/docs/pipe.txt").constData(), 0600), 0);

    // VolumeFiles is rooted at the volume and opens by catalogue FullPath, with "\" between steps.
    const VolumeFiles files(volume.path());
    struct Case {
        QString fullPath;
        QByteArray content; // empty: must not open
    };
    // Cases with content must open and read it back; empty content marks paths that must be
    // refused.
    for (const Case& c : {
             Case{QStringLiteral("\\docs\\plain.txt"), "plain"},
             Case{QStringLiteral("\\docs\\back/5Cslash.txt"), "slash"},
             Case{deepPath + QStringLiteral("\\bottom.txt"), "bottom"},
             Case{QStringLiteral("\\link.txt"), {}},
             Case{QStringLiteral("\\linked\\plain.txt"), {}},
             Case{QStringLiteral("\\out\\secret"), {}},
             Case{QStringLiteral("\\..\\") + QFileInfo(outside.path()).fileName() + QStringLiteral("\\secret"), {}},
             Case{QStringLiteral("\\docs\\pipe.txt"), {}},
             Case{QStringLiteral("\\docs"), {}},
             Case{QStringLiteral("\\docs\\missing.txt"), {}},
             Case{QStringLiteral("\\"), {}},
         }) {
        SCOPED_TRACE(c.fullPath.right(60).toStdString());
        // The file must be reached through FullPath escapes as well: "/5C" in the name maps back
        // to the backslash on disk.
        const int fd = files.open(c.fullPath);
        if (c.content.isEmpty()) {
            EXPECT_LT(fd, 0);
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        ASSERT_GE(fd, 0);
        // The returned descriptor must be blocking, even though the FIFO case may be opened with
        // O_NONBLOCK to avoid waiting.
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads wait for the disk like any read";
        char buffer[16] = {};
        // The buffer is 16 bytes, more than any expected content, so one pread gives the whole
        // file.
        EXPECT_EQ(QByteArray(buffer, static_cast<qsizetype>(::pread(fd, buffer, sizeof buffer, 0))), c.content);
        ::close(fd);
    }
    // rm walks by descriptors: QTemporaryDir cannot remove what is deeper than PATH_MAX.
    run(QStringLiteral("rm"), {QStringLiteral("-rf"), volume.path()});
}
