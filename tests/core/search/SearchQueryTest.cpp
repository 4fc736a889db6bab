#include "core/catalogue/InsideRecords.h"
#include "core/catalogue/NameSearch.h"
#include "core/search/SearchQuery.h"
#include "core/search/SearchRun.h"
#include "core/search/SearchTerm.h"
#include "core/search/StoredDate.h"

#include "support/LiteralNameCases.h"
#include "support/TempCatalogue.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

constexpr std::int64_t kMb = 1024 * 1024;
constexpr std::int64_t kGb = 1024 * kMb;

NewEntry dated(NewEntry entry, const char* date)
{
    entry.date = QString::fromUtf8(date);
    return entry;
}

// Three disks: holiday videos, music with hostile and German names, and a
// disk with Greek, Cyrillic and Turkish names. Dates are ISO texts, which
// read the same under every locale.
class SearchQueryTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_temp.addDisk(1, QStringLiteral("HOLIDAY 2014"), QStringLiteral("Summer Trip"),
                       {dated(directory(QStringLiteral("\\Videos")), "2014-06-01"),
                        dated(file(QStringLiteral("\\Videos\\beach day.mp4"), 800 * kMb), "2014-07-04 10:00:00"),
                        dated(file(QStringLiteral("\\Videos\\IMG1234.JPG"), 3 * kMb), "2014-06-15 09:12:00"),
                        dated(file(QStringLiteral("\\Videos\\IMG_5678.JPG"), 3 * kMb), "2014-08-20"),
                        dated(file(QStringLiteral("\\Videos\\IMG12345.JPG"), 2 * kMb), "2014-09-01"),
                        dated(file(QStringLiteral("\\notes.txt"), 1024), "2013-12-31 23:59:59")});
        m_temp.addDisk(2, QStringLiteral("MUSIC"), QString(),
                       {dated(directory(QStringLiteral("\\Music")), "2010-01-01"),
                        dated(file(QStringLiteral("\\Music\\Straße.flac"), 30 * kMb), "2012-05-05"),
                        dated(file(QStringLiteral("\\Music\\STRASSE live.mp3"), 5 * kMb), "2012-05-05"),
                        dated(file(QStringLiteral("\\Music\\Ärzte - Männer.mp3"), 4 * kMb), "2011-01-01"),
                        dated(directory(QStringLiteral("\\Music\\rock")), "2011-01-01"),
                        dated(file(QStringLiteral("\\Music\\rock\\it's 100% _odd; DROP TABLE Files;--.mp3"), kMb),
                              "2011-02-02")});
        m_temp.addDisk(3, QStringLiteral("ΑΡΧΕΙΟ"), QStringLiteral("Архив"),
                       {dated(directory(QStringLiteral("\\Документы")), "2014-03-03"),
                        dated(file(QStringLiteral("\\Документы\\Отчёт 2014.pdf"), 2 * kMb), "2014-03-03"),
                        dated(file(QStringLiteral("\\ΦΩΤΟΓΡΑΦΙΕΣ ΣΠΙΤΙ.iso"), 4 * kGb), "2015-01-01"),
                        dated(file(QStringLiteral("\\DIYARBAKIR.txt"), 10), "no date at all")});
    }

    // The names found for a term as typed into the search box, sorted.
    QStringList namesFor(const QString& typed, bool anyOrder, QString* refusal) const
    {
        SearchOptions options;
        options.wordsInAnyOrder = anyOrder;
        const SearchRun run = searchText(&m_temp.catalogue(), cleanSearchTerm(typed), options);
        *refusal = run.refusal;
        EXPECT_EQ(run.searched, run.refusal.isEmpty()) << typed.toStdString();
        QStringList names;
        for (const SearchHit& hit : run.hits)
            names << hit.entry.name;
        names.sort();
        return names;
    }

    mutable TempCatalogue m_temp;
};

struct Case {
    const char* typed;
    std::vector<const char*> names; // the hits' names, sorted; empty with an error
    const char* error = nullptr;    // a part of the refusal
    bool anyOrder = false;
};

} // namespace

TEST_F(SearchQueryTable, EachTermFindsItsHitsOrSaysWhatIsWrong)
{
    const Case cases[] = {
        // Plain terms: a piece of the name, spaces included, in the order typed.
        {"beach", {"beach day.mp4"}},
        {"beach day", {"beach day.mp4"}},
        {"day beach", {}},
        {"day beach", {"beach day.mp4"}, nullptr, true},
        {"ay b", {"beach day.mp4"}, nullptr, true},
        {" a'b ", {}},
        {" ab ", {}, "more than 2 characters"},
        {"img", {"IMG12345.JPG", "IMG1234.JPG", "IMG_5678.JPG"}},
        // Wildcards match the whole name.
        {"*.jpg", {"IMG12345.JPG", "IMG1234.JPG", "IMG_5678.JPG"}},
        {"IMG????.JPG", {"IMG1234.JPG"}},
        // An underscore is itself, in a query as in any term.
        {"IMG_????.JPG", {"IMG_5678.JPG"}},
        {"IMG?????.JPG", {"IMG12345.JPG", "IMG_5678.JPG"}},
        {"img*", {"IMG12345.JPG", "IMG1234.JPG", "IMG_5678.JPG"}},
        {"*img", {}},
        {"img* -5678", {"IMG12345.JPG", "IMG1234.JPG"}},
        {"img* -*45.jpg", {"IMG1234.JPG", "IMG_5678.JPG"}},
        // Words of a query: all of them, in any order.
        {"day beach *", {"beach day.mp4"}},
        {"mp3 live ext:mp3", {"STRASSE live.mp3"}},
        // Filters.
        {"ext:mp3;flac", {"STRASSE live.mp3", "Straße.flac", "it's 100% _odd; DROP TABLE Files;--.mp3", "Ärzte - Männer.mp3"}},
        {"ext:.MP3 size:>4.5mb", {"STRASSE live.mp3"}},
        {"size:>700mb", {"beach day.mp4", "ΦΩΤΟΓΡΑΦΙΕΣ ΣΠΙΤΙ.iso"}},
        {"size:1gb..4gb", {"ΦΩΤΟΓΡΑΦΙΕΣ ΣΠΙΤΙ.iso"}},
        {"size:..1kb", {"DIYARBAKIR.txt", "notes.txt"}},
        {"size:=3mb *.jpg", {"IMG1234.JPG", "IMG_5678.JPG"}},
        {"date:2014", {"IMG12345.JPG", "IMG1234.JPG", "IMG_5678.JPG", "Videos", "beach day.mp4", "Документы", "Отчёт 2014.pdf"}},
        {"date:2014-06..2014-08", {"IMG1234.JPG", "IMG_5678.JPG", "Videos", "beach day.mp4"}},
        {"date:<2011-01-02", {"Music", "rock", "Ärzte - Männer.mp3"}},
        {"date:>2014-12-31", {"ΦΩΤΟΓΡΑΦΙΕΣ ΣΠΙΤΙ.iso"}},
        {"*.jpg date:2014-08", {"IMG_5678.JPG"}},
        {"type:folder", {"Music", "Videos", "rock", "Документы"}},
        {"type:file disk:summer", {"IMG12345.JPG", "IMG1234.JPG", "IMG_5678.JPG", "beach day.mp4", "notes.txt"}},
        {"disk:holiday size:<1mb", {"notes.txt"}},
        {"disk:АРХИВ type:folder", {"Документы"}},
        {"disk:αρχειο type:folder", {"Документы"}},
        {"disk:nowhere *", {}},
        {"path:rock", {"it's 100% _odd; DROP TABLE Files;--.mp3"}},
        {"path:music ext:mp3", {"STRASSE live.mp3", "it's 100% _odd; DROP TABLE Files;--.mp3", "Ärzte - Männer.mp3"}},
        {"path:\\MUSIC\\rock *", {"it's 100% _odd; DROP TABLE Files;--.mp3"}},
        {"path:music/rock *", {"it's 100% _odd; DROP TABLE Files;--.mp3"}},
        // Letters of every alphabet, folded as Find folds them.
        {"straße", {"Straße.flac"}},
        {"*strasse*", {"STRASSE live.mp3"}},
        {"ärzte*", {"Ärzte - Männer.mp3"}},
        {"*MÄNNER*", {"Ärzte - Männer.mp3"}},
        {"φωτογραφιες*", {"ΦΩΤΟΓΡΑΦΙΕΣ ΣΠΙΤΙ.iso"}},
        {"σπιτι", {"ΦΩΤΟΓΡΑΦΙΕΣ ΣΠΙΤΙ.iso"}},
        {"*отчёт*", {"Отчёт 2014.pdf"}},
        {"ОТЧЁТ", {"Отчёт 2014.pdf"}},
        {"diyarbakir", {"DIYARBAKIR.txt"}},
        {"diyarbakir*", {"DIYARBAKIR.txt"}},
        // The dotless i is a letter of its own to the folding, so it finds no dotted I.
        {"dıyarbakır", {}},
        {"dıyarbakır*", {}},
        // Hostile text is matched as text and never changes what is run.
        {"*drop* *;--* table", {"it's 100% _odd; DROP TABLE Files;--.mp3"}},
        {"*100%*odd*", {"it's 100% _odd; DROP TABLE Files;--.mp3"}},
        {"it's*", {"it's 100% _odd; DROP TABLE Files;--.mp3"}},
        {"it's 100% _odd", {"it's 100% _odd; DROP TABLE Files;--.mp3"}},
        {"its", {}},
        {"' OR 1=1 --", {}},
        {"\" OR \"\"=\" *", {}},
        {"*) OR (* NEAR(a b)*", {}},
        {"*\\*", {}},
        {"ext:mp3\\ *", {}},
        {"; DELETE FROM Files; *", {}},
        {"disk:'); DROP TABLE CDs; *", {}},
        // Malformed queries: nothing is searched, and the message says where.
        {"size:>>5", {}, "At character 1 of the search term: in \"size:>>5\", \">5\" is not a size"},
        {"beach size:5xb", {}, "At character 7 of the search term: in \"size:5xb\", \"5xb\" is not a size"},
        {"size:4gb..1gb", {}, "the range 4gb..1gb ends before it begins"},
        {"date:2014-13", {}, "At character 1 of the search term: in \"date:2014-13\", \"2014-13\" is not a date"},
        {"date:2014-02-30", {}, "\"2014-02-30\" is not a date"},
        {"date:june", {}, "\"june\" is not a date"},
        {"type:disk", {}, "\"type:disk\" is not a type"},
        {"type:file type:folder", {}, "At character 11 of the search term: \"type:folder\" contradicts"},
        {"foo:bar", {}, "\"foo:\" is not a filter"},
        {"beach :bar", {}, "At character 7 of the search term: \":bar\" has no filter name"},
        {"ext:", {}, "\"ext:\" has no value"},
        {"ext:;", {}, "names no extension"},
        {"ext:mp*", {}, "an extension cannot hold * or ?"},
        {"disk:a*", {}, "cannot hold * or ?"},
        {"-beach *.mp4 -size:>1", {}, "At character 14 of the search term: a filter cannot be excluded"},
        {"-beach *", {}, "the query has nothing to look for"},
        {"*", {}, "the query has nothing to look for"},
        {"size:99999999999tb", {}, "is not a size"},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        QString refusal;
        const QStringList found = namesFor(typed, c.anyOrder, &refusal);
        if (c.error) {
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.error))) << refusal.toStdString();
            EXPECT_TRUE(found.isEmpty());
            continue;
        }
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        QStringList expected;
        for (const char* name : c.names)
            expected << QString::fromUtf8(name);
        expected.sort();
        EXPECT_EQ(found, expected);
    }
    // The hostile terms left the catalogue as it was.
    std::vector<DiskRecord> disks;
    ASSERT_TRUE(m_temp.catalogue().disks(disks));
    EXPECT_EQ(disks.size(), 3u);
    EXPECT_EQ(searchText(&m_temp.catalogue(), QStringLiteral("*")).refusal.isEmpty(), false);
    EXPECT_EQ(searchText(&m_temp.catalogue(), QStringLiteral("type:file")).hits.size(), 12u);
}

// Find took every "%", "_", "'" and double quote out of the term and of
// queries, so my_file found nothing beside my_file.txt and IMG_????.JPG
// found IMG1234.JPG instead of IMG_5678.JPG.
TEST(SearchLiteralCharacters, EachCharacterIsLookedForAsItself)
{
    TempCatalogue temp;
    temp.addDisk(1, QStringLiteral("LITERAL"), QString(), literalNameEntries());
    for (const LiteralNameCase& c : kLiteralNameCases) {
        SCOPED_TRACE(c.typed);
        const QString term = cleanSearchTerm(QStringLiteral("  ") + QString::fromUtf8(c.typed) + QStringLiteral(" "));
        EXPECT_EQ(term, QString::fromUtf8(c.typed)) << "only the spaces at either end go";
        const SearchRun run = searchText(&temp.catalogue(), term);
        ASSERT_TRUE(run.searched) << run.refusal.toStdString();
        QStringList names;
        std::vector<std::int64_t> ids;
        for (const SearchHit& hit : run.hits) {
            names << hit.entry.name;
            ids.push_back(hit.entry.id);
        }
        names.sort();
        EXPECT_EQ(names, c.sortedNames());
        // The result list fills from the brief rows and the stored bytes,
        // whose name test is another: they must find the same entries.
        std::vector<std::int64_t> briefIds;
        EXPECT_TRUE(searchText(&temp.catalogue(), term, {}, [&](const HitBrief& hit) { briefIds.push_back(hit.id); })
                        .searched);
        EXPECT_EQ(briefIds, ids);
        std::vector<std::int64_t> byteIds;
        EXPECT_TRUE(searchText(&temp.catalogue(), term, {}, [&](const HitBytes& hit) { byteIds.push_back(hit.id); })
                        .searched);
        EXPECT_EQ(byteIds, ids);
    }
}

// A media detail filter is a LIKE pattern: "%" and "_" in its text must
// match only themselves, not any run or any one character.
TEST(SearchLiteralCharacters, DetailFiltersMatchPercentAndUnderscoreAsThemselves)
{
    const auto byArtist = [](const char* path, const char* artist) {
        NewEntry entry = file(QString::fromUtf8(path), 1);
        auto inside = std::make_shared<EntryInside>();
        inside->details = MediaDetails{};
        inside->details->artist = QString::fromUtf8(artist);
        entry.inside = std::move(inside);
        return entry;
    };
    TempCatalogue temp;
    temp.addDisk(1, QStringLiteral("MUSIC"), QString(),
                 {byArtist("\\one.mp3", "AC_DC"), byArtist("\\two.mp3", "ACxDC"), byArtist("\\three.mp3", "100% Hits"),
                  byArtist("\\four.mp3", "1000 Hits"), byArtist("\\five.mp3", "back\\slash")});
    const struct {
        const char* typed;
        QStringList names;
    } cases[] = {
        {"artist:ac_dc", {QStringLiteral("one.mp3")}},
        {"artist:100%", {QStringLiteral("three.mp3")}},
        {"artist:%", {QStringLiteral("three.mp3")}},
        {"artist:k\\s", {QStringLiteral("five.mp3")}},
        {"artist:acdc", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const SearchRun run = searchText(&temp.catalogue(), cleanSearchTerm(QString::fromUtf8(c.typed)));
        ASSERT_TRUE(run.searched) << run.refusal.toStdString();
        QStringList names;
        for (const SearchHit& hit : run.hits)
            names << hit.entry.name;
        EXPECT_EQ(names, c.names);
    }
}

// A plain term must find exactly Find's rows in Find's order: the query path may never take it over.
TEST_F(SearchQueryTable, APlainTermFindsWhatFindFinds)
{
    for (const char* typed : {"img", "beach day", "straße", "ОТЧЁТ", "σπιτι", "100", "; DROP", "e.m", "ay b"}) {
        SCOPED_TRACE(typed);
        const QString term = cleanSearchTerm(QString::fromUtf8(typed));
        const SearchRun find = searchCatalogue(&m_temp.catalogue(), term);
        const SearchRun text = searchText(&m_temp.catalogue(), term);
        ASSERT_TRUE(text.searched);
        ASSERT_EQ(text.hits.size(), find.hits.size());
        for (std::size_t i = 0; i < find.hits.size(); ++i)
            EXPECT_EQ(text.hits[i].entry.id, find.hits[i].entry.id);
    }
}

// The list that fills while Find reads counts, sizes and keys its hits from
// the brief rows alone: they must be Find's hits, in Find's order, with the
// same disk, path and size, whichever way the term is searched.
TEST_F(SearchQueryTable, BriefHitsAreTheSearchsHits)
{
    for (const char* typed : {"img", "beach day", "straße", "ОТЧЁТ", "ay b", "e.m", "type:file", "ext:jpg size:>1mb",
                              "*", "e"}) {
        SCOPED_TRACE(typed);
        const QString term = cleanSearchTerm(QString::fromUtf8(typed));
        const SearchRun whole = searchText(&m_temp.catalogue(), term);
        std::vector<HitBrief> briefs;
        const SearchRun brief =
            searchText(&m_temp.catalogue(), term, {}, [&briefs](const HitBrief& hit) { briefs.push_back(hit); });
        EXPECT_EQ(brief.searched, whole.searched);
        EXPECT_EQ(brief.refusal, whole.refusal);
        ASSERT_EQ(briefs.size(), whole.hits.size());
        for (std::size_t i = 0; i < briefs.size(); ++i) {
            EXPECT_EQ(briefs[i].id, whole.hits[i].entry.id);
            EXPECT_EQ(briefs[i].cdid, whole.hits[i].disk.cdid.text());
            EXPECT_EQ(briefs[i].fullPath, whole.hits[i].entry.fullPath);
            EXPECT_EQ(briefs[i].size, whole.hits[i].entry.size);
        }
    }
}

// Text a user typed must travel only as bound values, never as part of the statement.
TEST(CompiledQuery, TheStatementHoldsNoTypedText)
{
    const QString typed =
        QStringLiteral("*drop* x'); DELETE FROM Files;-- ext:mp3;\"flac size:>1mb date:2014 type:file disk:%1 path:z");
    const ParsedQuery parsed = parseSearchText(typed.arg(QStringLiteral("'); DROP TABLE CDs;--")));
    ASSERT_TRUE(parsed.query) << parsed.error.message.toStdString();
    std::vector<DiskRecord> disks(1);
    disks[0].cdid = DiskId(4);
    disks[0].label = QStringLiteral("x'); drop table cds;--!");
    const CompiledQuery compiled(*parsed.query, disks);
    static const QRegularExpression fixedPieces(QStringLiteral("^[fc.A-Za-z =?()<>,1+]*$"));
    EXPECT_TRUE(fixedPieces.match(QString::fromLatin1(composeFilter(compiled.filter()).conditions)).hasMatch())
        << composeFilter(compiled.filter()).conditions.toStdString();
    EXPECT_FALSE(composeFilter(compiled.filter()).conditions.toUpper().contains("DROP"));
    EXPECT_FALSE(composeFilter(compiled.filter()).conditions.toUpper().contains("DELETE"));
    // The name index is asked with quoted pieces, in a bound value.
    EXPECT_TRUE(compiled.filter().nameIndexMatch.contains(QStringLiteral("\"dro\"")));
    EXPECT_TRUE(compiled.filter().nameIndexMatch.contains(QStringLiteral("(\".mp\" AND \"mp3\")")));
}

TEST(Wildcard, MatchesTheWholeNameWithoutRegardToCase)
{
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"a.mp3", "*.mp3", true},       {"a.mp3.bak", "*.mp3", false}, {"IMG_1234.JPG", "img_????.jpg", true},
        {"IMG_123.JPG", "img_????.jpg", false}, {"abc", "a*b*c", true}, {"abbbc", "a*b*c", true},
        {"acb", "a*b*c", false},        {"", "*", true},               {"", "?", false},
        {"Straße", "STRA?E", true},     {"STRASSE", "straße", false},  {"ΣΠΙΤΙ", "σπιτι", true},
        {"σπίτι", "σπιτι", false},      {"Привет", "п*Т", true},       {"😀x", "?x", true},
        {"DIYARBAKIR", "diyarbakir", true}, {"DIYARBAKIR", "dıyarbakır", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesWildcard(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.matches)
            << c.name << " / " << c.pattern;
}

TEST(StoredDate, ReadsTheDayOutOfTheLocalesDateText)
{
    const struct {
        const char* locale;
        const char* text;
        int day; // 0: no date
    } cases[] = {
        {"en_US", "6/15/14 2:30:00 PM", 20140615},
        {"en_US", "6/15/14", 20140615},
        {"en_US", "1/2/99", 19990102},
        {"en_US", "15/6/14", 0},
        {"de_DE", "15.06.14 14:30:00", 20140615},
        {"en_GB", "15/06/2014 14:30:00", 20140615},
        {"C", "15 Jun 2014 14:30:00", 20140615},
        {"C", "15 June 2014", 20140615},
        {"de_DE", "15. Juni 2014", 20140615},
        {"ko_KR", "14. 6. 15. 오후 2시 30분 0초", 20140615},
        {"ja_JP", "2014/06/15 14時30分00秒", 20140615},
        {"en_US", "2014-06-15 14:30:00", 20140615},
        {"en_US", "2/29/13", 0},
        {"en_US", "", 0},
        {"en_US", "yesterday", 0},
    };
    for (const auto& c : cases) {
        const StoredDateReader reader{QLocale(QString::fromLatin1(c.locale))};
        const std::optional<int> day = reader.day(QString::fromUtf8(c.text));
        EXPECT_EQ(day.value_or(0), c.day) << c.locale << " " << c.text;
    }
}

// The list that fills while Find reads tests each candidate's name on its
// stored bytes and keys it from them: a byte test that folds letter case
// differently from QString, or bytes of another row, would change the
// count, the total or a key. Checked against Find on a catalogue with names
// in and out of ASCII, in both cases, inside an archive, on two disks, and
// with a term common enough to be read through the memory map.
TEST(SearchBytes, HitsFromStoredBytesAreFindsHits)
{
    TempCatalogue temp;
    std::vector<NewEntry> entries = {
        directory(QStringLiteral("\\Backup")),
        file(QStringLiteral("\\Backup\\2014.zip"), 5 * kMb),
        directory(QStringLiteral("\\Backup\\2014.zip\\docs")),
        file(QStringLiteral("\\Backup\\2014.zip\\docs\\Report.DOC"), 100),
        file(QStringLiteral("\\Backup\\report final.txt"), 7),
        file(QStringLiteral("\\Temp\\\u212Aelvin.txt"), 11), // a Kelvin sign folds to "k"
        file(QStringLiteral("\\Temp\\kelvin.txt"), 12),
        file(QStringLiteral("\\Music\\Straße.flac"), 30 * kMb),
        file(QStringLiteral("\\Music\\STRASSE live.mp3"), 5 * kMb),
        file(QStringLiteral("\\Music\\ÄRZTE.mp3"), 4 * kMb),
        file(QStringLiteral("\\Music\\ärzte live.mp3"), 3 * kMb),
        file(QStringLiteral("\\Документы\\ОТЧЁТ report.pdf"), 2 * kMb),
        file(QStringLiteral("\\Документы\\отчёт.pdf"), 2 * kMb),
    };
    // More names holding "log" than the name index calls rare.
    for (int i = 0; i < 4200; ++i)
        entries.push_back(file(QStringLiteral("\\logs\\Day%1.LOG").arg(i), i));
    temp.addDisk(1, QStringLiteral("ONE"), QString(), entries);
    temp.addDisk(2, QStringLiteral("TWO"), QString(),
                 {file(QStringLiteral("\\Backup\\report final.txt"), 9), file(QStringLiteral("\\x\\catalog.txt"), 1)});

    struct Brief {
        std::int64_t id, cdid, size;
        QString fullPath;
        bool operator==(const Brief&) const = default;
    };
    for (const char* typed : {"report", "REPORT", "RePoRt.doc", "kel", "KELVIN", "straße", "STRASSE", "ärz", "ÄRZ",
                              "отчёт", "ОТЧЁТ", "log", ".LoG", "day41", "2014.zip", "nothing here"}) {
        SCOPED_TRACE(typed);
        const QString term = cleanSearchTerm(QString::fromUtf8(typed));
        const SearchRun find = searchCatalogue(&temp.catalogue(), term);
        ASSERT_TRUE(find.searched);
        std::vector<Brief> expected;
        for (const SearchHit& hit : find.hits)
            expected.push_back({hit.entry.id, hit.disk.cdid.value(), hit.entry.size, hit.entry.fullPath});
        std::vector<Brief> read;
        const SearchRun bytes = searchText(&temp.catalogue(), term, {}, [&read](const HitBytes& hit) {
            read.push_back({hit.id, hit.cdid.value(), hit.size, QString::fromUtf8(hit.fullPath)});
        });
        EXPECT_TRUE(bytes.searched);
        EXPECT_EQ(read, expected);
        if (QByteArrayView(typed) == "log") {
            EXPECT_GT(read.size(), 4096u);
        }
        if (QByteArrayView(typed) == "report") {
            EXPECT_EQ(read.size(), 4u);
        }
    }
}
