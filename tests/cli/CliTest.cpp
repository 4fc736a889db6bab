// orvandel-cli run as a user or a script runs it: arguments in, text or JSON
// and an exit code out, the catalogue file changed only as asked.

#include "CliOutput.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/EntryWriter.h"
#include "core/drives/DeviceSectors.h"
#include "core/drives/VolumeIdentity.h"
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

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/time.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, copied entry by entry in runNative so a child can run under a chosen
// locale while keeping every other variable.
extern char** environ;

using namespace orvandel;

namespace {

// Result of one run through QProcess. exit stays -1 when the program did not end with a normal
// exit, and both streams are decoded as UTF-8.
struct CliRun {
    int exit = -1;
    QString out;
    QString err;
    // Parses standard output as JSON. An array comes back as an array and anything else as an
    // object, so output that does not parse gives an empty object, and the caller's lookups find
    // nothing rather than failing here.
    QJsonValue json() const
    {
        const QJsonDocument document = QJsonDocument::fromJson(out.toUtf8());
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
};

QString cliProgram()
{
    // The path is fixed at build time from ORVANDEL_BIN_DIR, so the tests run the freshly built
    // binary and never one found on PATH.
    return QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli");
}

// Waits at most 120000 ms, two minutes, for the program to end, then reads the whole of both
// streams once.
CliRun runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The program run with arguments as raw bytes, which QProcess cannot pass
// (it encodes QStrings, and a byte that is not UTF-8 has no QString). With
// terminalErr, standard error is a pseudo-terminal, as when a person runs it.
struct NativeRun {
    int exit = -1;
    QByteArray out;
    QByteArray err;
};

// Standard input is /dev/null and output goes to files in a temporary folder rather than pipes, so
// the program can write any amount while this side only polls for its end.
NativeRun runNative(const QList<QByteArray>& arguments, bool terminalErr = false, const QByteArray& locale = {})
{
    NativeRun run;
    QTemporaryDir dir;
    const QByteArray outPath = QFile::encodeName(dir.filePath(QStringLiteral("out")));
    const QByteArray errPath = QFile::encodeName(dir.filePath(QStringLiteral("err")));
    const QByteArray program = QFile::encodeName(cliProgram());
    // argv points into the QByteArrays of program and arguments, which outlive the spawn. Element
    // zero is the program path and the list ends with nullptr, as execve needs.
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);

    int terminal = -1;
    int terminalSide = -1;
    // A failed openpty returns the run untouched, with exit -1, so the caller's exit check fails.
    if (terminalErr && ::openpty(&terminal, &terminalSide, nullptr, nullptr, nullptr) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (terminalErr) {
        // In the child, the terminal's slave side becomes standard error and the master is closed
        // there, so only the parent holds the master.
        posix_spawn_file_actions_adddup2(&actions, terminalSide, 2);
        posix_spawn_file_actions_addclose(&actions, terminal);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t child = -1;
    // With a locale given, it replaces whatever locale the tests run under.
    const QByteArray localeSetting = "LC_ALL=" + locale;
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable) {
        const QByteArray entry(*variable);
        // With a locale given, every variable starting with LC_ or LANG is dropped, so the added
        // LC_ALL is the only locale setting left and no earlier LC_ALL entry competes with it.
        if (locale.isEmpty() || !(entry.startsWith("LC_") || entry.startsWith("LANG")))
            environment.push_back(*variable);
    }
    if (!locale.isEmpty())
        environment.push_back(const_cast<char*>(localeSetting.constData()));
    environment.push_back(nullptr);
    // posix_spawn, not posix_spawnp: the program path is used as given, with no PATH search.
    const int spawned = posix_spawn(&child, program.constData(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the slave side is closed first. While it stays open, the master never
    // reports EIO and the read loop below would not end.
    if (terminalErr) {
        ::close(terminalSide);
        // Read until the last writer is gone (EIO), so a full terminal buffer never stalls the program.
        char buffer[4096];
        for (;;) {
            // Reading goes on after EINTR only. Zero or any other error ends the loop, which on
            // Linux is EIO once every holder of the slave side has closed it.
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got > 0)
                run.err.append(buffer, got);
            else if (got < 0 && errno == EINTR)
                continue;
            else
                break;
        }
        ::close(terminal);
    }
    // A failed spawn leaves exit at -1 and returns before any wait.
    if (spawned != 0)
        return run;
    // A program that blocks is stopped after a while, so the test fails instead of hanging.
    int status = 0;
    // Polls without blocking every 10 ms. After 3000 polls, about 30 seconds, the child is killed
    // and reaped, and exit stays -1.
    for (int waited = 0; ::waitpid(child, &status, WNOHANG) == 0; ++waited) {
        if (waited == 3000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return run;
        }
        ::usleep(10000);
    }
    // A child ended by a signal also reports -1, the same as a timeout.
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QFile out(dir.filePath(QStringLiteral("out")));
    if (out.open(QIODevice::ReadOnly))
        run.out = out.readAll();
    // With terminalErr, the error text was already read from the terminal and no err file was
    // opened.
    if (!terminalErr) {
        QFile err(dir.filePath(QStringLiteral("err")));
        if (err.open(QIODevice::ReadOnly))
            run.err = err.readAll();
    }
    return run;
}

// Every byte sequence a terminal acts on instead of showing, other than the
// tab and line feed that separate fields and records.
bool holdsTerminalControls(const QByteArray& text)
{
    // Invalid UTF-8 decodes to U+FFFD, which lies in none of the ranges below, so only well-formed
    // control characters count.
    const QString decoded = QString::fromUtf8(text);
    for (const QChar c : decoded) {
        const char16_t u = c.unicode();
        if (u == '\t' || u == '\n')
            continue;
        // This flags C0 controls, DEL and C1 (0x7F–0x9F), the bidirectional embeddings, overrides
        // and isolates, the directional and Arabic letter marks, and the Unicode line and
        // paragraph separators. The zero-width joiner U+200D is not flagged, so joined emoji pass.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) ||
            u == 0x2028 || u == 0x2029 || u == 0x200E || u == 0x200F || u == 0x061C)
            return true;
    }
    return false;
}

// Looks the name up on PATH. Tests that need xorriso or mkudffs skip, or leave out that part, when
// it is missing.
bool haveTool(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// An ASSERT inside this void helper returns only from the helper; the calling test is marked
// failed but carries on. Empty bytes give an empty file, which is closed when it leaves scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Each test gets its own temporary folder holding a catalogue path and a small tree, and cli()
// points every run at that catalogue.
class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the folder is made here. The catalogue file is left for the program or
        // Catalogue::openOrCreate to create.
        m_archive = m_dir.filePath(QStringLiteral("catalogue/archive.mdb"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("catalogue")));
        m_tree = m_dir.filePath(QStringLiteral("tree"));
        // The tree gives four entries, which tests count: readme.txt of 25 bytes, the empty
        // empty.dat, the folder with a non-ASCII name, and harbour.txt of 6 bytes inside it.
        QDir(m_tree).mkpath(QStringLiteral("Fotos Ålesund"));
        writeFile(m_tree + QStringLiteral("/readme.txt"), "a disk for the catalogue\n");
        writeFile(m_tree + QStringLiteral("/empty.dat"), {});
        writeFile(m_tree + QStringLiteral("/Fotos Ålesund/harbour.txt"), "boats\n");
    }

    // Appends --archive after the caller's arguments, so the option follows the command's
    // operands.
    CliRun cli(QStringList arguments) const
    {
        arguments << QStringLiteral("--archive") << m_archive;
        return runProgram(cliProgram(), arguments);
    }

    // An image of the tree with Rock Ridge and Joliet names, as xorriso writes it.
    QString xorrisoImage()
    {
        // Built on the first call in a test and reused while the file exists. The volume name
        // HOLIDAY is what the add test expects as the disk's label.
        const QString image = m_dir.filePath(QStringLiteral("disk.iso"));
        if (!QFile::exists(image)) {
            QProcess::execute(QStringLiteral("xorriso"),
                              {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                               QStringLiteral("-R"), QStringLiteral("-J"), QStringLiteral("-V"),
                               QStringLiteral("HOLIDAY"), QStringLiteral("-o"), image, m_tree});
        }
        return image;
    }

    // Parses list --json. When the output is not JSON, the array is empty.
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
    // The spaces around the label are trimmed: "  Summer  " is stored as customLabel "Summer",
    // while label keeps the volume name HOLIDAY.
    const CliRun added = cli({QStringLiteral("add"), image, QStringLiteral("--label"), QStringLiteral("  Summer  "),
                           QStringLiteral("--json")});
    ASSERT_EQ(added.exit, 0) << added.err.toStdString();
    // Under QProcess, standard error is a pipe, so not one progress line may appear.
    EXPECT_TRUE(added.err.isEmpty()) << "no progress when standard error is no terminal: " << added.err.toStdString();
    const QJsonObject disk = added.json().toObject();
    // 4 is the fixture tree: two files at the root, one folder and the file inside it.
    EXPECT_EQ(disk[QStringLiteral("entries")].toInt(), 4);
    EXPECT_EQ(disk[QStringLiteral("status")].toString(), QStringLiteral("Done!"));
    const QString cdid = disk[QStringLiteral("cdid")].toString();

    // The serial is read straight from the image's volume identity, so the listed serial is
    // checked against the image itself and not against the program's own output.
    const DeviceSectors sectors(image);
    const auto identity = readVolumeIdentity(sectors.reader());
    ASSERT_TRUE(identity);

    const CliRun again = cli({QStringLiteral("add"), image});
    // A second add of the same image exits 1 and adds nothing, as the list below shows with one
    // disk.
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
    // Paths are rooted at the disk with backslash separators. The order is not plain byte order:
    // lowercase "empty.dat" comes before "Fotos Ålesund".
    EXPECT_EQ(paths, (QStringList{QStringLiteral("\\empty.dat"), QStringLiteral("\\Fotos Ålesund"),
                                  QStringLiteral("\\Fotos Ålesund\\harbour.txt"), QStringLiteral("\\readme.txt")}));

    // The spaces at either end go, as Find takes them away.
    for (const QString& term : {QStringLiteral("harb"), QStringLiteral("  harb ")}) {
        const CliRun found = cli({QStringLiteral("search"), term});
        EXPECT_EQ(found.exit, 0) << term.toStdString();
        // A hit is one line of four tab-separated fields: the CDID, the path, the size (6 for
        // "boats\n"), and a fourth that must not be empty.
        const QStringList fields = found.out.trimmed().split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 4) << found.out.toStdString();
        EXPECT_EQ(fields[0], cdid);
        EXPECT_EQ(fields[1], QStringLiteral("\\Fotos Ålesund\\harbour.txt"));
        EXPECT_EQ(fields[2], QStringLiteral("6"));
        EXPECT_FALSE(fields[3].isEmpty());
    }
    // Exit 1 means the search ran and found nothing.
    EXPECT_EQ(cli({QStringLiteral("search"), QStringLiteral("nothing-like-it")}).exit, 1);
    // " ab " trims to two characters, which is refused as input with exit 2, not treated as a
    // search without hits.
    const CliRun tooShort = cli({QStringLiteral("search"), QStringLiteral(" ab ")});
    EXPECT_EQ(tooShort.exit, 2);
    EXPECT_TRUE(tooShort.err.contains(QLatin1String("more than 2 characters")));
}

TEST_F(Cli, LabelRemoveClearAndCompactActOnTheNamedDisk)
{
    const QString folder = m_tree;
    // 4294967295 is 2^32−1, the largest unsigned 32-bit serial. The list reports it as -1, so
    // serials go out as signed 32-bit values.
    ASSERT_EQ(cli({QStringLiteral("add"), folder, QStringLiteral("--serial"), QStringLiteral("4294967295")}).exit, 0);
    ASSERT_EQ(cli({QStringLiteral("add"), folder, QStringLiteral("--serial"), QStringLiteral("77")}).exit, 0);
    QJsonArray listed = disks();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].toObject()[QStringLiteral("serial")].toInt(), -1) << "the unsigned reading of -1";
    EXPECT_EQ(listed[0].toObject()[QStringLiteral("label")].toString(), QStringLiteral("tree"))
        << "a folder is labelled by its name, with or without its file system's identity";
    // The list gives the disks in the order they were added: first is the serial 4294967295 disk,
    // second the serial 77 one.
    const QString first = listed[0].toObject()[QStringLiteral("cdid")].toString();
    const QString second = listed[1].toObject()[QStringLiteral("cdid")].toString();

    // Quotes inside the label are kept; only the outer spaces go.
    EXPECT_EQ(cli({QStringLiteral("label"), first, QStringLiteral("  it's \"mine\"  ")}).exit, 0);
    EXPECT_EQ(disks()[0].toObject()[QStringLiteral("customLabel")].toString(), QStringLiteral("it's \"mine\""));
    // A CDID that no disk has exits 1.
    EXPECT_EQ(cli({QStringLiteral("label"), QStringLiteral("999"), QStringLiteral("x")}).exit, 1);

    EXPECT_EQ(cli({QStringLiteral("remove"), first}).exit, 0);
    // Removing the same disk twice: the second run finds nothing and exits 1, as does tree on it.
    EXPECT_EQ(cli({QStringLiteral("remove"), first}).exit, 1);
    EXPECT_EQ(cli({QStringLiteral("tree"), first}).exit, 1);
    listed = disks();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].toObject()[QStringLiteral("cdid")].toString(), second);

    // Compaction leaves archive.mdb.bak beside the catalogue and keeps the remaining disk.
    EXPECT_EQ(cli({QStringLiteral("compact")}).exit, 0);
    EXPECT_TRUE(QFile::exists(m_archive + QStringLiteral(".bak")));
    EXPECT_EQ(disks().size(), 1) << "compaction keeps the disks";
    EXPECT_EQ(cli({QStringLiteral("clear")}).exit, 0);
    // clear removes every disk, so the list is an empty array.
    EXPECT_TRUE(disks().isEmpty());
}

TEST_F(Cli, BadInputIsRefusedAndLeavesTheCatalogueUnchanged)
{
    ASSERT_EQ(cli({QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QStringLiteral("5")}).exit, 0);
    // A snapshot of the list, compared at the end so that no refused command may have changed the
    // catalogue.
    const QString before = cli({QStringLiteral("list"), QStringLiteral("--json")}).out;

    QString truncated;
    if (haveTool("xorriso")) {
        QFile image(xorrisoImage());
        ASSERT_TRUE(image.open(QIODevice::ReadOnly));
        truncated = m_dir.filePath(QStringLiteral("cut.iso"));
        // Keeps the first 40 sectors of 2048 bytes, 81920 bytes, of a real image, so the file
        // starts like an image but ends early.
        writeFile(truncated, image.read(40 * 2048));
    }
    writeFile(m_dir.filePath(QStringLiteral("notes.txt")), "not an image at all\n");

    // Each case gives the arguments, the exit code and a piece of text that standard error must
    // hold. Here 2 marks refused input, and 1 a disk that is missing or already there.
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
        {"rescan of a disk that is not there", {QStringLiteral("rescan"), QStringLiteral("999")}, 1,
         QStringLiteral("There is no disk 999.")},
        {"rescan from a path that is not there",
         {QStringLiteral("rescan"), QStringLiteral("1"), m_dir.filePath(QStringLiteral("gone"))}, 2,
         QStringLiteral("does not exist")},
        {"rescan with --label", {QStringLiteral("rescan"), QStringLiteral("1"), QStringLiteral("--label"), QStringLiteral("x")},
         2, QStringLiteral("--serial and --label belong to add")},
        {"the same serial again", {QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QStringLiteral("5")}, 1,
         QStringLiteral("Already included!")},
        {"serial 0", {QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QStringLiteral("0")}, 2,
         QStringLiteral("--serial")},
        {"no command", {}, 2, QStringLiteral("no command")},
        {"an unknown command", {QStringLiteral("burn")}, 2, QStringLiteral("unknown command")},
        {"a missing operand", {QStringLiteral("tree")}, 2, QStringLiteral("tree takes 1 argument")},
        {"an unknown option", {QStringLiteral("list"), QStringLiteral("--fast")}, 2, QStringLiteral("unknown option")},
    };
    // All cases run one after another against the same catalogue.
    for (const auto& c : cases) {
        const CliRun run = cli(c.arguments);
        EXPECT_EQ(run.exit, c.exit) << c.what;
        EXPECT_TRUE(run.err.contains(c.says)) << c.what << ": " << run.err.toStdString();
    }
    // Runs only when xorriso was there to make the cut image.
    if (!truncated.isEmpty()) {
        const CliRun run = cli({QStringLiteral("add"), truncated});
        EXPECT_EQ(run.exit, 2);
        EXPECT_TRUE(run.err.contains(truncated + QStringLiteral(" is truncated"))) << run.err.toStdString();
    }
    // Byte-for-byte equality of the JSON list shows that every case above left the catalogue as it
    // was.
    EXPECT_EQ(cli({QStringLiteral("list"), QStringLiteral("--json")}).out, before);
}

// An image of UDF with 512-byte blocks was said to hold no file system at
// all; the command line names the block size it cannot read.
TEST_F(Cli, UdfImageWithSmallBlocksIsRefusedForItsBlockSize)
{
    if (!haveTool("mkudffs"))
        GTEST_SKIP() << "mkudffs (udftools) is not installed";
    const QString image = m_dir.filePath(QStringLiteral("d.udf"));
    {
        QFile file(image);
        // mkudffs is given an existing file of the target size: 20 * 1024 * 1024 = 20971520 bytes.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(20 * 1024 * 1024));
    }
    // mkudffs gets only the file, with no block-size option. The test expects the result to have
    // 512-byte blocks.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkudffs"), {image}), 0);
    const CliRun run = cli({QStringLiteral("add"), image});
    EXPECT_EQ(run.exit, 2);
    EXPECT_TRUE(run.err.contains(image + QStringLiteral(" holds a UDF file system with 512-byte blocks, which this "
                                                        "program cannot read.")))
        << run.err.toStdString();
    // The refusal adds nothing, so the catalogue stays empty.
    EXPECT_TRUE(disks().isEmpty());
}

// A folder's serial comes from the file system it lies on: the same folder
// is the same disk the next time, and a folder on a file system with nothing
// lasting to know it by is refused with the reason and the way out.
TEST_F(Cli, FolderWithoutSerialTakesOneFromItsFileSystemOrSaysWhyNot)
{
    const CliRun added = cli({QStringLiteral("add"), m_tree, QStringLiteral("--json")});
    // Either outcome is accepted, since it depends on the file system holding the temporary
    // folder. A refusal must exit 1, give the reason, point to --serial N and add nothing.
    if (added.exit != 0) {
        EXPECT_EQ(added.exit, 1);
        EXPECT_TRUE(added.err.contains(QStringLiteral("has no volume serial of its own")) &&
                    added.err.contains(QStringLiteral("--serial N")))
            << added.err.toStdString();
        EXPECT_TRUE(disks().isEmpty());
        return;
    }
    const QJsonObject disk = added.json().toObject();
    // A serial taken from the file system is never 0, in line with --serial 0 being refused.
    EXPECT_NE(disk[QStringLiteral("serial")].toInt(), 0);
    EXPECT_EQ(disk[QStringLiteral("label")].toString(), QStringLiteral("tree")) << "a folder is labelled by its name";
    // The same folder yields the same disk, so a second add is refused as already included.
    const CliRun again = cli({QStringLiteral("add"), m_tree});
    EXPECT_EQ(again.exit, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("Already included!"))) << again.err.toStdString();
    // Another folder of the same file system is another disk.
    EXPECT_EQ(cli({QStringLiteral("add"), m_tree + QStringLiteral("/Fotos Ålesund")}).exit, 0);
    // Two disks now: the tree and its subfolder.
    EXPECT_EQ(disks().size(), 2);
}

// A rescan lists what changed, keeps the disk's CDID, serial and custom
// label, and the disk then holds exactly what a fresh reading would.
TEST_F(Cli, RescanListsTheChangesAndKeepsTheDisk)
{
    // Serial 5 and the custom label "mine" are given so the rescan can be shown to keep both.
    const CliRun added = cli({QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QStringLiteral("5"),
                              QStringLiteral("--label"), QStringLiteral("mine"), QStringLiteral("--json")});
    ASSERT_EQ(added.exit, 0) << added.err.toStdString();
    const QString cdid = added.json().toObject()[QStringLiteral("cdid")].toString();

    // Three changes before the first rescan: readme.txt grows, empty.dat goes and new.txt appears.
    writeFile(m_tree + QStringLiteral("/readme.txt"), "a longer text for the same disk\n");
    QFile::remove(m_tree + QStringLiteral("/empty.dat"));
    writeFile(m_tree + QStringLiteral("/Fotos Ålesund/new.txt"), "new\n");
    // Directory dates change with their contents; they are put back so the
    // changes are the files'.
    const QDateTime fixed = QDateTime::fromSecsSinceEpoch(1700000000);
    for (const QString& folder : {m_tree, m_tree + QStringLiteral("/Fotos Ålesund")}) {
        // Both the access and modification times of each folder are set to the same fixed second,
        // 1700000000.
        const timeval times[2] = {{fixed.toSecsSinceEpoch(), 0}, {fixed.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(folder).constData(), times), 0);
    }
    // The first reading's directory dates are not those; read once more so
    // that only the files' changes remain to be found.
    ASSERT_EQ(cli({QStringLiteral("rescan"), cdid}).exit, 0);
    // Two more changes: harbour.txt goes from 6 to 11 bytes, and late.txt appears at the root.
    writeFile(m_tree + QStringLiteral("/Fotos Ålesund/harbour.txt"), "more boats\n");
    writeFile(m_tree + QStringLiteral("/late.txt"), "late\n");
    for (const QString& folder : {m_tree, m_tree + QStringLiteral("/Fotos Ålesund")}) {
        const timeval times[2] = {{fixed.toSecsSinceEpoch(), 0}, {fixed.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(folder).constData(), times), 0);
    }

    const CliRun text = cli({QStringLiteral("rescan"), cdid});
    ASSERT_EQ(text.exit, 0) << text.err.toStdString();
    // Changes are marked ~ for changed and + for added, one tab-separated line each, then a line
    // of counts. The folder dates were put back, so neither folder shows as changed.
    EXPECT_EQ(text.out, QStringLiteral("~\t\\Fotos Ålesund\\harbour.txt\n+\t\\late.txt\n1 added, 0 removed, 1 changed\n"));

    // Naming the path on an unchanged tree must find nothing: 0 added, 0 removed, 0 changed.
    const CliRun json = cli({QStringLiteral("rescan"), cdid, m_tree, QStringLiteral("--json")});
    ASSERT_EQ(json.exit, 0) << json.err.toStdString();
    const QJsonObject result = json.json().toObject();
    EXPECT_EQ(result[QStringLiteral("added")].toInt(), 0);
    EXPECT_EQ(result[QStringLiteral("status")].toString(), QStringLiteral("0 added, 0 removed, 0 changed"));

    const QJsonArray listed = disks();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].toObject()[QStringLiteral("cdid")].toString(), cdid);
    EXPECT_EQ(listed[0].toObject()[QStringLiteral("serial")].toInt(), 5);
    EXPECT_EQ(listed[0].toObject()[QStringLiteral("customLabel")].toString(), QStringLiteral("mine"));
    // A snapshot of the tree, compared after the failed rescan below.
    const QString tree = cli({QStringLiteral("tree"), cdid}).out;
    EXPECT_TRUE(tree.contains(QStringLiteral("late.txt")));
    EXPECT_FALSE(tree.contains(QStringLiteral("empty.dat")));

    // Moved away: the disk is not found, the message names it, nothing changes.
    ASSERT_TRUE(QDir().rename(m_tree, m_tree + QStringLiteral(" moved")));
    // With the folder moved and no path given, the rescan exits 1. The message carries the serial
    // and the command line that gives a path.
    const CliRun lost = cli({QStringLiteral("rescan"), cdid});
    EXPECT_EQ(lost.exit, 1);
    EXPECT_TRUE(lost.err.contains(QStringLiteral("(serial 5)")) && lost.err.contains(QStringLiteral("rescan %1 PATH").arg(cdid)))
        << lost.err.toStdString();
    EXPECT_EQ(cli({QStringLiteral("tree"), cdid}).out, tree);
}

TEST_F(Cli, TreeListsEntriesInTheDiskTreesOrder)
{
    // Rows come from the catalogue ordered by path, where "\A b" sorts
    // before "\A\x"; the tree still shows x under A, before "A b".
    {
        QString error;
        // The catalogue is written directly, without the program, so the rows can include an entry
        // whose parent folder "\missing" was never stored.
        auto catalogue = Catalogue::openOrCreate(m_archive, QString(), &error);
        ASSERT_TRUE(catalogue) << error.toStdString();
        const auto cdid = catalogue->addDisk(12, QStringLiteral("T"), QString());
        ASSERT_TRUE(cdid);
        auto writer = EntryWriter::forDisk(*catalogue, *cdid);
        ASSERT_TRUE(writer);
        for (const NewEntry& entry :
             {orvandel::testing::directory(QStringLiteral("\\A")), orvandel::testing::file(QStringLiteral("\\A\\x"), 1),
              orvandel::testing::file(QStringLiteral("\\A b"), 2), orvandel::testing::file(QStringLiteral("\\b"), 3),
              orvandel::testing::file(QStringLiteral("\\missing\\y"), 4)})
            ASSERT_TRUE(writer->add(entry));
        // The block ends after the commit, so catalogue and writer are destroyed before the
        // program opens the same file.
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
    // Depth counts levels below the disk: "\A\x" is 1, under "\A", and every other entry is 0.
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
    // Permissions are set from the built program so the copy is executable, whatever the copy step
    // kept.
    QFile::setPermissions(program, QFile::permissions(cliProgram()));
    // Adding runs the programs installed beside it: the commands, then the disk-reading one.
    for (const QString& suffix : {QStringLiteral("-catalogue"), QStringLiteral("-disks")}) {
        const QString helper = program + suffix;
        ASSERT_TRUE(QFile::copy(cliProgram() + suffix, helper));
        QFile::setPermissions(helper, QFile::permissions(cliProgram()));
    }
    // No --archive: runProgram is called directly instead of cli(), which would add one.
    const CliRun added = runProgram(program, {QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QStringLiteral("9")});
    ASSERT_EQ(added.exit, 0) << added.err.toStdString();
    // The catalogue appears beside the copy, not beside the built program.
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/archive.mdb")));
}

// One case: a description, the input, and the text visibleText must return.
struct VisibleCase {
    const char* what;
    QString text;
    QString shown;
};

TEST(CliText, CharactersATerminalActsOnAreShownAsTheirBytes)
{
    // Names reached the terminal raw: ESC [ 2 J cleared the screen, a line feed split a record.
    const VisibleCase cases[] = {
        {"plain text and its slashes stay", QStringLiteral("Fotos Ålesund/\\a b"), QStringLiteral("Fotos Ålesund/\\a b")},
        {"escape sequence", QStringLiteral("a\x1b[2Jb"), QStringLiteral("a/1B[2Jb")},
        {"line feed and carriage return", QStringLiteral("a\nb\rc"), QStringLiteral("a/0Ab/0Dc")},
        {"tab, the field separator", QStringLiteral("a\tb"), QStringLiteral("a/09b")},
        {"NUL and BEL", QString::fromUtf16(u"\0\a", 2), QStringLiteral("/00/07")},
        {"DEL", QStringLiteral("x\x7f"), QStringLiteral("x/7F")},
        {"C1 CSI and NEL", QString::fromUtf16(u"\u009b2J\u0085"), QStringLiteral("/C2/9B2J/C2/85")},
        {"right-to-left override", QString::fromUtf16(u"invoice\u202Efdp.exe"), QStringLiteral("invoice/E2/80/AEfdp.exe")},
        {"isolates and marks", QString::fromUtf16(u"\u2066\u2069\u200F\u061C"),
         QStringLiteral("/E2/81/A6/E2/81/A9/E2/80/8F/D8/9C")},
        {"line and paragraph separators", QString::fromUtf16(u"a\u2028b\u2029"), QStringLiteral("a/E2/80/A8b/E2/80/A9")},
        {"joined emoji and accents stay", QString::fromUtf16(u"\U0001F469\u200D\U0001F4BB e\u0301"),
         QString::fromUtf16(u"\U0001F469\u200D\U0001F4BB e\u0301")},
    };
    // visibleText replaces each character a terminal would act on with a slash and the uppercase
    // hex of each of its UTF-8 bytes: ESC gives "/1B", U+009B gives "/C2/9B", U+202E gives
    // "/E2/80/AE". Plain slashes and backslashes, the zero-width joiner and combining accents are
    // kept.
    for (const auto& c : cases)
        EXPECT_EQ(visibleText(c.text).toStdString(), c.shown.toStdString()) << c.what;
}

TEST_F(Cli, HostileNamesAndLabelsStayOneVisibleRecordALine)
{
    // A name holding ESC [ 2 J cleared the screen in search output and a line
    // feed split one record over two lines in tree and search; labels likewise in list.
    const QStringList paths{
        QStringLiteral("\\zzz\x1b[2J"),
        QStringLiteral("\\zzz\x1b[2J\\line\nfeed zzz"),
        QStringLiteral("\\zzz tab\there"),
        QStringLiteral("\\zzz del\x7f"),
        QString::fromUtf16(u"\\zzz csi\u009b31m"),
        QString::fromUtf16(u"\\zzz invoice\u202Efdp.exe"),
        QString::fromUtf16(u"\\zzz next\u2028line"),
    };
    {
        QString error;
        auto catalogue = Catalogue::openOrCreate(m_archive, QString(), &error);
        ASSERT_TRUE(catalogue) << error.toStdString();
        // Both the volume label and the custom label carry a line break and control characters,
        // for the list check below.
        const auto cdid = catalogue->addDisk(12, QStringLiteral("VOL\nUME\x1b[31m"), QStringLiteral("mine\r\x9b"));
        ASSERT_TRUE(cdid);
        auto writer = EntryWriter::forDisk(*catalogue, *cdid);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->add(orvandel::testing::directory(paths[0])));
        for (qsizetype i = 1; i < paths.size(); ++i)
            ASSERT_TRUE(writer->add(orvandel::testing::file(paths[i], 5)));
        ASSERT_TRUE(writer->commit());
    }
    const QJsonArray listed = disks();
    ASSERT_EQ(listed.size(), 1);
    const QString cdid = listed[0].toObject()[QStringLiteral("cdid")].toString();

    const QByteArray archive = QFile::encodeName(m_archive);
    // For each command: its records, one per stored path for tree and search and one per disk for
    // list, and its fields per line, 3, 4 and 5.
    const struct {
        const char* command;
        QList<QByteArray> arguments;
        qsizetype records;
        int fields;
    } commands[] = {
        {"tree", {"tree", cdid.toUtf8()}, paths.size(), 3},
        {"search", {"search", "zzz"}, paths.size(), 4},
        {"list", {"list"}, 1, 5},
    };
    for (const auto& c : commands) {
        // runNative returns standard output as raw bytes, so the checks see exactly what a
        // terminal would get.
        const NativeRun run = runNative(QList<QByteArray>(c.arguments) << "--archive" << archive);
        ASSERT_EQ(run.exit, 0) << c.command << ": " << run.err.toStdString();
        EXPECT_FALSE(holdsTerminalControls(run.out)) << c.command << ": " << run.out.toStdString();
        // A final line feed is dropped before splitting, so the line count equals the record
        // count. An unescaped line feed in a name would add a line, and an unescaped tab an extra
        // field.
        const QList<QByteArray> lines = run.out.chopped(run.out.endsWith('\n') ? 1 : 0).split('\n');
        EXPECT_EQ(lines.size(), c.records) << c.command << ": " << run.out.toStdString();
        for (const QByteArray& line : lines)
            EXPECT_EQ(line.count('\t'), c.fields - 1) << c.command << ": " << line.toStdString();
    }

    // What a person reads, written down by hand.
    const NativeRun tree = runNative({"tree", cdid.toUtf8(), "--archive", archive});
    QStringList shownPaths;
    for (const QString& line : QString::fromUtf8(tree.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        shownPaths << line.section(QLatin1Char('\t'), 0, 0);
    // Rows keep the catalogue's order by raw name and are escaped only on output. ESC (0x1B) sorts
    // before space, so the two ESC paths come first, then csi, del, invoice, next and tab.
    EXPECT_EQ(shownPaths, (QStringList{QStringLiteral("\\zzz/1B[2J"), QStringLiteral("\\zzz/1B[2J\\line/0Afeed zzz"),
                                       QStringLiteral("\\zzz csi/C2/9B31m"), QStringLiteral("\\zzz del/7F"),
                                       QStringLiteral("\\zzz invoice/E2/80/AEfdp.exe"),
                                       QStringLiteral("\\zzz next/E2/80/A8line"), QStringLiteral("\\zzz tab/09here")}));
    const NativeRun list = runNative({"list", "--archive", archive});
    // Fields 2 and 3 of the list row are the label and the custom label. In "mine\r\x9b" the
    // carriage return gives /0D, and U+009B gives its two UTF-8 bytes /C2/9B.
    EXPECT_EQ(QString::fromUtf8(list.out).section(QLatin1Char('\t'), 2, 3),
              QStringLiteral("VOL/0AUME/1B[31m\tmine/0D/C2/9B"));

    // JSON keeps every name exactly.
    QStringList jsonPaths;
    // JSON output is not escaped, so each path must come back exactly as stored. Both lists are
    // sorted because this check is not about order.
    for (const QJsonValue& hit : cli({QStringLiteral("search"), QStringLiteral("zzz"), QStringLiteral("--json")}).json().toArray())
        jsonPaths << hit.toObject()[QStringLiteral("path")].toString();
    QStringList expected = paths;
    jsonPaths.sort();
    expected.sort();
    EXPECT_EQ(jsonPaths, expected);
    // The label keeps its raw control characters in JSON.
    EXPECT_EQ(disks()[0].toObject()[QStringLiteral("label")].toString(), QStringLiteral("VOL\nUME\x1b[31m"));
}

TEST_F(Cli, ProgressOnATerminalShowsNamesEscaped)
{
    // The progress line wrote each path raw to the terminal.
    // Enough hostile names that the walk outlasts several progress ticks,
    // in many folders: the progress names the last entry of the last folder
    // stored, so the entries of one folder would be named only at its end.
    const QString folder = m_dir.filePath(QStringLiteral("many"));
    // 200 folders of 100 empty files each, 20000 names, each holding ESC [ 2 J.
    for (int f = 0; f < 200; ++f) {
        const QString sub = folder + QStringLiteral("/folder %1").arg(f);
        QDir().mkpath(sub);
        for (int i = 0; i < 100; ++i)
            writeFile(sub + QStringLiteral("/clear\x1b[2Jscreen %1").arg(i), {});
    }
    // terminalErr is true, so standard error is a terminal and progress lines are drawn.
    const NativeRun run = runNative(
        {"add", QFile::encodeName(folder), "--serial", "31", "--archive", QFile::encodeName(m_archive)}, true);
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    // At least one progress line named an entry, escaped.
    EXPECT_TRUE(run.err.contains("clear/1B[2Jscreen ")) << run.err.toStdString();
    // The only escape sequences are the progress line's own "erase line".
    EXPECT_EQ(run.err.count("\x1b"), run.err.count("\x1b[K")) << run.err.toStdString();
}

TEST_F(Cli, PathsThatAreNotUtf8ReachTheFileSystemAsGiven)
{
    // Qt's argument list turned the byte 0xFF into U+FFFD: add said "does not
    // exist", and --archive opened or created a file of another name.
    const QByteArray base = QFile::encodeName(m_dir.path());
    // The byte 0xFF never occurs in UTF-8, so this name has no QString form; it is made with mkdir
    // and open on the raw bytes.
    const QByteArray folder = base + "/fold\xff";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const int file = ::open((folder + "/inside.txt").constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    // inside.txt holds 3 bytes and is the folder's one entry.
    ASSERT_EQ(::write(file, "abc", 3), 3);
    ::close(file);
    const QByteArray archive = QFile::encodeName(m_archive);

    // Qt decodes arguments as UTF-8 whatever the locale; CI runs under POSIX or C.UTF-8.
    int serial = 44;
    // Serials 44, 45 and 46, one per locale, so each add is a new disk rather than a repeat.
    for (const QByteArray locale : {"C.UTF-8", "POSIX", "C"}) {
        const QByteArray serialText = QByteArray::number(serial++);
        const NativeRun added =
            runNative({"add", folder, "--serial", serialText, "--json", "--archive", archive}, false, locale);
        ASSERT_EQ(added.exit, 0) << locale.toStdString() << ": " << added.err.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(added.out).object()[QStringLiteral("entries")].toInt(), 1)
            << locale.toStdString();
    }

    if (haveTool("xorriso")) {
        const QByteArray image = base + "/disc\xff.iso";
        // Renamed rather than copied, so the cleanup at the end removes it by its raw name.
        ASSERT_EQ(::rename(QFile::encodeName(xorrisoImage()).constData(), image.constData()), 0);
        const NativeRun imageAdded = runNative({"add", image, "--json", "--archive", archive});
        ASSERT_EQ(imageAdded.exit, 0) << imageAdded.err.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(imageAdded.out).object()[QStringLiteral("entries")].toInt(), 4);
        const NativeRun again = runNative({"add", image, "--archive", archive});
        EXPECT_EQ(again.exit, 1);
        EXPECT_TRUE(again.err.contains("Already included!")) << again.err.toStdString();
    }

    const NativeRun missing = runNative({"add", base + "/gone\xff", "--archive", archive});
    EXPECT_EQ(missing.exit, 2);
    // In messages the raw byte is shown as /FF, the same notation as for control characters.
    EXPECT_TRUE(missing.err.contains("/gone/FF does not exist.")) << missing.err.toStdString();
    const NativeRun unknown = runNative({"burn\xff", "--archive", archive});
    EXPECT_EQ(unknown.exit, 2);
    EXPECT_TRUE(unknown.err.contains("unknown command burn/FF")) << unknown.err.toStdString();

    // The catalogue's path cannot be carried byte for byte: refused, and no file of another name appears.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QByteArray locale : {"C.UTF-8", "POSIX"}) {
        // The catalogue path carries 0xFF and must be refused with exit 2 under both locales.
        const NativeRun other = runNative({"list", "--archive", base + "/cat\xff.mdb"}, false, locale);
        EXPECT_EQ(other.exit, 2) << locale.toStdString();
        EXPECT_TRUE(other.err.contains("/cat/FF.mdb is not valid UTF-8")) << other.err.toStdString();
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);

    // QTemporaryDir cannot name these to remove them.
    ::unlink((folder + "/inside.txt").constData());
    ::rmdir(folder.constData());
    ::unlink((base + "/disc\xff.iso").constData());
}

TEST_F(Cli, PipesSocketsAndDevicesAreRefusedAtOnce)
{
    // add of a named pipe blocked forever, waiting for a writer.
    const QByteArray pipe = QFile::encodeName(m_dir.filePath(QStringLiteral("pipe")));
    // A FIFO named "pipe"; opening it for reading would wait for a writer.
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const QByteArray socketPath = QFile::encodeName(m_dir.filePath(QStringLiteral("sock")));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less leaves room for the final NUL, which address{} already set to zero.
    ASSERT_LT(static_cast<std::size_t>(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), static_cast<std::size_t>(socketPath.size()));
    // bind alone creates the socket file on disk, which is all the add needs to meet; listen is
    // never called.
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const QByteArray linkToPipe = QFile::encodeName(m_dir.filePath(QStringLiteral("link")));
    // For the link, the message still says named pipe while naming the link, so the program judges
    // the file the link points to.
    ASSERT_EQ(::symlink(pipe.constData(), linkToPipe.constData()), 0);
    const QByteArray archive = QFile::encodeName(m_archive);
    ASSERT_EQ(runNative({"add", QFile::encodeName(m_tree), "--serial", "5", "--archive", archive}).exit, 0);
    // A snapshot of the list, to show afterwards that none of the refused adds stored anything.
    const QByteArray before = runNative({"list", "--json", "--archive", archive}).out;

    const struct {
        QByteArray path;
        QByteArray says;
    } cases[] = {
        {pipe, pipe + " is a named pipe (FIFO)."},
        {linkToPipe, linkToPipe + " is a named pipe (FIFO)."},
        {socketPath, socketPath + " is a socket."},
        {"/dev/null", "/dev/null is a device;"},
    };
    for (const auto& c : cases) {
        // Each path is tried with and without --serial, so both ways into add must refuse it. A
        // hang would end in runNative's 30-second kill and fail the exit check.
        for (const bool withSerial : {false, true}) {
            QList<QByteArray> arguments{"add", c.path, "--archive", archive};
            if (withSerial)
                arguments << "--serial" << "6";
            const NativeRun run = runNative(arguments);
            EXPECT_EQ(run.exit, 2) << c.path.toStdString();
            EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        }
    }
    ::close(listening);
    EXPECT_EQ(runNative({"list", "--json", "--archive", archive}).out, before);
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
        // Disk serial 1 with 40000 files makes the catalogue large enough that each compaction
        // overlaps several adds.
        const auto cdid = catalogue->addDisk(1, QStringLiteral("BULK"), QString());
        ASSERT_TRUE(cdid);
        auto writer = EntryWriter::forDisk(*catalogue, *cdid);
        for (int i = 0; i < 40000; ++i)
            ASSERT_TRUE(writer->add(orvandel::testing::file(QStringLiteral("\\f%1.txt").arg(i), i)));
        ASSERT_TRUE(writer->commit());
    }
    // Both loops run until the same deadline, 8 seconds from now, and so overlap for that time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    std::vector<int> reportedDone;
    int compactions = 0;
    // Only the adding thread writes reportedDone. The main thread reads it only after join, so no
    // lock is needed.
    std::thread adding([&] {
        // Each add uses a new serial starting at 100, so none is refused as already included and
        // each success is its own disk.
        for (int serial = 100; std::chrono::steady_clock::now() < deadline; ++serial) {
            const CliRun run = cli({QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QString::number(serial)});
            // "Done!" in standard output counts as a report that the disk is stored. Otherwise the
            // run must have exited non-zero.
            if (run.out.contains(QLatin1String("Done!")))
                reportedDone.push_back(serial);
            else
                EXPECT_NE(run.exit, 0) << "an add that is not done says so: " << run.out.toStdString();
        }
    });
    while (std::chrono::steady_clock::now() < deadline) {
        const CliRun run = cli({QStringLiteral("compact")});
        // A compaction that fails must say the catalogue is unchanged.
        if (run.exit == 0)
            ++compactions;
        else
            EXPECT_TRUE(run.err.contains(QLatin1String("unchanged"))) << run.err.toStdString();
    }
    adding.join();
    EXPECT_GT(compactions, 0);
    EXPECT_FALSE(reportedDone.empty());

    Database db;
    // Opened read-only so the check cannot alter what it inspects.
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
        // reset lets the same prepared statement be bound and stepped again for the next serial.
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
        // The fourth argument, false, stores the disk as incomplete: serial 5, with one entry,
        // readme.txt of 25 bytes.
        const auto cdid = catalogue->addDisk(5, QStringLiteral("[No Label]"), QString(), false);
        ASSERT_TRUE(cdid);
        auto writer = EntryWriter::forDisk(*catalogue, *cdid);
        ASSERT_TRUE(writer->add(orvandel::testing::file(QStringLiteral("\\readme.txt"), 25)));
        ASSERT_TRUE(writer->commit());
    }
    const CliRun text = cli({QStringLiteral("list")});
    // In text output, the last field of the row says incomplete.
    EXPECT_EQ(text.out.trimmed().split(QLatin1Char('\t')).last(), QStringLiteral("incomplete")) << text.out.toStdString();
    // toBool(true) defaults to true, so a missing key fails the check as well.
    EXPECT_EQ(disks()[0].toObject()[QStringLiteral("complete")].toBool(true), false);

    // Adding serial 5 again replaces the incomplete disk instead of being refused: one disk,
    // complete, with the tree's 4 entries.
    const CliRun added = cli({QStringLiteral("add"), m_tree, QStringLiteral("--serial"), QStringLiteral("5")});
    ASSERT_EQ(added.exit, 0) << added.err.toStdString();
    EXPECT_TRUE(added.err.contains(QLatin1String("incomplete"))) << "it says it replaces the disk";
    const QJsonArray listed = disks();
    ASSERT_EQ(listed.size(), 1);
    // toBool(false) defaults to false, so here too a missing key fails.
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
        auto writer = EntryWriter::forDisk(*catalogue, *cdid);
        // 3000 names, from beach 0.jpg to beach 2999.jpg.
        for (int i = 0; i < 3000; ++i)
            ASSERT_TRUE(writer->add(orvandel::testing::file(QStringLiteral("\\beach %1.jpg").arg(i), i)));
        ASSERT_TRUE(writer->commit());
    }
    {
        Database db;
        ASSERT_TRUE(db.open(m_archive, SQLITE_OPEN_READWRITE));
        // Dropping FileNames removes the table that the next search must make again before it can
        // answer.
        ASSERT_TRUE(db.exec("DROP TABLE FileNames"));
    }
    // The search still succeeds and finds the last name, and reports the rebuild on standard
    // error.
    const CliRun repaired = cli({QStringLiteral("search"), QStringLiteral("beach 2999")});
    EXPECT_EQ(repaired.exit, 0) << repaired.err.toStdString();
    EXPECT_TRUE(repaired.err.contains(QLatin1String("made again"))) << repaired.err.toStdString();
    EXPECT_TRUE(repaired.out.contains(QLatin1String("beach 2999.jpg")));

    ASSERT_TRUE(orvandel::testing::damageAPageOfFiles(m_archive));
    QFile file(m_archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are kept so the file can be compared after the program has opened it.
    const QByteArray before = file.readAll();
    file.close();
    const CliRun damaged = cli({QStringLiteral("list")});
    // A damaged catalogue is refused with exit 2.
    EXPECT_EQ(damaged.exit, 2);
    EXPECT_TRUE(damaged.err.contains(QLatin1String("is damaged"))) << damaged.err.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the damaged file is left as it is";
}

// A catalogue that could not be opened was named twice in one message
// ("… cannot be opened: The catalogue … cannot be used: …").
TEST_F(Cli, AnUnusableCatalogueIsNamedOnceWithItsReason)
{
    const QString folder = m_dir.filePath(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // runProgram is called directly because --archive here names a folder instead of the fixture's
    // catalogue.
    const CliRun run = runProgram(cliProgram(), {QStringLiteral("list"), QStringLiteral("--archive"), folder});
    EXPECT_EQ(run.exit, 2);
    // The folder's path appears exactly once in the message, alongside the reason.
    EXPECT_EQ(run.err.count(folder), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("it is a folder, not a catalogue file"))) << run.err.toStdString();
}
