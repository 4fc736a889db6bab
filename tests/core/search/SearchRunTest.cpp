#include "core/catalogue/NameSearch.h"
#include "core/search/SearchRun.h"

#include "support/TempCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

SearchHit hit(const QString& cdid, std::int64_t id, const QString& fullPath)
{
    SearchHit h;
    h.disk.cdid = DiskId::fromText(cdid);
    h.entry.id = id;
    h.entry.fullPath = fullPath;
    h.entry.name = fullPath.section(QLatin1Char('\\'), -1);
    return h;
}

} // namespace

TEST(SearchRun, FindsTheTermOnEveryDisk)
{
    TempCatalogue temp;
    const QString photos = temp.addDisk(1, QStringLiteral("PHOTOS"), QString(),
                                        {directory(QStringLiteral("\\Trip")), file(QStringLiteral("\\Trip\\beach.jpg"), 10),
                                         file(QStringLiteral("\\notes.txt"), 5)});
    const QString music = temp.addDisk(2, QStringLiteral("MUSIC"), QString(),
                                       {file(QStringLiteral("\\beach boys.mp3"), 20)});

    const SearchRun run = searchCatalogue(&temp.catalogue(), QStringLiteral("beach"));
    EXPECT_TRUE(run.searched);
    std::vector<QString> found;
    for (const SearchHit& h : run.hits)
        found.push_back(h.disk.cdid.text() + h.entry.fullPath);
    std::sort(found.begin(), found.end());
    const std::vector<QString> expected = {music + QStringLiteral("\\beach boys.mp3"),
                                           photos + QStringLiteral("\\Trip\\beach.jpg")};
    std::vector<QString> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(found, sortedExpected);

    const SearchRun none = searchCatalogue(&temp.catalogue(), QStringLiteral("nothing like it"));
    EXPECT_TRUE(none.searched) << "no hit is still a search";
    EXPECT_TRUE(none.hits.empty());
}

// Without an open catalogue the window must say the search failed, not "Found 0 Items" alone.
TEST(SearchRun, NoCatalogueIsAFailedSearch)
{
    const SearchRun run = searchCatalogue(nullptr, QStringLiteral("beach"));
    EXPECT_FALSE(run.searched);
    EXPECT_TRUE(run.hits.empty());
}

TEST(SearchRun, EveryHitGetsAKeyOfItsOwn)
{
    const struct {
        const char* name;
        std::vector<SearchHit> hits;
        std::vector<QString> keys;
    } cases[] = {
        {"distinct entries lead to their nodes",
         {hit("7", 1, "\\a.txt"), hit("7", 2, "\\b\\a.txt"), hit("8", 3, "\\a.txt")},
         {"7\\a.txt", "7\\b\\a.txt", "8\\a.txt"}},
        {"a path met again keeps a provisional key",
         {hit("7", 1, "\\a.txt"), hit("7", 12, "\\a.txt"), hit("7", 13, "\\a.txt")},
         {"7\\a.txt", "#12", "#13"}},
        {"no hits", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resultKeys(c.hits), c.keys);
    }
}

TEST(SearchRun, StatusTexts)
{
    EXPECT_EQ(foundText(0), QStringLiteral("Found 0 Items"));
    EXPECT_EQ(foundText(1234), QStringLiteral("Found 1234 Items"));
    const struct {
        qsizetype position;
        qsizetype count;
        const char* start;
    } cases[] = {
        {1, 3, "Collecting Search results... 1 from 3, 33%, "},
        {2, 3, "Collecting Search results... 2 from 3, 67%, "},
        {3, 3, "Collecting Search results... 3 from 3, 100%, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const QString text = collectingText(c.position, c.count, 1536);
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.start))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("KB"))) << text.toStdString();
    }
}

// Hits counted as they come must get the keys resultKeys gives a whole
// list: a repeat found only by its hash, or a repeat missed as the table
// grows, would send a click to another entry's node.
TEST(SearchRun, KeysCheckedAsHitsComeMatchTheWholeListsKeys)
{
    std::vector<SearchHit> hits;
    for (int i = 0; i < 5000; ++i)
        hits.push_back(hit(QString::number(i % 3), i + 1, QStringLiteral("\\f%1\\a.txt").arg(i % 2000)));
    hits.push_back(hit("7", 9001, "\\a.txt"));
    hits.push_back(hit("7", 9002, "\\a.txt"));
    const std::vector<QString> expected = resultKeys(hits);
    ASSERT_NE(std::count_if(expected.begin(), expected.end(), [](const QString& key) { return key.startsWith('#'); }), 0);

    std::size_t asked = 0;
    ResultKeyCheck check([&](std::size_t position) {
        ++asked;
        const SearchHit& earlier = hits[position];
        return earlier.disk.cdid.text() + earlier.entry.fullPath;
    });
    std::vector<QString> keys;
    for (const SearchHit& h : hits) {
        const QString key = h.disk.cdid.text() + h.entry.fullPath;
        keys.push_back(check.take(key) ? key : QLatin1Char('#') + QString::number(h.entry.id));
    }
    EXPECT_EQ(keys, expected);
    EXPECT_LE(asked, hits.size()) << "earlier keys are read again only when hashes meet";

    // Two keys that share a hash are no repeat: the earlier key read again decides.
    ResultKeyCheck sameHashOnly([](std::size_t) { return QStringLiteral("another key"); });
    EXPECT_TRUE(sameHashOnly.take(QStringLiteral("7\\a.txt")));
    EXPECT_TRUE(sameHashOnly.take(QStringLiteral("7\\a.txt")));
}

// Keys taken from a hit's stored bytes must meet the same keys as text: a
// key split differently between disk and path is the same key, and bytes
// that are not UTF-8 are the text they read as. Hashing the bytes as they
// stand would let such a repeat keep its key and send a click elsewhere.
TEST(SearchRun, KeysTakenFromBytesAreTheKeysAsText)
{
    std::vector<QString> taken;
    ResultKeyCheck check([&taken](std::size_t position) { return taken[position]; });
    const auto bytes = [&](std::int64_t cdid, QByteArrayView path) {
        taken.push_back(QString::number(cdid) + QString::fromUtf8(path));
        return check.take(DiskId(cdid), path);
    };
    const auto text = [&](const QString& key) {
        taken.push_back(key);
        return check.take(key);
    };
    EXPECT_TRUE(bytes(7, "\\a\xff.txt"));
    EXPECT_FALSE(bytes(7, "\\a\xfe.txt")) << "both read as a replacement character";
    EXPECT_FALSE(text(QStringLiteral("7\\a\uFFFD.txt")));
    EXPECT_TRUE(bytes(71, "\\b"));
    EXPECT_FALSE(bytes(7, "1\\b"));
    EXPECT_TRUE(text(QStringLiteral("7\\Straße")));
    EXPECT_FALSE(bytes(7, QByteArrayView("\\Stra\xc3\x9f" "e")));
    EXPECT_TRUE(bytes(7, "\\strasse"));
    for (int i = 0; i < 3000; ++i)
        EXPECT_TRUE(bytes(i % 5, QString::number(i).toUtf8())) << i;
    EXPECT_FALSE(text(QStringLiteral("4") + QString::number(2999)));
}
