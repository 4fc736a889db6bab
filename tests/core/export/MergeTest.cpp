// Disks of another catalogue file copied in by serial, one transaction per
// disk, with the other file only read; files that are not catalogues refused.

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/EntryWriter.h"
#include "core/catalogue/NameSearch.h"
#include "core/catalogue/Schema.h"
#include "core/export/CatalogueMerge.h"
#include "support/FolderLinks.h"
#include "support/TempCatalogue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <memory>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// Returns an empty array when the path cannot be opened, as for a missing file or a folder. Before
// and after then compare equal without any read. Otherwise any changed byte changes the SHA-256.
QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Reads in stored order, so rows copied by a merge can be compared in the order they were written.
// A null cursor, as for an unknown CDID, gives an empty vector.
std::vector<EntryRecord> rowsOf(Catalogue& catalogue, const QString& cdid)
{
    std::vector<EntryRecord> rows;
    auto cursor = catalogue.diskEntries(DiskId::fromText(cdid), Catalogue::EntryOrder::AsStored);
    EntryRecord row;
    while (cursor && cursor->next(row))
        rows.push_back(row);
    return rows;
}

// The rows without what the engine hands out (ID and CDID).
QStringList described(const std::vector<EntryRecord>& rows)
{
    QStringList lines;
    for (const EntryRecord& row : rows)
        lines << QStringLiteral("%1|%2|%3|%4|%5").arg(row.fullPath, row.name, row.date).arg(static_cast<int>(row.type)).arg(row.size);
    return lines;
}

// Gives one folder \tag and files named <f"i'>.bin with sizes i*1000 and one fixed date text. A
// disk made from this therefore holds files + 1 entries: for example, 50 files give 51.
std::vector<NewEntry> someEntries(const QString& tag, int files)
{
    std::vector<NewEntry> entries{directory(QStringLiteral("\\") + tag)};
    for (int i = 0; i < files; ++i)
        entries.push_back(file(QStringLiteral("\\%1\\<f\"%2'>.bin").arg(tag).arg(i), i * 1000, QStringLiteral("3/4/2005 1:02:03 PM")));
    return entries;
}

// Returns an empty string when no disk has the serial. The lookup itself must succeed.
QString cdidOfSerial(Catalogue& catalogue, std::int32_t serial)
{
    std::optional<DiskRecord> found;
    EXPECT_TRUE(catalogue.diskWithSerial(serial, found));
    return found ? found->cdid.text() : QString();
}

} // namespace

// Here holds serial 20 with four entries. The other file holds 10 (51 entries), another 20, -30 (3
// entries) and 40, which has no entries and is marked incomplete.
TEST(Merge, CopiesNewDisksSkipsKnownSerialsAndNeverWritesTheOtherFile)
{
    TempCatalogue here;
    here.addDisk(20, QStringLiteral("HERE"), QStringLiteral("kept"), someEntries(QStringLiteral("mine"), 3));
    TempCatalogue other;
    other.addDisk(10, QStringLiteral("NEW"), QStringLiteral("lap,top"), someEntries(QStringLiteral("new"), 50));
    other.addDisk(20, QStringLiteral("SAME SERIAL"), QStringLiteral("other"), someEntries(QStringLiteral("dup"), 5));
    other.addDisk(-30, QStringLiteral("NEGATIVE"), QString(), someEntries(QStringLiteral("neg"), 2));
    ASSERT_TRUE(other.catalogue().addDisk(40, QStringLiteral("PARTIAL"), QString(), false));
    // The rows are read before the other file is closed, so the expected copy comes from the same
    // data the merge will read.
    const std::vector<EntryRecord> newRows = rowsOf(other.catalogue(), cdidOfSerial(other.catalogue(), 10));
    // The file is closed first so that its digest covers everything it holds and no later write by
    // this test can move it.
    other.close();
    const QByteArray before = digest(other.path());
    // Hidden files are listed too, so a -wal or -shm created by reading would show up.
    const QStringList besideBefore = QDir(other.directory()).entryList(QDir::Files | QDir::Hidden);

    const MergeResult result = mergeCatalogue(here.catalogue(), other.path());
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(digest(other.path()), before);
    // Reading left no journal files beside it either.
    EXPECT_EQ(QDir(other.directory()).entryList(QDir::Files | QDir::Hidden), besideBefore);

    // Serials 10, -30 and 40 are new and 20 is known. The added disks come back ordered by serial:
    // -30, 10, 40. That is why added[1] is serial 10 with its 51 entries.
    ASSERT_EQ(result.added.size(), 3u);
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].disk.label, QStringLiteral("SAME SERIAL"));
    EXPECT_EQ(result.added[0].disk.serial, -30);
    EXPECT_EQ(result.added[1].entries, 51);

    std::vector<DiskRecord> disks;
    ASSERT_TRUE(here.catalogue().disks(disks));
    ASSERT_EQ(disks.size(), 4u);
    // The disk already here is untouched by the other file's disk of its serial.
    const auto kept = std::find_if(disks.begin(), disks.end(), [](const DiskRecord& d) { return d.serial == 20; });
    EXPECT_EQ(kept->label, QStringLiteral("HERE"));
    EXPECT_EQ(kept->customLabel, QStringLiteral("kept"));
    // Four rows: the "mine" folder and its three files, none from the other file's serial 20.
    EXPECT_EQ(rowsOf(here.catalogue(), kept->cdid.text()).size(), 4u);

    const QString merged = cdidOfSerial(here.catalogue(), 10);
    EXPECT_EQ(merged, result.added[1].newCdid);
    // labels returns the custom label first, then the disk's own label.
    EXPECT_EQ(here.catalogue().labels(DiskId::fromText(merged)), std::make_pair(QStringLiteral("lap,top"), QStringLiteral("NEW")));
    // IDs and CDIDs are new here, so only paths, names, dates, types and sizes are compared.
    EXPECT_EQ(described(rowsOf(here.catalogue(), merged)), described(newRows));
    const auto partial = std::find_if(disks.begin(), disks.end(), [](const DiskRecord& d) { return d.serial == 40; });
    // Serial 40 was added with its complete flag false, and the copy keeps it false.
    EXPECT_FALSE(partial->complete);

    // The copied names are searchable at once.
    int found = 0;
    // Only serial 10 has a file 49, since here's own disk has files 0 to 2. Exactly one hit, on
    // the merged disk, shows the copied names are already indexed for search.
    EXPECT_TRUE(searchNames(here.catalogue(), QStringLiteral("f\"49"), [&](const SearchHit& hit) {
        EXPECT_EQ(hit.disk.cdid.text(), merged);
        ++found;
    }));
    EXPECT_EQ(found, 1);

    // A second merge has nothing left to copy.
    const MergeResult again = mergeCatalogue(here.catalogue(), other.path());
    EXPECT_TRUE(again.ok);
    EXPECT_TRUE(again.added.empty());
    EXPECT_EQ(again.skipped.size(), 4u);
    EXPECT_EQ(digest(other.path()), before);
}

// The other catalogue stays open, so the merge must read rows that may not have reached the main
// file yet.
TEST(Merge, ReadsACatalogueAnotherProgramHasOpen)
{
    TempCatalogue here;
    TempCatalogue other;
    other.addDisk(8, QStringLiteral("OPEN"), QString(), someEntries(QStringLiteral("o"), 3));
    // Still open: its last rows may sit in its journal only.
    const MergeResult result = mergeCatalogue(here.catalogue(), other.path());
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    ASSERT_EQ(result.added.size(), 1u);
    // Four entries: the folder "o" and its three files.
    EXPECT_EQ(result.added[0].entries, 4);
}

TEST(Merge, RefusesFilesThatAreNoCatalogueAndChangesNothing)
{
    TempCatalogue here;
    here.addDisk(1, QStringLiteral("ONE"), QString(), someEntries(QStringLiteral("one"), 2));
    const QString dir = here.directory();

    // A text file given the catalogue's extension must be refused as not a catalogue.
    const QString text = dir + QStringLiteral("/notes.mdb");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("just some text, not a database at all\n");
    }
    // A real SQLite database with a CDs table but not the catalogue's layout.
    const QString foreign = dir + QStringLiteral("/foreign.mdb");
    {
        Database db;
        ASSERT_TRUE(db.open(foreign, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
        ASSERT_TRUE(db.exec("CREATE TABLE CDs (CDID INTEGER PRIMARY KEY, CDSerial INTEGER); INSERT INTO CDs VALUES (1, 5);"));
    }
    const QString newer = dir + QStringLiteral("/newer.mdb");
    const QString damaged = dir + QStringLiteral("/damaged.mdb");
    // Three thousand long names spread the Files rows over many pages, so damaging one page hits
    // entry data rather than only the header.
    for (const QString& path : {newer, damaged}) {
        std::vector<NewEntry> many;
        for (int i = 0; i < 3000; ++i)
            many.push_back(file(QStringLiteral("\\file number %1 with a long name to fill pages").arg(i), i));
        QString error;
        auto catalogue = Catalogue::openOrCreate(path, QString(), &error);
        ASSERT_TRUE(catalogue) << error.toStdString();
        const auto cdid = catalogue->addDisk(99, QStringLiteral("X"), QString());
        auto writer = EntryWriter::forDisk(*catalogue, *cdid);
        for (const NewEntry& entry : many)
            writer->add(entry);
        writer->commit(true);
    }
    {
        Database db;
        ASSERT_TRUE(db.open(newer, SQLITE_OPEN_READWRITE));
        // Raising the schema version and checkpointing writes the change into the main file, where
        // a reader opening it sees it.
        ASSERT_TRUE(db.exec("UPDATE DBinfo SET Value = '99' WHERE Name = 'SchemaVersion'; PRAGMA wal_checkpoint(TRUNCATE);"));
    }
    ASSERT_TRUE(damageAPageOfFiles(damaged));

    struct Case {
        QString path;
        const char* says;
    };
    // Each case names the text its message must contain. Merging here's own file must be refused
    // as in use.
    const Case cases[] = {
        {dir + QStringLiteral("/missing.mdb"), "no such file"},
        {dir, "not a file"},
        {text, "not a catalogue"},
        {foreign, "not an Orvandel catalogue"},
        {newer, "newer version"},
        {damaged, "damaged"},
        {here.path(), "catalogue in use"},
    };
    for (const Case& c : cases) {
        const QByteArray before = digest(c.path);
        const MergeResult result = mergeCatalogue(here.catalogue(), c.path);
        EXPECT_FALSE(result.ok) << c.says;
        EXPECT_TRUE(result.message.contains(QLatin1String(c.says))) << result.message.toStdString();
        EXPECT_TRUE(result.added.empty());
        // Here's own file is left out of the digest check, because here has it open and may write
        // to it.
        if (c.path != here.path()) {
            EXPECT_EQ(digest(c.path), before) << c.says;
        }
        std::vector<DiskRecord> disks;
        ASSERT_TRUE(here.catalogue().disks(disks));
        // Each refusal must leave here with only its own disk.
        EXPECT_EQ(disks.size(), 1u) << c.says;
    }
}

TEST(Merge, ReadsAnOlderLayoutAndLeavesColumnsOnlyTheOtherHas)
{
    TempCatalogue here;
    const QString dir = here.directory();

    // A first-version file: no CDs.Complete, sizes stored as text.
    const QString old = dir + QStringLiteral("/old.mdb");
    {
        Database db;
        ASSERT_TRUE(db.open(old, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
        ASSERT_TRUE(db.exec(R"sql(
            CREATE TABLE CDs (CDID INTEGER PRIMARY KEY AUTOINCREMENT, CDSerial INTEGER NOT NULL UNIQUE,
                              CDLabel TEXT NOT NULL DEFAULT '', CustomLable TEXT NOT NULL DEFAULT '');
            CREATE TABLE Files (ID INTEGER PRIMARY KEY AUTOINCREMENT, CDID INTEGER NOT NULL, Name TEXT NOT NULL,
                                Date TEXT NOT NULL DEFAULT '', FullPath TEXT NOT NULL, Type INTEGER NOT NULL,
                                Size INTEGER NOT NULL DEFAULT 0);
            CREATE TABLE DBinfo (Name TEXT PRIMARY KEY, Value TEXT);
            INSERT INTO DBinfo VALUES ('SchemaVersion', '1');
            INSERT INTO CDs (CDID, CDSerial, CDLabel, CustomLable) VALUES (7, 123, 'OLD', 'from before');
            INSERT INTO Files (CDID, Name, Date, FullPath, Type, Size) VALUES
                (7, 'dir', '1/1/2001', '\dir', 0, 0), (7, 'big.iso', '1/1/2001', '\dir\big.iso', 1, '4700000000');
        )sql"));
    }
    // A file with a column and a table this program does not know.
    const QString wider = dir + QStringLiteral("/wider.mdb");
    {
        QString error;
        auto catalogue = Catalogue::openOrCreate(wider, QString(), &error);
        ASSERT_TRUE(catalogue) << error.toStdString();
        ASSERT_TRUE(catalogue->addDisk(456, QStringLiteral("WIDE"), QString()));
        ASSERT_TRUE(CatalogueConnection::of(*catalogue).exec(
            "ALTER TABLE CDs ADD COLUMN Origin TEXT DEFAULT 'elsewhere'; CREATE TABLE Extra (x); "
            "ALTER TABLE Files ADD COLUMN Hash TEXT;"));
    }

    // Each file adds one disk and stays unchanged.
    for (const QString& path : {old, wider}) {
        const QByteArray before = digest(path);
        const MergeResult result = mergeCatalogue(here.catalogue(), path);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        EXPECT_EQ(result.added.size(), 1u);
        EXPECT_EQ(digest(path), before);
    }
    const QString cdid = cdidOfSerial(here.catalogue(), 123);
    // The pair is again custom label first. "from before" comes from the old file's CustomLable
    // column.
    EXPECT_EQ(here.catalogue().labels(DiskId::fromText(cdid)), std::make_pair(QStringLiteral("from before"), QStringLiteral("OLD")));
    const std::vector<EntryRecord> rows = rowsOf(here.catalogue(), cdid);
    ASSERT_EQ(rows.size(), 2u);
    // In stored order the folder comes first, so rows[1] is big.iso, with its size read as the
    // whole number 4700000000.
    EXPECT_EQ(rows[1].size, 4700000000LL);
    std::vector<DiskRecord> disks;
    ASSERT_TRUE(here.catalogue().disks(disks));
    // The old file has no Complete column, yet every disk here, its copy included, is marked
    // complete.
    for (const DiskRecord& disk : disks)
        EXPECT_TRUE(disk.complete);
}

TEST(Merge, ADiskThatFailsHalfwayLeavesNoPartOfItself)
{
    TempCatalogue here;
    TempCatalogue other;
    other.addDisk(1, QStringLiteral("FIRST"), QString(), someEntries(QStringLiteral("a"), 10));
    std::vector<NewEntry> second = someEntries(QStringLiteral("b"), 10);
    second.push_back(file(QStringLiteral("\\b\\boom"), 1));
    second.push_back(file(QStringLiteral("\\b\\after"), 1));
    other.addDisk(2, QStringLiteral("SECOND"), QString(), second);
    other.close();
    // The copy of one row is refused here, as a full disk or an I/O error would refuse it.
    ASSERT_TRUE(CatalogueConnection::of(here.catalogue()).exec(
        "CREATE TRIGGER NoBoom BEFORE INSERT ON Files WHEN NEW.Name = 'boom' BEGIN SELECT RAISE(ABORT, 'no room'); END;"));

    const MergeResult result = mergeCatalogue(here.catalogue(), other.path());
    EXPECT_FALSE(result.ok);
    // The message names the failing disk and carries the trigger's own text.
    EXPECT_TRUE(result.message.contains(QStringLiteral("SECOND"))) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QStringLiteral("no room"))) << result.message.toStdString();
    // FIRST was copied in its own transaction before SECOND failed, so it stays.
    ASSERT_EQ(result.added.size(), 1u);

    std::vector<DiskRecord> disks;
    ASSERT_TRUE(here.catalogue().disks(disks));
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_EQ(disks[0].label, QStringLiteral("FIRST"));
    Statement count = CatalogueConnection::of(here.catalogue()).prepare("SELECT COUNT(*) FROM Files");
    ASSERT_EQ(count.step(), SQLITE_ROW);
    // Eleven rows are FIRST's folder and ten files. None of SECOND's eleven rows written before
    // boom remain.
    EXPECT_EQ(count.int64(0), 11);
}

TEST(Merge, CliListsAddedAndSkippedDisks)
{
    TempCatalogue here;
    here.addDisk(5, QStringLiteral("FIVE"), QString());
    TempCatalogue other;
    other.addDisk(5, QStringLiteral("FIVE AGAIN"), QString());
    other.addDisk(6, QStringLiteral("SIX"), QStringLiteral("c"), someEntries(QStringLiteral("s"), 4));
    // Both catalogues are closed so that the separate CLI process can open them.
    here.close();
    other.close();
    const QByteArray before = digest(other.path());

    // The CLI is started from the build's binary folder with here as its archive. The two-minute
    // wait covers a slow start.
    const auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli"),
                      QStringList{QStringLiteral("--archive"), here.path()} + arguments);
        process.waitForFinished(120000);
        return std::make_pair(process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()));
    };
    const auto [exit, out] = run({QStringLiteral("merge"), other.path()});
    EXPECT_EQ(exit, 0);
    // An added disk's line carries serial, label, custom label and entry count (4 files plus the
    // folder = 5). A skipped disk's line starts with "-" and ends with "Already included!".
    EXPECT_TRUE(out.contains(QStringLiteral("\t6\tSIX\tc\t5\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("-\t5\tFIVE AGAIN\t\tAlready included!\n"))) << out.toStdString();
    EXPECT_EQ(digest(other.path()), before);

    const auto [again, json] = run({QStringLiteral("--json"), QStringLiteral("merge"), other.path()});
    // In this run nothing is added, and the exit code is 1, not 0. Both disks are listed as
    // skipped in the JSON.
    EXPECT_EQ(again, 1);
    const QJsonObject document = QJsonDocument::fromJson(json.toUtf8()).object();
    EXPECT_TRUE(document[QStringLiteral("added")].toArray().isEmpty());
    EXPECT_EQ(document[QStringLiteral("skipped")].toArray().size(), 2);
}

// Copied rows get new keys here, so links copied as they were would name
// other rows; each copied disk must be linked to its own rows, whether the
// other file has links (this version) or not (the previous one).
TEST(Merge, CopiedEntriesAreLinkedToTheirFoldersHere)
{
    TempCatalogue here;
    // The disk here gets keys of its own first, so the copied rows cannot receive the same IDs
    // they had in the other file.
    here.addDisk(20, QStringLiteral("HERE"), {}, someEntries(QStringLiteral("mine"), 7));
    TempCatalogue other;
    other.addDisk(10, QStringLiteral("NEW"), {},
                  {directory(QStringLiteral("\\A")), directory(QStringLiteral("\\A\\B")),
                   file(QStringLiteral("\\A\\B\\deep"), 1), file(QStringLiteral("\\A\\flat"), 2),
                   file(QStringLiteral("\\top"), 3)});
    other.close();
    ASSERT_TRUE(mergeCatalogue(here.catalogue(), other.path()).ok);
    // This file comes from the test fixtures folder and is expected to add two disks.
    const MergeResult older = mergeCatalogue(here.catalogue(), QStringLiteral(ORVANDEL_FIXTURES "/version3.mdb"));
    ASSERT_TRUE(older.ok) << older.message.toStdString();
    ASSERT_EQ(older.added.size(), 2u);
    // An empty list means every copied entry names its right folder.
    EXPECT_EQ(wrongFolderLinks(CatalogueConnection::of(here.catalogue())), QStringList());
    std::vector<FolderEntry> top;
    // Parent 0 lists the top level: \A and \top, with \A first and marked as having children.
    ASSERT_TRUE(here.catalogue().folderEntries(DiskId::fromText(cdidOfSerial(here.catalogue(), 10)), 0, top));
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].entry.name, QStringLiteral("A"));
    EXPECT_TRUE(top[0].hasChildren);
}

namespace {

// A closed catalogue of two disks, serial 1 ("GOOD") and serial 2 ("BAD"),
// changed by sql: each case spoils the second or the file's layout.
QString catalogueChangedBy(const QString& dir, const QString& name, const char* sql)
{
    // The path is returned even when creating the catalogue fails, so the caller's expectations
    // then fail on the file.
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".mdb");
    {
        QString error;
        auto catalogue = Catalogue::openOrCreate(path, QString(), &error);
        EXPECT_TRUE(catalogue) << error.toStdString();
        if (!catalogue)
            return path;
        // Each disk holds its folder and three files: four entries each.
        for (const auto& [serial, label] : {std::pair{1, "GOOD"}, std::pair{2, "BAD"}}) {
            const auto cdid = catalogue->addDisk(serial, QString::fromLatin1(label), QString());
            // The catalogue is written in its own scope and closed before the raw connection below
            // opens the file.
            auto writer = EntryWriter::forDisk(*catalogue, *cdid);
            for (const NewEntry& entry : someEntries(QString::fromLatin1(label), 3))
                writer->add(entry);
            writer->commit(true);
        }
    }
    Database db;
    EXPECT_TRUE(db.open(path, SQLITE_OPEN_READWRITE));
    EXPECT_TRUE(db.exec(sql)) << name.toStdString() << ": " << db.errorMessage().toStdString();
    // The checkpoint moves the change into the main file, so the digest and the merge both see one
    // file.
    EXPECT_TRUE(db.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    return path;
}

std::int64_t rowCount(Catalogue& catalogue, const char* sql)
{
    Statement count = CatalogueConnection::of(catalogue).prepare(sql);
    // -1 marks a statement that gave no row, which a count of 0 cannot be confused with.
    return count.step() == SQLITE_ROW ? count.int64(0) : -1;
}

} // namespace

// Merge read CDs and Files with whatever the other file declared under those
// names: a view over an endless recursive query ran for ever, and a view or
// a computed column put the results of functions (a 100 MB label) into this
// catalogue. Only ordinary tables of a catalogue's columns and types are read.
TEST(Merge, RefusesTablesThatAreNotPlainCatalogueTables)
{
    TempCatalogue here;
    struct Case {
        const char* name;
        const char* sql;
        const char* says;
    };
    const Case cases[] = {
        {"endless", R"sql(DROP TABLE CDs; CREATE VIEW CDs AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)
                          SELECT i AS CDID, i AS CDSerial, '' AS CDLabel, '' AS CustomLable, 1 AS Complete FROM n;)sql",
         "CDs is a view"},
        {"functions", R"sql(DROP TABLE CDs; CREATE VIEW CDs AS SELECT 1 AS CDID, 77 AS CDSerial, sqlite_version() AS CDLabel,
                            printf('%.*c', 100000000, 'x') AS CustomLable, 1 AS Complete;)sql",
         "CDs is a view"},
        {"filesView", "ALTER TABLE Files RENAME TO Stored; CREATE VIEW Files AS SELECT * FROM Stored;", "Files is a view"},
        {"virtual", "DROP TABLE CDs; CREATE VIRTUAL TABLE CDs USING fts5(CDID, CDSerial, CDLabel, CustomLable, Complete);",
         "CDs is a virtual table"},
        {"computed", R"sql(DROP TABLE CDs; CREATE TABLE CDs (CDID INTEGER PRIMARY KEY, CDSerial INTEGER NOT NULL,
                           CDLabel TEXT NOT NULL DEFAULT '', Complete INTEGER NOT NULL DEFAULT 1,
                           CustomLable TEXT GENERATED ALWAYS AS (printf('%.*c', 100000000, 'x')) VIRTUAL);
                           INSERT INTO CDs (CDID, CDSerial) VALUES (1, 5);)sql",
         "CDs.CustomLable is computed"},
        {"declared", R"sql(DROP TABLE CDs; CREATE TABLE CDs (CDID INTEGER PRIMARY KEY, CDSerial TEXT NOT NULL,
                           CDLabel TEXT, CustomLable TEXT, Complete INTEGER); INSERT INTO CDs VALUES (1, 'one', '', '', 1);)sql",
         "CDs.CDSerial is declared TEXT, not INTEGER"},
        {"noFiles", "DROP TABLE Files;", "no table Files"},
        {"noId", "ALTER TABLE Files RENAME COLUMN ID TO Key;", "no Files.ID"},
        {"withoutRowid", R"sql(DROP TABLE CDs; CREATE TABLE CDs (CDID INTEGER PRIMARY KEY, CDSerial INTEGER NOT NULL,
                               CDLabel TEXT, CustomLable TEXT, Complete INTEGER) WITHOUT ROWID;)sql",
         "CDs is a table without rowid"},
        // A serial is read to put the disks in order: one too long to read stops the file.
        {"hugeSerial", "UPDATE CDs SET CDSerial = printf('%.*c', 2000000, 'x') WHERE CDSerial = 2;",
         "longer than 1048576 bytes"},
    };
    // One here serves every case. A count of 0 disks shows that each case refuses the whole file,
    // GOOD disk included.
    for (const Case& c : cases) {
        const QString path = catalogueChangedBy(here.directory(), QString::fromLatin1(c.name), c.sql);
        const QByteArray before = digest(path);
        const MergeResult result = mergeCatalogue(here.catalogue(), path);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_TRUE(result.message.contains(QLatin1String(c.says))) << c.name << ": " << result.message.toStdString();
        EXPECT_TRUE(result.added.empty()) << c.name;
        // Here starts empty, so any disk copied before a refusal would show in this count.
        EXPECT_EQ(rowCount(here.catalogue(), "SELECT COUNT(*) FROM CDs"), 0) << c.name;
        EXPECT_EQ(digest(path), before) << c.name;
    }
}

// Merge copied values as they stood: a serial of 2^32+1111 was checked as
// 1111 and stored raw (two disks of one serial), a text serial became 0 and
// the next merge failed with the engine's "UNIQUE constraint failed", and
// blob labels, negative sizes, unknown types and doubled keys all went in.
TEST(Merge, RefusesADiskWithValuesNoCatalogueHoldsAndCopiesTheOthers)
{
    struct Case {
        const char* name;
        const char* sql;
        const char* says;
    };
    const Case cases[] = {
        {"wideSerial", "UPDATE CDs SET CDSerial = 4294968407 WHERE CDSerial = 2;", "serial 4294968407 is not one"},
        {"textSerial", "UPDATE CDs SET CDSerial = 'two' WHERE CDSerial = 2;", "CDSerial is text, not a whole number"},
        {"zeroSerial", "UPDATE CDs SET CDSerial = 0 WHERE CDSerial = 2;", "serial 0 is not one"},
        {"blobLabel", "UPDATE CDs SET CDLabel = x'00ff' WHERE CDSerial = 2;", "CDLabel is bytes, not text"},
        {"longLabel", "UPDATE CDs SET CustomLable = printf('%.*c', 5000, 'x') WHERE CDSerial = 2;",
         "CustomLable is 5000 bytes long"},
        {"hugeLabel", "UPDATE CDs SET CustomLable = printf('%.*c', 2000000, 'x') WHERE CDSerial = 2;",
         "a value longer than 1048576 bytes"},
        {"hugeName", "UPDATE Files SET Name = printf('%.*c', 2000000, 'x') WHERE FullPath = '\\BAD';",
         "an entry holds a value longer than 1048576 bytes"},
        {"notUtf8", "UPDATE CDs SET CDLabel = CAST(x'41ff42' AS TEXT) WHERE CDSerial = 2;", "not text in UTF-8"},
        {"textComplete", "UPDATE CDs SET Complete = 'yes' WHERE CDSerial = 2;", "Complete is text"},
        {"twoComplete", "UPDATE CDs SET Complete = 2 WHERE CDSerial = 2;", "Complete is 2"},
        {"negativeSize", "UPDATE Files SET Size = -5 WHERE Name = '<f\"1''>.bin' AND FullPath LIKE '\\BAD\\%';",
         "the size -5"},
        {"textSize", "UPDATE Files SET Size = '12abc' WHERE FullPath LIKE '\\BAD\\%' AND Type = 1;", "Size is text"},
        {"folderSize", "UPDATE Files SET Size = 7 WHERE FullPath = '\\BAD';", "a folder has the size 7"},
        {"unknownType", "UPDATE Files SET Type = 7 WHERE FullPath = '\\BAD';", "unknown type 7"},
        {"blobName", "UPDATE Files SET Name = x'41' WHERE FullPath = '\\BAD';", "Name is bytes"},
        {"slashName", "UPDATE Files SET Name = 'a\\b', FullPath = '\\a\\b' WHERE FullPath = '\\BAD';", "which no entry can have"},
        {"noLeading", "UPDATE Files SET FullPath = 'BAD' WHERE FullPath = '\\BAD';", "is not a path of its entry"},
        {"emptyPart", "UPDATE Files SET FullPath = '\\\\BAD' WHERE FullPath = '\\BAD';", "is not a path of its entry"},
        {"otherName", "UPDATE Files SET Name = 'OTHER' WHERE FullPath = '\\BAD';", "is not a path of its entry"},
        {"sameSerial", R"sql(ALTER TABLE CDs RENAME TO Kept;
                             CREATE TABLE CDs (CDID INTEGER PRIMARY KEY, CDSerial INTEGER NOT NULL, CDLabel TEXT NOT NULL DEFAULT '',
                                               CustomLable TEXT NOT NULL DEFAULT '', Complete INTEGER NOT NULL DEFAULT 1);
                             INSERT INTO CDs SELECT * FROM Kept;
                             INSERT INTO CDs (CDID, CDSerial, CDLabel) VALUES (99, 2, 'BAD AGAIN');)sql",
         "another disk of the file has its serial"},
        {"sameKey", R"sql(ALTER TABLE CDs RENAME TO Kept;
                          CREATE TABLE CDs (CDID INTEGER NOT NULL, CDSerial INTEGER NOT NULL, CDLabel TEXT NOT NULL DEFAULT '',
                                            CustomLable TEXT NOT NULL DEFAULT '', Complete INTEGER NOT NULL DEFAULT 1);
                          INSERT INTO CDs SELECT * FROM Kept;
                          INSERT INTO CDs SELECT CDID, 20, 'BAD AGAIN', CustomLable, Complete FROM Kept WHERE CDSerial = 2;)sql",
         "another disk of the file has its CDID"},
        {"sameId", R"sql(ALTER TABLE Files RENAME TO Kept;
                         CREATE TABLE Files (ID INTEGER NOT NULL, CDID INTEGER NOT NULL, Name TEXT NOT NULL, Date TEXT NOT NULL DEFAULT '',
                                             FullPath TEXT NOT NULL, Type INTEGER NOT NULL, Size INTEGER NOT NULL DEFAULT 0, Parent INTEGER);
                         INSERT INTO Files SELECT * FROM Kept;
                         INSERT INTO Files SELECT * FROM Kept WHERE FullPath = '\BAD';)sql",
         "two entries have the ID"},
    };
    // Each case gets a fresh here holding serial 1111. 4294968407 is 2^32 + 1111, so reading it as
    // 32 bits would clash with this disk.
    for (const Case& c : cases) {
        TempCatalogue here;
        here.addDisk(1111, QStringLiteral("MINE"), QString());
        const QString path = catalogueChangedBy(here.directory(), QString::fromLatin1(c.name), c.sql);
        // In the first round GOOD is added and BAD refused. In the second, GOOD is skipped as
        // already here and BAD is refused again with the same reason.
        for (int round = 0; round < 2; ++round) {
            const MergeResult result = mergeCatalogue(here.catalogue(), path);
            EXPECT_FALSE(result.ok) << c.name;
            // The refusal must come from the checks themselves, never from a database constraint
            // error.
            EXPECT_FALSE(result.message.contains(QLatin1String("constraint"))) << c.name;
            ASSERT_FALSE(result.refused.empty()) << c.name << ": " << result.message.toStdString();
            EXPECT_TRUE(result.refused[0].reason.contains(QLatin1String(c.says)))
                << c.name << ": " << result.refused[0].reason.toStdString();
            EXPECT_TRUE(result.message.contains(result.refused[0].reason)) << c.name;
            // The good disk comes in once; the second round finds it here.
            EXPECT_EQ(result.added.size(), round == 0 ? 1u : 0u) << c.name;
            EXPECT_EQ(result.skipped.size(), round == 0 ? 0u : 1u) << c.name;
        }
        // MINE and GOOD make two disks. The four entries are GOOD's folder and three files, since
        // MINE has none.
        EXPECT_EQ(rowCount(here.catalogue(), "SELECT COUNT(*) FROM CDs"), 2) << c.name;
        EXPECT_EQ(rowCount(here.catalogue(), "SELECT COUNT(*) FROM Files"), 4) << c.name;
        EXPECT_EQ(rowCount(here.catalogue(), "SELECT COUNT(*) FROM CDs WHERE CDSerial = 1 AND CDLabel = 'GOOD'"), 1) << c.name;
        // Every stored serial must be an integer in the signed 32-bit range.
        EXPECT_EQ(rowCount(here.catalogue(), "SELECT COUNT(*) FROM CDs WHERE typeof(CDSerial) <> 'integer' OR "
                                             "CDSerial NOT BETWEEN -2147483648 AND 2147483647"),
                  0)
            << c.name;
    }
}

// Linking a copied entry to its folder recursed once per level of its path
// and copied the folder's path at each: an entry 45,000 levels deep
// overflowed the stack and needed gigabytes.
TEST(Merge, LinksAnEntryManyThousandLevelsDeep)
{
    TempCatalogue here;
    TempCatalogue other;
    // The disk has only the folder \a. The deep file's folder would be a path 44,999 levels long,
    // which has no row.
    const QString cdid = other.addDisk(7, QStringLiteral("DEEP"), QString(), {directory(QStringLiteral("\\a"))});
    QString deep;
    // 45,000 copies of "\a" make a path of 90,000 characters.
    for (int level = 0; level < 45000; ++level)
        deep += QStringLiteral("\\a");
    {
        // Inserted directly with Parent 0, since a normal disk writer would not store such a path.
        Statement insert = CatalogueConnection::of(other.catalogue()).prepare(
            "INSERT INTO Files (CDID, Name, Date, FullPath, Type, Size, Parent) VALUES (?, 'a', '', ?, 1, 1, 0)");
        insert.bind(1, static_cast<std::int64_t>(cdid.toLongLong()));
        insert.bind(2, deep);
        ASSERT_TRUE(insert.run());
    }
    other.close();

    const MergeResult result = mergeCatalogue(here.catalogue(), other.path());
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    ASSERT_EQ(result.added.size(), 1u);
    // Two entries: \a and the deep file.
    EXPECT_EQ(result.added[0].entries, 2);
    // Its folder has no row below \a: it lies at the top, as any such row does.
    Statement stored = CatalogueConnection::of(here.catalogue()).prepare("SELECT Parent, length(FullPath) FROM Files WHERE Type = 1");
    ASSERT_EQ(stored.step(), SQLITE_ROW);
    // With no folder row for its path, the file is linked to parent 0, the top level.
    EXPECT_EQ(stored.int64(0), 0);
    EXPECT_EQ(stored.int64(1), 90000);
}

// Merge read the other file as immutable when no program had it open, so a
// program writing it meanwhile changed it under the reading (part of a disk
// stored and success reported), and read it read-only otherwise, which left
// its -wal and -shm beside it when that program closed first.
TEST(Merge, ReadsTheOtherFileAsItStoodWhenTheMergeBegan)
{
    TempCatalogue here;
    // Long names make a file larger than the pages a reader keeps, so
    // that what it reads late comes from the file as it is then.
    TempCatalogue other;
    // The other file gets 5001 entries on its first disk and 3001 on its second.
    const QString longName(1000, QLatin1Char('n'));
    other.addDisk(1, QStringLiteral("FIRST"), QString(), someEntries(QStringLiteral("a") + longName, 5000));
    other.addDisk(2, QStringLiteral("SECOND"), QString(), someEntries(QStringLiteral("b") + longName, 3000));
    other.close();
    const QStringList besideBefore = QDir(other.directory()).entryList(QDir::Files | QDir::Hidden);

    // While the first disk is copied, another connection takes entries of
    // the second away and writes its change into the file itself.
    bool changed = false;
    // The callback runs as disks are copied. On its first call, another connection deletes the
    // second disk's folder and files and checkpoints them into the main file.
    MergeResult result = mergeCatalogue(here.catalogue(), other.path(), [&](const DiskRecord&, std::int64_t) {
        if (changed)
            return;
        changed = true;
        Database writer;
        ASSERT_TRUE(writer.open(other.path(), SQLITE_OPEN_READWRITE));
        ASSERT_TRUE(writer.exec("DELETE FROM Files WHERE FullPath LIKE '\\bn%'"));
        writer.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    });
    ASSERT_TRUE(changed);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    ASSERT_EQ(result.added.size(), 2u);
    // The second disk still arrives whole, 3001 entries, so the merge read what the file held when
    // it began.
    EXPECT_EQ(result.added[1].entries, 3001);
    EXPECT_EQ(rowsOf(here.catalogue(), result.added[1].newCdid).size(), 3001u);
    // No -wal or -shm is left beside the other file after the merge.
    EXPECT_EQ(QDir(other.directory()).entryList(QDir::Files | QDir::Hidden), besideBefore);

    // A program holding the file open with changes not committed yet, which
    // it then drops and closes while the merge still reads.
    TempCatalogue again;
    TempCatalogue open;
    open.addDisk(3, QStringLiteral("THIRD"), QString(), someEntries(QStringLiteral("c"), 5000));
    // A two-page cache and an immediate transaction keep the doubled rows uncommitted while the
    // merge reads.
    ASSERT_TRUE(CatalogueConnection::of(open.catalogue()).exec("PRAGMA cache_size = 2; BEGIN IMMEDIATE"));
    ASSERT_TRUE(CatalogueConnection::of(open.catalogue()).exec(
        "INSERT INTO Files (CDID, Name, Date, FullPath, Type, Size) SELECT CDID, Name || 'x', Date, FullPath || 'x', Type, Size "
        "FROM Files"));
    const QString openPath = open.path();
    bool closed = false;
    // On its first call, the callback rolls the other program's changes back and closes it while
    // the merge is still reading.
    result = mergeCatalogue(again.catalogue(), openPath, [&](const DiskRecord&, std::int64_t) {
        if (closed)
            return;
        closed = true;
        CatalogueConnection::of(open.catalogue()).exec("ROLLBACK");
        open.close();
    });
    ASSERT_TRUE(closed);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    ASSERT_EQ(result.added.size(), 1u);
    // 5001 entries is the folder and 5000 files, none of the "x" copies that were never committed.
    EXPECT_EQ(result.added[0].entries, 5001);
    // Both journal files are gone once the other program has closed.
    EXPECT_FALSE(QFileInfo::exists(openPath + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(openPath + QStringLiteral("-shm")));
}

TEST(Merge, CliNamesEachRefusedDiskWithItsReason)
{
    TempCatalogue here;
    // GOOD stays valid and BAD gets serial 0, so one disk is added and one refused.
    const QString path =
        catalogueChangedBy(here.directory(), QStringLiteral("zero"), "UPDATE CDs SET CDSerial = 0 WHERE CDSerial = 2;");
    here.close();
    QProcess process;
    process.start(QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli"),
                  {QStringLiteral("--archive"), here.path(), QStringLiteral("--json"), QStringLiteral("merge"), path});
    ASSERT_TRUE(process.waitForFinished(120000));
    // Exit code 2 goes with a disk being refused.
    EXPECT_EQ(process.exitCode(), 2);
    const QJsonObject document = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    EXPECT_EQ(document[QStringLiteral("added")].toArray().size(), 1);
    const QJsonArray refused = document[QStringLiteral("refused")].toArray();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0].toObject()[QStringLiteral("label")].toString(), QStringLiteral("BAD"));
    EXPECT_TRUE(refused[0].toObject()[QStringLiteral("reason")].toString().contains(QLatin1String("serial 0")));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // The error stream names the refused disk's label, its CDID and the file it came from, and
    // gives the reason.
    EXPECT_TRUE(errors.contains(QLatin1String("The disk BAD (CDID 2 in zero.mdb) was not imported: its serial 0")))
        << errors.toStdString();
}
