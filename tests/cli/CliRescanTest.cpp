// orvandel-cli rescan: it reads a disk as its add read it (archives,
// details, checksums) unless told otherwise, finishes checksums a reading
// left incomplete, takes a folder it cannot tell to be the disk only with
// --force, and refuses options a command does not take.

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/CatalogueConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvandel;

namespace {

struct ProgramRun {
    int exit = -1;
    QString out;
    QString err;
    QJsonObject object() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(out.toUtf8()).array(); }
};

ProgramRun run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

class CliRescan : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_archive = m_dir.filePath(QStringLiteral("archive.mdb"));
        m_tree = m_dir.filePath(QStringLiteral("tree"));
        ASSERT_TRUE(QDir().mkpath(m_tree + QStringLiteral("/Backup")));
        ASSERT_EQ(run(QStringLiteral("python3"), {QStringLiteral("-c"),
                                                  QStringLiteral("import sys, zipfile\n"
                                                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                                 "    z.writestr('docs/report.doc', 'text')\n"),
                                                  m_tree + QStringLiteral("/Backup/2014.zip")})
                      .exit,
                  0);
        ASSERT_EQ(run(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                       QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=5"),
                       QStringLiteral("-metadata"), QStringLiteral("artist=Nina Example"),
                       m_tree + QStringLiteral("/track.mp3")})
                      .exit,
                  0);
        write(m_tree + QStringLiteral("/notes.txt"), "notes\n");
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    ProgramRun cli(QStringList arguments) const
    {
        arguments << QStringLiteral("--archive") << m_archive;
        return run(QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli"), arguments);
    }

    QString add(const QString& folder, const QString& serial, const QStringList& flags = {}) const
    {
        const ProgramRun added =
            cli(QStringList{QStringLiteral("add"), folder, QStringLiteral("--serial"), serial, QStringLiteral("--json")} +
                flags);
        EXPECT_EQ(added.exit, 0) << added.err.toStdString();
        return added.object()[QStringLiteral("cdid")].toString();
    }

    // Runs SQL on the catalogue as another program would.
    void sql(const char* statements) const
    {
        QString error;
        const std::unique_ptr<Catalogue> catalogue = Catalogue::open(m_archive, &error);
        ASSERT_TRUE(catalogue) << error.toStdString();
        ASSERT_TRUE(CatalogueConnection::of(*catalogue).exec(statements)) << catalogue->lastError().toStdString();
    }

    void freshCatalogue() { m_archive = m_dir.filePath(QStringLiteral("archive%1.mdb").arg(++m_catalogues)); }

    bool holdsMember(const QString& cdid) const
    {
        return cli({QStringLiteral("tree"), cdid}).out.contains(QStringLiteral("\\Backup\\2014.zip\\docs\\report.doc"));
    }

    bool hasDetails() const
    {
        return cli({QStringLiteral("search"), QStringLiteral("artist:nina")}).out.contains(QStringLiteral("track.mp3"));
    }

    QString checksumsOf(const QString& cdid) const
    {
        for (const QJsonValue& disk : cli({QStringLiteral("list"), QStringLiteral("--json")}).array()) {
            if (disk.toObject()[QStringLiteral("cdid")].toString() == cdid)
                return disk.toObject()[QStringLiteral("checksums")].toString();
        }
        return QStringLiteral("no such disk");
    }

    QTemporaryDir m_dir;
    QString m_archive;
    QString m_tree;
    int m_catalogues = 0;
};

} // namespace

// A disk added with --no-archives was rescanned with its archives read, and
// every member came back as added; each reading choice of the add must hold
// for a rescan, also for a disk of a catalogue that kept no choices (its
// rows tell), until a rescan option changes it.
TEST_F(CliRescan, RescanReadsTheDiskAsItsAddRead)
{
    const struct {
        const char* what;
        QStringList flags;
        bool members;
        bool details;
    } cases[] = {
        {"everything", {}, true, true},
        {"no archives", {QStringLiteral("--no-archives")}, false, true},
        {"no details", {QStringLiteral("--no-details")}, true, false},
    };
    for (const bool keptChoices : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (keptChoices ? ", choices kept" : ", a catalogue of before"));
            freshCatalogue();
            const QString cdid = add(m_tree, QStringLiteral("42"), c.flags);
            if (!keptChoices)
                sql("DROP TABLE DiskReadings");
            ASSERT_EQ(holdsMember(cdid), c.members);
            ASSERT_EQ(hasDetails(), c.details);

            const ProgramRun again = cli({QStringLiteral("rescan"), cdid});
            ASSERT_EQ(again.exit, 0) << again.err.toStdString();
            EXPECT_EQ(again.out, QStringLiteral("0 added, 0 removed, 0 changed\n"));
            EXPECT_EQ(holdsMember(cdid), c.members);
            EXPECT_EQ(hasDetails(), c.details);
        }
    }
}

// The options of a rescan change what is read, and the next rescan reads
// as the last one did.
TEST_F(CliRescan, RescanOptionsChangeTheChoicesForGood)
{
    const QString cdid = add(m_tree, QStringLiteral("42"), {QStringLiteral("--no-archives"), QStringLiteral("--no-details")});

    const ProgramRun archives = cli({QStringLiteral("rescan"), cdid, QStringLiteral("--archives")});
    ASSERT_EQ(archives.exit, 0) << archives.err.toStdString();
    EXPECT_TRUE(archives.out.contains(QStringLiteral("+\t\\Backup\\2014.zip\\docs\\report.doc\n")))
        << archives.out.toStdString();
    EXPECT_TRUE(holdsMember(cdid));
    EXPECT_EQ(cli({QStringLiteral("rescan"), cdid}).out, QStringLiteral("0 added, 0 removed, 0 changed\n"));

    // Details are read for the files that stay the same as well.
    ASSERT_FALSE(hasDetails());
    ASSERT_EQ(cli({QStringLiteral("rescan"), cdid, QStringLiteral("--details")}).exit, 0);
    EXPECT_TRUE(hasDetails());
    ASSERT_EQ(cli({QStringLiteral("rescan"), cdid}).exit, 0);
    EXPECT_TRUE(hasDetails());
    ASSERT_EQ(cli({QStringLiteral("rescan"), cdid, QStringLiteral("--no-details")}).exit, 0);
    EXPECT_FALSE(hasDetails());

    const ProgramRun none = cli({QStringLiteral("rescan"), cdid, QStringLiteral("--no-archives")});
    EXPECT_TRUE(none.out.contains(QStringLiteral("-\t\\Backup\\2014.zip\\docs\\report.doc\n"))) << none.out.toStdString();
    EXPECT_FALSE(holdsMember(cdid));
    EXPECT_EQ(cli({QStringLiteral("rescan"), cdid}).out, QStringLiteral("0 added, 0 removed, 0 changed\n"));

    // --checksums reads them, and from then on a rescan keeps them whole.
    ASSERT_EQ(checksumsOf(cdid), QString());
    const ProgramRun summed = cli({QStringLiteral("rescan"), cdid, QStringLiteral("--checksums")});
    ASSERT_EQ(summed.exit, 0) << summed.err.toStdString();
    EXPECT_EQ(checksumsOf(cdid), QStringLiteral("all"));
    write(m_tree + QStringLiteral("/later.txt"), "later\n");
    ASSERT_EQ(cli({QStringLiteral("rescan"), cdid}).exit, 0);
    EXPECT_EQ(checksumsOf(cdid), QStringLiteral("all"));
}

// A reading of checksums cut short (a kill) leaves the disk marked as not
// fully checksummed; a rescan reads the files still without one, and only
// those, whether the disk's choices were kept or its rows tell them.
TEST_F(CliRescan, RescanFinishesChecksumsAReadingLeftIncomplete)
{
    for (const bool keptChoices : {true, false}) {
        SCOPED_TRACE(keptChoices ? "choices kept" : "a catalogue of before");
        freshCatalogue();
        const QString cdid = add(m_tree, QStringLiteral("42"), {QStringLiteral("--checksums")});
        ASSERT_EQ(checksumsOf(cdid), QStringLiteral("all"));
        // What a kill after the first files leaves behind.
        sql("DELETE FROM FileChecksums WHERE FileID IN (SELECT ID FROM Files WHERE Name = 'notes.txt');"
            "UPDATE DiskChecksums SET AllSummed = 0;");
        if (!keptChoices)
            sql("DROP TABLE DiskReadings");
        ASSERT_EQ(checksumsOf(cdid), QStringLiteral("partial"));

        const ProgramRun finished = cli({QStringLiteral("rescan"), cdid, QStringLiteral("--json")});
        ASSERT_EQ(finished.exit, 0) << finished.err.toStdString();
        EXPECT_EQ(finished.object()[QStringLiteral("checksums")].toObject()[QStringLiteral("files")].toInt(), 1);
        EXPECT_EQ(checksumsOf(cdid), QStringLiteral("all"));
    }
}

// rescan CDID PATH took any folder for a disk added under a serial of the
// user's choice from a folder whose file system gives no identity, and
// replaced the disk's entries by the other folder's.
TEST_F(CliRescan, AFolderThatCannotBeToldToBeTheDiskNeedsForce)
{
    const QString other = m_dir.filePath(QStringLiteral("other"));
    write(other + QStringLiteral("/stranger.txt"), "not this disk\n");
    const QString cdid = add(m_tree + QStringLiteral("/Backup"), QStringLiteral("55"));
    // A file system without a lasting identity, whatever this machine's is.
    sql("UPDATE DiskOrigins SET Identity = ''");
    const QString before = cli({QStringLiteral("tree"), cdid}).out;

    for (const QString& command : {QStringLiteral("rescan"), QStringLiteral("verify")}) {
        const ProgramRun refused = cli({command, cdid, other});
        EXPECT_EQ(refused.exit, 1) << command.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("Nothing tells whether %1 holds disk %2").arg(other, cdid)) &&
                    refused.err.contains(QStringLiteral("the disk was left as it was")) &&
                    refused.err.contains(QStringLiteral("--force")))
            << refused.err.toStdString();
        EXPECT_EQ(cli({QStringLiteral("tree"), cdid}).out, before);
    }

    // Where it was read from is no question.
    const ProgramRun samePlace = cli({QStringLiteral("rescan"), cdid, m_tree + QStringLiteral("/Backup")});
    EXPECT_EQ(samePlace.exit, 0) << samePlace.err.toStdString();

    const ProgramRun forced = cli({QStringLiteral("rescan"), cdid, other, QStringLiteral("--force")});
    ASSERT_EQ(forced.exit, 0) << forced.err.toStdString();
    EXPECT_TRUE(cli({QStringLiteral("tree"), cdid}).out.contains(QStringLiteral("stranger.txt")));
}

// Options a command does not use were taken and ignored by rescan and
// verify; every command refuses them as a usage error.
TEST_F(CliRescan, OptionsACommandDoesNotTakeAreRefused)
{
    const struct {
        QStringList arguments;
        QString says;
    } cases[] = {
        {{QStringLiteral("rescan"), QStringLiteral("1"), QStringLiteral("--format"), QStringLiteral("csv"),
          QStringLiteral("-o"), QStringLiteral("x.csv")},
         QStringLiteral("--all, --search, --format, --bom and -o belong to export")},
        {{QStringLiteral("verify"), QStringLiteral("1"), QStringLiteral("--min-size"), QStringLiteral("5")},
         QStringLiteral("--min-size belongs to duplicates")},
        {{QStringLiteral("verify"), QStringLiteral("1"), QStringLiteral("--checksums")},
         QStringLiteral("--checksums belongs to add and rescan")},
        {{QStringLiteral("verify"), QStringLiteral("1"), QStringLiteral("--no-archives")},
         QStringLiteral("--archives, --no-archives, --details and --no-details belong to add and rescan")},
        {{QStringLiteral("list"), QStringLiteral("--force")}, QStringLiteral("--force belongs to rescan and verify")},
        {{QStringLiteral("add"), QStringLiteral("x"), QStringLiteral("--force")},
         QStringLiteral("--force belongs to rescan and verify")},
        {{QStringLiteral("rescan"), QStringLiteral("1"), QStringLiteral("--serial"), QStringLiteral("5")},
         QStringLiteral("--serial and --label belong to add")},
        {{QStringLiteral("rescan"), QStringLiteral("1"), QStringLiteral("--archives"), QStringLiteral("--no-archives")},
         QStringLiteral("--archives and --no-archives cannot both be given")},
    };
    for (const auto& c : cases) {
        const ProgramRun refused = cli(c.arguments);
        EXPECT_EQ(refused.exit, 2) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(refused.err.contains(c.says)) << refused.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("x.csv"))));
}
