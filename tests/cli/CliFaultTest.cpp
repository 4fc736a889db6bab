// What orvandel-cli says and how it ends when the catalogue refuses it: the
// cause named (busy, full, read-only), success said only after the commit,
// and the exit code a script can act on.

#include "CliOutput.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/Maintenance.h"
#include "support/TempCatalogue.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

struct ProgramResult {
    int exit = -1;
    QString out;
    QString err;
};

ProgramResult cli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli"), arguments);
    process.waitForFinished(120000);
    // A run that did not end normally gives exit -1, which no test expects; output is read even
    // when waitForFinished gave up after two minutes.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Another program's write transaction, held until destroyed.
class WriteLock {
public:
    explicit WriteLock(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        // BEGIN IMMEDIATE takes the write lock at once, and the UPDATE matches no row, so nothing
        // changes; held() is true only when both statements succeed.
        m_held = sqlite3_exec(m_db, "BEGIN IMMEDIATE; UPDATE DBinfo SET Value = Value WHERE 0;", nullptr, nullptr,
                              nullptr) == SQLITE_OK;
    }
    ~WriteLock()
    {
        // Rolling back ends the transaction, releasing the lock and leaving the catalogue as it
        // was.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    bool held() const { return m_held; }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

} // namespace

TEST(StoreFailureKinds, EngineCodesAndSystemErrorsNameTheCause)
{
    struct Case {
        int code;
        int systemErrno;
        StoreFailure expected;
    };
    // The errno matters beside the I/O error codes: the same SQLITE_IOERR_WRITE is Full with
    // ENOSPC, ReadOnly with EROFS and Other with EIO, while SQLITE_DONE is no failure at all.
    const Case cases[] = {
        {SQLITE_BUSY, 0, StoreFailure::Busy},
        {SQLITE_BUSY_SNAPSHOT, 0, StoreFailure::Busy},
        {SQLITE_LOCKED, 0, StoreFailure::Busy},
        {SQLITE_FULL, 0, StoreFailure::Full},
        {SQLITE_IOERR_WRITE, ENOSPC, StoreFailure::Full},
        {SQLITE_IOERR_FSYNC, EDQUOT, StoreFailure::Full},
        {SQLITE_IOERR_WRITE, EIO, StoreFailure::Other},
        {SQLITE_IOERR_WRITE, EROFS, StoreFailure::ReadOnly},
        {SQLITE_READONLY, 0, StoreFailure::ReadOnly},
        {SQLITE_READONLY_DBMOVED, 0, StoreFailure::ReadOnly},
        {SQLITE_CORRUPT, 0, StoreFailure::Damaged},
        {SQLITE_NOTADB, 0, StoreFailure::Damaged},
        {SQLITE_CONSTRAINT_UNIQUE, 0, StoreFailure::Other},
        {SQLITE_DONE, 0, StoreFailure::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storeFailureOf(c.code, c.systemErrno), c.expected) << "code " << c.code << ", errno " << c.systemErrno;
}

// A full disk made a failed removal say "cannot rollback - no transaction is
// active": the engine had rolled back already, and the rollback's own error
// replaced the cause.
TEST(StoreFailureKinds, AFullCatalogueSaysSoAfterItsRollback)
{
    TempCatalogue temp;
    const QString cdid = temp.addDisk(7, QStringLiteral("VOL"), QStringLiteral("v"), {file(QStringLiteral("\\a"), 1)});
    Database& db = CatalogueConnection::of(temp.catalogue());
    Statement pages = db.prepare("PRAGMA page_count");
    ASSERT_EQ(pages.step(), SQLITE_ROW);
    // Capping max_page_count at the current page count makes any write that needs a new page fail
    // as full.
    const QByteArray limit = "PRAGMA max_page_count = " + QByteArray::number(pages.int64(0));
    pages = Statement();
    ASSERT_TRUE(db.exec(limit.constData()));

    // A 200000-character label needs pages beyond the cap, so setting it must fail.
    EXPECT_FALSE(temp.catalogue().setCustomLabel(DiskId::fromText(cdid), QString(200000, QLatin1Char('x'))));
    EXPECT_EQ(temp.catalogue().lastFailure(), StoreFailure::Full);
    // The error kept must be the engine's own, not one from the rollback that followed.
    EXPECT_FALSE(temp.catalogue().lastError().contains(QLatin1String("rollback"))) << temp.catalogue().lastError().toStdString();
    EXPECT_EQ(storeFailureText(temp.catalogue().lastFailure(), temp.catalogue().lastError()),
              QStringLiteral("the disk holding the catalogue is full"));
    // Nothing was half-written: the old label stands.
    EXPECT_EQ(temp.catalogue().labels(DiskId::fromText(cdid))->first, QStringLiteral("v"));
}

TEST(CliFaults, ABusyCatalogueEndsEveryChangingCommandWithThree)
{
    TempCatalogue temp;
    const QString cdid = temp.addDisk(7, QStringLiteral("VOL"), QStringLiteral("v"), {file(QStringLiteral("\\a"), 1)});
    // Closed before the lock is taken, so each command meets only the WriteLock's transaction.
    temp.close();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A folder holding one small file gives the add command something to read.
    QFile some(folder.filePath(QStringLiteral("some.txt")));
    ASSERT_TRUE(some.open(QIODevice::WriteOnly));
    some.write("x");
    some.close();

    WriteLock lock(temp.path());
    ASSERT_TRUE(lock.held());
    const QStringList archive{QStringLiteral("--archive"), temp.path()};
    const QList<QStringList> commands = {
        {QStringLiteral("label"), cdid, QStringLiteral("new")},
        {QStringLiteral("remove"), cdid},
        {QStringLiteral("clear")},
        {QStringLiteral("add"), folder.path(), QStringLiteral("--serial"), QStringLiteral("99")},
    };
    // Each command changes the catalogue, so while the lock is held each must end with exit 3 and
    // the busy message, and none may report Added.
    for (const QStringList& command : commands) {
        const ProgramResult run = cli(archive + command);
        EXPECT_EQ(run.exit, 3) << command.join(u' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String("another program is changing the catalogue")))
            << command.join(u' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(QLatin1String("Added"))) << run.out.toStdString();
    }
}

// Compress writes its backup under a scratch name first; a kill left that
// copy beside the catalogue for good.
TEST(CliFaults, AScratchBackupLeftByAKillIsRemovedUnlessSomeoneWritesIt)
{
    TempCatalogue temp;
    temp.close();
    // The scratch copy is the backup path with .saving appended; what it holds does not matter to
    // the test.
    const QString scratch = compactBackupPath(temp.path()) + QStringLiteral(".saving");
    QFile left(scratch);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("half a catalogue");
    left.close();

    // A program writing it holds a lock: it stays.
    const int fd = ::open(QFile::encodeName(scratch).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Zeroed l_start and l_len make the lock cover the whole file, and F_OFD_SETLK ties it to this
    // open file description.
    struct flock hold = {};
    hold.l_type = F_WRLCK;
    hold.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &hold), 0);
    // With the lock held, list still succeeds and the scratch file survives.
    EXPECT_EQ(cli({QStringLiteral("--archive"), temp.path(), QStringLiteral("list")}).exit, 0);
    EXPECT_TRUE(QFile::exists(scratch));
    ::close(fd);

    // Once the descriptor is closed its lock is gone, so the next list removes the scratch file
    // and leaves the catalogue.
    EXPECT_EQ(cli({QStringLiteral("--archive"), temp.path(), QStringLiteral("list")}).exit, 0);
    EXPECT_FALSE(QFile::exists(scratch));
    EXPECT_TRUE(QFile::exists(temp.path()));
}
