// Exports written to a file appear whole or not at all, and orvandel-cli's
// export writes what the window's export writes, in the shape of its other
// JSON documents.

#include "core/export/Exporter.h"
#include "support/LiteralNameCases.h"
#include "support/TempCatalogue.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>


using namespace orvandel;
using namespace orvandel::testing;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses ASSERT_TRUE, which only works in a void function; a failed open returns from this helper
// but the calling test keeps running, so the later content comparisons are what then fail.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// exit stays -1 when the process did not end normally, so tests that compare it with 0, 1 or 2
// count a crash as a failure.
struct CliRun {
    int exit = -1;
    QByteArray out;
    QString err;
};

// Prepends --archive so every call targets the same catalogue file, waits up to 120000 ms, and
// keeps standard output as raw bytes for JSON parsing and standard error as text for message
// checks.
CliRun cli(const QString& archive, const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli"),
                  QStringList{QStringLiteral("--archive"), archive} + arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

// Adds two disks and returns the CDID of the second (serial -8, label VOL, custom label "mine"),
// which holds one folder and files of 4096 and 12 bytes; the first holds one 9-byte file, so the
// catalogue totals 4117 bytes.
QString fillCatalogue(TempCatalogue& temp)
{
    temp.addDisk(3, QStringLiteral("OTHER"), QString(), {file(QStringLiteral("\\x.bin"), 9)});
    return temp.addDisk(-8, QStringLiteral("VOL"), QStringLiteral("mine"),
                        {directory(QStringLiteral("\\Music")), file(QStringLiteral("\\Music\\a <b>.mp3"), 4096),
                         file(QStringLiteral("\\readme.txt"), 12)});
}

// Hidden entries are included, so a leftover temporary file would change the listing even if its
// name starts with a dot.
QStringList directoryListing(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(ExportFile, AFailedExportLeavesTheOldFileAndNoTemporaryFile)
{
    TempCatalogue temp;
    fillCatalogue(temp);
    const QString target = temp.directory() + QStringLiteral("/out.csv");
    write(target, "old content");
    // Taken after out.csv exists, so later comparisons show that nothing extra was left beside it.
    const QStringList before = directoryListing(temp.directory());

    // CDID 4242 names no disk in this catalogue, so the export must fail without touching the old
    // file.
    const ExportResult failed =
        exportToFile(temp.catalogue(), ExportScope::disk(QStringLiteral("4242")), {ExportFormat::Csv, false}, target);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(contents(target), QByteArray("old content"));
    EXPECT_EQ(directoryListing(temp.directory()), before);

    // A successful export over the same target replaces its content, yet the listing must still
    // match, so no temporary file remains afterwards.
    const ExportResult done = exportToFile(temp.catalogue(), ExportScope::allDisks(), {ExportFormat::Csv, false}, target);
    ASSERT_TRUE(done.ok) << done.message.toStdString();
    EXPECT_TRUE(contents(target).startsWith("disk label,"));
    EXPECT_EQ(directoryListing(temp.directory()), before);
}

TEST(ExportFile, AFolderThatCannotTakeTheFileIsReported)
{
    TempCatalogue temp;
    fillCatalogue(temp);
    const QStringList before = directoryListing(temp.directory());
    // The parent folder does not exist, so the file cannot be created; the message must name
    // out.html and the directory must stay unchanged.
    const ExportResult result = exportToFile(temp.catalogue(), ExportScope::allDisks(), {ExportFormat::Html, false},
                                             temp.directory() + QStringLiteral("/no such folder/out.html"));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("out.html"))) << result.message.toStdString();
    EXPECT_EQ(directoryListing(temp.directory()), before);
}

TEST(ExportFile, CliJsonExportHasTheShapeOfListAndTree)
{
    TempCatalogue temp;
    const QString cdid = fillCatalogue(temp);
    // Closes the catalogue so the separate CLI process can open the archive at temp.path().
    temp.close();

    const CliRun exported = cli(temp.path(), {QStringLiteral("export"), QStringLiteral("--all"), QStringLiteral("--format"),
                                              QStringLiteral("json")});
    ASSERT_EQ(exported.exit, 0) << exported.err.toStdString();
    // Each exported disk object, once its files key is removed, must equal the disk at the same
    // index in the list command's JSON.
    const QJsonArray disks = QJsonDocument::fromJson(exported.out).array();
    const QJsonArray listed =
        QJsonDocument::fromJson(cli(temp.path(), {QStringLiteral("--json"), QStringLiteral("list")}).out).array();
    ASSERT_EQ(disks.size(), listed.size());
    ASSERT_EQ(disks.size(), 2);
    for (qsizetype i = 0; i < disks.size(); ++i) {
        QJsonObject disk = disks[i].toObject();
        // take removes "files" from this copy, leaving only the fields that list prints.
        const QJsonArray files = disk.take(QStringLiteral("files")).toArray();
        EXPECT_EQ(disk, listed[i].toObject());
        const QJsonArray tree = QJsonDocument::fromJson(
            cli(temp.path(), {QStringLiteral("--json"), QStringLiteral("tree"), disk[QStringLiteral("cdid")].toString()}).out)
                                    .array();
        // The files array of each disk must equal the tree output for that disk's cdid.
        EXPECT_EQ(files, tree);
    }

    // The format is given as "JSON" and must still be accepted; exporting the second-added disk
    // alone must give exactly disks[0], so the --all export lists that disk first.
    const CliRun one = cli(temp.path(), {QStringLiteral("export"), cdid, QStringLiteral("--format"), QStringLiteral("JSON")});
    ASSERT_EQ(one.exit, 0) << one.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(one.out).array(), QJsonArray{disks[0]});
}

TEST(ExportFile, CliWritesToTheNamedFileWithTheByteOrderMarkAsked)
{
    TempCatalogue temp;
    const QString cdid = fillCatalogue(temp);
    temp.close();
    const QString target = temp.directory() + QStringLiteral("/disk.csv");

    const CliRun run = cli(temp.path(), {QStringLiteral("export"), cdid, QStringLiteral("--format"), QStringLiteral("csv"),
                                         QStringLiteral("--bom"), QStringLiteral("-o"), target});
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    // With -o nothing goes to standard output, and the file starts with the byte order mark
    // requested by --bom, then the header and a CRLF line ending.
    EXPECT_TRUE(run.out.isEmpty());
    const QByteArray csv = contents(target);
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF" "disk label,custom label,serial,path,name,type,size,date\r\n"));
    // The mp3 row carries serial -8 and its angle brackets as typed; OTHER must be absent because
    // only one CDID was exported.
    EXPECT_TRUE(csv.contains("VOL,mine,-8,\\Music\\a <b>.mp3,a <b>.mp3,file,4096,"));
    EXPECT_FALSE(csv.contains("OTHER"));

    const CliRun page = cli(temp.path(), {QStringLiteral("export"), QStringLiteral("--search"), QStringLiteral("mp3"),
                                          QStringLiteral("--format"), QStringLiteral("html")});
    ASSERT_EQ(page.exit, 0) << page.err.toStdString();
    // In HTML the same angle brackets are written as entities.
    EXPECT_TRUE(page.out.contains("a &lt;b&gt;.mp3"));
}

// export --search took every "%", "_", "'" and double quote out of its term
// as Find did, so it exported the wrong names or none.
TEST(ExportFile, CliSearchExportFindsEachCharacterAsItself)
{
    TempCatalogue temp;
    temp.addDisk(1, QStringLiteral("LITERAL"), QString(), literalNameEntries());
    temp.close();
    // Names are gathered from the files arrays of all returned disks and sorted, so the comparison
    // does not depend on output order.
    for (const LiteralNameCase& c : kLiteralNameCases) {
        SCOPED_TRACE(c.typed);
        const CliRun run = cli(temp.path(), {QStringLiteral("export"), QStringLiteral("--search"),
                                             QString::fromUtf8(c.typed), QStringLiteral("--format"),
                                             QStringLiteral("json")});
        ASSERT_EQ(run.exit, 0) << run.err.toStdString();
        QStringList names;
        for (const QJsonValue& disk : QJsonDocument::fromJson(run.out).array()) {
            for (const QJsonValue& entry : disk[QStringLiteral("files")].toArray())
                names << entry[QStringLiteral("name")].toString();
        }
        names.sort();
        EXPECT_EQ(names, c.sortedNames());
    }
}

TEST(ExportFile, CliRefusesWhatItCannotExport)
{
    TempCatalogue temp;
    fillCatalogue(temp);
    temp.close();
    struct Case {
        QStringList arguments;
        int exit;
        const char* message;
    };
    // Exit 1 is expected for a valid request naming an unknown disk, exit 2 for bad arguments;
    // each case must leave standard output empty and put its phrase on standard error. A
    // two-character term such as "ab" is refused.
    const Case cases[] = {
        {{QStringLiteral("export"), QStringLiteral("77"), QStringLiteral("--format"), QStringLiteral("csv")}, 1,
         "No disk has the CDID 77."},
        {{QStringLiteral("export"), QStringLiteral("--all"), QStringLiteral("--format"), QStringLiteral("xml")}, 2,
         "--format takes csv, json or html"},
        {{QStringLiteral("export"), QStringLiteral("--all")}, 2, "export needs --format"},
        {{QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv")}, 2, "export takes a CDID"},
        {{QStringLiteral("export"), QStringLiteral("--all"), QStringLiteral("--search"), QStringLiteral("abc"),
          QStringLiteral("--format"), QStringLiteral("csv")},
         2, "only one of them"},
        {{QStringLiteral("export"), QStringLiteral("--search"), QStringLiteral("ab"), QStringLiteral("--format"),
          QStringLiteral("csv")},
         2, "more than 2 characters"},
        {{QStringLiteral("list"), QStringLiteral("--format"), QStringLiteral("csv")}, 2, "belong to export"},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(temp.path(), c.arguments);
        EXPECT_EQ(run.exit, c.exit) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(ExportFile, CliOverviewGivesTheDisksAndTheCataloguesFigures)
{
    TempCatalogue temp;
    const QString cdid = fillCatalogue(temp);
    temp.close();

    const CliRun disk = cli(temp.path(), {QStringLiteral("--json"), QStringLiteral("overview"), cdid});
    ASSERT_EQ(disk.exit, 0) << disk.err.toStdString();
    const QJsonObject one = QJsonDocument::fromJson(disk.out).object();
    // For the VOL disk: two files, one folder, 4096 + 12 = 4108 bytes; the 4096-byte mp3 makes up
    // the audio kind's bytes and is the largest entry.
    EXPECT_EQ(one[QStringLiteral("files")].toInt(), 2);
    EXPECT_EQ(one[QStringLiteral("folders")].toInt(), 1);
    EXPECT_EQ(one[QStringLiteral("bytes")].toInt(), 4108);
    EXPECT_EQ(one[QStringLiteral("kinds")][QStringLiteral("audio")][QStringLiteral("bytes")].toInt(), 4096);
    EXPECT_EQ(one[QStringLiteral("largest")][0][QStringLiteral("path")].toString(), QStringLiteral("\\Music\\a <b>.mp3"));

    // Without --json the output is tab-separated lines: two disks, 4108 + 9 = 4117 bytes, and the
    // 9-byte x.bin counted as one file of the Archives kind.
    const CliRun all = cli(temp.path(), {QStringLiteral("overview")});
    ASSERT_EQ(all.exit, 0) << all.err.toStdString();
    EXPECT_TRUE(all.out.contains("disks\t2\n"));
    EXPECT_TRUE(all.out.contains("bytes\t4117\n"));
    EXPECT_TRUE(all.out.contains("kind\tArchives\t1\t9\n")) << all.out.toStdString();

    // An unknown CDID gives exit 1, while passing two CDIDs is an argument error with exit 2.
    EXPECT_EQ(cli(temp.path(), {QStringLiteral("overview"), QStringLiteral("99")}).exit, 1);
    EXPECT_EQ(cli(temp.path(), {QStringLiteral("overview"), cdid, cdid}).exit, 2);
}
