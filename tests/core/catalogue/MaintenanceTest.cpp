/*
 * Tests compaction and reset of a catalogue file. Each test builds a catalogue in a temporary
 * folder, runs compressCatalogue or resetCatalogue, then reopens the live file and its backup by
 * path to see which disk serials each holds. Several tests keep a second Catalogue or a raw
 * Database open on the same file. They check that another holder's writes still land in the live
 * file after maintenance, and that a held write lock makes compaction fail without changing
 * anything. The helpers read a file's raw bytes, list its serials, or dump its schema so two files
 * can be compared.
 */
#include "core/catalogue/EntryWriter.h"
#include "core/catalogue/Maintenance.h"
#include "core/catalogue/Schema.h"
#include "support/TempCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orvandel;
using orvandel::testing::file;
using orvandel::testing::TempCatalogue;

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a missing file compares equal to an
    // empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<std::int32_t> serialsIn(const QString& path)
{
    // If the file cannot be opened, an empty list comes back, so a missing backup shows as {}
    // instead of aborting the test.
    auto catalogue = Catalogue::open(path, nullptr);
    std::vector<std::int32_t> serials;
    if (!catalogue)
        return serials;
    std::vector<DiskRecord> disks;
    catalogue->disks(disks);
    for (const DiskRecord& disk : disks)
        serials.push_back(disk.serial);
    return serials;
}

// Tables, indexes and triggers with their definitions, DBinfo's rows and the
// number of rows of each table.
QStringList layoutOf(const QString& path)
{
    Database db;
    QStringList layout;
    // Opened read-only so that comparing layouts never alters either file; if the open fails, the
    // list is empty.
    if (!db.open(path, SQLITE_OPEN_READONLY))
        return layout;
    // Ordering by name makes the list independent of creation order, so two files match only when
    // they have the same objects with the same SQL text.
    Statement schema = db.prepare("SELECT name, sql FROM sqlite_master ORDER BY name");
    while (schema.step() == SQLITE_ROW)
        layout << schema.text(0) + QLatin1Char('=') + schema.text(1);
    Statement info = db.prepare("SELECT Name || '=' || Value FROM DBinfo ORDER BY Name");
    while (info.step() == SQLITE_ROW)
        layout << info.text(0);
    // One total over both tables: a catalogue with one disk and one file yields "2", while a
    // template and an emptied catalogue both yield "0".
    Statement rows = db.prepare("SELECT (SELECT COUNT(*) FROM CDs) + (SELECT COUNT(*) FROM Files)");
    if (rows.step() == SQLITE_ROW)
        layout << QString::number(rows.int64(0));
    return layout;
}

} // namespace

TEST(Compress, KeepsTheOldFileAsBackupAndOnlyTheLastBackup)
{
    TempCatalogue temp;
    temp.addDisk(7, QStringLiteral("A"), {}, {file(QStringLiteral("\\a"), 1), file(QStringLiteral("\\b"), 2)});
    // The first run has no earlier backup, so it creates one beside the catalogue.
    ASSERT_TRUE(compressCatalogue(temp.catalogue()).ok);
    EXPECT_TRUE(QFileInfo::exists(compactBackupPath(temp.path())));
    std::vector<DiskRecord> disks;
    // The same Catalogue object must still read after compaction, since the file is reworked under
    // it.
    ASSERT_TRUE(temp.catalogue().disks(disks)) << "open again after compressing";
    ASSERT_EQ(disks.size(), 1u);

    temp.addDisk(8, QStringLiteral("B"), {});
    ASSERT_TRUE(compressCatalogue(temp.catalogue()).ok);
    temp.close();
    // The second run replaced the first backup: the backup holds disk 8, which was added only
    // after the first run.
    EXPECT_EQ(serialsIn(compactBackupPath(temp.path())), (std::vector<std::int32_t>{7, 8}))
        << "the backup is the catalogue as it was before the second run";
    EXPECT_EQ(serialsIn(temp.path()), (std::vector<std::int32_t>{7, 8}));
    // No scratch file with ".previous" in its name may be left in the folder after a successful
    // run.
    EXPECT_EQ(QDir(temp.directory()).entryList(QDir::Files).filter(QStringLiteral(".previous")).size(), 0);
}

// A compaction that cannot finish must leave the catalogue under its own
// name: never only as a backup that the next run would delete.
TEST(Compress, FailureKeepsTheCatalogueAndSaysWhere)
{
    TempCatalogue temp;
    temp.addDisk(7, QStringLiteral("A"), {});
    // A directory squatting on the backup's scratch name makes the compaction fail.
    ASSERT_TRUE(QDir().mkpath(compactBackupPath(temp.path()) + QStringLiteral(".saving/x")));
    // The failure message must contain the catalogue's path so the user knows where the data still
    // is.
    const MaintenanceResult result = compressCatalogue(temp.catalogue());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(temp.path())) << result.message.toStdString();
    // A failed run must leave no backup behind, because the next run would delete it.
    EXPECT_FALSE(QFileInfo::exists(compactBackupPath(temp.path())));
    std::vector<DiskRecord> disks;
    EXPECT_TRUE(temp.catalogue().disks(disks));
    EXPECT_EQ(disks.size(), 1u);
}

// Compaction used to move the live file aside under programs that had it
// open, so what they wrote afterwards went into the backup and was lost.
TEST(Compress, WritesOfAnotherProgramHoldingTheCatalogueAreKept)
{
    TempCatalogue temp;
    const QString cdid = temp.addDisk(7, QStringLiteral("A"), {}, {file(QStringLiteral("\\a"), 1)});
    // A second handle on the same file stands in for another program holding the catalogue.
    auto other = Catalogue::open(temp.path(), nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->addDisk(8, QStringLiteral("B"), {}).has_value()) << "written before the compaction";

    const MaintenanceResult result = compressCatalogue(temp.catalogue());
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // After compaction, this handle must still be able to update and insert rows, and those writes
    // must reach the live file.
    EXPECT_TRUE(other->setCustomLabel(DiskId::fromText(cdid), QStringLiteral("CHANGED"))) << "the other program keeps working";
    EXPECT_TRUE(other->addDisk(9, QStringLiteral("C"), {}).has_value());
    // The other handle is released before reading through temp, so its writes are no longer
    // pending when they are checked.
    other.reset();
    EXPECT_EQ(temp.catalogue().labels(DiskId::fromText(cdid))->first, QStringLiteral("CHANGED"));
    temp.close();
    EXPECT_EQ(serialsIn(temp.path()), (std::vector<std::int32_t>{7, 8, 9}));
    // The backup must hold exactly what existed at compaction time (7 and 8), not disk 9, which
    // was written later.
    EXPECT_EQ(serialsIn(compactBackupPath(temp.path())), (std::vector<std::int32_t>{7, 8}))
        << "the backup is the catalogue as the compaction found it";
}

// A compaction that cannot get the catalogue to itself must say so and
// change nothing; the other program's transaction then lands as usual.
TEST(Compress, CatalogueLockedByAnotherWriterFailsAndLosesNothing)
{
    TempCatalogue temp;
    temp.addDisk(7, QStringLiteral("A"), {});
    auto other = Catalogue::open(temp.path(), nullptr);
    ASSERT_NE(other, nullptr);
    Database writer;
    ASSERT_TRUE(writer.open(temp.path(), SQLITE_OPEN_READWRITE));
    // BEGIN IMMEDIATE takes SQLite's write lock and keeps it until COMMIT, so the compaction below
    // meets a locked file.
    ASSERT_TRUE(writer.exec("BEGIN IMMEDIATE; INSERT INTO CDs (CDSerial, CDLabel) VALUES (8, 'B');"));

    const MaintenanceResult result = compressCatalogue(temp.catalogue());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QLatin1String("locked"))) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(temp.path())) << result.message.toStdString();
    // Committing only after the failed compaction shows that the pending row 8 survives, giving
    // serials 7 and 8 at the end.
    ASSERT_TRUE(writer.exec("COMMIT"));
    writer.close();
    other.reset();
    temp.close();
    EXPECT_EQ(serialsIn(temp.path()), (std::vector<std::int32_t>{7, 8}));
}

// Reset used to put a new file in place of the one other programs held, so
// their later writes went into the old file and vanished.
TEST(Reset, AnotherProgramsLaterWritesLandInTheEmptyCatalogue)
{
    TempCatalogue temp;
    temp.addDisk(7, QStringLiteral("A"), {}, {file(QStringLiteral("\\a"), 1)});
    auto other = Catalogue::open(temp.path(), nullptr);
    ASSERT_NE(other, nullptr);

    // With no template path given, reset builds the empty catalogue itself.
    const MaintenanceResult result = resetCatalogue(temp.catalogue(), QString());
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    std::vector<DiskRecord> seen;
    ASSERT_TRUE(other->disks(seen));
    // The other handle sees the emptied catalogue without reopening the file.
    EXPECT_TRUE(seen.empty()) << "the other program sees the empty catalogue at once";
    const auto cdid = other->addDisk(9, QStringLiteral("B"), {});
    ASSERT_TRUE(cdid.has_value());
    // Entries written and committed through this handle must end up in the live file, not in the
    // backup.
    auto writer = EntryWriter::forDisk(*other, *cdid);
    ASSERT_TRUE(writer->add(file(QStringLiteral("\\b"), 2)));
    ASSERT_TRUE(writer->commit());
    writer.reset();
    other.reset();
    temp.close();
    EXPECT_EQ(serialsIn(temp.path()), std::vector<std::int32_t>{9});
    EXPECT_EQ(serialsIn(resetBackupPath(temp.path())), std::vector<std::int32_t>{7});
    // The live file must pass the soundness check after being emptied and then written by another
    // handle.
    EXPECT_TRUE(Catalogue::isSoundFile(temp.path()));
}

// A catalogue whose pages are larger than the template's can only take an
// empty catalogue of its own page size.
TEST(Reset, CatalogueWithAnotherPageSizeIsEmptiedToo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.mdb"));
    {
        // The database is scoped so it is closed before Catalogue opens the same path.
        Database db;
        ASSERT_TRUE(db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
        // The page size is set before createSchema makes any table, because SQLite fixes a file's
        // page size once it has content.
        ASSERT_TRUE(db.exec("PRAGMA page_size = 8192"));
        ASSERT_TRUE(createSchema(db));
    }
    const QString templatePath = dir.filePath(QStringLiteral("archive.temp"));
    // The template is created with the library's default page size, which differs from the
    // catalogue's 8192.
    ASSERT_TRUE(Catalogue::createEmpty(templatePath, nullptr));
    auto catalogue = Catalogue::open(path, nullptr);
    ASSERT_NE(catalogue, nullptr);
    ASSERT_TRUE(catalogue->addDisk(7, QStringLiteral("A"), {}).has_value());

    const MaintenanceResult result = resetCatalogue(*catalogue, templatePath);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    std::vector<DiskRecord> disks;
    EXPECT_TRUE(catalogue->disks(disks));
    EXPECT_TRUE(disks.empty());
    // Serial 7 can be added again, which shows the old row is gone and not merely hidden.
    EXPECT_TRUE(catalogue->addDisk(7, QStringLiteral("again"), {}).has_value());
}

TEST(Reset, KeepsTheOldCatalogueAndStartsFromTheTemplate)
{
    TempCatalogue temp;
    temp.addDisk(7, QStringLiteral("A"), {}, {file(QStringLiteral("\\a"), 1)});
    const QString templatePath = temp.directory() + QStringLiteral("/archive.temp");
    ASSERT_TRUE(Catalogue::createEmpty(templatePath, nullptr));
    // The template's bytes are captured before the reset so they can be compared afterwards.
    const QByteArray templateBytes = contentsOf(templatePath);

    const MaintenanceResult result = resetCatalogue(temp.catalogue(), templatePath);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    std::vector<DiskRecord> disks;
    EXPECT_TRUE(temp.catalogue().disks(disks));
    EXPECT_TRUE(disks.empty());
    temp.close();
    EXPECT_EQ(contentsOf(templatePath), templateBytes) << "the template is never changed";
    // Same tables, indexes, DBinfo rows and row count as the template.
    EXPECT_EQ(layoutOf(temp.path()), layoutOf(templatePath)) << "the new catalogue is the template's copy";
    EXPECT_EQ(serialsIn(resetBackupPath(temp.path())), std::vector<std::int32_t>{7});
}

TEST(Reset, MissingTemplateIsReplacedByTheSchema)
{
    TempCatalogue temp;
    temp.addDisk(7, QStringLiteral("A"), {});
    // No file exists at this path, so reset must fall back to building the schema itself.
    const MaintenanceResult result = resetCatalogue(temp.catalogue(), temp.directory() + QStringLiteral("/none"));
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // Re-adding serial 7 succeeds only if the emptied catalogue has working tables.
    EXPECT_TRUE(temp.catalogue().addDisk(7, QStringLiteral("again"), {}).has_value());
    temp.close();
    EXPECT_EQ(serialsIn(resetBackupPath(temp.path())), std::vector<std::int32_t>{7});
}

TEST(Reset, ASecondResetReplacesTheBackup)
{
    TempCatalogue temp;
    temp.addDisk(1, QStringLiteral("A"), {});
    ASSERT_TRUE(resetCatalogue(temp.catalogue(), QString()).ok);
    temp.addDisk(2, QStringLiteral("B"), {});
    ASSERT_TRUE(resetCatalogue(temp.catalogue(), QString()).ok);
    temp.close();
    // The backup holds only disk 2, so the second reset overwrote the first reset's backup, which
    // held disk 1.
    EXPECT_EQ(serialsIn(resetBackupPath(temp.path())), std::vector<std::int32_t>{2});
}

// Every catalogue's reset backup was archive.reset, so resetting one of two
// catalogues in a folder overwrote the backup of the other.
TEST(Reset, BackupIsNamedAfterTheCatalogue)
{
    QTemporaryDir dir;
    const QString named = dir.filePath(QStringLiteral("c3.mdb"));
    const QString standard = dir.filePath(QStringLiteral("archive.mdb"));
    // The standard catalogue is reset first; if the named catalogue's reset wrote to
    // archive.reset, the check on serial 1 below would fail.
    for (const auto& [path, serial] : {std::pair{standard, 1}, std::pair{named, 3}}) {
        ASSERT_TRUE(Catalogue::createEmpty(path, nullptr));
        auto catalogue = Catalogue::open(path, nullptr);
        ASSERT_NE(catalogue, nullptr);
        ASSERT_TRUE(catalogue->addDisk(serial, QStringLiteral("A"), {}).has_value());
        const MaintenanceResult result = resetCatalogue(*catalogue, QString());
        ASSERT_TRUE(result.ok) << result.message.toStdString();
    }

    // A catalogue that is not named archive.mdb gets ".reset" appended to its full file name,
    // while archive.mdb maps to archive.reset.
    EXPECT_EQ(resetBackupPath(named), dir.filePath(QStringLiteral("c3.mdb.reset")));
    EXPECT_EQ(resetBackupPath(standard), dir.filePath(QStringLiteral("archive.reset")));
    EXPECT_EQ(serialsIn(dir.filePath(QStringLiteral("c3.mdb.reset"))), std::vector<std::int32_t>{3});
    EXPECT_EQ(serialsIn(dir.filePath(QStringLiteral("archive.reset"))), std::vector<std::int32_t>{1})
        << "the default catalogue keeps its backup's old name, and the other reset left it alone";
}
