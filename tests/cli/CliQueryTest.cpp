// Queries and duplicates on the command line: the same hits and messages as
// the search library, as text and as JSON, with exit codes a script can use.

#include "core/search/SearchRun.h"
#include "core/search/SearchTerm.h"
#include "support/TempCatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

struct CliResult {
    int exit = -1;
    QString out;
    QString err;
};

// Each test gets a catalogue with two disks, closed in SetUp before any command-line run opens it.
class CliQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The duplicates listing shows Summer for disk 1 and MUSIC for disk 2, whose third
        // argument is empty.
        m_temp.addDisk(1, QStringLiteral("HOLIDAY"), QStringLiteral("Summer"),
                       {directory(QStringLiteral("\\Videos")), file(QStringLiteral("\\Videos\\beach.mp4"), 900000000),
                        file(QStringLiteral("\\Videos\\IMG1234.JPG"), 3000), file(QStringLiteral("\\song.mp3"), 500)});
        m_temp.addDisk(2, QStringLiteral("MUSIC"), QString(),
                       {directory(QStringLiteral("\\Backup")), file(QStringLiteral("\\Backup\\beach.mp4"), 900000000),
                        file(QStringLiteral("\\SONG.MP3"), 500), file(QStringLiteral("\\Backup\\song.mp3"), 500)});
        m_temp.close();
    }

    // Same as a plain process run, but every call appends --archive with this fixture's catalogue.
    CliResult cli(QStringList arguments) const
    {
        arguments << QStringLiteral("--archive") << m_temp.path();
        QProcess process;
        process.start(QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli"), arguments);
        process.waitForFinished(120000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    TempCatalogue m_temp;
};

} // namespace

TEST_F(CliQuery, SearchTakesQueriesWithTheLibrarysHitsAndMessages)
{
    // Exit 0 means hits, 1 none, 2 a bad query. The second case shows matching ignores case
    // (SONG.MP3), and that -backup leaves out names only, not paths: \Backup\song.mp3 stays. The
    // third finds nothing because both songs have the mp3 extension. The last two cases expect the
    // library's own message on standard error.
    const struct {
        const char* query;
        int exit;
        QStringList paths; // the hits' paths, in the listing's order
        const char* message = nullptr;
    } cases[] = {
        {"*.mp4 size:>800mb", 0, {"\\Videos\\beach.mp4", "\\Backup\\beach.mp4"}},
        {"song -backup disk:music", 0, {"\\SONG.MP3", "\\Backup\\song.mp3"}},
        {"song -mp3 disk:music", 1, {}},
        {"song ext:mp3 path:backup", 0, {"\\Backup\\song.mp3"}},
        {"img????.jpg type:file", 0, {"\\Videos\\IMG1234.JPG"}},
        {"type:folder disk:summer", 0, {"\\Videos"}},
        {"size:>>5", 2, {}, "At character 1 of the search term: in \"size:>>5\", \">5\" is not a size"},
        {"nope:x", 2, {}, "\"nope:\" is not a filter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const CliResult run = cli({QStringLiteral("search"), QString::fromUtf8(c.query)});
        EXPECT_EQ(run.exit, c.exit) << run.err.toStdString();
        QStringList paths;
        // The second tab-separated field of each output line is the hit's path; blank lines are
        // skipped.
        for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            paths << line.section(QLatin1Char('\t'), 1, 1);
        EXPECT_EQ(paths, c.paths);
        // Only cases with a message may write to standard error; every other case must leave it
        // empty.
        if (c.message)
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        else
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }

    // The command line and the library agree on every hit.
    QString error;
    auto catalogue = Catalogue::open(m_temp.path(), &error);
    ASSERT_TRUE(catalogue) << error.toStdString();
    // The same query through the library, cleaned as the command line is expected to clean it. The
    // JSON hits must match the library's in count and in order.
    const SearchRun library = searchText(catalogue.get(), cleanSearchTerm(QStringLiteral("*.mp? -img")));
    const CliResult json = cli({QStringLiteral("search"), QStringLiteral("*.mp? -img"), QStringLiteral("--json")});
    const QJsonArray hits = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(static_cast<std::size_t>(hits.size()), library.hits.size());
    // Five hits: both beach.mp4 files and the three song files. IMG1234.JPG is not a .mp? file, so
    // -img removes nothing here.
    ASSERT_EQ(hits.size(), 5);
    for (qsizetype i = 0; i < hits.size(); ++i)
        EXPECT_EQ(hits[i].toObject()[QStringLiteral("path")].toString(), library.hits[static_cast<std::size_t>(i)].entry.fullPath);
}

TEST_F(CliQuery, DuplicatesListsEachGroupWithEveryCopy)
{
    const CliResult text = cli({QStringLiteral("duplicates")});
    EXPECT_EQ(text.exit, 0) << text.err.toStdString();
    const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Copies are grouped by name, ignoring case, and by size, so SONG.MP3 joins song.mp3. Wasted
    // space is the size times one less than the copy count: 500 × 2 = 1000 and 900000000 × 1.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("beach.mp4\t900000000\t2 copies\t900000000 wasted\tname and size only"),
                         QStringLiteral("\t1\tSummer\t\\Videos\\beach.mp4"),
                         QStringLiteral("\t2\tMUSIC\t\\Backup\\beach.mp4"),
                         QStringLiteral("song.mp3\t500\t3 copies\t1000 wasted\tname and size only"),
                         QStringLiteral("\t1\tSummer\t\\song.mp3"),
                         QStringLiteral("\t2\tMUSIC\t\\SONG.MP3"),
                         QStringLiteral("\t2\tMUSIC\t\\Backup\\song.mp3"),
                     }));

    // A minimum of 1kb drops the 500-byte songs, so only beach.mp4 is left. Its second copy is the
    // one on disk 2, in folder \Backup.
    const CliResult json = cli({QStringLiteral("duplicates"), QStringLiteral("--min-size"), QStringLiteral("1kb"),
                          QStringLiteral("--json")});
    EXPECT_EQ(json.exit, 0);
    const QJsonArray groups = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(groups.size(), 1);
    const QJsonObject group = groups[0].toObject();
    EXPECT_EQ(group[QStringLiteral("name")].toString(), QStringLiteral("beach.mp4"));
    EXPECT_EQ(group[QStringLiteral("wasted")].toInteger(), 900000000);
    const QJsonArray copies = group[QStringLiteral("copies")].toArray();
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[1].toObject()[QStringLiteral("folder")].toString(), QStringLiteral("\\Backup"));
    EXPECT_EQ(copies[1].toObject()[QStringLiteral("label")].toString(), QStringLiteral("MUSIC"));

    // 1gb is above 900000000 bytes, so no group is left: exit 1 and nothing on standard output.
    const CliResult none = cli({QStringLiteral("duplicates"), QStringLiteral("--min-size"), QStringLiteral("1gb")});
    EXPECT_EQ(none.exit, 1) << "no duplicates is nothing found, as for a search";
    EXPECT_TRUE(none.out.isEmpty());

    // A negative number, an unknown unit, an empty string and a comparison prefix are all refused
    // as usage errors with exit 2.
    for (const char* bad : {"-5", "5xb", "", ">5"}) {
        const CliResult refused = cli({QStringLiteral("duplicates"), QStringLiteral("--min-size"), QString::fromUtf8(bad)});
        EXPECT_EQ(refused.exit, 2) << bad;
        EXPECT_TRUE(refused.err.contains(QLatin1String("--min-size needs a size"))) << refused.err.toStdString();
    }
    const CliResult misplaced = cli({QStringLiteral("list"), QStringLiteral("--min-size"), QStringLiteral("5")});
    EXPECT_EQ(misplaced.exit, 2);
    EXPECT_TRUE(misplaced.err.contains(QLatin1String("--min-size belongs to duplicates")));
}
