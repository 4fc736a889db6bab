/*
 * Tests for the catalogue's stored data: disk order and serials, labels and search terms that
 * contain quotes and SQL wildcard characters, keys that are not reused, entry order, 64-bit sizes,
 * removal, clear and compaction. They also cover name search and its index, exact UTF-8 storage,
 * and reading entries by ID. Each test builds its own TempCatalogue, fills it through addDisk, and
 * reads the data back through the catalogue's cursors, its disk list or searchNames. The two
 * helpers below turn those reads into plain vectors that can be compared whole.
 */
#include "core/catalogue/CatalogueBackup.h"
#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/NameSearch.h"
#include "support/TempCatalogue.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvandel;
using orvandel::testing::directory;
using orvandel::testing::file;
using orvandel::testing::TempCatalogue;

namespace {

// Collects the full path of every row the disk's entry cursor yields, in cursor order. A disk that
// was removed must still give a cursor, just an empty one, or the expectation inside fails.
std::vector<QString> pathsOf(Catalogue& catalogue, const QString& cdid)
{
    std::vector<QString> paths;
    auto cursor = catalogue.diskEntries(DiskId::fromText(cdid));
    EXPECT_TRUE(cursor.has_value());
    EntryRecord row;
    while (cursor && cursor->next(row))
        paths.push_back(row.fullPath);
    return paths;
}

// Returns the serials in the order disks() lists them, so callers can check that order as well as
// the count.
std::vector<std::int32_t> serialsOf(Catalogue& catalogue)
{
    std::vector<DiskRecord> disks;
    EXPECT_TRUE(catalogue.disks(disks));
    std::vector<std::int32_t> serials;
    for (const DiskRecord& disk : disks)
        serials.push_back(disk.serial);
    return serials;
}

} // namespace

TEST(CatalogueDisks, ListedInNumericSerialOrderNegativesFirst)
{
    TempCatalogue temp;
    // The extremes of int32 are included so that unsigned or text comparison would fail: read as
    // unsigned, -1 becomes 0xFFFFFFFF and would sort last, and as text "5" sorts after "700".
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    for (std::int32_t serial : {700, -1, 5, kMin, 0x7fffffff, -1234})
        temp.addDisk(serial, QStringLiteral("L%1").arg(serial), {});
    EXPECT_EQ(serialsOf(temp.catalogue()), (std::vector<std::int32_t>{kMin, -1234, -1, 5, 700, 0x7fffffff}));
}

TEST(CatalogueDisks, SerialIsUniqueAndCountedBySignedValue)
{
    TempCatalogue temp;
    temp.addDisk(-1234, QStringLiteral("BACKUP01"), {});
    // Counting is by exact signed value, so 1234 must not match the disk stored as -1234.
    EXPECT_EQ(temp.catalogue().countSerial(-1234), 1);
    EXPECT_EQ(temp.catalogue().countSerial(1234), 0);
    // A second disk with a taken serial is refused with an empty optional, and no row is added.
    EXPECT_FALSE(temp.catalogue().addDisk(-1234, QStringLiteral("COPY"), {}).has_value());
    EXPECT_EQ(serialsOf(temp.catalogue()).size(), 1u);
}

// Labels and terms travel as bound values: quotes and statement fragments are
// stored and matched exactly as typed and never change what runs.
TEST(CatalogueDisks, LabelsWithQuotesRoundTrip)
{
    TempCatalogue temp;
    // Quotes, a statement terminator and a comment marker: if the text were spliced into SQL, the
    // insert would break or run the DROP, instead of the text coming back unchanged.
    const QString nasty = QStringLiteral("O'Brien's \"best\" '); DROP TABLE CDs; --");
    const QString cdid = temp.addDisk(9, nasty, nasty);
    auto labels = temp.catalogue().labels(DiskId::fromText(cdid));
    ASSERT_TRUE(labels.has_value());
    EXPECT_EQ(labels->first, nasty);
    EXPECT_EQ(labels->second, nasty);

    const QString edited = QStringLiteral("It's \"mine\"");
    EXPECT_TRUE(temp.catalogue().setCustomLabel(DiskId::fromText(cdid), edited));
    // setCustomLabel changes pair.first, so first holds the custom label and second holds the
    // other label.
    EXPECT_EQ(temp.catalogue().labels(DiskId::fromText(cdid))->first, edited);
    EXPECT_EQ(serialsOf(temp.catalogue()).size(), 1u);
}

TEST(CatalogueDisks, KeysAreNeverReusedAfterRemoval)
{
    TempCatalogue temp;
    const QString first = temp.addDisk(1, QStringLiteral("A"), {}, {file(QStringLiteral("\\a"), 1)});
    const QString second = temp.addDisk(2, QStringLiteral("B"), {}, {file(QStringLiteral("\\b"), 1)});
    // Returns the id of the first row the cursor yields. Each disk here has exactly one entry, so
    // that is the disk's only entry.
    auto lastId = [&](const QString& cdid) {
        auto cursor = temp.catalogue().diskEntries(DiskId::fromText(cdid));
        EntryRecord row;
        cursor->next(row);
        return row.id;
    };
    const auto secondEntryId = lastId(second);
    ASSERT_TRUE(temp.catalogue().removeDisk(DiskId::fromText(second)));
    const QString third = temp.addDisk(3, QStringLiteral("C"), {}, {file(QStringLiteral("\\c"), 1)});
    EXPECT_NE(third, second);
    EXPECT_NE(third, first);
    // The new disk's entry gets an id above the removed disk's entry, so entry ids are not handed
    // out again after a removal.
    EXPECT_GT(lastId(third), secondEntryId);
    EXPECT_FALSE(temp.catalogue().labels(DiskId::fromText(second)).has_value());
}

TEST(CatalogueEntries, ComeOrderedByPathWithEachDirectoryBeforeItsContents)
{
    TempCatalogue temp;
    // Stored breadth-first, the way a walk finds them.
    const QString cdid = temp.addDisk(
        1, QStringLiteral("A"), {},
        {directory(QStringLiteral("\\music")), file(QStringLiteral("\\b.txt"), 3), directory(QStringLiteral("\\Art")),
         directory(QStringLiteral("\\music a")), file(QStringLiteral("\\music\\Zed.mp3"), 1),
         file(QStringLiteral("\\music\\abc.mp3"), 2), file(QStringLiteral("\\Art\\x.png"), 4)});
    // The expected order compares paths case-insensitively with the separator ranking above a
    // space: "\music a" precedes "\music\abc.mp3" because ' ' (0x20) < '\' (0x5C), and "abc"
    // precedes "Zed" despite its lowercase 'a'.
    EXPECT_EQ(pathsOf(temp.catalogue(), cdid),
              (std::vector<QString>{QStringLiteral("\\Art"), QStringLiteral("\\Art\\x.png"), QStringLiteral("\\b.txt"),
                                    QStringLiteral("\\music"), QStringLiteral("\\music a"),
                                    QStringLiteral("\\music\\abc.mp3"), QStringLiteral("\\music\\Zed.mp3")}));
}

TEST(CatalogueEntries, KeepSixtyFourBitSizesAndTheirColumns)
{
    TempCatalogue temp;
    // Nine billion is more than twice the unsigned 32-bit maximum, so any truncation on the way in
    // or out would change the value.
    const std::int64_t big = 9'000'000'000LL;
    const QString cdid = temp.addDisk(1, QStringLiteral("A"), {},
                                      {directory(QStringLiteral("\\Video"), QStringLiteral("3/4/2005 10:11:12")),
                                       file(QStringLiteral("\\Video\\film.m2ts"), big)});
    auto cursor = temp.catalogue().diskEntries(DiskId::fromText(cdid));
    ASSERT_TRUE(cursor.has_value());
    // The cursor reports its row count before any row has been read.
    EXPECT_EQ(cursor->count(), 2);
    EntryRecord row;
    ASSERT_TRUE(cursor->next(row));
    EXPECT_EQ(row.name, QStringLiteral("Video"));
    EXPECT_EQ(row.type, EntryType::Directory);
    // A directory row reads back with size 0, and its date text comes back exactly as given.
    EXPECT_EQ(row.size, 0);
    EXPECT_EQ(row.date, QStringLiteral("3/4/2005 10:11:12"));
    EXPECT_EQ(row.cdid.text(), cdid);
    ASSERT_TRUE(cursor->next(row));
    EXPECT_EQ(row.type, EntryType::File);
    EXPECT_EQ(row.size, big);
    EXPECT_FALSE(cursor->next(row));
    // Running off the end returns false without setting failed(), which is how callers tell
    // exhaustion apart from an error.
    EXPECT_FALSE(cursor->failed());
}

TEST(CatalogueEntries, RemovingADiskRemovesOnlyItsEntries)
{
    TempCatalogue temp;
    const QString keep = temp.addDisk(1, QStringLiteral("A"), {}, {file(QStringLiteral("\\a"), 1)});
    const QString gone = temp.addDisk(2, QStringLiteral("B"), {}, {directory(QStringLiteral("\\d")),
                                                                    file(QStringLiteral("\\d\\b"), 1)});
    ASSERT_TRUE(temp.catalogue().removeDisk(DiskId::fromText(gone)));
    EXPECT_TRUE(pathsOf(temp.catalogue(), gone).empty());
    EXPECT_EQ(pathsOf(temp.catalogue(), keep).size(), 1u);
    EXPECT_EQ(serialsOf(temp.catalogue()), std::vector<std::int32_t>{1});
}

TEST(CatalogueMaintenance, ClearEmptiesBothTablesAndKeepsDbInfo)
{
    TempCatalogue temp;
    temp.addDisk(1, QStringLiteral("A"), {}, {file(QStringLiteral("\\a"), 1)});
    ASSERT_TRUE(temp.catalogue().clear());
    EXPECT_TRUE(serialsOf(temp.catalogue()).empty());
    // touchInfo still succeeds after clear, so the info table survives while the disks and entries
    // go.
    EXPECT_TRUE(temp.catalogue().touchInfo());
    bool any = false;
    // The search finding nothing shows that the entries and their name index were emptied as well
    // as the disk list.
    searchNames(temp.catalogue(), QStringLiteral("a"), [&](const SearchHit&) { any = true; });
    EXPECT_FALSE(any);
}

TEST(CatalogueMaintenance, CompactCopyHoldsTheSameDisks)
{
    TempCatalogue temp;
    temp.addDisk(-5, QStringLiteral("A"), QStringLiteral("mine"), {file(QStringLiteral("\\a"), 1)});
    const QString copy = temp.directory() + QStringLiteral("/copy.mdb");
    ASSERT_TRUE(compactInto(temp.catalogue(), copy));
    // Compacting into a path that already exists must fail instead of replacing the file.
    EXPECT_FALSE(compactInto(temp.catalogue(), copy)) << "an existing destination is never overwritten";
    auto compacted = Catalogue::open(copy, nullptr);
    ASSERT_NE(compacted, nullptr);
    EXPECT_EQ(serialsOf(*compacted), std::vector<std::int32_t>{-5});
}

TEST(CatalogueSearch, FindsNamesContainingTheTermLiterally)
{
    TempCatalogue temp;
    temp.addDisk(1, QStringLiteral("A"), {},
                 {file(QStringLiteral("\\100%_done.txt"), 1), file(QStringLiteral("\\100 percent.txt"), 1),
                  file(QStringLiteral("\\O'Neil \"live\".mp3"), 1)});
    auto namesFor = [&](const QString& term) {
        std::vector<QString> names;
        searchNames(temp.catalogue(), term, [&](const SearchHit& hit) { names.push_back(hit.entry.name); });
        return names;
    };
    // The term holds characters that act as wildcards in SQL LIKE. The only hit must be the name
    // that contains them as typed.
    EXPECT_EQ(namesFor(QStringLiteral("%_d")), std::vector<QString>{QStringLiteral("100%_done.txt")});
    EXPECT_EQ(namesFor(QStringLiteral("l \"l")), std::vector<QString>{QStringLiteral("O'Neil \"live\".mp3")});
    // An upper-case term still finds "100 percent.txt", so matching ignores case.
    EXPECT_EQ(namesFor(QStringLiteral("PERCENT")).size(), 1u);
}

// Whatever the index does, the hits must equal a case-insensitive substring
// match over every name, in every alphabet.
TEST(CatalogueSearch, EqualsACaseInsensitiveSubstringMatchOverAllNames)
{
    TempCatalogue temp;
    const QStringList names{QStringLiteral("Ärzte Liste.pdf"), QStringLiteral("ÄRZTE.TXT"), QStringLiteral("ärzte"),
                            QStringLiteral("Arzte ohne Umlaut"), QStringLiteral("Δελτίο ΤΎΠΟΥ.doc"),
                            QStringLiteral("δελτίο τύπου"), QStringLiteral("Москва 2004.jpg"),
                            QStringLiteral("москва"), QStringLiteral("it's mine"), QStringLiteral("its mine"),
                            QStringLiteral("  spaced  out  "), QStringLiteral("x")};
    std::vector<NewEntry> entries;
    for (const QString& name : names)
        entries.push_back(file(QLatin1Char('\\') + name, 1));
    temp.addDisk(1, QStringLiteral("A"), {}, entries);
    // The second disk repeats "ärzte", so one name can give a hit on each disk. That is why the
    // expected list adds it once more below.
    temp.addDisk(2, QStringLiteral("B"), {}, {file(QStringLiteral("\\ärzte"), 2)});

    for (const QString& term : {QStringLiteral("ärzte"), QStringLiteral("RZT"), QStringLiteral("δελτίο"),
                                QStringLiteral("МОСКВА"), QStringLiteral("its"), QStringLiteral("t's"),
                                QStringLiteral("d  o"), QStringLiteral("nothing here"), QStringLiteral("x")}) {
        // The expected hits come from QString::contains, ignoring case. For example, "x" gives
        // "ÄRZTE.TXT" and "x", and "RZT" gives four names on disk A plus one on disk B.
        QStringList expected;
        for (const QString& name : names)
            if (name.contains(term, Qt::CaseInsensitive))
                expected << name;
        if (QStringLiteral("ärzte").contains(term, Qt::CaseInsensitive))
            expected << QStringLiteral("ärzte");
        QStringList found;
        searchNames(temp.catalogue(), term, [&](const SearchHit& hit) { found << hit.entry.name; });
        // Both lists are sorted because the test does not fix the order of hits.
        expected.sort();
        found.sort();
        EXPECT_EQ(found, expected) << term.toStdString();
    }
}

TEST(CatalogueSearch, IndexFollowsRemovalAndClear)
{
    TempCatalogue temp;
    const QString gone = temp.addDisk(1, QStringLiteral("A"), {}, {file(QStringLiteral("\\holiday.jpg"), 1)});
    temp.addDisk(2, QStringLiteral("B"), {}, {file(QStringLiteral("\\Holiday 2.jpg"), 1)});
    auto hitsFor = [&](const QString& term) {
        int hits = 0;
        EXPECT_TRUE(searchNames(temp.catalogue(), term, [&](const SearchHit&) { ++hits; }));
        return hits;
    };
    EXPECT_EQ(hitsFor(QStringLiteral("holiday")), 2);
    ASSERT_TRUE(temp.catalogue().removeDisk(DiskId::fromText(gone)));
    EXPECT_EQ(hitsFor(QStringLiteral("holiday")), 1);
    ASSERT_TRUE(temp.catalogue().clear());
    EXPECT_EQ(hitsFor(QStringLiteral("holiday")), 0);
    temp.addDisk(3, QStringLiteral("C"), {}, {file(QStringLiteral("\\holiday again"), 1)});
    // A clear must leave the index able to take new rows, not just empty.
    EXPECT_EQ(hitsFor(QStringLiteral("holiday")), 1) << "the index keeps working after a clear";

    Database db;
    ASSERT_TRUE(db.open(temp.path(), SQLITE_OPEN_READWRITE));
    // The FTS5 'integrity-check' command, with rank 1, returns an error if the full-text index is
    // out of step with its content after the removals and the clear.
    EXPECT_TRUE(db.exec("INSERT INTO FileNames (FileNames, rank) VALUES ('integrity-check', 1)")) << db.errorMessage().toStdString();
}

// A writer that converts texts itself must store exactly the bytes
// QString::toUtf8() gives (a lone surrogate as "?", not U+FFFD); other bytes
// would make every rescan see such an entry as changed.
TEST(CatalogueEntries, TextsAreStoredAsTheirUtf8InFullAndPartialStatements)
{
    // Unpaired UTF-16 halves: toUtf8 writes each one as '?', and the stored bytes must match that
    // exactly.
    const QString highSurrogate(QChar(0xD83D));
    const QString lowSurrogate(QChar(0xDE00));
    const std::vector<QString> names = {
        QStringLiteral("plain.txt"),
        QString::fromUtf8("Ärzte Übersicht.mp3"),
        QString::fromUtf8("Данные архив"),
        QString::fromUtf8("音楽 データ"),
        QString::fromUtf8("smile 😀 end"),
        QStringLiteral("lone ") + highSurrogate + QStringLiteral(" high"),
        QStringLiteral("lone ") + lowSurrogate + QStringLiteral(" low"),
        QStringLiteral("ends high ") + highSurrogate,
        lowSurrogate + highSurrogate + QStringLiteral(" swapped pair"),
        QString(),
    };
    // More rows than one statement carries, so both the full statement and
    // the last, partial one write each kind of text.
    std::vector<NewEntry> rows;
    // There are 9 copies of 10 names, giving 90 rows. The copy number prefixes each path so the
    // paths differ, and it also serves as the size.
    for (int copy = 0; copy < 9; ++copy) {
        for (const QString& name : names) {
            NewEntry row = file(QStringLiteral("\\%1\\").arg(copy) + name, copy, name + QStringLiteral(" 12:00"));
            // The name column is set to the exact test text, including the empty string, so each
            // kind of text passes through Name as well as FullPath and Date.
            row.name = name;
            rows.push_back(row);
        }
    }
    TempCatalogue temp;
    const QString cdid = temp.addDisk(1, QStringLiteral("A"), {}, rows);

    // Reads the raw column bytes through the catalogue's own connection, ordered by ID, so row i
    // lines up with rows[i] when IDs follow insertion order.
    Statement stored = CatalogueConnection::of(temp.catalogue()).prepare(
        "SELECT Name, Date, FullPath FROM Files WHERE CDID = ? ORDER BY ID");
    stored.bind(1, cdid.toLongLong());
    std::size_t row = 0;
    while (stored.step() == SQLITE_ROW) {
        ASSERT_LT(row, rows.size());
        // utf8() gives the stored bytes without decoding, so any replacement character would show
        // up as a byte difference.
        EXPECT_EQ(stored.utf8(0).toByteArray(), rows[row].name.toUtf8()) << row;
        EXPECT_EQ(stored.utf8(1).toByteArray(), rows[row].date.toUtf8()) << row;
        EXPECT_EQ(stored.utf8(2).toByteArray(), rows[row].fullPath.toUtf8()) << row;
        ++row;
    }
    EXPECT_EQ(row, rows.size());
}

// Many IDs spread thinly over a large catalogue are read one by one with the
// disks taken from a table read once: every row must still come whole, with
// its own disk, and an ID that names no entry is passed over.
TEST(CatalogueStatements, ManyScatteredIdsComeWholeWithTheirDisks)
{
    TempCatalogue temp;
    for (int disk = 0; disk < 2; ++disk) {
        std::vector<NewEntry> entries;
        // There are two disks of 5000 entries each, with sizes 1000*disk+i, so rows from different
        // disks differ in every compared field.
        for (int i = 0; i < 5000; ++i)
            entries.push_back(file(QStringLiteral("\\d%1\\f%2.bin").arg(disk).arg(i), 1000 * disk + i));
        temp.addDisk(10 + disk, QStringLiteral("DISK%1").arg(disk), QStringLiteral("custom %1").arg(disk), entries);
    }
    std::vector<std::int64_t> all;
    // ".bin" is in every name, so all 10000 ids come back.
    ASSERT_TRUE(searchNames(temp.catalogue(), QStringLiteral(".bin"), [&](const SearchHit& hit) { all.push_back(hit.entry.id); }));
    ASSERT_EQ(all.size(), 10000u);
    std::vector<std::int64_t> wanted;
    // Taking every ninth id gives 1112 ids. Adding one that names no entry makes 1113.
    for (std::size_t i = 0; i < all.size(); i += 9)
        wanted.push_back(all[i]);
    wanted.push_back(all.back() + 1000); // names no entry
    ASSERT_GT(wanted.size(), 1000u);

    const auto read = [&](const std::vector<std::int64_t>& ids) {
        std::vector<SearchHit> hits;
        EXPECT_TRUE(entriesWithIds(temp.catalogue(), ids, [&](const SearchHit& hit) { hits.push_back(hit); }));
        return hits;
    };
    // All ids are read in one call, which the comment above describes as using a disk table read
    // once.
    const std::vector<SearchHit> together = read(wanted);
    // A few IDs at a time are each read with their disk joined in.
    std::vector<SearchHit> apart;
    // Reads in batches of 100, which makes 11 full batches and a final batch of 13.
    for (std::size_t first = 0; first < wanted.size(); first += 100) {
        const std::vector<SearchHit> some =
            read({wanted.begin() + static_cast<std::ptrdiff_t>(first),
                  wanted.begin() + static_cast<std::ptrdiff_t>(std::min(first + 100, wanted.size()))});
        apart.insert(apart.end(), some.begin(), some.end());
    }
    // The id that names no entry is skipped rather than reported, so 1112 hits are expected.
    ASSERT_EQ(apart.size(), wanted.size() - 1);
    ASSERT_EQ(together.size(), apart.size());
    // The two paths must agree on the order of hits and on every entry and disk field, index by
    // index; SCOPED_TRACE names the index of any mismatch.
    for (std::size_t i = 0; i < apart.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(together[i].entry.id, apart[i].entry.id);
        EXPECT_EQ(together[i].entry.cdid, apart[i].entry.cdid);
        EXPECT_EQ(together[i].entry.name, apart[i].entry.name);
        EXPECT_EQ(together[i].entry.fullPath, apart[i].entry.fullPath);
        EXPECT_EQ(together[i].entry.size, apart[i].entry.size);
        EXPECT_EQ(together[i].entry.date, apart[i].entry.date);
        EXPECT_EQ(together[i].disk.cdid, apart[i].disk.cdid);
        EXPECT_EQ(together[i].disk.serial, apart[i].disk.serial);
        EXPECT_EQ(together[i].disk.label, apart[i].disk.label);
        EXPECT_EQ(together[i].disk.customLabel, apart[i].disk.customLabel);
    }
}
