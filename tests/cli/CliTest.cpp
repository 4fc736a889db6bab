// orvandel-cli run as a user or a script runs it: arguments in, text or JSON
// and an exit code out, the catalogue file changed only as asked.

#include "archive/Catalogue.h"
#include "reader/DeviceSectors.h"
#include "reader/VolumeIdentity.h"
#include "support/TempCatalogue.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace orvandel;

namespace {

struct CliRun {
    int exit = -1;
    QString out;
    QString err;
    QJsonValue json() const
    {
        const QJsonDocument document = QJsonDocument::fromJson(out.toUtf8());
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
};

QString cliProgram()
{
    return QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli");
}

CliRun runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

bool haveTool(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_archive = m_dir.filePath(QStringLiteral("catalogue/archive.mdb"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("catalogue")));
        m_tree = m_dir.filePath(QStringLiteral("tree"));
        QDir(m_tree).mkpath(QStringLiteral("Fotos Ålesund"));
        writeFile(m_tree + QStringLiteral("/readme.txt"), "a disk for the catalogue\n");
        writeFile(m_tree + QStringLiteral("/empty.dat"), {});
        writeFile(m_tree + QStringLiteral("/Fotos Ålesund/harbour.txt"), "boats\n");
    }

    CliRun cli(QStringList arguments) const
    {
        arguments << QStringLiteral("--archive") << m_archive;
        return runProgram(cliProgram(), arguments);
    }

    // An image of the tree with Rock Ridge and Joliet names, as xorriso writes it.
    QString xorrisoImage()
    {
        const QString image = m_dir.filePath(QStringLiteral("disk.iso"));
        if (!QFile::exists(image)) {
            QProcess::execute(QStringLiteral("xorriso"),
                              {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                               QStringLiteral("-R"), QStringLiteral("-J"), QStringLiteral("-V"),
                               QStringLiteral("HOLIDAY"), QStringLiteral("-o"), image, m_tree});
        }
        return image;
    }

    QJsonArray disks() const { return cli({QStringLiteral("list"), QStringLiteral("--json")}).json().toArray(); }

    QTemporaryDir m_dir;
    QString m_archive;
    QString m_tree;
};

} // namespace

TEST_F(Cli, AddsAnImageOnceAndListsSearchesAndShowsIt)
{
    if (!haveTool("xorriso"))
        GTEST_SKIP() << "xorriso is not installed";
    const QString image = xorrisoImage();
    const CliRun added = cli({QStringLiteral("add"), image, QStringLiteral("--label"), QStringLiteral("  Summer  "),
                           QStringLiteral("--json")});
    ASSERT_EQ(added.exit, 0) << added.err.toStdString();
    EXPECT_TRUE(added.err.isEmpty()) << "no progress when standard error is no terminal: " << added.err.toStdString();
    const QJsonObject disk = added.json().toObject();
    EXPECT_EQ(disk[QStringLiteral("entries")].toInt(), 4);
    EXPECT_EQ(disk[QStringLiteral("status")].toString(), QStringLiteral("Done!"));
    const QString cdid = disk[QStringLiteral("cdid")].toString();

    const DeviceSectors sectors(image);
    const auto identity = readVolumeIdentity(sectors.reader());
    ASSERT_TRUE(identity);

    const CliRun again = cli({QStringLiteral("add"), image});
    EXPECT_EQ(again.exit, 1);
    EXPECT_TRUE(again.err.contains(QLatin1String("Already included!"))) << again.err.toStdString();

    const QJsonArray listed = disks();
    ASSERT_EQ(listed.size(), 1);
    const QJsonObject only = listed[0].toObject();
    EXPECT_EQ(only[QStringLiteral("cdid")].toString(), cdid);
    EXPECT_EQ(only[QStringLiteral("serial")].toInt(), identity->serial);
    EXPECT_EQ(only[QStringLiteral("label")].toString(), QStringLiteral("HOLIDAY"));
    EXPECT_EQ(only[QStringLiteral("customLabel")].toString(), QStringLiteral("Summer"));
    EXPECT_EQ(only[QStringLiteral("entries")].toInt(), 4);

    const CliRun tree = cli({QStringLiteral("tree"), cdid});
    EXPECT_EQ(tree.exit, 0);
    QStringList paths;
    for (const QString& line : tree.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        paths << line.section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(paths, (QStringList{QStringLiteral("\\empty.dat"), QStringLiteral("\\Fotos Ålesund"),
                                  QStringLiteral("\\Fotos Ålesund\\harbour.txt"), QStringLiteral("\\readme.txt")}));

    // The term is cleaned as Find cleans it before it is looked for.
    for (const QString& term : {QStringLiteral("harb"), QStringLiteral(" h%a_r'b\" ")}) {
        const CliRun found = cli({QStringLiteral("search"), term});
        EXPECT_EQ(found.exit, 0) << term.toStdString();
        const QStringList fields = found.out.trimmed().split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 4) << found.out.toStdString();
        EXPECT_EQ(fields[0], cdid);
        EXPECT_EQ(fields[1], QStringLiteral("\\Fotos Ålesund\\harbour.txt"));
        EXPECT_EQ(fields[2], QStringLiteral("6"));
        EXPECT_FALSE(fields[3].isEmpty());
    }
    EXPECT_EQ(cli({QStringLiteral("search"), QStringLiteral("nothing-like-it")}).exit, 1);
    const CliRun tooShort = cli({QStringLiteral("search"), QStringLiteral("a'b")});
    EXPECT_EQ(tooShort.exit, 2);
    EXPECT_TRUE(tooShort.err.contains(QLatin1String("more than 2 characters")));
}

TEST_F(Cli, LabelRemoveClearAndCompactActOnTheNamedDisk)
{
    const QString folder = m_tree;
    ASSERT_EQ(cli({QStringLiteral("add"), folder, QStringLiteral("--serial"), QStringLiteral("4294967295")}).exit, 0);
    ASSERT_EQ(cli({QStringLiteral("add"), folder, QStringLiteral("--serial"), QStringLiteral("77")}).exit, 0);
    QJsonArray listed = disks();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].toObject()[QStringLiteral("serial")].toInt(), -1) << "the unsigned reading of -1";
    EXPECT_EQ(listed[0].toObject()[QStringLiteral("label")].toString(), QStringLiteral("[No Label]"));
    const QString first = listed[0].toObject()[QStringLiteral("cdid")].toString();
    const QString second = listed[1].toObject()[QStringLiteral("cdid")].toString();

    EXPECT_EQ(cli({QStringLiteral("label"), first, QStringLiteral("  it's \"mine\"  ")}).exit, 0);
    EXPECT_EQ(disks()[0].toObject()[QStringLiteral("customLabel")].toString(), QStringLiteral("it's \"mine\""));
    EXPECT_EQ(cli({QStringLiteral("label"), QStringLiteral("999"), QStringLiteral("x")}).exit, 1);

    EXPECT_EQ(cli({QStringLiteral("remove"), first}).exit, 0);
    EXPECT_EQ(cli({QStringLiteral("remove"), first}).exit, 1);
    EXPECT_EQ(cli({QStringLiteral("tree"), first}).exit, 1);
    listed = disks();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].toObject()[QStringLiteral("cdid")].toString(), second);

    EXPECT_EQ(cli({QStringLiteral("compact")}).exit, 0);
    EXPECT_TRUE(QFile::exists(m_archive + QStringLiteral(".bak")));
    EXPECT_EQ(disks().size(), 1) << "compaction keeps the disks";
    EXPECT_EQ(cli({QStringLiteral("clear")}).exit, 0);
    EXPECT_TRUE(disks().isEmpty());
}

TEST_F(Cli, BadInputIsRefusedAndLeavesTheCatalogueUnchanged)
{
    ASSERT_EQ(cli({QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QStringLiteral("5")}).exit, 0);
    const QString before = cli({QStringLiteral("list"), QStringLiteral("--json")}).out;

    QString truncated;
    if (haveTool("xorriso")) {
        QFile image(xorrisoImage());
        ASSERT_TRUE(image.open(QIODevice::ReadOnly));
        truncated = m_dir.filePath(QStringLiteral("cut.iso"));
        writeFile(truncated, image.read(40 * 2048));
    }
    writeFile(m_dir.filePath(QStringLiteral("notes.txt")), "not an image at all\n");

    const struct {
        const char* what;
        QStringList arguments;
        int exit;
        QString says;
    } cases[] = {
        {"a file that is no image", {QStringLiteral("add"), m_dir.filePath(QStringLiteral("notes.txt"))}, 2,
         m_dir.filePath(QStringLiteral("notes.txt")) + QStringLiteral(" is not a disk image")},
        {"a missing path", {QStringLiteral("add"), m_dir.filePath(QStringLiteral("gone.iso"))}, 2,
         QStringLiteral("does not exist")},
        {"a folder without --serial", {QStringLiteral("add"), m_tree}, 1, QStringLiteral("no volume serial")},
        {"the same serial again", {QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QStringLiteral("5")}, 1,
         QStringLiteral("Already included!")},
        {"serial 0", {QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QStringLiteral("0")}, 2,
         QStringLiteral("--serial")},
        {"no command", {}, 2, QStringLiteral("no command")},
        {"an unknown command", {QStringLiteral("burn")}, 2, QStringLiteral("unknown command")},
        {"a missing operand", {QStringLiteral("tree")}, 2, QStringLiteral("tree takes 1 argument")},
        {"an unknown option", {QStringLiteral("list"), QStringLiteral("--fast")}, 2, QStringLiteral("unknown option")},
    };
    for (const auto& c : cases) {
        const CliRun run = cli(c.arguments);
        EXPECT_EQ(run.exit, c.exit) << c.what;
        EXPECT_TRUE(run.err.contains(c.says)) << c.what << ": " << run.err.toStdString();
    }
    if (!truncated.isEmpty()) {
        const CliRun run = cli({QStringLiteral("add"), truncated});
        EXPECT_EQ(run.exit, 2);
        EXPECT_TRUE(run.err.contains(truncated + QStringLiteral(" is truncated"))) << run.err.toStdString();
    }
    EXPECT_EQ(cli({QStringLiteral("list"), QStringLiteral("--json")}).out, before);
}

TEST_F(Cli, TreeListsEntriesInTheDiskTreesOrder)
{
    // Rows come from the catalogue ordered by path, where "\A b" sorts
    // before "\A\x"; the tree still shows x under A, before "A b".
    {
        QString error;
        auto catalogue = Catalogue::openOrCreate(m_archive, QString(), &error);
        ASSERT_TRUE(catalogue) << error.toStdString();
        const auto cdid = catalogue->addDisk(12, QStringLiteral("T"), QString());
        ASSERT_TRUE(cdid);
        auto writer = catalogue->entryWriter(*cdid);
        ASSERT_TRUE(writer);
        for (const NewEntry& entry :
             {orvandel::testing::directory(QStringLiteral("\\A")), orvandel::testing::file(QStringLiteral("\\A\\x"), 1),
              orvandel::testing::file(QStringLiteral("\\A b"), 2), orvandel::testing::file(QStringLiteral("\\b"), 3),
              orvandel::testing::file(QStringLiteral("\\missing\\y"), 4)})
            ASSERT_TRUE(writer->add(entry));
        ASSERT_TRUE(writer->commit());
    }
    const QString cdid = disks()[0].toObject()[QStringLiteral("cdid")].toString();
    const CliRun tree = cli({QStringLiteral("tree"), cdid, QStringLiteral("--json")});
    ASSERT_EQ(tree.exit, 0);
    QStringList order;
    QList<int> depths;
    for (const QJsonValue& line : tree.json().toArray()) {
        order << line.toObject()[QStringLiteral("path")].toString();
        depths << line.toObject()[QStringLiteral("depth")].toInt();
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("\\A"), QStringLiteral("\\A\\x"), QStringLiteral("\\A b"),
                                  QStringLiteral("\\b"), QStringLiteral("\\missing\\y")}));
    EXPECT_EQ(depths, (QList<int>{0, 1, 0, 0, 0})) << "an entry without its parent hangs under the disk";
}

TEST_F(Cli, WithoutArchiveUsesTheCatalogueBesideTheProgram)
{
    // A copy of the program in a writable folder of its own: the catalogue the
    // window would open is archive.mdb beside it.
    const QString home = m_dir.filePath(QStringLiteral("install"));
    QDir().mkpath(home);
    const QString program = home + QStringLiteral("/orvandel-cli");
    ASSERT_TRUE(QFile::copy(cliProgram(), program));
    QFile::setPermissions(program, QFile::permissions(cliProgram()));
    const CliRun added = runProgram(program, {QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QStringLiteral("9")});
    ASSERT_EQ(added.exit, 0) << added.err.toStdString();
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/archive.mdb")));
}

// Compaction beside another program's adds once lost disks whose add had
// said "Done!" and left catalogues that failed their integrity check.
TEST_F(Cli, CompactAndAddSideBySideLoseNothingThatWasReportedDone)
{
    {
        // Enough rows that each compaction takes a while.
        QString error;
        auto catalogue = Catalogue::openOrCreate(m_archive, QString(), &error);
        ASSERT_TRUE(catalogue) << error.toStdString();
        const auto cdid = catalogue->addDisk(1, QStringLiteral("BULK"), QString());
        ASSERT_TRUE(cdid);
        auto writer = catalogue->entryWriter(*cdid);
        for (int i = 0; i < 40000; ++i)
            ASSERT_TRUE(writer->add(orvandel::testing::file(QStringLiteral("\\f%1.txt").arg(i), i)));
        ASSERT_TRUE(writer->commit());
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    std::vector<int> reportedDone;
    int compactions = 0;
    std::thread adding([&] {
        for (int serial = 100; std::chrono::steady_clock::now() < deadline; ++serial) {
            const CliRun run = cli({QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QString::number(serial)});
            if (run.out.contains(QLatin1String("Done!")))
                reportedDone.push_back(serial);
            else
                EXPECT_NE(run.exit, 0) << "an add that is not done says so: " << run.out.toStdString();
        }
    });
    while (std::chrono::steady_clock::now() < deadline) {
        const CliRun run = cli({QStringLiteral("compact")});
        if (run.exit == 0)
            ++compactions;
        else
            EXPECT_TRUE(run.err.contains(QLatin1String("unchanged"))) << run.err.toStdString();
    }
    adding.join();
    EXPECT_GT(compactions, 0);
    EXPECT_FALSE(reportedDone.empty());

    Database db;
    ASSERT_TRUE(db.open(m_archive, SQLITE_OPEN_READONLY));
    Statement check = db.prepare("PRAGMA integrity_check");
    ASSERT_EQ(check.step(), SQLITE_ROW);
    EXPECT_EQ(check.text(0), QStringLiteral("ok"));
    // The tree holds four entries; a disk reported done has all of them.
    Statement entries = db.prepare(
        "SELECT (SELECT COUNT(*) FROM Files f WHERE f.CDID = c.CDID) FROM CDs c WHERE c.CDSerial = ? AND c.Complete = 1");
    for (const int serial : reportedDone) {
        entries.bind(1, std::int64_t{serial});
        ASSERT_EQ(entries.step(), SQLITE_ROW) << "disk " << serial << " was reported done and is missing";
        EXPECT_EQ(entries.int64(0), 4) << serial;
        entries.reset();
    }
}

// A disk whose walk never finished used to look whole and block adding it
// again with "Already included!".
TEST_F(Cli, IncompleteDiskIsListedAsSuchAndReplacedByTheNextAdd)
{
    {
        QString error;
        auto catalogue = Catalogue::openOrCreate(m_archive, QString(), &error);
        ASSERT_TRUE(catalogue) << error.toStdString();
        const auto cdid = catalogue->addDisk(5, QStringLiteral("[No Label]"), QString(), false);
        ASSERT_TRUE(cdid);
        auto writer = catalogue->entryWriter(*cdid);
        ASSERT_TRUE(writer->add(orvandel::testing::file(QStringLiteral("\\readme.txt"), 25)));
        ASSERT_TRUE(writer->commit());
    }
    const CliRun text = cli({QStringLiteral("list")});
    EXPECT_EQ(text.out.trimmed().split(QLatin1Char('\t')).last(), QStringLiteral("incomplete")) << text.out.toStdString();
    EXPECT_EQ(disks()[0].toObject()[QStringLiteral("complete")].toBool(true), false);

    const CliRun added = cli({QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QStringLiteral("5")});
    ASSERT_EQ(added.exit, 0) << added.err.toStdString();
    EXPECT_TRUE(added.err.contains(QLatin1String("incomplete"))) << "it says it replaces the disk";
    const QJsonArray listed = disks();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].toObject()[QStringLiteral("complete")].toBool(false), true);
    EXPECT_EQ(listed[0].toObject()[QStringLiteral("entries")].toInt(), 4);
    EXPECT_FALSE(cli({QStringLiteral("list")}).out.contains(QLatin1String("incomplete")));

    const CliRun again = cli({QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QStringLiteral("5")});
    EXPECT_EQ(again.exit, 1);
    EXPECT_TRUE(again.err.contains(QLatin1String("Already included!"))) << "a complete disk is still refused";
}

// The command line opened damaged catalogues and catalogues without their
// name index without a word.
TEST_F(Cli, SaysWhenTheCatalogueIsRepairedOrDamaged)
{
    {
        QString error;
        auto catalogue = Catalogue::openOrCreate(m_archive, QString(), &error);
        ASSERT_TRUE(catalogue) << error.toStdString();
        const auto cdid = catalogue->addDisk(12, QStringLiteral("T"), QString());
        auto writer = catalogue->entryWriter(*cdid);
        for (int i = 0; i < 3000; ++i)
            ASSERT_TRUE(writer->add(orvandel::testing::file(QStringLiteral("\\beach %1.jpg").arg(i), i)));
        ASSERT_TRUE(writer->commit());
    }
    {
        Database db;
        ASSERT_TRUE(db.open(m_archive, SQLITE_OPEN_READWRITE));
        ASSERT_TRUE(db.exec("DROP TABLE FileNames"));
    }
    const CliRun repaired = cli({QStringLiteral("search"), QStringLiteral("beach 2999")});
    EXPECT_EQ(repaired.exit, 0) << repaired.err.toStdString();
    EXPECT_TRUE(repaired.err.contains(QLatin1String("made again"))) << repaired.err.toStdString();
    EXPECT_TRUE(repaired.out.contains(QLatin1String("beach 2999.jpg")));

    ASSERT_TRUE(orvandel::testing::damageAPageOfFiles(m_archive));
    QFile file(m_archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const CliRun damaged = cli({QStringLiteral("list")});
    EXPECT_EQ(damaged.exit, 2);
    EXPECT_TRUE(damaged.err.contains(QLatin1String("is damaged"))) << damaged.err.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the damaged file is left as it is";
}
