// orvandel-cli add reading inside files: archive members and media details
// by default, neither with --no-archives and --no-details, and the detail
// filters of search.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Result of one child process: exit is the exit code only when the process ended with a normal
// exit, and stays -1 otherwise; out and err hold its standard output and standard error.
struct ProgramRun {
    int exit = -1;
    QString out;
    QString err;
};

// Starts the program, waits up to 120000 ms (two minutes) and decodes both output streams as
// UTF-8; a crash gives -1 rather than the code QProcess reports for it.
ProgramRun run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

class CliInside : public ::testing::Test {
protected:
    // Builds a small disk tree: Backup/2014.zip with the single member docs/report.doc, and
    // track.mp3, a tagged tone. Both need python3 and ffmpeg on the path; an ASSERT ends the test
    // if either tool exits non-zero, so no case runs on a half-built tree.
    void SetUp() override
    {
        m_tree = m_dir.filePath(QStringLiteral("tree"));
        QDir().mkpath(m_tree + QStringLiteral("/Backup"));
        // With python -c, sys.argv[1] is the first argument after the script, here the path of the
        // zip to write.
        ASSERT_EQ(run(QStringLiteral("python3"), {QStringLiteral("-c"),
                                                  QStringLiteral("import sys, zipfile\n"
                                                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                                 "    z.writestr('docs/report.doc', 'text')\n"),
                                                  m_tree + QStringLiteral("/Backup/2014.zip")})
                      .exit,
                  0);
        // The tone lasts 75 seconds, so duration:>1m and duration:60s..90s match it and
        // duration:>2m does not.
        ASSERT_EQ(run(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                       QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=75"),
                       QStringLiteral("-metadata"), QStringLiteral("artist=Nina Example"), QStringLiteral("-metadata"),
                       QStringLiteral("album=Harbour Songs"), m_tree + QStringLiteral("/track.mp3")})
                      .exit,
                  0);
    }

    // The arguments are taken by value, so appending --archive leaves the caller's list alone;
    // each call names its own catalogue file.
    ProgramRun cli(QStringList arguments, const QString& archive) const
    {
        arguments << QStringLiteral("--archive") << archive;
        return run(QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli"), arguments);
    }

    // The temporary folder and everything in it, tree and catalogues, are removed when the fixture
    // is destroyed.
    QTemporaryDir m_dir;
    QString m_tree;
};

} // namespace

// By default a folder's zip members and its music tags must be stored and
// searchable; each flag must turn its part off and nothing else.
TEST_F(CliInside, AddReadsInsideFilesUnlessTurnedOff)
{
    // Flags passed to add, and whether the zip member and the music details must then be found.
    struct Case {
        QStringList flags;
        bool members;
        bool details;
    };
    const Case cases[] = {
        {{}, true, true},
        {{QStringLiteral("--no-archives")}, false, true},
        {{QStringLiteral("--no-details")}, true, false},
        {{QStringLiteral("--no-archives"), QStringLiteral("--no-details")}, false, false},
    };
    // Numbers the catalogues cat1.mdb to cat4.mdb, so each case adds the tree to an empty
    // catalogue and cannot see rows from an earlier case.
    int n = 0;
    for (const Case& c : cases) {
        // Labels any failure with the case's flags; the default case shows an empty label.
        SCOPED_TRACE(c.flags.join(QLatin1Char(' ')).toStdString());
        const QString archive = m_dir.filePath(QStringLiteral("cat%1.mdb").arg(++n));
        const ProgramRun added =
            cli(QStringList{QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QStringLiteral("42")} + c.flags,
                archive);
        ASSERT_EQ(added.exit, 0) << added.err.toStdString();
        const ProgramRun member = cli({QStringLiteral("search"), QStringLiteral("report")}, archive);
        // The member is listed with the zip's name as one more folder of its path, in backslash
        // form.
        EXPECT_EQ(member.out.contains(QStringLiteral("\\Backup\\2014.zip\\docs\\report.doc")), c.members)
            << member.out.toStdString();
        for (const char* query : {"artist:nina", "album:harbour", "duration:>1m", "duration:60s..90s"}) {
            const ProgramRun found = cli({QStringLiteral("search"), QLatin1String(query)}, archive);
            // Exit 1 means nothing was found: with details left out, every detail filter must find
            // nothing, not fail as a bad query.
            EXPECT_EQ(found.exit, c.details ? 0 : 1) << query << found.err.toStdString();
            EXPECT_EQ(found.out.contains(QStringLiteral("\\track.mp3")), c.details) << query;
        }
        // 75 seconds is not over two minutes, so in every case this must find nothing; it shows
        // the duration filter compares the value and does not match any file with a duration.
        const ProgramRun none = cli({QStringLiteral("search"), QStringLiteral("duration:>2m")}, archive);
        EXPECT_FALSE(none.out.contains(QStringLiteral("\\track.mp3")));
    }
}

// The flags belong to add and rescan; elsewhere they are refused.
TEST_F(CliInside, TheFlagsBelongToAdd)
{
    // The catalogue c.mdb is never created here; only the refusal and its message are checked.
    const ProgramRun listed =
        cli({QStringLiteral("list"), QStringLiteral("--no-details")}, m_dir.filePath(QStringLiteral("c.mdb")));
    EXPECT_NE(listed.exit, 0);
    EXPECT_TRUE(listed.err.contains(QStringLiteral("--archives, --no-archives, --details and --no-details belong to add and rescan")))
        << listed.err.toStdString();
}

// A link named like an archive was reported as an archive that could not be
// read; an archive with a member too deep was stored whole, one row per
// folder; a name both a file and a folder was stored as a file with rows
// below it.
TEST_F(CliInside, AddSaysWhichArchivesWereReadInPartAndCountsNoLinks)
{
    const QString tree = m_dir.filePath(QStringLiteral("hostile"));
    QDir().mkpath(tree);
    // One member lies under 32000 nested c/ folders, beyond the 256-folder limit the add reports.
    // The name both is written both as a file and as the folder of inner.txt.
    ASSERT_EQ(run(QStringLiteral("python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1] + '/deep.zip', 'w') as z:\n"
                                  "    z.writestr('c/' * 32000 + 'out.txt', 'x')\n"
                                  "    z.writestr('both', 'file')\n"
                                  "    z.writestr('both/inner.txt', 'x')\n"),
                   tree})
                  .exit,
              0);
    // A symbolic link with a relative target, named like a jar; it must be neither counted nor
    // reported as an archive that could not be read.
    ASSERT_TRUE(QFile::link(QStringLiteral("deep.zip"), tree + QStringLiteral("/deep-1.0.jar")));
    const QString archive = m_dir.filePath(QStringLiteral("hostile.mdb"));
    const ProgramRun added =
        cli({QStringLiteral("add"), tree, QStringLiteral("--serial"), QStringLiteral("43")}, archive);
    ASSERT_EQ(added.exit, 0) << added.err.toStdString();
    EXPECT_TRUE(added.out.contains(
        QStringLiteral("Done, but 1 archive holds members more than 256 folders deep; they are left out.\n")))
        << added.out.toStdString();
    EXPECT_FALSE(added.out.contains(QStringLiteral("could not be read"))) << added.out.toStdString();
    EXPECT_TRUE(added.out.contains(QStringLiteral(": 5 entries."))) << added.out.toStdString();

    const ProgramRun found = cli({QStringLiteral("search"), QStringLiteral("both")}, archive);
    // The file member both is expected under the name both/2F, apart from the folder both, whose
    // child inner.txt is found below it.
    EXPECT_TRUE(found.out.contains(QStringLiteral("\\deep.zip\\both/2F"))) << found.out.toStdString();
    const ProgramRun inner = cli({QStringLiteral("search"), QStringLiteral("inner.txt")}, archive);
    EXPECT_TRUE(inner.out.contains(QStringLiteral("\\deep.zip\\both\\inner.txt"))) << inner.out.toStdString();
}
