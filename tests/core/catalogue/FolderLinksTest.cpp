// Each entry's link to its folder row (Files.Parent): written by every
// writer, filled by the upgrade of older catalogues, and what a folder's
// children are read through.

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/EntryWriter.h"
#include "core/catalogue/RescanTransaction.h"
#include "core/catalogue/Schema.h"
#include "support/FolderLinks.h"
#include "support/TempCatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList wrongLinksIn(const QString& path)
{
    Database db;
    if (!db.open(path, SQLITE_OPEN_READONLY))
        return {QStringLiteral("cannot open")};
    return wrongFolderLinks(db);
}

// The catalogue kept in the sources as the previous version of the program
// wrote it, copied where a test may change it.
QString copyOfVersion3(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("version3.mdb"));
    QFile::copy(QStringLiteral(ORVANDEL_FIXTURES "/version3.mdb"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

int userVersionOf(const QString& path)
{
    Database db;
    if (!db.open(path, SQLITE_OPEN_READONLY))
        return -1;
    Statement query = db.prepare("PRAGMA user_version");
    return query.step() == SQLITE_ROW ? static_cast<int>(query.int64(0)) : -1;
}

// "name/" for an entry with something below it.
QStringList childrenOf(Catalogue& catalogue, const QString& cdid, std::int64_t folder)
{
    std::vector<FolderEntry> rows;
    EXPECT_TRUE(catalogue.folderEntries(DiskId::fromText(cdid), folder, rows));
    QStringList names;
    for (const FolderEntry& row : rows)
        names << row.entry.name + (row.hasChildren ? QStringLiteral("/") : QString());
    names.sort();
    return names;
}

std::int64_t idOf(Catalogue& catalogue, const QString& cdid, const QString& fullPath)
{
    auto cursor = catalogue.diskEntries(DiskId::fromText(cdid));
    EntryRecord row;
    while (cursor && cursor->next(row)) {
        if (row.fullPath == fullPath)
            return row.id;
    }
    return -1;
}

} // namespace

// A catalogue written by the previous version must come up with every
// entry linked to its folder, after one notice, in one go.
TEST(FolderLinks, CatalogueOfThePreviousVersionIsLinkedByItsUpgrade)
{
    QTemporaryDir dir;
    const QString path = copyOfVersion3(dir);
    ASSERT_EQ(userVersionOf(path), 3);
    const QByteArray before = contentsOf(path);

    QStringList upgrading;
    QString error;
    auto catalogue = Catalogue::open(path, &error, {}, [&](const QString& message) {
        upgrading << message;
        EXPECT_EQ(contentsOf(path), before) << "the user is told before anything changes";
    });
    ASSERT_NE(catalogue, nullptr) << error.toStdString();
    ASSERT_EQ(upgrading.size(), 1);
    EXPECT_TRUE(upgrading[0].startsWith(QStringLiteral("Updating the catalogue"))) << upgrading[0].toStdString();
    EXPECT_TRUE(upgrading[0].contains(QDir::toNativeSeparators(path)));

    std::vector<DiskRecord> disks;
    ASSERT_TRUE(catalogue->disks(disks));
    ASSERT_EQ(disks.size(), 2u);
    const QString first = disks[1].cdid.text(); // serial 11 after serial -7
    EXPECT_EQ(childrenOf(*catalogue, first, 0),
              (QStringList{QStringLiteral("Empty"), QStringLiteral("Música/"), QStringLiteral("Photos/"),
                           QStringLiteral("Zulu.txt"), QStringLiteral("a/"), QStringLiteral("readme.txt"),
                           QStringLiteral("zeta/")}));
    const std::int64_t under = idOf(*catalogue, first, QStringLiteral("\\Música\\Rock\\Ünter"));
    EXPECT_EQ(childrenOf(*catalogue, first, under), QStringList{QStringLiteral("song.mp3")});
    EXPECT_EQ(childrenOf(*catalogue, disks[0].cdid.text(), 0),
              (QStringList{QStringLiteral("Docs/"), QStringLiteral("top.txt")}));
    catalogue.reset();

    EXPECT_EQ(userVersionOf(path), kSchemaVersion);
    EXPECT_EQ(wrongLinksIn(path), QStringList());
    const QByteArray upgraded = contentsOf(path);
    upgrading.clear();
    ASSERT_NE(Catalogue::open(path, &error, {}, [&](const QString& m) { upgrading << m; }), nullptr);
    EXPECT_TRUE(upgrading.isEmpty()) << "upgraded once";
    EXPECT_EQ(contentsOf(path), upgraded);
}

// An upgrade that cannot be written (a full disk, another program's lock)
// must leave the previous version's file byte for byte and say why.
TEST(FolderLinks, FailedUpgradeLeavesThePreviousVersionAsItWas)
{
    {
        QTemporaryDir dir;
        const QString path = copyOfVersion3(dir);
        {
            // With a rollback journal, whose index needs no room of its own,
            // the limit below stops the upgrade's writes and nothing else.
            Database db;
            ASSERT_TRUE(db.open(path, SQLITE_OPEN_READWRITE));
            ASSERT_TRUE(db.exec("PRAGMA journal_mode = DELETE"));
        }
        const QByteArray before = contentsOf(path);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // No room to write: a file size limit stands in for a full disk.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1024, 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            QString error;
            const bool opened = Catalogue::open(path, &error) != nullptr;
            const QByteArray said = opened ? QByteArray("opened") : error.toUtf8();
            [[maybe_unused]] const auto written = write(pipeEnds[1], said.constData(), static_cast<size_t>(said.size()));
            _exit(0);
        }
        close(pipeEnds[1]);
        QByteArray said;
        char buffer[512];
        ssize_t got;
        while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            said.append(buffer, static_cast<qsizetype>(got));
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(said.contains("could not be brought up")) << said.toStdString();
        EXPECT_EQ(contentsOf(path), before);
        EXPECT_EQ(userVersionOf(path), 3);
        // With room again, the same file upgrades.
        QString error;
        ASSERT_NE(Catalogue::open(path, &error), nullptr) << error.toStdString();
        EXPECT_EQ(wrongLinksIn(path), QStringList());
    }
    {
        QTemporaryDir dir;
        const QString path = copyOfVersion3(dir);
        const QByteArray before = contentsOf(path);
        Database other;
        ASSERT_TRUE(other.open(path, SQLITE_OPEN_READWRITE));
        ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
        QString error;
        EXPECT_EQ(Catalogue::open(path, &error), nullptr);
        EXPECT_TRUE(error.contains(QLatin1String("could not be brought up"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("locked"))) << error.toStdString();
        other.exec("ROLLBACK");
        other.close();
        EXPECT_EQ(contentsOf(path), before);
    }
}

// The entry writer links as it stores, whatever the order of the rows:
// a folder stored after what it holds still takes it in, a path met twice
// links to its first row, and a row whose folder has no row stays on top.
TEST(FolderLinks, EntryWriterLinksEveryRowToItsFolder)
{
    const struct {
        const char* what;
        std::vector<NewEntry> rows;
    } cases[] = {
        {"folders first",
         {directory(QStringLiteral("\\A")), directory(QStringLiteral("\\A\\B")), file(QStringLiteral("\\A\\B\\f"), 1),
          file(QStringLiteral("\\A\\g"), 2), file(QStringLiteral("\\top"), 3)}},
        {"contents before their folder",
         {file(QStringLiteral("\\A\\B\\f"), 1), directory(QStringLiteral("\\A")), file(QStringLiteral("\\A\\g"), 2),
          directory(QStringLiteral("\\A\\B"))}},
        {"a path met twice", {directory(QStringLiteral("\\D")), directory(QStringLiteral("\\D")),
                              file(QStringLiteral("\\D\\x"), 1)}},
        {"missing folder", {file(QStringLiteral("\\gone\\deeper\\x"), 1), file(QStringLiteral("\\y"), 1)}},
        {"names without a leading backslash", {directory(QStringLiteral("a")), file(QStringLiteral("a\\b"), 1)}},
        // Rows of one folder in a row find it without a lookup; a row next to
        // them whose path only begins like theirs must not be taken for one.
        {"folders whose names begin alike",
         {directory(QStringLiteral("\\A")), directory(QStringLiteral("\\AB")), directory(QStringLiteral("\\A\\B")),
          file(QStringLiteral("\\A\\x"), 1), file(QStringLiteral("\\Ax"), 1), file(QStringLiteral("\\A\\y"), 1),
          file(QStringLiteral("\\AB\\y"), 1), file(QStringLiteral("\\A\\z"), 1), file(QStringLiteral("\\A\\B\\w"), 1),
          file(QStringLiteral("\\A\\v"), 1)}},
        {"a folder's rows around a second row of its path",
         {directory(QStringLiteral("\\D")), file(QStringLiteral("\\D\\x"), 1), directory(QStringLiteral("\\D")),
          file(QStringLiteral("\\D\\y"), 1)}},
    };
    for (const auto& c : cases) {
        TempCatalogue temp;
        temp.addDisk(1, QStringLiteral("ONE"), {}, c.rows);
        // A second disk of the same paths must not link across disks.
        temp.addDisk(2, QStringLiteral("TWO"), {}, c.rows);
        EXPECT_EQ(wrongLinksIn(temp.path()), QStringList()) << c.what;
    }
}

// Many rows in many commits, folders of the disk stored while others fill:
// every row finds its folder even when it was committed long before.
TEST(FolderLinks, EntryWriterLinksAcrossCommitsAndLargeFolders)
{
    TempCatalogue temp;
    const auto cdid = temp.catalogue().addDisk(5, QStringLiteral("BIG"), {});
    ASSERT_TRUE(cdid);
    auto writer = EntryWriter::forDisk(temp.catalogue(), *cdid);
    for (int top = 0; top < 30; ++top) {
        const QString folder = QStringLiteral("\\d%1").arg(top);
        ASSERT_TRUE(writer->add(directory(folder)));
        if (top % 7 == 0) {
            ASSERT_TRUE(writer->commit());
        }
    }
    for (int top = 0; top < 30; ++top) {
        for (int i = 0; i < 40; ++i) {
            const QString folder = QStringLiteral("\\d%1").arg(top);
            ASSERT_TRUE(writer->add(i % 10 == 0 ? directory(folder + QStringLiteral("\\s%1").arg(i))
                                                 : file(folder + QStringLiteral("\\f%1").arg(i), i)));
        }
    }
    ASSERT_TRUE(writer->commit());
    ASSERT_TRUE(writer->add(file(QStringLiteral("\\d3\\s10\\late"), 1)));
    ASSERT_TRUE(writer->commit(true));
    EXPECT_EQ(wrongLinksIn(temp.path()), QStringList());
    EXPECT_EQ(childrenOf(temp.catalogue(), cdid->text(), idOf(temp.catalogue(), cdid->text(), QStringLiteral("\\d3\\s10"))),
              QStringList{QStringLiteral("late")});
}

// A rescan adds rows with its own statement; they must be linked (into new
// folders and old ones) before it commits, and nothing it removes may
// leave a row pointing at it.
TEST(FolderLinks, RescanLinksWhatItAdds)
{
    TempCatalogue temp;
    const QString cdid =
        temp.addDisk(7, QStringLiteral("R"), {},
                     {directory(QStringLiteral("\\Old")), file(QStringLiteral("\\Old\\a"), 1),
                      directory(QStringLiteral("\\Gone")), file(QStringLiteral("\\Gone\\b"), 2)});
    QString error;
    auto rescan = RescanTransaction::begin(temp.catalogue(), DiskId::fromText(cdid), &error);
    ASSERT_NE(rescan, nullptr) << error.toStdString();
    ASSERT_TRUE(rescan->loadStoredEntries());
    // The new listing, a folder's contents before the folder itself.
    for (NewEntry row : {directory(QStringLiteral("\\Old")), file(QStringLiteral("\\Old\\a"), 1),
                         file(QStringLiteral("\\Old\\new"), 3), file(QStringLiteral("\\Fresh\\Sub\\c"), 4),
                         directory(QStringLiteral("\\Fresh\\Sub")), directory(QStringLiteral("\\Fresh"))})
        rescan->compare(std::move(row));
    ASSERT_TRUE(rescan->commit(QString(), DiskOrigin{OriginKind::Folder, QStringLiteral("/x"), QString()}))
        << rescan->lastError().toStdString();
    EXPECT_EQ(wrongLinksIn(temp.path()), QStringList());
    EXPECT_EQ(childrenOf(temp.catalogue(), cdid, 0), (QStringList{QStringLiteral("Fresh/"), QStringLiteral("Old/")}));
    EXPECT_EQ(childrenOf(temp.catalogue(), cdid, idOf(temp.catalogue(), cdid, QStringLiteral("\\Old"))),
              (QStringList{QStringLiteral("a"), QStringLiteral("new")}));
}
