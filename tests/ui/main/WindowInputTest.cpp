// The main window driven as a user drives it: mouse presses on the rows the
// tree and the list show, keys sent to whichever control has the focus.

#include "ui/models/DiskTree.h"
#include "support/Eventually.h"
#include "support/LabelDialogAnswer.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/dialogs/frmInput.h"
#include "ui/kit/TAVXpButton.h"
#include "ui/main/frmMain.h"
#include "ui/models/ResultListModel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::directory;
using orvandel::testing::file;
using orvandel::testing::RecordingPrompter;
using orvandel::testing::TempCatalogue;

namespace {

// Whether the node's row lies within the tree's height, where a user sees it
// or scrolls sideways to it: a scroll takes effect once the tree has laid
// its rows out again.
bool inView(const QTreeWidget* tree, const QTreeWidgetItem* node) {
    const QRect row = tree->visualItemRect(node);
    return row.isValid() && row.top() >= 0 && row.bottom() < tree->viewport()->height();
}

// Enough entries to fill the tree's height several times over.
std::vector<NewEntry> manyFiles(const QString& prefix, int count) {
    std::vector<NewEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(file(QStringLiteral("\\%1%2.txt").arg(prefix).arg(i, 3, 10, QLatin1Char('0')), i));
    return entries;
}

class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        diskA = temp.addDisk(1, QStringLiteral("VOL_A"), QStringLiteral("Awkward &Odd"),
                             manyFiles(QStringLiteral("a"), 60));
        diskB = temp.addDisk(2, QStringLiteral("VOL_B"), {}, manyFiles(QStringLiteral("b"), 60));
        diskC =
            temp.addDisk(3, QStringLiteral("VOL_C"), {},
                         {directory(QStringLiteral("\\Music")), file(QStringLiteral("\\Music\\song.mp3"), 3),
                          file(QStringLiteral("\\Music\\tune.mp3"), 4)});
        temp.close();
        open();
    }

    void open() {
        window =
            std::make_unique<frmMain>(frmMain::Options{.archivePath = temp.path(), .prompter = &prompter});
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
    }

    QTreeWidgetItem* disk(const QString& cdid) { return window->diskTree()->node(cdid); }

    void press(QTreeWidget* view, QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(item, nullptr);
        press(view, view->visualItemRect(item), button);
    }

    void press(QTreeView* view, const QModelIndex& index, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_TRUE(index.isValid());
        press(view, view->visualRect(index), button);
    }

    void press(QAbstractItemView* view, QRect row, Qt::MouseButton button) {
        ASSERT_TRUE(view->viewport()->rect().contains(row.center())) << "the row is on screen";
        QTest::mouseClick(view->viewport(), button, {}, row.center());
    }

    // A key as the user types it: to the control that has the focus.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "some control has the keyboard focus";
        QTest::keyClick(focus, key, modifiers);
    }

    QStringList selectedKeys() const {
        QStringList keys;
        for (const QTreeWidgetItem* item : window->diskTree()->selectedItems())
            keys << DiskTree::key(item);
        return keys;
    }

    TempCatalogue temp;
    QString diskA;
    QString diskB;
    QString diskC;
    RecordingPrompter prompter;
    std::unique_ptr<frmMain> window;
};

} // namespace

// The press that loaded a disk also reached the rebuilt tree, which selected
// whatever node then lay under the pointer.
TEST_F(WindowInput, ClickingADiskWithTheTreeScrolledLoadsItAndNothingElse) {
    press(window->diskTree(), disk(diskA));
    ASSERT_EQ(disk(diskA)->childCount(), 60);
    window->diskTree()->scrollToBottom();
    ASSERT_EVENTUALLY(inView(window->diskTree(), disk(diskB)));

    press(window->diskTree(), disk(diskB));
    EXPECT_EQ(disk(diskA)->childCount(), 0);
    EXPECT_TRUE(disk(diskB)->isExpanded());
    EXPECT_EQ(disk(diskB)->childCount(), 60);
    for (const QString& key : selectedKeys())
        EXPECT_FALSE(key.contains(QLatin1Char('\\'))) << "an entry was selected: " << key.toStdString();
    for (int i = 0; i < disk(diskB)->childCount(); ++i)
        EXPECT_FALSE(disk(diskB)->child(i)->isSelected());
    EXPECT_TRUE(window->infoPanel()->text().isEmpty()) << "no entry was shown";
}

// Disabling the client area for the rebuild took the focus away for good, so
// the arrow keys reached no control after a disk click.
TEST_F(WindowInput, TheArrowKeysMoveThroughTheTreeRightAfterADiskClick) {
    press(window->diskTree(), disk(diskC));
    ASSERT_TRUE(disk(diskC)->isExpanded());
    EXPECT_EQ(QApplication::focusWidget(), window->diskTree());

    type(Qt::Key_Down);
    EXPECT_EQ(window->diskTree()->currentItem(), window->diskTree()->node(diskC + QStringLiteral("\\Music")));
    type(Qt::Key_Right);
    EXPECT_TRUE(window->diskTree()->node(diskC + QStringLiteral("\\Music"))->isExpanded());
    type(Qt::Key_Down);
    EXPECT_EQ(window->diskTree()->currentItem(),
              window->diskTree()->node(diskC + QStringLiteral("\\Music\\song.mp3")));
}

// A directory opened before its disk was loaded again stayed counted as
// made, so opening it after the reload showed it empty.
TEST_F(WindowInput, ADirectoryOpensWithItsEntriesAfterItsDiskIsLoadedAgain) {
    const QString music = diskC + QStringLiteral("\\Music");
    for (int load = 0; load < 2; ++load) {
        press(window->diskTree(), disk(diskC));
        ASSERT_TRUE(disk(diskC)->isExpanded()) << "load " << load;
        type(Qt::Key_Down);
        ASSERT_EQ(window->diskTree()->currentItem(), window->diskTree()->node(music)) << "load " << load;
        type(Qt::Key_Right);
        QTreeWidgetItem* node = window->diskTree()->node(music);
        EXPECT_TRUE(node->isExpanded()) << "load " << load;
        EXPECT_EQ(node->childCount(), 2) << "load " << load;
        // Another disk unloads this one.
        press(window->diskTree(), disk(diskA));
        EXPECT_EQ(window->diskTree()->node(music), nullptr);
        window->diskTree()->scrollToItem(disk(diskC));
        ASSERT_EVENTUALLY(inView(window->diskTree(), disk(diskC)));
    }
}

// The owner-drawn buttons drew their own setting only, so Find and Copy
// looked usable while the window was busy and took no click.
TEST_F(WindowInput, FindAndCopyShowDisabledWhileTheWindowIsBusy) {
    window->pathBox()->setText(QStringLiteral("X:\\a000.txt"));
    ASSERT_TRUE(window->copyButton()->Enabled());
    bool findEnabled = true;
    bool copyEnabled = true;
    QTimer::singleShot(0, window.get(), [&] {
        findEnabled = window->findButton()->Enabled();
        copyEnabled = window->copyButton()->Enabled();
        window->driveMenu()->close();
    });
    window->addNewDisk(); // busy while its drive pop-up is open
    EXPECT_FALSE(findEnabled);
    EXPECT_FALSE(copyEnabled);
    EXPECT_TRUE(window->findButton()->Enabled());
    EXPECT_TRUE(window->copyButton()->Enabled()) << "Copy follows the path box again";

    window->pathBox()->clear();
    QTimer::singleShot(0, window.get(), [&] { window->driveMenu()->close(); });
    window->addNewDisk();
    EXPECT_FALSE(window->copyButton()->Enabled()) << "an empty path box keeps Copy disabled";
}

TEST_F(WindowInput, ResultsAreChosenByClickAndByKeyboard) {
    window->searchBox()->setFocus();
    QTest::keyClicks(window->searchBox(), QStringLiteral("mp3"));
    type(Qt::Key_Return);
    ASSERT_EQ(window->resultModel()->count(), 2);
    EXPECT_EQ(QApplication::focusWidget(), window->results());

    const QModelIndex first = window->resultModel()->index(0, 0);
    const QModelIndex second = window->resultModel()->index(1, 0);
    const QString firstKey = diskC + QStringLiteral("\\Music\\") + first.data().toString();
    const QString secondKey = diskC + QStringLiteral("\\Music\\") + second.data().toString();

    // A click on a result of a disk not loaded loads it and reveals the entry.
    press(window->results(), first);
    QTreeWidgetItem* firstNode = window->diskTree()->node(firstKey);
    ASSERT_NE(firstNode, nullptr);
    EXPECT_TRUE(firstNode->parent()->isExpanded());
    EXPECT_EQ(window->hoverNode(), firstNode);
    EXPECT_EQ(QApplication::focusWidget(), window->results());

    // Down moves to the next result, which counts as a click on it.
    type(Qt::Key_Down);
    orvandel::testing::eventually([&] {
        const QTreeWidgetItem* current = window->diskTree()->currentItem();
        return current && current == window->diskTree()->node(secondKey);
    });
    QTreeWidgetItem* secondNode = window->diskTree()->node(secondKey);
    ASSERT_NE(secondNode, nullptr);
    EXPECT_EQ(window->diskTree()->currentItem(), secondNode);
    EXPECT_TRUE(window->infoPanel()->text().startsWith(QStringLiteral("File Name: ") + second.data().toString()));
    EXPECT_EQ(QApplication::focusWidget(), window->results());
}

// Printing walked the rows of a disk that was not loaded and crashed.
TEST_F(WindowInput, PrintingWithNoDiskLoadedSaysThereIsNothingToPrint) {
    const struct {
        const char* name;
        bool loadThenRefresh;
        Qt::Key key;
        const char* status;
    } cases[] = {
        {"tree view, nothing clicked", false, Qt::Key_T, "Printing Tree View..."},
        {"list view, nothing clicked", false, Qt::Key_L, "Printing List View..."},
        {"tree view after the disk list was rebuilt", true, Qt::Key_T, "Printing Tree View..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.loadThenRefresh) {
            press(window->diskTree(), disk(diskC));
            ASSERT_GT(disk(diskC)->childCount(), 0);
            window->refreshDisks();
        }
        prompter.shown.clear();
        type(c.key, Qt::ControlModifier);
        EXPECT_EQ(window->statusLine()->text(), QLatin1String(c.status));
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Nothing to print!"));
    }
}

TEST_F(WindowInput, PrintingAnEmptyCatalogueSaysThereIsNothingToPrint) {
    TempCatalogue empty;
    empty.close();
    window = std::make_unique<frmMain>(frmMain::Options{.archivePath = empty.path(), .prompter = &prompter});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
    type(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(window->statusLine()->text(), QStringLiteral("Printing Tree View..."));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Nothing to print!"));
}

// A label holding "&" lost it in the pop-up and underlined the next letter.
TEST_F(WindowInput, TheDiskPopUpShowsTheLabelsAsTypedAndRelabels) {
    press(window->diskTree(), disk(diskA), Qt::RightButton);
    QMenu* popUp = window->diskMenu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popUp, orvandel::testing::kPatienceMs));
    EXPECT_EQ(popUp->defaultAction(), window->removeDiskAction());
    // What a menu shows is its caption with the access-key marks taken out.
    EXPECT_EQ(window->customLabelAction()->iconText(), QStringLiteral("Custom Label: Awkward &Odd [1]"));
    EXPECT_EQ(window->volumeNameAction()->iconText(), QStringLiteral("Disk Name: VOL_A"));

    orvandel::testing::actOnLabelDialog([](frmInput& dialog) {
        EXPECT_EQ(dialog.labelBox()->text(), QStringLiteral("Awkward &Odd"))
            << "the label is offered as stored";
        dialog.labelBox()->clear();
        QTest::keyClicks(dialog.labelBox(), QStringLiteral("Salt & Pepper"));
        QTest::keyClick(dialog.labelBox(), Qt::Key_Return);
    });
    QTest::mouseClick(popUp, Qt::LeftButton, {}, popUp->actionGeometry(window->editLabelAction()).center());
    EXPECT_FALSE(popUp->isVisible());
    ASSERT_NE(disk(diskA), nullptr);
    EXPECT_EQ(disk(diskA)->text(0), QStringLiteral("Salt & Pepper [1]"));

    press(window->diskTree(), disk(diskA), Qt::RightButton);
    EXPECT_EQ(window->customLabelAction()->iconText(), QStringLiteral("Custom Label: Salt & Pepper [1]"));
    QTest::keyClick(popUp, Qt::Key_Escape);
    EXPECT_FALSE(popUp->isVisible());
}

namespace {

// A file sixteen long-named folders down: deeper than the tree is wide.
QString deepPath()
{
    QString path;
    for (int depth = 1; depth <= 16; ++depth)
        path += QStringLiteral("\\level %1 with a rather long directory name").arg(depth);
    return path + QStringLiteral("\\the file at the bottom of it all.txt");
}

// Stores the file at deepest and each folder above it; returns the disk's CDID.
QString addDeepDisk(TempCatalogue& temp, const QString& deepest)
{
    std::vector<NewEntry> entries;
    const QStringList parts = deepest.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString path;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += QLatin1Char('\\') + parts[i];
        entries.push_back(directory(path));
    }
    entries.push_back(file(deepest, 1));
    const QString cdid = temp.addDisk(1, QStringLiteral("DEEP"), {}, entries);
    temp.close();
    return cdid;
}

} // namespace

// A result click revealed a deep entry as a blank selected row: the tree
// scrolled to the start of its one wide column, far left of the name.
TEST(WindowInputDeepTree, AResultClickShowsTheDeepEntrysName) {
    TempCatalogue temp;
    const QString deepest = deepPath();
    const QString cdid = addDeepDisk(temp, deepest);

    RecordingPrompter prompter;
    frmMain window({.archivePath = temp.path(), .prompter = &prompter});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, orvandel::testing::kPatienceMs));
    QTest::mouseClick(window.searchBox(), Qt::LeftButton);
    QTest::keyClicks(window.searchBox(), QStringLiteral("bottom of it"));
    QTest::keyClick(window.searchBox(), Qt::Key_Return);
    ASSERT_EQ(window.resultModel()->count(), 1);
    const QModelIndex result = window.resultModel()->index(0, 0);
    QTest::mouseClick(window.results()->viewport(), Qt::LeftButton, {},
                      window.results()->visualRect(result).center());
    orvandel::testing::eventually([&] {
        const QTreeWidgetItem* revealed = window.diskTree()->node(cdid + deepest);
        return revealed && inView(window.diskTree(), revealed);
    });

    QTreeWidgetItem* node = window.diskTree()->node(cdid + deepest);
    ASSERT_NE(node, nullptr) << "the click loaded the disk and revealed the entry";
    const QRect row = window.diskTree()->visualItemRect(node);
    EXPECT_TRUE(window.diskTree()->viewport()->rect().intersects(row)) << "the row is in view";
    EXPECT_GE(row.left(), 0) << "the name starts on screen";
    EXPECT_LT(row.left() + window.diskTree()->iconSize().width(), window.diskTree()->viewport()->width())
        << "the name starts on screen";
}

// A path too deep for the tree's width shrank to an ellipsis and then to a
// blank row, because the one column never grew past the tree's width.
TEST(WindowInputDeepTree, EveryNodeCanBeReadAtAnyDepth) {
    TempCatalogue temp;
    const QString deepest = deepPath();
    const QString cdid = addDeepDisk(temp, deepest);

    RecordingPrompter prompter;
    frmMain window({.archivePath = temp.path(), .prompter = &prompter});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, orvandel::testing::kPatienceMs));
    QTest::mouseClick(window.diskTree()->viewport(), Qt::LeftButton, {},
                      window.diskTree()->visualItemRect(window.diskTree()->node(cdid)).center());
    QTreeWidgetItem* node = window.entryNode(cdid + deepest);
    ASSERT_NE(node, nullptr);
    window.diskTree()->scrollToItem(node);
    ASSERT_EVENTUALLY(inView(window.diskTree(), node));

    const QRect row = window.diskTree()->visualItemRect(node);
    const int needed = window.diskTree()->fontMetrics().horizontalAdvance(node->text(0)) +
                       window.diskTree()->iconSize().width();
    EXPECT_GE(row.width(), needed) << "the row has room for its whole name";
    QScrollBar* sideways = window.diskTree()->horizontalScrollBar();
    EXPECT_GT(sideways->maximum(), 0) << "the tree scrolls sideways";
    sideways->setValue(sideways->maximum());
    const QRect shown = window.diskTree()->visualItemRect(node);
    EXPECT_LE(shown.left() + needed, window.diskTree()->viewport()->width())
        << "scrolled right, the name is on screen";

    // A click on the deepest entry shows its information, the long path in
    // full: the panel scrolls to reach the lines below its height.
    QTest::mouseClick(window.diskTree()->viewport(), Qt::LeftButton, {},
                      QPoint(shown.left() + 30, shown.center().y()));
    EXPECT_TRUE(window.infoPanel()->text().contains(deepest));
    auto* panel = window.findChild<QScrollArea*>(QStringLiteral("Label1Area"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(window.infoPanel()->autoFillBackground())
        << "the panel shows the window's picture behind it";
    EXPECT_FALSE(panel->viewport()->autoFillBackground());
    // The panel takes the long text's height once its layout has run.
    orvandel::testing::eventually([&] { return panel->verticalScrollBar()->maximum() > 0; });
    QImage drawn(window.infoPanel()->size(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    window.infoPanel()->render(&drawn, {}, {}, QWidget::DrawChildren);
    int lowestInk = -1;
    int rightmostInk = -1;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(drawn.pixel(x, y)) != 0) {
                lowestInk = y;
                rightmostInk = std::max(rightmostInk, x);
            }
    EXPECT_GT(lowestInk, panel->viewport()->height()) << "the text runs on below the panel's height";
    EXPECT_LT(rightmostInk, panel->viewport()->width()) << "no line runs past the panel's edge";
    EXPECT_GE(panel->verticalScrollBar()->maximum() + panel->viewport()->height(), lowestInk)
        << "scrolling reaches the last line";
}
