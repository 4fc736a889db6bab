// orvandel-cli's content checksums: add --checksums, verify CDID [PATH],
// the verification in list, and duplicates by content.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct ProgramRun {
    int exit = -1;
    QString out;
    QString err;
    QJsonObject object() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(out.toUtf8()).array(); }
};

class CliChecksums : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_archive = m_dir.filePath(QStringLiteral("archive.mdb"));
        m_disk = m_dir.filePath(QStringLiteral("disk"));
        write(QStringLiteral("big.bin"), QByteArray(300000, 'b'));
        write(QStringLiteral("notes.txt"), "notes\n");
        write(QStringLiteral("sub/old.txt"), "old\n");
    }

    void write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = m_disk + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    ProgramRun cli(QStringList arguments) const
    {
        arguments << QStringLiteral("--archive") << m_archive;
        QProcess process;
        process.start(QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli"), arguments);
        process.waitForFinished(120000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir m_dir;
    QString m_archive;
    QString m_disk;
};

} // namespace

// A folder added with --checksums and verified after changes: each file
// named with its state, the counts kept and shown by list.
TEST_F(CliChecksums, AddWithChecksumsThenVerifyReportsEachDamagedFile)
{
    const ProgramRun added = cli({QStringLiteral("add"), m_disk, QStringLiteral("--serial"), QStringLiteral("8"),
                           QStringLiteral("--checksums"), QStringLiteral("--json")});
    ASSERT_EQ(added.exit, 0) << added.err.toStdString();
    const QJsonObject sums = added.object()[QStringLiteral("checksums")].toObject();
    EXPECT_EQ(sums[QStringLiteral("files")].toInt(), 3);
    EXPECT_TRUE(sums[QStringLiteral("complete")].toBool());
    const QString cdid = added.object()[QStringLiteral("cdid")].toString();
    EXPECT_EQ(cli({QStringLiteral("list"), QStringLiteral("--json")}).array()[0].toObject()[QStringLiteral("checksums")],
              QStringLiteral("all"));

    write(QStringLiteral("notes.txt"), "Notes\n"); // same size, other content
    QFile::remove(m_disk + QStringLiteral("/sub/old.txt"));
    write(QStringLiteral("sub/new.txt"), "new\n");
    const ProgramRun text = cli({QStringLiteral("verify"), cdid});
    ASSERT_EQ(text.exit, 0) << text.err.toStdString();
    const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << text.out.toStdString();
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("changed\t\\notes.txt"), QStringLiteral("new\t\\sub\\new.txt"),
                                            QStringLiteral("missing\t\\sub\\old.txt")}));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Verified "))) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(": 1 intact, 1 changed, 1 missing, 1 new"))) << lines[3].toStdString();

    const QJsonObject listed = cli({QStringLiteral("list"), QStringLiteral("--json")}).array()[0].toObject();
    const QJsonObject verified = listed[QStringLiteral("verified")].toObject();
    EXPECT_EQ(verified[QStringLiteral("intact")].toInt(), 1);
    EXPECT_EQ(verified[QStringLiteral("changed")].toInt(), 1);
    EXPECT_EQ(verified[QStringLiteral("missing")].toInt(), 1);
    EXPECT_EQ(verified[QStringLiteral("new")].toInt(), 1);
    const QString listText = cli({QStringLiteral("list")}).out;
    EXPECT_TRUE(listText.contains(QStringLiteral("\tchecksums\t") + lines[3])) << listText.toStdString();

    // Moved away: found again only where the user says, which must hold the
    // disk. A folder its file system gives an identity is another folder
    // once moved (where the machine lets the identity be read, as through
    // the kernel it almost always can), and is found again back in its place;
    // one whose file system gave the disk no identity cannot show it holds
    // the disk, so the user says so with --force.
    const QString moved = m_disk + QStringLiteral(" moved");
    ASSERT_TRUE(QDir().rename(m_disk, moved));
    const ProgramRun lost = cli({QStringLiteral("verify"), cdid});
    EXPECT_EQ(lost.exit, 1);
    EXPECT_TRUE(lost.err.contains(QStringLiteral("verify %1 PATH").arg(cdid))) << lost.err.toStdString();
    ProgramRun json = cli({QStringLiteral("verify"), cdid, moved, QStringLiteral("--force"), QStringLiteral("--json")});
    if (json.exit == 1 && json.err.contains(QStringLiteral("not disk %1").arg(cdid))) {
        EXPECT_TRUE(json.err.contains(QStringLiteral("the disk was left as it was"))) << json.err.toStdString();
        ASSERT_TRUE(QDir().rename(moved, m_disk));
        json = cli({QStringLiteral("verify"), cdid, m_disk, QStringLiteral("--json")});
    }
    ASSERT_EQ(json.exit, 0) << json.err.toStdString();
    EXPECT_EQ(json.object()[QStringLiteral("intact")].toInt(), 1);
    EXPECT_EQ(json.object()[QStringLiteral("files")].toArray().size(), 3);
}

// An image with its own MD5SUMS holding a wrong line: the add names that
// file; duplicates then group the image's files with the folder's by content.
TEST_F(CliChecksums, ImageChecksumListAndDuplicatesByContent)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty())
        GTEST_SKIP() << "xorriso is not installed";
    write(QStringLiteral("MD5SUMS"), "0123456789abcdef0123456789abcdef  notes.txt\n");
    const QString image = m_dir.filePath(QStringLiteral("disk.iso"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xorriso"), {QStringLiteral("-as"), QStringLiteral("mkisofs"),
                                                            QStringLiteral("-quiet"), QStringLiteral("-R"),
                                                            QStringLiteral("-o"), image, m_disk}),
              0);
    const ProgramRun added = cli({QStringLiteral("add"), image, QStringLiteral("--checksums")});
    ASSERT_EQ(added.exit, 0) << added.err.toStdString();
    EXPECT_TRUE(added.out.contains(QStringLiteral("listed\t\\MD5SUMS\t\\notes.txt\tdoes not match\n")))
        << added.out.toStdString();

    ASSERT_EQ(cli({QStringLiteral("add"), m_disk, QStringLiteral("--serial"), QStringLiteral("9"),
                   QStringLiteral("--checksums")})
                  .exit,
              0);
    const ProgramRun duplicates = cli({QStringLiteral("duplicates")});
    EXPECT_TRUE(duplicates.out.contains(QStringLiteral("big.bin\t300000\t2 copies\t300000 wasted\tsame content\n")))
        << duplicates.out.toStdString();
    // --checksums belongs to add.
    const ProgramRun misplaced = cli({QStringLiteral("list"), QStringLiteral("--checksums")});
    EXPECT_EQ(misplaced.exit, 2);
}

// The members of a listed archive are rows of the disk but not files on the
// volume: they must neither keep the disk from being fully checksummed nor
// be reported missing by a verification.
TEST_F(CliChecksums, ArchiveMembersAreNeitherUnsummedNorMissing)
{
    const QString zip = m_disk + QStringLiteral("/pack.zip");
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                 "    z.writestr('docs/report.doc', 'report')\n"
                                 "    z.writestr('readme.txt', 'read me')\n"),
                  zip});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    const ProgramRun added = cli({QStringLiteral("add"), m_disk, QStringLiteral("--serial"), QStringLiteral("9"),
                                  QStringLiteral("--checksums"), QStringLiteral("--json")});
    ASSERT_EQ(added.exit, 0) << added.err.toStdString();
    const QString cdid = added.object()[QStringLiteral("cdid")].toString();
    ASSERT_TRUE(cli({QStringLiteral("search"), QStringLiteral("report.doc")}).out.contains(QStringLiteral("pack.zip")));
    const QJsonObject sums = added.object()[QStringLiteral("checksums")].toObject();
    EXPECT_EQ(sums[QStringLiteral("files")].toInt(), 4);
    EXPECT_TRUE(sums[QStringLiteral("complete")].toBool());

    const ProgramRun verified = cli({QStringLiteral("verify"), cdid, QStringLiteral("--json")});
    ASSERT_EQ(verified.exit, 0) << verified.err.toStdString();
    const QJsonObject counts = verified.object();
    EXPECT_EQ(counts[QStringLiteral("intact")].toInt(), 4) << verified.out.toStdString();
    EXPECT_EQ(counts[QStringLiteral("missing")].toInt(), 0) << verified.out.toStdString();
}

// A symbolic link whose target text equals a file's bytes was listed as a
// copy of that file, and a file's other names as wasted copies. The command
// line shows the library's groups: a real copy only, the other names of its
// file under it; verify compares no link, and rescan calls a file that
// became a link changed.
TEST_F(CliChecksums, LinksAreNoCopiesOnTheCommandLine)
{
    write(QStringLiteral("same-bytes.txt"), "target");
    write(QStringLiteral("copy/big.bin"), QByteArray(300000, 'b'));
    const QByteArray disk = QFile::encodeName(m_disk);
    ASSERT_EQ(::symlink("target", (disk + "/link-a").constData()), 0);
    QDir().mkpath(m_disk + QStringLiteral("/names"));
    ASSERT_EQ(::link((disk + "/big.bin").constData(), (disk + "/names/big.bin").constData()), 0);
    ASSERT_EQ(::link((disk + "/big.bin").constData(), (disk + "/names/again.bin").constData()), 0);
    const ProgramRun added = cli({QStringLiteral("add"), m_disk, QStringLiteral("--serial"), QStringLiteral("8"),
                                  QStringLiteral("--checksums"), QStringLiteral("--json")});
    ASSERT_EQ(added.exit, 0) << added.err.toStdString();
    const QString cdid = added.object()[QStringLiteral("cdid")].toString();
    EXPECT_TRUE(added.object()[QStringLiteral("checksums")].toObject()[QStringLiteral("complete")].toBool());

    const ProgramRun text = cli({QStringLiteral("duplicates")});
    ASSERT_EQ(text.exit, 0) << text.err.toStdString();
    QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << text.out.toStdString();
    const QString copyLine = QStringLiteral("\t%1\tdisk\t").arg(cdid);
    EXPECT_EQ(lines[0], QStringLiteral("big.bin\t300000\t2 copies\t300000 wasted\tsame content"));
    EXPECT_EQ(lines[1], copyLine + QStringLiteral("\\big.bin"));
    QStringList otherNames = lines.mid(2, 2);
    otherNames.sort();
    EXPECT_EQ(otherNames, (QStringList{copyLine + QStringLiteral("\\names\\again.bin\tsame file as \\big.bin"),
                                       copyLine + QStringLiteral("\\names\\big.bin\tsame file as \\big.bin")}));
    EXPECT_EQ(lines[4], copyLine + QStringLiteral("\\copy\\big.bin"));

    const QJsonArray groups = cli({QStringLiteral("duplicates"), QStringLiteral("--json")}).array();
    ASSERT_EQ(groups.size(), 1);
    const QJsonArray copies = groups[0].toObject()[QStringLiteral("copies")].toArray();
    ASSERT_EQ(copies.size(), 2);
    QStringList jsonNames;
    for (const QJsonValue& name : copies[0].toObject()[QStringLiteral("otherNames")].toArray())
        jsonNames << name.toString();
    jsonNames.sort();
    EXPECT_EQ(jsonNames, (QStringList{QStringLiteral("\\names\\again.bin"), QStringLiteral("\\names\\big.bin")}));
    EXPECT_FALSE(copies[1].toObject().contains(QStringLiteral("otherNames")));
    EXPECT_EQ(groups[0].toObject()[QStringLiteral("wasted")].toInteger(), 300000);

    const ProgramRun verified = cli({QStringLiteral("verify"), cdid, QStringLiteral("--json")});
    ASSERT_EQ(verified.exit, 0) << verified.err.toStdString();
    EXPECT_EQ(verified.object()[QStringLiteral("intact")].toInt(), 7) << verified.out.toStdString();
    EXPECT_TRUE(verified.object()[QStringLiteral("files")].toArray().isEmpty()) << verified.out.toStdString();

    ASSERT_TRUE(QFile::remove(m_disk + QStringLiteral("/same-bytes.txt")));
    ASSERT_EQ(::symlink("target", (disk + "/same-bytes.txt").constData()), 0);
    const ProgramRun rescanned = cli({QStringLiteral("rescan"), cdid});
    ASSERT_EQ(rescanned.exit, 0) << rescanned.err.toStdString();
    EXPECT_TRUE(rescanned.out.contains(QStringLiteral("~\t\\same-bytes.txt\n"))) << rescanned.out.toStdString();
    EXPECT_EQ(cli({QStringLiteral("duplicates"), QStringLiteral("--json")}).array(), groups);
}

// A folder of one file was "1 entries" whose "Checksums of 1 files" were
// stored; one is said in the singular, on a line scripts read as before.
TEST_F(CliChecksums, OneFileIsCountedInTheSingular)
{
    const QString single = m_dir.filePath(QStringLiteral("single"));
    ASSERT_TRUE(QDir().mkpath(single));
    QFile file(single + QStringLiteral("/only.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("only\n");
    file.close();
    const ProgramRun added = cli({QStringLiteral("add"), single, QStringLiteral("--serial"), QStringLiteral("11"),
                                  QStringLiteral("--checksums")});
    ASSERT_EQ(added.exit, 0) << added.err.toStdString();
    EXPECT_TRUE(added.out.contains(QStringLiteral("): 1 entry.\nDone!\n")))
        << added.out.toStdString();
    EXPECT_TRUE(added.out.endsWith(QStringLiteral("\nChecksums of 1 file stored.\n"))) << added.out.toStdString();
}
