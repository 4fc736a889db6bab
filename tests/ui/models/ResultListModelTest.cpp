#include "core/catalogue/NameSearch.h"
#include "ui/models/ResultListModel.h"

#include "core/text/SizeText.h"
#include "core/walk/EntryDate.h"

#include <QPixmap>
#include <QSignalSpy>

#include <map>

#include <gtest/gtest.h>

using namespace orvandel;

namespace {

QIcon filledIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

SearchHit hit(const QString& cdid, const QString& fullPath, EntryType type = EntryType::File,
              std::int64_t size = 0, const QString& date = {}, const QString& customLabel = {})
{
    SearchHit h;
    h.disk.cdid = DiskId::fromText(cdid);
    h.disk.label = QStringLiteral("VOL") + cdid;
    h.disk.customLabel = customLabel;
    h.entry.size = size;
    h.entry.date = date;
    h.entry.fullPath = fullPath;
    h.entry.name = fullPath.section(QLatin1Char('\\'), -1);
    h.entry.type = type;
    return h;
}

class ResultList : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setResults({hit(QStringLiteral("7"), QStringLiteral("\\Docs"), EntryType::Directory),
                          hit(QStringLiteral("7"), QStringLiteral("\\Docs\\a.txt")),
                          hit(QStringLiteral("9"), QStringLiteral("\\a.txt"))},
                         {QStringLiteral("7\\Docs"), QStringLiteral("7\\Docs\\a.txt"), QStringLiteral("9\\a.txt")});
    }

    bool shownMarked(int row) const
    {
        const QModelIndex index = model.index(row, 0);
        return index.data(Qt::FontRole).value<QFont>().bold() &&
               index.data(Qt::ForegroundRole).value<QColor>() == QColor(255, 0, 0);
    }

    ResultListModel model{filledIcon(Qt::yellow), filledIcon(Qt::white)};
};

} // namespace

TEST_F(ResultList, EachRowShowsItsNameKeyAndKindAndAnswersForItsOwnHit)
{
    ASSERT_EQ(model.rowCount(), 3);
    QStringList headings;
    for (int column = 0; column < model.columnCount(); ++column)
        headings << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headings, (QStringList{"Results", "Folder", "Disk", "Size", "Date"}));
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("a.txt"));
    EXPECT_EQ(model.index(2, 0).data(ResultListModel::KeyRole).toString(), QStringLiteral("9\\a.txt"));
    EXPECT_EQ(model.diskOf(2), QStringLiteral("9"));
    EXPECT_TRUE(model.informationText(0).contains(QLatin1String("Type: Directory")));
    // A directory and a file are told apart by their pictures.
    const auto picture = [this](int row) {
        return model.index(row, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage().pixelColor(0, 0);
    };
    EXPECT_EQ(picture(0), QColor(Qt::yellow));
    EXPECT_EQ(picture(1), QColor(Qt::white));

    // Rows that do not exist answer with nothing rather than another row's data.
    for (const int row : {-1, 3, 1000}) {
        EXPECT_EQ(model.hit(row), nullptr) << row;
        EXPECT_EQ(model.key(row), QString()) << row;
        EXPECT_EQ(model.informationText(row), QString()) << row;
        EXPECT_EQ(model.diskOf(row), QString()) << row;
    }
}

// Views repaint only rows they are told about: both the row that loses the
// mark and the row that gets it must be announced, or two rows stay bold.
TEST_F(ResultList, OneRowAtATimeIsShownMarkedAndViewsHearOfBothChanges)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.markRow(0, false);
    EXPECT_EQ(model.markedRow(), 0);
    EXPECT_FALSE(shownMarked(0)) << "remembered, shown as it was";

    model.markRow(1);
    EXPECT_TRUE(shownMarked(1));
    model.markRow(2);
    EXPECT_FALSE(shownMarked(1));
    EXPECT_TRUE(shownMarked(2));
    std::vector<int> rows;
    for (const QList<QVariant>& signal : changed)
        rows.push_back(signal.at(0).toModelIndex().row());
    EXPECT_EQ(rows, (std::vector<int>{0, 0, 1, 1, 2}));

    model.markRow(7);
    EXPECT_EQ(model.markedRow(), 2) << "a row that does not exist is never marked";
}

// A row of an earlier search must never pass for the row now in its place.
TEST_F(ResultList, RefillingOrEmptyingForgetsTheMarkButNotThatOneWasMade)
{
    model.markRow(1);
    model.setResults({hit(QStringLiteral("3"), QStringLiteral("\\x")), hit(QStringLiteral("3"), QStringLiteral("\\y"))},
                     {QStringLiteral("3\\x"), QStringLiteral("3\\y")});
    EXPECT_EQ(model.markedRow(), -1);
    EXPECT_FALSE(shownMarked(1));
    EXPECT_TRUE(model.hasMarkedRow());

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.markedRow(), -1);
    EXPECT_EQ(model.key(0), QString());
}

namespace {

QStringList namesInOrder(const ResultListModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, ResultListModel::NameColumn).data().toString();
    return names;
}

} // namespace

// What each column shows: the folder as the path box writes it, the custom
// label before the volume label, a size only for files.
TEST(ResultColumns, ShowWhereEachHitLives)
{
    ResultListModel model{QIcon(), QIcon()};
    model.setResults({hit(QStringLiteral("4"), QStringLiteral("\\Music\\Rock\\song.mp3"), EntryType::File, 1536,
                          QStringLiteral("some day"), QStringLiteral("Mine")),
                      hit(QStringLiteral("5"), QStringLiteral("\\top.txt"), EntryType::File, 7),
                      hit(QStringLiteral("5"), QStringLiteral("\\Docs"), EntryType::Directory)},
                     {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const auto text = [&model](int row, int column) { return model.index(row, column).data().toString(); };
    EXPECT_EQ(text(0, ResultListModel::FolderColumn), QStringLiteral("X:\\Music\\Rock"));
    EXPECT_EQ(text(1, ResultListModel::FolderColumn), QStringLiteral("X:\\"));
    EXPECT_EQ(text(0, ResultListModel::DiskColumn), QStringLiteral("Mine"));
    EXPECT_EQ(text(1, ResultListModel::DiskColumn), QStringLiteral("VOL5"));
    EXPECT_EQ(text(0, ResultListModel::SizeColumn), sizeText(1536));
    EXPECT_EQ(text(2, ResultListModel::SizeColumn), QString()) << "a folder shows no size";
    EXPECT_EQ(text(0, ResultListModel::DateColumn), QStringLiteral("some day"));
    // Every column of a row answers with the row's key, so a click anywhere on it leads to the entry.
    for (int column = 0; column < model.columnCount(); ++column)
        EXPECT_EQ(model.index(1, column).data(ResultListModel::KeyRole).toString(), QStringLiteral("b")) << column;
}

TEST(ResultColumns, SortByEachColumnBothWaysKeepingTiesInSearchOrder)
{
    EntryDateFormatter dates;
    const QString older = dates.format(981173106);  // 2001
    const QString newer = dates.format(1418469000); // 2014
    const QString newest = dates.format(1900000000); // 2030: a two-digit year must not read as 1930
    ResultListModel model{QIcon(), QIcon()};
    const auto fill = [&] {
        model.setResults({hit(QStringLiteral("1"), QStringLiteral("\\b\\Zeta.txt"), EntryType::File, 300, newer, QStringLiteral("beta")),
                          hit(QStringLiteral("2"), QStringLiteral("\\A\\alpha.txt"), EntryType::File, 20, newest),
                          hit(QStringLiteral("1"), QStringLiteral("\\a\\Äther"), EntryType::Directory, 0, older, QStringLiteral("beta")),
                          hit(QStringLiteral("3"), QStringLiteral("\\c\\gamma.txt"), EntryType::File, 20, QStringLiteral("not a date"))},
                         {QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("k3"), QStringLiteral("k4")});
    };
    fill();
    const QStringList searchOrder{"Zeta.txt", "alpha.txt", "Äther", "gamma.txt"};
    ASSERT_EQ(namesInOrder(model), searchOrder);

    const struct {
        int column;
        Qt::SortOrder order;
        QStringList expected;
    } cases[] = {
        {ResultListModel::NameColumn, Qt::AscendingOrder, {"alpha.txt", "gamma.txt", "Zeta.txt", "Äther"}},
        {ResultListModel::NameColumn, Qt::DescendingOrder, {"Äther", "Zeta.txt", "gamma.txt", "alpha.txt"}},
        {ResultListModel::FolderColumn, Qt::AscendingOrder, {"alpha.txt", "Äther", "Zeta.txt", "gamma.txt"}},
        // VOL2, VOL3 and the custom label "beta" (twice: its rows keep the search's order).
        {ResultListModel::DiskColumn, Qt::AscendingOrder, {"Zeta.txt", "Äther", "alpha.txt", "gamma.txt"}},
        {ResultListModel::DiskColumn, Qt::DescendingOrder, {"gamma.txt", "alpha.txt", "Zeta.txt", "Äther"}},
        // Equal sizes keep the search's order in both directions.
        {ResultListModel::SizeColumn, Qt::AscendingOrder, {"Äther", "alpha.txt", "gamma.txt", "Zeta.txt"}},
        {ResultListModel::SizeColumn, Qt::DescendingOrder, {"Zeta.txt", "alpha.txt", "gamma.txt", "Äther"}},
        // A text that names no date comes first.
        {ResultListModel::DateColumn, Qt::AscendingOrder, {"gamma.txt", "Äther", "Zeta.txt", "alpha.txt"}},
        {-1, Qt::AscendingOrder, searchOrder},
    };
    for (const auto& c : cases) {
        model.sort(c.column, c.order);
        EXPECT_EQ(namesInOrder(model), c.expected) << c.column << " " << c.order;
        // Keys and texts travel with their rows.
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.key(row), QStringLiteral("k") + QString::number(searchOrder.indexOf(namesInOrder(model)[row]) + 1));
    }

    // A new search comes in the order chosen last.
    model.sort(ResultListModel::SizeColumn, Qt::DescendingOrder);
    fill();
    EXPECT_EQ(namesInOrder(model), (QStringList{"Zeta.txt", "alpha.txt", "gamma.txt", "Äther"}));
}

namespace {

// A catalogue in memory for hits held by ID: it counts every row it hands over.
struct FakeCatalogue {
    std::map<std::int64_t, SearchHit> rows;
    std::size_t rowsRead = 0;

    HitReader reader()
    {
        return [this](std::vector<std::int64_t> ids, const std::function<void(const SearchHit&)>& onHit) {
            for (const std::int64_t id : ids) {
                const auto found = rows.find(id);
                if (found == rows.end())
                    continue;
                ++rowsRead;
                onHit(found->second);
            }
            return true;
        };
    }

    std::int64_t add(SearchHit row)
    {
        const std::int64_t id = static_cast<std::int64_t>(rows.size()) * 3 + 5; // IDs with gaps, as after removals
        row.entry.id = id;
        rows.emplace(id, std::move(row));
        return id;
    }
};

} // namespace

// The list read and kept every row of a search, so a search of a million
// hits cost what a million rows cost before the first one was shown.
TEST(ResultsById, OnlyTheRowsAskedForAreReadAndTheyKeepTheirKeys)
{
    FakeCatalogue catalogue;
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 20000; ++i)
        ids.push_back(catalogue.add(hit(QStringLiteral("7"), QStringLiteral("\\f\\name %1.txt").arg(i))));
    ResultListModel model{QIcon(), QIcon()};
    model.setHitReader(catalogue.reader());
    model.markRow(0);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.startHits();
    // Two batches, the second with one hit whose key an earlier hit took.
    model.appendHits(std::vector<std::int64_t>(ids.begin(), ids.begin() + 300));
    model.appendHits(std::vector<std::int64_t>(ids.begin() + 300, ids.end()), {2});
    model.finishHits();
    EXPECT_EQ(inserted.count(), 2) << "views hear of each batch as it comes";
    ASSERT_EQ(model.rowCount(), 20000);
    EXPECT_EQ(catalogue.rowsRead, 0u) << "nothing is read before a row is asked for";

    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("name 0.txt"));
    EXPECT_EQ(model.index(299, ResultListModel::FolderColumn).data().toString(), QStringLiteral("X:\\f"));
    EXPECT_EQ(model.index(301, 0).data(ResultListModel::KeyRole).toString(), QStringLiteral("7\\f\\name 301.txt"));
    EXPECT_EQ(model.key(302), QStringLiteral("#") + QString::number(ids[302])) << "the provisional key stays";
    EXPECT_EQ(model.diskOf(302), QStringLiteral("7"));
    EXPECT_TRUE(model.informationText(19999).contains(QLatin1String("File Name: name 19999.txt")));
    EXPECT_LE(catalogue.rowsRead, 4u * 128u) << "a page around each row asked for, not the whole list";

    // Asked again, the rows come from the cache.
    const std::size_t before = catalogue.rowsRead;
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("name 1.txt"));
    EXPECT_EQ(catalogue.rowsRead, before);
    EXPECT_EQ(model.markedRow(), -1) << "a new search forgets the mark";

    // A row whose entry is gone answers with nothing, not with another row.
    catalogue.rows.erase(ids[5000]);
    EXPECT_EQ(model.hit(5000), nullptr);
    EXPECT_EQ(model.key(5000), QString());
    EXPECT_EQ(model.index(5001, 0).data().toString(), QStringLiteral("name 5001.txt"));
}

// Hits held by ID sort as rows held whole do: by each column both ways,
// ties in the search's order, and back to the search's order.
TEST(ResultsById, SortLikeRowsHeldWhole)
{
    EntryDateFormatter dates;
    const std::vector<SearchHit> hits{
        hit(QStringLiteral("1"), QStringLiteral("\\b\\Zeta.txt"), EntryType::File, 300, dates.format(1418469000), QStringLiteral("beta")),
        hit(QStringLiteral("2"), QStringLiteral("\\A\\alpha.txt"), EntryType::File, 20, dates.format(1900000000)),
        hit(QStringLiteral("1"), QStringLiteral("\\a\\Äther"), EntryType::Directory, 0, dates.format(981173106), QStringLiteral("beta")),
        hit(QStringLiteral("3"), QStringLiteral("\\c\\gamma.txt"), EntryType::File, 20, QStringLiteral("not a date")),
        hit(QStringLiteral("3"), QStringLiteral("\\c\\Gamma.txt"), EntryType::File, 20, QStringLiteral("not a date"))};
    FakeCatalogue catalogue;
    std::vector<std::int64_t> ids;
    std::vector<QString> keys;
    for (const SearchHit& h : hits) {
        ids.push_back(catalogue.add(h));
        keys.push_back(h.disk.cdid.text() + h.entry.fullPath);
    }
    ResultListModel whole{QIcon(), QIcon()};
    ResultListModel byId{QIcon(), QIcon()};
    byId.setHitReader(catalogue.reader());
    whole.setResults(hits, keys);
    byId.startHits();
    byId.appendHits(ids);
    byId.finishHits();
    for (const int column : {0, 1, 2, 3, 4, -1}) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            whole.sort(column, order);
            byId.sort(column, order);
            EXPECT_EQ(namesInOrder(byId), namesInOrder(whole)) << column << " " << order;
            for (int row = 0; row < byId.rowCount(); ++row)
                EXPECT_EQ(byId.key(row), whole.key(row)) << column << " " << order << " " << row;
        }
    }

    // A search that comes while a column is chosen is shown in that order once all its hits are in.
    byId.sort(ResultListModel::SizeColumn, Qt::DescendingOrder);
    whole.sort(ResultListModel::SizeColumn, Qt::DescendingOrder);
    byId.startHits();
    byId.appendHits({ids[0], ids[1]});
    byId.appendHits({ids[2], ids[3], ids[4]});
    byId.finishHits();
    EXPECT_EQ(namesInOrder(byId), namesInOrder(whole));
}
