// The result list's columns: as wide as their headings and rows need within
// the list's width, the last one taking the rest, and the user's own widths
// kept.

#include "ui/models/ResultColumns.h"
#include "support/ColumnsShowWhole.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/main/frmMain.h"
#include "ui/models/ResultListModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::directory;
using orvandel::testing::expectEveryColumnShowsWhole;
using orvandel::testing::file;
using orvandel::testing::RecordingPrompter;
using orvandel::testing::TempCatalogue;

namespace {

// Each column gives two numbers: what it wants, then its floor, which it is never shrunk below.
// name becomes the instance's test name, and widths is the expected result.
struct FitCase {
    const char* name;
    std::vector<ColumnWant> columns;
    int available;
    std::vector<int> widths;
};

// In TheWidestGivesWayFirst the wants add to 350 with 300 available; the 160 column gives up 50
// pixels and stops at 110, the next widest. With 250 available, 100 pixels must go: 50 come from
// the 160 column, and the two 110 columns then give 25 each, leaving 85, 80, 85. In
// AnOddPixelGoesToTheFirst, 202 is wanted and 201 available, and the first column keeps the odd
// pixel.
const FitCase kFitCases[] = {
    {"EachGetsWhatItWantsWhenAllFit", {{100, 60}, {80, 80}, {50, 30}}, 300, {100, 80, 50}},
    {"ExactlyTheWidth", {{100, 60}, {80, 80}}, 180, {100, 80}},
    // 50 pixels missing: the widest gives them, down to the next widest.
    {"TheWidestGivesWayFirst", {{160, 60}, {80, 80}, {110, 60}}, 300, {110, 80, 110}},
    {"ThenTheWidestTogether", {{160, 60}, {80, 80}, {110, 60}}, 250, {85, 80, 85}},
    {"AnOddPixelGoesToTheFirst", {{101, 0}, {101, 0}}, 201, {101, 100}},
    {"NoColumnGoesBelowItsFloor", {{160, 60}, {80, 80}}, 100, {60, 80}},
    {"AFloorAboveWhatItWantsIsWhatItWants", {{40, 60}, {80, 80}, {120, 50}}, 200, {40, 80, 80}},
    {"NoColumns", {}, 100, {}},
};

class ColumnFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(ColumnFit, SharesTheWidth)
{
    // In AFloorAboveWhatItWantsIsWhatItWants, 40 is less than its floor of 60 but is kept, while
    // 240 wanted in 200 takes 40 from the 120 column, leaving 40, 80, 80.
    EXPECT_EQ(fittedColumnWidths(GetParam().columns, GetParam().available), GetParam().widths);
}

// The lambda names each instance after its case, so a failure reads as
// Cases/ColumnFit.SharesTheWidth/TheWidestGivesWayFirst.
INSTANTIATE_TEST_SUITE_P(Cases, ColumnFit, ::testing::ValuesIn(kFitCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The settings key where widths the user sized are kept; the tests clear it and seed it.
const QString kColumnWidthsKey = QStringLiteral("Results/ColumnWidths");

class ResultColumnsInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed locale keeps the number and date text in the rows, and so the widths those
        // columns need, the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Each test starts from the widths it sets itself.
        QSettings().remove(kColumnWidthsKey);
        // "beach" matches two entries, the picture and the text file, and "sunset" matches only
        // the picture.
        temp.addDisk(3, QStringLiteral("VOL"), QStringLiteral("My Collection"),
                     {directory(QStringLiteral("\\My Documents")),
                      directory(QStringLiteral("\\My Documents\\Holiday pictures")),
                      file(QStringLiteral("\\My Documents\\Holiday pictures\\beach at sunset.jpg"), 41617981),
                      file(QStringLiteral("\\My Documents\\beach.txt"), 12)});
        temp.close();
        openWindow();
    }

    void TearDown() override
    {
        // The window goes first, while the test locale is still set; the default locale is then
        // restored so later tests in the process are unaffected.
        window.reset();
        QLocale::setDefault(QLocale::system());
    }

    void openWindow()
    {
        window =
            std::make_unique<frmMain>(frmMain::Options{.archivePath = temp.path(), .prompter = &prompter});
        window->activateWindow();
        // Typing into the search box needs the window active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Types the term into the search box and presses Return, as a user does.
    void search(const QString& term)
    {
        QLineEdit* box = window->searchBox();
        QTest::mouseClick(box, Qt::LeftButton);
        // Select-all makes the new term replace the previous one, which later searches in the same
        // window rely on.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, term);
        QTest::keyClick(box, Qt::Key_Return);
        const auto listed = [this] { return window->resultModel()->count() > 0 && !window->isBusy(); };
        // Waits up to 10 s for rows and an idle window; a term with no matches would time out
        // here.
        ASSERT_TRUE(QTest::qWaitFor(listed, 10000));
    }

    void resizeClientArea(QSize size)
    {
        const QSize frameExtra = window->size() - window->centralWidget()->size();
        window->resize(size + frameExtra);
        // QTRY_ macros report nothing to GoogleTest; the wait's own result is checked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->centralWidget()->size() == size; }, 10000));
    }

    // Drags the right edge of a column's heading by dx, as a user does.
    void dragColumnEdge(int column, int dx)
    {
        QHeaderView* header = window->results()->header();
        // The point is one pixel inside the section's right edge, halfway down, in header-viewport
        // coordinates. For a section at 200 with width 150 it is x = 349, and a drag of 90
        // releases at 439.
        const QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1,
                          header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
        // The pointer moves in two steps between press and release.
        QTest::mouseMove(header->viewport(), edge + QPoint(dx / 2, 0));
        QTest::mouseMove(header->viewport(), edge + QPoint(dx, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(dx, 0));
    }

    int lastSectionEnd() const
    {
        const QHeaderView* header = window->results()->header();
        // logicalIndex of the last visual position gives the rightmost section, even if sections
        // were moved.
        const int last = header->logicalIndex(header->count() - 1);
        return header->sectionViewportPosition(last) + header->sectionSize(last);
    }

    // Declared before the window, so the catalogue outlives it.
    TempCatalogue temp;
    RecordingPrompter prompter;
    std::unique_ptr<frmMain> window;
};

} // namespace

// The columns started at fixed widths: sizes read "39.69 …" and labels
// "My Co…", and a wider window gave all its room to the last column.
TEST_F(ResultColumnsInWindow, AfterASearchNoHeadingOrCellIsCutInAWideEnoughList)
{
    resizeClientArea(QSize(1400, 700));
    search(QStringLiteral("beach"));
    // Fatal, so the width checks below always see both matching rows.
    ASSERT_EQ(window->resultModel()->count(), 2);
    const QTreeView& list = *window->results();
    expectEveryColumnShowsWhole(list);
    // The right end of the rightmost section meets the viewport's right edge.
    EXPECT_EQ(lastSectionEnd(), list.viewport()->width()) << "the last column takes the rest";
}

TEST_F(ResultColumnsInWindow, AtTheDesignSizeSizesDatesAndHeadingsShowWholeAndTheNamesShareTheRest)
{
    search(QStringLiteral("beach"));
    const QTreeView& list = *window->results();
    // sizeHintForColumn is public in QAbstractItemView but protected in QTreeView, so it is called
    // through the base reference.
    const QAbstractItemView& view = list;
    const QHeaderView& header = *list.header();
    for (int column = 0; column < ResultListModel::ColumnCount; ++column)
        EXPECT_GE(header.sectionSize(column), header.sectionSizeHint(column)) << "heading " << column;
    // Only the size and date columns must fit their content; the name columns share whatever width
    // is left.
    for (int column : {int(ResultListModel::SizeColumn), int(ResultListModel::DateColumn)})
        EXPECT_GE(list.columnWidth(column), view.sizeHintForColumn(column)) << "column " << column;
    EXPECT_LE(lastSectionEnd(), list.viewport()->width()) << "no sideways scrolling at the design size";
}

TEST_F(ResultColumnsInWindow, AWiderWindowWidensSqueezedColumnsAndTheLastReachesTheRightEdge)
{
    search(QStringLiteral("beach"));
    const QTreeView& list = *window->results();
    const int nameBefore = list.columnWidth(ResultListModel::NameColumn);
    resizeClientArea(QSize(1500, 800));
    // The columns are refitted after the resize settles, so the check waits for it rather than
    // testing at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastSectionEnd() == list.viewport()->width(); }, 10000))
        << lastSectionEnd() << " of " << list.viewport()->width();
    // A wider list never narrows the name column.
    EXPECT_GE(list.columnWidth(ResultListModel::NameColumn), nameBefore);
    expectEveryColumnShowsWhole(list);

    resizeClientArea(QSize(1700, 900));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastSectionEnd() == list.viewport()->width(); }, 10000))
        << lastSectionEnd() << " of " << list.viewport()->width();
}

TEST_F(ResultColumnsInWindow, AColumnTheUserSizedKeepsItsWidthThroughSearchesAndRuns)
{
    resizeClientArea(QSize(1400, 700));
    search(QStringLiteral("beach"));
    const QTreeView* list = window->results();
    const int fitted = list->columnWidth(ResultListModel::FolderColumn);
    dragColumnEdge(ResultListModel::FolderColumn, 90);
    const int dragged = list->columnWidth(ResultListModel::FolderColumn);
    // Gaining at least half of the 90-pixel drag shows the drag, not a refit, set the width.
    ASSERT_GT(dragged, fitted + 45) << "the drag sized the column";

    search(QStringLiteral("sunset"));
    EXPECT_EQ(window->results()->columnWidth(ResultListModel::FolderColumn), dragged) << "a new search";

    // The next window is a fresh one in the same process, reading the same settings, as a new run
    // would.
    window.reset();
    openWindow();
    resizeClientArea(QSize(1400, 700));
    search(QStringLiteral("beach"));
    EXPECT_EQ(window->results()->columnWidth(ResultListModel::FolderColumn), dragged) << "the next run";
    // The other columns still fill the list around the width the user set.
    EXPECT_EQ(lastSectionEnd(), window->results()->viewport()->width());
}

// Earlier versions stored their starting widths at every close, sized by the
// user or not; taken as the user's, they would keep the columns cut.
TEST_F(ResultColumnsInWindow, StartingWidthsAnEarlierVersionStoredAreNotTakenAsTheUsers)
{
    // The current window is destroyed before the stale value is written, so the next window is the
    // one that reads it.
    window.reset();
    QSettings().setValue(kColumnWidthsKey, QList<QVariant>{150, 110, 60, 60});
    openWindow();
    resizeClientArea(QSize(1400, 700));
    search(QStringLiteral("beach"));
    // Despite the stored list, no column is left too narrow for its text.
    expectEveryColumnShowsWhole(*window->results());
}
