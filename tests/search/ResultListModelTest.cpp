/*
 * Tests the one-column list of search hits: each row's name, key, disk, picture and information
 * text, and what out-of-range rows answer. It also checks the single marked row: it is shown bold
 * and red, views get a dataChanged for both the row losing the mark and the row gaining it, and
 * refilling or clearing the model forgets which row was marked.
 */
#include "search/ResultListModel.h"

#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvandel;

namespace {

// A solid 16×16 icon, so a row's picture can be identified by the colour of its pixel at (0, 0).
QIcon filledIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

SearchHit hit(const QString& cdid, const QString& fullPath, EntryType type = EntryType::File)
{
    SearchHit h;
    h.disk.cdid = cdid;
    h.disk.label = QStringLiteral("VOL");
    h.entry.fullPath = fullPath;
    // The name is the last backslash-separated section, e.g. "\\Docs\\a.txt" gives "a.txt".
    h.entry.name = fullPath.section(QLatin1Char('\\'), -1);
    h.entry.type = type;
    return h;
}

class ResultRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key list runs parallel to the hits: row i gets key i, so row 2 answers "9\\a.txt".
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

    // The tests show the first icon on directory rows and the second on file rows.
    ResultListModel model{filledIcon(Qt::yellow), filledIcon(Qt::white)};
};

} // namespace

TEST_F(ResultRows, EachRowShowsItsNameKeyAndKindAndAnswersForItsOwnHit)
{
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Results"));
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
TEST_F(ResultRows, OneRowAtATimeIsShownMarkedAndViewsHearOfBothChanges)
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
    // The signals come from markRow(0, false) for row 0, markRow(1) for rows 0 and 1, and
    // markRow(2) for rows 1 and 2, five in all.
    EXPECT_EQ(rows, (std::vector<int>{0, 0, 1, 1, 2}));

    model.markRow(7);
    EXPECT_EQ(model.markedRow(), 2) << "a row that does not exist is never marked";
}

// A row of an earlier search must never pass for the row now in its place.
TEST_F(ResultRows, RefillingOrEmptyingForgetsTheMarkButNotThatOneWasMade)
{
    model.markRow(1);
    model.setResults({hit(QStringLiteral("3"), QStringLiteral("\\x")), hit(QStringLiteral("3"), QStringLiteral("\\y"))},
                     {QStringLiteral("3\\x"), QStringLiteral("3\\y")});
    // The mark itself is dropped, but hasMarkedRow still reports that one was made.
    EXPECT_EQ(model.markedRow(), -1);
    EXPECT_FALSE(shownMarked(1));
    EXPECT_TRUE(model.hasMarkedRow());

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.markedRow(), -1);
    EXPECT_EQ(model.key(0), QString());
}
