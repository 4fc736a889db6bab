// What the program writes at a path it is given: a regular file replaced
// whole, a device or named pipe written into as a stream, and nothing else
// ever replaced (an export over /dev/null made it a regular file, a pipe's
// reader got nothing, a link to a device had the device replaced).

#include "core/catalogue/Maintenance.h"
#include "core/catalogue/OutputFile.h"
#include "core/export/Exporter.h"
#include "support/TempCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

mode_t kindAt(const QString& path)
{
    struct stat at {};
    return ::lstat(native(path).constData(), &at) == 0 ? (at.st_mode & S_IFMT) : 0;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A device node like /dev/null or /dev/full made in dir; empty when this
// user may not make one (the tests that need it are then skipped).
QString deviceCopy(const QString& dir, const char* name, unsigned int minor)
{
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    if (::mknod(native(path).constData(), S_IFCHR | 0666, makedev(1, minor)) != 0)
        return {};
    return path;
}

// Reads a named pipe on a thread of its own until its last writer closes
// it. The test holds the pipe open for writing too (O_RDWR never waits), so
// the reader never waits for a writer that does not come, and gets to the
// end once the test lets go, whatever the export did.
class PipeReader {
public:
    explicit PipeReader(const QString& path)
    {
        m_hold = ::open(native(path).constData(), O_RDWR | O_CLOEXEC);
        // Opened here, before anything can close the pipe's last writer.
        const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        m_thread = std::thread([this, fd] {
            char block[4096];
            ssize_t got;
            while ((got = ::read(fd, block, sizeof block)) > 0)
                m_read.append(block, static_cast<qsizetype>(got));
            ::close(fd);
        });
    }
    ~PipeReader() { finish(); }

    bool isOpen() const { return m_hold >= 0; }
    QByteArray finish()
    {
        if (m_hold >= 0) {
            ::close(m_hold);
            m_hold = -1;
        }
        if (m_thread.joinable())
            m_thread.join();
        return m_read;
    }

private:
    int m_hold = -1;
    std::thread m_thread;
    QByteArray m_read;
};

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp.addDisk(7, QStringLiteral("VOL"), QString(),
                     {directory(QStringLiteral("\\Music")), file(QStringLiteral("\\Music\\a.mp3"), 4096)});
        dir = temp.directory() + QStringLiteral("/out");
        ASSERT_TRUE(QDir().mkpath(dir));
    }

    ExportResult exportTo(const QString& path)
    {
        return exportToFile(temp.catalogue(), ExportScope::allDisks(), {ExportFormat::Csv, false}, path);
    }

    QString at(const char* name) const { return dir + QLatin1Char('/') + QLatin1String(name); }

    TempCatalogue temp;
    QString dir;
};

} // namespace

TEST_F(OutputFileTest, PlansEachKindOfPath)
{
    write(at("file.csv"), "old");
    ASSERT_TRUE(QDir().mkpath(at("folder")));
    ASSERT_EQ(::mkfifo(native(at("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(at("file.csv"), at("link-to-file")));
    ASSERT_TRUE(QFile::link(at("link-to-file"), at("link-to-link")));
    ASSERT_TRUE(QFile::link(at("pipe"), at("link-to-pipe")));
    ASSERT_TRUE(QFile::link(at("folder"), at("link-to-folder")));
    ASSERT_TRUE(QFile::link(at("nothing"), at("link-to-nothing")));
    ASSERT_TRUE(QFile::link(at("loop"), at("loop")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), at("link-to-null")));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = native(at("socket"));
    ASSERT_LT(static_cast<std::size_t>(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), static_cast<std::size_t>(socketPath.size()));
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    using Way = OutputPlan::Way;
    using Refusal = OutputPlan::Refusal;
    struct Case {
        const char* name;
        OutputStreams streams;
        Way way;
        Refusal refusal;
        const char* target; // within dir; nullptr: none
    };
    const Case cases[] = {
        {"new.csv", OutputStreams::Taken, Way::Create, Refusal::None, "new.csv"},
        {"file.csv", OutputStreams::Taken, Way::Replace, Refusal::None, "file.csv"},
        {"link-to-file", OutputStreams::Taken, Way::Replace, Refusal::None, "file.csv"},
        {"link-to-link", OutputStreams::Refused, Way::Replace, Refusal::None, "file.csv"},
        {"pipe", OutputStreams::Taken, Way::Stream, Refusal::None, "pipe"},
        {"pipe", OutputStreams::Refused, Way::Refuse, Refusal::Pipe, nullptr},
        {"folder", OutputStreams::Taken, Way::Refuse, Refusal::Folder, nullptr},
        {"socket", OutputStreams::Taken, Way::Refuse, Refusal::Socket, nullptr},
        {"link-to-pipe", OutputStreams::Taken, Way::Refuse, Refusal::LinkToOther, nullptr},
        {"link-to-folder", OutputStreams::Taken, Way::Refuse, Refusal::LinkToOther, nullptr},
        {"link-to-null", OutputStreams::Taken, Way::Refuse, Refusal::LinkToOther, nullptr},
        {"link-to-nothing", OutputStreams::Taken, Way::Refuse, Refusal::LinkToNothing, nullptr},
        {"loop", OutputStreams::Taken, Way::Refuse, Refusal::LinkToNothing, nullptr},
        {"no such folder/x.csv", OutputStreams::Taken, Way::Create, Refusal::None, "no such folder/x.csv"},
    };
    for (const Case& c : cases) {
        const OutputPlan plan = planOutput(at(c.name), c.streams);
        EXPECT_EQ(plan.way, c.way) << c.name;
        EXPECT_EQ(plan.refusal, c.refusal) << c.name;
        EXPECT_EQ(plan.target, c.target ? QFileInfo(at(c.target)).absoluteFilePath() : QString()) << c.name;
        EXPECT_EQ(plan.way == Way::Refuse, !refusalText(plan).isEmpty()) << c.name;
    }
    // The system's own devices are looked at, never written, here.
    EXPECT_EQ(planOutput(QStringLiteral("/dev/null"), OutputStreams::Taken).way, Way::Stream);
    EXPECT_EQ(planOutput(QStringLiteral("/dev/null"), OutputStreams::Refused).refusal, Refusal::Device);
    ::close(socketFd);
}

TEST_F(OutputFileTest, ANamedPipeGetsTheExportAsAStreamAndStaysAPipe)
{
    const QString pipe = at("pipe");
    ASSERT_EQ(::mkfifo(native(pipe).constData(), 0600), 0);
    PipeReader reader(pipe);
    ASSERT_TRUE(reader.isOpen());

    const ExportResult result = exportTo(pipe);
    const QByteArray read = reader.finish();
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_TRUE(read.startsWith("disk label,")) << read.toStdString();
    EXPECT_TRUE(read.contains("\\Music\\a.mp3"));
    EXPECT_EQ(kindAt(pipe), S_IFIFO);
    EXPECT_EQ(listing(dir), QStringList{QStringLiteral("pipe")});
}

TEST_F(OutputFileTest, ALinkToAnythingButARegularFileIsRefusedAndLeftAsItIs)
{
    const QString pipe = at("pipe");
    ASSERT_EQ(::mkfifo(native(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(at("folder")));
    ASSERT_TRUE(QFile::link(pipe, at("to-pipe")));
    ASSERT_TRUE(QFile::link(at("folder"), at("to-folder")));
    ASSERT_TRUE(QFile::link(at("gone"), at("to-nothing")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), at("to-null")));
    const QStringList before = listing(dir);
    for (const char* name : {"to-pipe", "to-folder", "to-nothing", "to-null", "folder"}) {
        const ExportResult result = exportTo(at(name));
        EXPECT_FALSE(result.ok) << name;
        EXPECT_TRUE(result.message.contains(at(name))) << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(name == std::string("folder") ? QStringLiteral("folder")
                                                                          : QStringLiteral("symbolic link")))
            << result.message.toStdString();
    }
    EXPECT_EQ(listing(dir), before);
    EXPECT_EQ(kindAt(pipe), S_IFIFO);
    for (const char* name : {"to-pipe", "to-folder", "to-nothing", "to-null"})
        EXPECT_EQ(kindAt(at(name)), S_IFLNK) << name;
    EXPECT_EQ(kindAt(QStringLiteral("/dev/null")), S_IFCHR);
}

// A link to a regular file is followed: the file it leads to gets the
// export whole, and the link stays a link.
TEST_F(OutputFileTest, ALinkToARegularFileHasItsFileReplacedAndIsKept)
{
    ASSERT_TRUE(QDir().mkpath(at("elsewhere")));
    const QString real = at("elsewhere/real.csv");
    write(real, "old content");
    ASSERT_EQ(::chmod(native(real).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(real, at("latest.csv")));

    const ExportResult result = exportTo(at("latest.csv"));
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(kindAt(at("latest.csv")), S_IFLNK);
    EXPECT_TRUE(contents(real).startsWith("disk label,"));
    struct stat st {};
    ASSERT_EQ(::stat(native(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(listing(at("elsewhere")), QStringList{QStringLiteral("real.csv")});
    EXPECT_EQ(listing(dir), (QStringList{QStringLiteral("elsewhere"), QStringLiteral("latest.csv")}));
}

// Device nodes made in the test's folder stand for /dev/null and /dev/full,
// so that a fault can only ever replace a copy.
TEST_F(OutputFileTest, ACharacterDeviceIsWrittenIntoAndAFullOneNamesItsReason)
{
    const QString null = deviceCopy(dir, "null", 3);
    const QString full = deviceCopy(dir, "full", 7);
    if (null.isEmpty() || full.isEmpty())
        GTEST_SKIP() << "this user cannot make device nodes";

    const ExportResult toNull = exportTo(null);
    EXPECT_TRUE(toNull.ok) << toNull.message.toStdString();
    EXPECT_EQ(kindAt(null), S_IFCHR);

    const ExportResult toFull = exportTo(full);
    EXPECT_FALSE(toFull.ok);
    EXPECT_TRUE(toFull.message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << toFull.message.toStdString();
    EXPECT_EQ(kindAt(full), S_IFCHR);

    // A link to a device is refused: the device is not written, nor replaced.
    ASSERT_TRUE(QFile::link(null, at("to-device")));
    EXPECT_FALSE(exportTo(at("to-device")).ok);
    EXPECT_EQ(kindAt(null), S_IFCHR);
    EXPECT_EQ(listing(dir), (QStringList{QStringLiteral("full"), QStringLiteral("null"), QStringLiteral("to-device")}));
}

// The backups beside the catalogue replace only regular files: a pipe or a
// link to a device under a backup's name was replaced by the backup.
TEST_F(OutputFileTest, ABackupReplacesOnlyARegularFile)
{
    const QString backup = compactBackupPath(temp.catalogue().path());
    ASSERT_EQ(::mkfifo(native(backup).constData(), 0600), 0);
    MaintenanceResult result = compressCatalogue(temp.catalogue());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("named pipe"))) << result.message.toStdString();
    EXPECT_EQ(kindAt(backup), S_IFIFO);

    ASSERT_EQ(::unlink(native(backup).constData()), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), backup));
    result = compressCatalogue(temp.catalogue());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("symbolic link"))) << result.message.toStdString();
    EXPECT_EQ(kindAt(backup), S_IFLNK);
    EXPECT_EQ(kindAt(QStringLiteral("/dev/null")), S_IFCHR);

    // A link to a regular file: the file gets the backup, the link stays.
    ASSERT_EQ(::unlink(native(backup).constData()), 0);
    write(at("kept.bak"), "old backup");
    ASSERT_TRUE(QFile::link(at("kept.bak"), backup));
    result = compressCatalogue(temp.catalogue());
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(kindAt(backup), S_IFLNK);
    EXPECT_TRUE(contents(at("kept.bak")).startsWith("SQLite format 3"));
    EXPECT_EQ(listing(dir), QStringList{QStringLiteral("kept.bak")});
}
