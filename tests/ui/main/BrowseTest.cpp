/*
 * Drives the main window through a small temporary catalogue and checks how browsing and searching
 * behave: clicks, right clicks and keys on the disk tree, hover feedback in the tree and the
 * result list, terms, queries, sorting, search as you type and the duplicates window. The Browse
 * fixture builds a two-disk catalogue, closes it, opens frmMain on its path and waits until the
 * window is exposed, so points taken from visual rectangles hit real nodes. Small helpers turn
 * tree items and result rows into viewport points and read texts or fonts back. Tests outside the
 * fixture build their own catalogues for duplicate keys, stored bytes and duplicate files.
 */
#include "ui/models/DiskTree.h"
#include "support/Eventually.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/dialogs/DuplicatesWindow.h"
#include "ui/kit/HoverPath.h"
#include "ui/main/frmMain.h"
#include "ui/models/BackgroundSearch.h"
#include "ui/models/ResultListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvandel;
using orvandel::testing::directory;
using orvandel::testing::file;
using orvandel::testing::RecordingPrompter;
using orvandel::testing::TempCatalogue;

namespace {

// Gathers the column-0 texts of the direct children in display order, so a comparison checks the
// order as well as the names; a node with no children gives an empty list.
QStringList childTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

// Centre of the item's rectangle in viewport coordinates, the coordinates onTreeMousePress and
// onTreeMouseMove take.
QPoint centreOf(QTreeWidget* tree, QTreeWidgetItem* item)
{
    return tree->visualItemRect(item).center();
}

// Same for a result row; visualRect maps the row as the view currently shows it, so the point
// follows sorting.
QPoint centreOf(QTreeView* list, const QModelIndex& row)
{
    return list->visualRect(row).center();
}

// Reads the font the model hands out for the row, so hover marking is checked through the model's
// data rather than through painting.
bool isBold(const QModelIndex& row)
{
    return row.data(Qt::FontRole).value<QFont>().bold();
}

// Disk A (serial -5, custom label Mine) holds folders, nested files and lost.txt, whose folder
// Orphan was never stored; disk B (serial 9, no label) holds a.mp3 and a folder whose name is
// outside ASCII.
class Browse : public ::testing::Test {
protected:
    void SetUp() override
    {
        // US English formatting keeps texts such as File Size: 1.50 KB the same on any machine;
        // TearDown puts the system locale back for other suites.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // addDisk returns the disk id that prefixes the node keys below; 1536 bytes is 1536 / 1024
        // = 1.50 KB in the panel, and the sizes 5, 7 and 11 give a distinct order when sorting by
        // size.
        diskA = temp.addDisk(-5, QStringLiteral("DISK_A"), QStringLiteral("Mine"),
                             {directory(QStringLiteral("\\Music")), file(QStringLiteral("\\readme.txt"), 1536),
                              directory(QStringLiteral("\\Docs")), file(QStringLiteral("\\Music\\a.mp3"), 5),
                              directory(QStringLiteral("\\Music\\Rock")),
                              file(QStringLiteral("\\Music\\Rock\\song.mp3"), 7),
                              file(QStringLiteral("\\Orphan\\lost.txt"), 1)});
        // The empty custom label makes tags show the serial alone, as in Custom Label [Serial]: 9.
        diskB = temp.addDisk(9, QStringLiteral("DISK_B"), {},
                             {file(QStringLiteral("\\a.mp3"), 11), directory(QStringLiteral("\\Ärzte Akten"))});
        temp.close();
        // The window keeps only the prompter's address, so the prompter must outlive it.
        window = std::make_unique<frmMain>(frmMain::Options{.archivePath = temp.path(), .prompter = &prompter});
        window->resize(window->size());
        // Clicks land where the laid-out window shows its nodes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), orvandel::testing::kPatienceMs));
    }

    // Fixture members are destroyed after this, the window first since it is declared last.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Top-level disk item looked up by id; deeper node keys are the disk id followed by the stored
    // path.
    QTreeWidgetItem* disk(const QString& cdid) { return window->diskTree()->node(cdid); }

    // Calls the window's own press handler with a computed point, so no real mouse event or focus
    // change takes part.
    void clickDisk(const QString& cdid, Qt::MouseButton button = Qt::LeftButton)
    {
        window->onTreeMousePress(button, centreOf(window->diskTree(), disk(cdid)));
    }

    // Sets the box text in code and calls find directly, with no key events; find trims the term,
    // as the search tests show.
    void find(const QString& term)
    {
        window->searchBox()->setText(term);
        window->find();
    }

    // Column-0 index of a result row in the model's current order.
    QModelIndex result(int row) { return window->resultModel()->index(row, 0); }

    TempCatalogue temp;
    QString diskA;
    QString diskB;
    RecordingPrompter prompter;
    // Declared last so it is destroyed before prompter and temp, which it refers to.
    std::unique_ptr<frmMain> window;
};

} // namespace

TEST_F(Browse, DiskClickBuildsItsTreeFromTheStoredPaths)
{
    // Only the clicked disk gets its tree; its children are listed with lost.txt directly under
    // the disk, as Orphan has no node of its own.
    clickDisk(diskA);
    QTreeWidgetItem* a = disk(diskA);
    EXPECT_TRUE(a->isExpanded());
    EXPECT_EQ(childTexts(a), (QStringList{QStringLiteral("Docs"), QStringLiteral("Music"), QStringLiteral("lost.txt"),
                                          QStringLiteral("readme.txt")}))
        << "an entry whose parent is missing hangs under the disk";
    // Music must advertise children through ShowIndicator, and expanding it with setExpanded must
    // produce them.
    QTreeWidgetItem* music = window->diskTree()->node(diskA + QStringLiteral("\\Music"));
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator) << "it shows it can be opened";
    music->setExpanded(true);
    EXPECT_EQ(childTexts(music), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("Rock")}));
    // hasNode and entryNode take a full key; entryNode must reach song.mp3 two folders down and
    // give null for a path the catalogue lacks.
    EXPECT_TRUE(window->hasNode(diskA + QStringLiteral("\\Music\\Rock\\song.mp3")));
    QTreeWidgetItem* song = window->entryNode(diskA + QStringLiteral("\\Music\\Rock\\song.mp3"));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->parent(), window->diskTree()->node(diskA + QStringLiteral("\\Music\\Rock")));
    EXPECT_EQ(window->entryNode(diskA + QStringLiteral("\\Music\\nothing")), nullptr);
    // After a plain load the status line, progress bar and enabled states must be at rest.
    EXPECT_EQ(window->statusLine()->text(), QString());
    EXPECT_EQ(window->progress()->value(), 0);
    EXPECT_TRUE(window->centralWidget()->isEnabled());
    EXPECT_TRUE(window->diskTree()->isEnabled());
}

TEST_F(Browse, LoadingAnotherDiskUnloadsTheFirst)
{
    // Only one disk keeps a built tree: loading B empties and collapses A, and A's node keys stop
    // resolving.
    clickDisk(diskA);
    clickDisk(diskB);
    EXPECT_EQ(disk(diskA)->childCount(), 0);
    EXPECT_FALSE(disk(diskA)->isExpanded());
    EXPECT_FALSE(window->hasNode(diskA + QStringLiteral("\\Music")));
    EXPECT_TRUE(disk(diskB)->isExpanded());
    // Disk B's two stored entries: a.mp3 and the Ärzte Akten folder.
    EXPECT_EQ(disk(diskB)->childCount(), 2);
}

TEST_F(Browse, EntryClickShowsItsInformationAndPath)
{
    clickDisk(diskA);
    QTreeWidgetItem* song = window->diskTree()->node(diskA + QStringLiteral("\\readme.txt"));
    // The node held in song is readme.txt; a right click on an entry must fill the panel and path
    // box but open no menu.
    window->onTreeMousePress(Qt::RightButton, centreOf(window->diskTree(), song));
    // Panel lines end with CRLF; the panel begins with the name and ends with the label and serial
    // line.
    EXPECT_TRUE(window->infoPanel()->text().startsWith(QLatin1String("File Name: readme.txt\r\n")));
    EXPECT_TRUE(window->infoPanel()->text().contains(QLatin1String("File Size: 1.50 KB\r\n")));
    EXPECT_TRUE(window->infoPanel()->text().endsWith(QLatin1String("Custom Label [Serial]: Mine [-5]\r\n")));
    // The path box shows the stored path behind X: in place of the disk id.
    EXPECT_EQ(window->pathBox()->text(), QStringLiteral("X:\\readme.txt\r\n"));
    EXPECT_FALSE(window->diskMenu()->isVisible()) << "no pop-up on entries";
}

TEST_F(Browse, RightClickOnADiskOffersItsOptions)
{
    // A right click on a disk fills the menu texts from the catalogue and must put the disk id in
    // the custom label action's data.
    clickDisk(diskA, Qt::RightButton);
    EXPECT_EQ(window->volumeNameAction()->text(), QStringLiteral("Disk Name: DISK_A"));
    EXPECT_EQ(window->customLabelAction()->text(), QStringLiteral("Custom Label: Mine [-5]"));
    EXPECT_EQ(window->customLabelAction()->data().toString(), diskA);
    EXPECT_EQ(window->diskMenu()->defaultAction(), window->removeDiskAction());
    // The menu is hidden so it does not stay open over the check that a right click loaded
    // nothing.
    window->diskMenu()->hide();
    EXPECT_EQ(disk(diskA)->childCount(), 0) << "a right click loads nothing";
}

TEST_F(Browse, ClickOnNoNodeEmptiesTheTreesToolTip)
{
    // A point five pixels inside the bottom-left of the viewport, where the two unloaded disk
    // nodes are not expected to reach, so no node is hit.
    window->onTreeMousePress(Qt::LeftButton, QPoint(5, window->diskTree()->viewport()->height() - 5));
    EXPECT_EQ(window->diskTree()->toolTip(), QString());
}

TEST_F(Browse, SearchListsMatchesOverAllDisksWithKeysAndTexts)
{
    // The window must be active for focus to move; find is expected to hand focus to the result
    // list.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
    window->searchBox()->setFocus();
    // The spaces around the term are trimmed and the trimmed text written back into the box.
    find(QStringLiteral("  a.mp3 "));
    EXPECT_EQ(window->searchBox()->text(), QStringLiteral("a.mp3"));
    ASSERT_EQ(window->resultModel()->count(), 2);
    // A's a.mp3 is expected as the first row and B's as the second.
    EXPECT_EQ(result(0).data(ResultListModel::KeyRole).toString(), diskA + QStringLiteral("\\Music\\a.mp3"));
    EXPECT_EQ(result(1).data(ResultListModel::KeyRole).toString(), diskB + QStringLiteral("\\a.mp3"));
    // Disk B has no custom label, so its tag ends with the serial alone.
    EXPECT_TRUE(window->resultTag(1).endsWith(QLatin1String("Disk Name: DISK_B\r\nCustom Label [Serial]: 9\r\n")));
    EXPECT_EQ(window->statusLine()->text(),
              QStringLiteral("Collecting Search results... 2 from 2, 100%, 5 b"));
    EXPECT_TRUE(window->results()->hasFocus());
}

TEST_F(Browse, SearchIgnoresCaseInEveryAlphabetAndMarksDirectories)
{
    // Lower-case ä must match the stored Ärzte, so case is folded outside ASCII too; a folder hit
    // is typed Directory and has no size line.
    find(QStringLiteral("ärzte"));
    ASSERT_EQ(window->resultModel()->count(), 1);
    const QString tag = window->resultTag(0);
    EXPECT_TRUE(tag.contains(QLatin1String("Type: Directory\r\n")));
    EXPECT_FALSE(tag.contains(QLatin1String("File Size")));
}

TEST_F(Browse, ShortTermKeepsThePreviousResults)
{
    // mp3 hits three files: a.mp3 and song.mp3 on A and a.mp3 on B.
    find(QStringLiteral("mp3"));
    ASSERT_EQ(window->resultModel()->count(), 3);
    // Trimmed to ab, two characters, below the minimum of three: the old three rows stay and the
    // status line asks for more.
    find(QStringLiteral(" ab  "));
    EXPECT_EQ(window->statusLine()->text(),
              QStringLiteral("Please Fill in some parts of search term, more than 2 characters."));
    EXPECT_EQ(window->resultModel()->count(), 3);
    EXPECT_EQ(window->searchBox()->text(), QStringLiteral("ab"));

    // A valid term without hits does clear the list.
    find(QStringLiteral("nothing like it"));
    EXPECT_EQ(window->resultModel()->count(), 0);
    EXPECT_EQ(window->statusLine()->text(), QStringLiteral("Found 0 Items"));
}

TEST_F(Browse, EnterInTheSearchBoxFinds)
{
    window->searchBox()->setText(QStringLiteral("song"));
    // Return goes to the box as a key event, so the box's own return handling must start the
    // search.
    QTest::keyClick(window->searchBox(), Qt::Key_Return);
    EXPECT_EQ(window->resultModel()->count(), 1);
}

// With several results, the panel and path box must show the clicked result
// even when its disk had to be loaded first.
TEST_F(Browse, ResultClickLoadsTheDiskRevealsTheEntryAndShowsItsPath)
{
    find(QStringLiteral("mp3"));
    ASSERT_EQ(window->resultModel()->count(), 3);
    // No row order is assumed; the row showing song.mp3 is found by its text.
    int song = -1;
    for (int i = 0; i < 3; ++i)
        if (result(i).data().toString() == QLatin1String("song.mp3"))
            song = i;
    ASSERT_NE(song, -1);

    // Disk A is not loaded yet, so this click must load it, expand the path to the entry, make the
    // entry the hover node and leave pendingKey empty.
    window->onResultClick(song);
    QTreeWidgetItem* node = window->diskTree()->node(diskA + QStringLiteral("\\Music\\Rock\\song.mp3"));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->parent()->isExpanded());
    EXPECT_EQ(window->hoverNode(), node);
    EXPECT_TRUE(window->pendingKey.isEmpty());
    EXPECT_EQ(window->pathBox()->text(), QStringLiteral("X:\\Music\\Rock\\song.mp3\r\n"));
    EXPECT_TRUE(window->infoPanel()->text().startsWith(QLatin1String("File Name: song.mp3")));
    // The result list must stay enabled after the load.
    EXPECT_TRUE(window->results()->isEnabled());

    // Loaded now: a second click selects the node at once.
    window->onResultClick(song);
    EXPECT_EQ(window->diskTree()->currentItem(), node);
}

TEST_F(Browse, HoverRemembersFirstThenFollowsThePointer)
{
    find(QStringLiteral("mp3"));
    clickDisk(diskA);
    QTreeView* list = window->results();
    // The first move only sets a starting point: the panel stays empty and no row is marked.
    window->onResultsMouseMove(centreOf(list, result(0)));
    EXPECT_EQ(window->infoPanel()->text(), QString()) << "the first item reached is only remembered";
    EXPECT_FALSE(isBold(result(0)));

    // Reaching another row marks it bold and red, puts its disk id in the list's tool tip and its
    // X: path in hoverPath.
    window->onResultsMouseMove(centreOf(list, result(1)));
    EXPECT_TRUE(isBold(result(1)));
    EXPECT_EQ(result(1).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    const QString key = result(1).data(ResultListModel::KeyRole).toString();
    // section(..., 0, 0) keeps the text before the first backslash, the disk id.
    EXPECT_EQ(list->toolTip(), QStringLiteral("Disk ID: ") + key.section(QLatin1Char('\\'), 0, 0));
    // mid from the first backslash keeps the stored path, written behind X: and ended with CRLF.
    EXPECT_EQ(hoverPath, QStringLiteral("X:") + key.mid(key.indexOf(QLatin1Char('\\'))) + QStringLiteral("\r\n"));
    QTreeWidgetItem* node = window->diskTree()->node(key);
    ASSERT_NE(node, nullptr) << "the hovered result's disk is loaded, so its node is made";
    EXPECT_EQ(window->hoverNode(), node) << "a loaded disk follows the pointer";
    EXPECT_EQ(window->diskTree()->currentItem(), node);

    // Back on row 0 the mark moves: row 1 loses its bold.
    window->onResultsMouseMove(centreOf(list, result(0)));
    EXPECT_FALSE(isBold(result(1))) << "only one item is bold at a time";
    EXPECT_TRUE(isBold(result(0)));
}

TEST_F(Browse, TreeHoverShowsDiskNameAndEntryInformation)
{
    clickDisk(diskA);
    QTreeWidget* tree = window->diskTree();
    // The first tree move is only remembered, so the tool tip keeps its default text.
    window->onTreeMouseMove(centreOf(tree, disk(diskB)));
    EXPECT_EQ(tree->toolTip(), QStringLiteral("Tree View")) << "first node only remembered";
    window->onTreeMouseMove(centreOf(tree, disk(diskA)));
    EXPECT_EQ(tree->toolTip(), QStringLiteral("Disk Name: DISK_A"));
    // Over an entry the panel shows the entry while the tool tip keeps the name of the disk
    // reached before.
    window->onTreeMouseMove(centreOf(tree, window->diskTree()->node(diskA + QStringLiteral("\\readme.txt"))));
    EXPECT_TRUE(window->infoPanel()->text().startsWith(QLatin1String("File Name: readme.txt")));
    EXPECT_EQ(tree->toolTip(), QStringLiteral("Disk Name: DISK_A"));
}

// Return, Right and Space on a disk did nothing: only a click loaded its tree.
TEST_F(Browse, KeysOnAnUnloadedDiskLoadItsTreeAsAClickDoes)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
    DiskTree* tree = window->diskTree();
    tree->setFocus();
    // Each key goes with its name, which failure messages print.
    const std::pair<Qt::Key, const char*> keys[] = {
        {Qt::Key_Return, "Return"}, {Qt::Key_Right, "Right"}, {Qt::Key_Space, "Space"}, {Qt::Key_Enter, "Enter"}};
    QString unloaded = diskA;
    // Each pass loads the disk left unloaded by the last one, A, B, A, B, so every key meets a
    // disk with no built tree.
    for (const auto& [key, name] : keys) {
        const QString other = unloaded == diskA ? diskB : diskA;
        tree->setCurrentItem(disk(unloaded));
        // A planted text proves the key cleared the panel.
        window->infoPanel()->setText(QStringLiteral("stale"));
        QTest::keyClick(tree, key);
        EXPECT_TRUE(disk(unloaded)->isExpanded()) << name;
        EXPECT_GT(disk(unloaded)->childCount(), 0) << name;
        EXPECT_EQ(disk(other)->childCount(), 0) << name << ": the disk loaded before is unloaded";
        EXPECT_EQ(tree->currentItem(), disk(unloaded)) << name;
        EXPECT_EQ(QApplication::focusWidget(), tree) << name << ": the next key goes to the tree again";
        EXPECT_EQ(window->infoPanel()->text(), QString()) << name << ": a disk never verified has nothing to tell";
        unloaded = other;
    }
}

// The arrow keys moved through the entries while the panel and the path box
// kept showing whatever was clicked last.
TEST_F(Browse, ArrowKeysThroughEntriesShowTheirInformationAndPath)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
    DiskTree* tree = window->diskTree();
    tree->setFocus();
    tree->setCurrentItem(disk(diskA));
    ASSERT_EQ(QApplication::focusWidget(), tree);
    // Return loads disk A as a click does, giving the four children checked next.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(childTexts(disk(diskA)), (QStringList{QStringLiteral("Docs"), QStringLiteral("Music"),
                                                    QStringLiteral("lost.txt"), QStringLiteral("readme.txt")}));

    // Down goes to the first child, Docs; the path box and panel follow the current item.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(tree->currentItem(), tree->node(diskA + QStringLiteral("\\Docs")));
    EXPECT_EQ(window->pathBox()->text(), QStringLiteral("X:\\Docs\r\n"));
    EXPECT_TRUE(window->infoPanel()->text().contains(QLatin1String("Docs"))) << window->infoPanel()->text().toStdString();

    // Three more Downs pass Music and lost.txt, both left collapsed, and reach readme.txt.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(tree->currentItem(), tree->node(diskA + QStringLiteral("\\readme.txt")));
    EXPECT_TRUE(window->infoPanel()->text().startsWith(QLatin1String("File Name: readme.txt\r\n")));
    EXPECT_TRUE(window->infoPanel()->text().contains(QLatin1String("File Size: 1.50 KB\r\n")));
    EXPECT_EQ(window->pathBox()->text(), QStringLiteral("X:\\readme.txt\r\n"));

    // Right on an open disk's folder opens it, as it always did, and Down then enters it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    // Two Ups from readme.txt pass lost.txt and land on Music.
    EXPECT_EQ(window->pathBox()->text(), QStringLiteral("X:\\Music\r\n"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(window->pathBox()->text(), QStringLiteral("X:\\Music\\a.mp3\r\n"));

    // Back on a disk the panel tells how its verification went: never, here.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    // Home goes to the first top-level item; disk A stays expanded with its children.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    EXPECT_EQ(window->infoPanel()->text(), QString());
    EXPECT_TRUE(disk(diskA)->isExpanded()) << "passing over a disk loads nothing";
    EXPECT_GT(disk(diskA)->childCount(), 0);
}

// A result whose key another result already took keeps a provisional key; its
// tool tip showed that key, an unprintable character and a number.
TEST(BrowseDuplicates, AResultWithAProvisionalKeyNamesItsDiskInTheToolTip)
{
    TempCatalogue temp;
    // The same stored path twice on one disk: both rows cannot share one key.
    const QString cdid = temp.addDisk(4, QStringLiteral("TWICE"), {},
                                      {file(QStringLiteral("\\same.txt"), 1), file(QStringLiteral("\\same.txt"), 2)});
    temp.close();
    RecordingPrompter prompter;
    frmMain window({.archivePath = temp.path(), .prompter = &prompter});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, orvandel::testing::kPatienceMs));
    window.searchBox()->setText(QStringLiteral("same"));
    window.find();
    QTreeView* list = window.results();
    ResultListModel* rows = window.resultModel();
    ASSERT_EQ(rows->count(), 2);
    // The keys must differ and every character of each must be printable.
    ASSERT_NE(rows->key(0), rows->key(1));
    for (const int row : {0, 1}) {
        const QString key = rows->key(row);
        EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](QChar c) { return c.isPrint(); })) << row;
    }

    // The first item reached is only remembered, so each is reached from the other.
    for (const int row : {0, 1, 0}) {
        // Real mouse moves on the viewport, not direct handler calls; each must be taken before
        // the next is sent.
        QTest::mouseMove(list->viewport(), centreOf(list, rows->index(row, 0)));
        // Each move is taken before the next, as a user's hand gives them.
        ASSERT_EVENTUALLY_EQ(rows->markedRow(), row);
    }
    // Both rows are on one disk, so the tool tip must name that disk id whichever row is marked.
    EXPECT_EQ(list->toolTip(), QStringLiteral("Disk ID: ") + cdid);
    // Moving onto row 1 once more checks that its tool tip also names the disk.
    QTest::mouseMove(list->viewport(), centreOf(list, rows->index(1, 0)));
    EXPECT_EVENTUALLY(isBold(rows->index(1, 0)));
    EXPECT_EQ(list->toolTip(), QStringLiteral("Disk ID: ") + cdid);
}

// Find counts, totals and keys its hits from the rows' stored bytes: a
// name in capitals, a name inside an archive, a name outside ASCII and a
// path stored twice must give the count, the bytes and the keys their text
// gives.
TEST(BrowseDuplicates, FindCountsAndKeysItsHitsFromTheStoredBytes)
{
    TempCatalogue temp;
    // rep0rt.txt has a zero in place of the o and must not match; the other four paths hold report
    // in some case.
    const QString cdid = temp.addDisk(5, QStringLiteral("BYTES"), {},
                                      {file(QStringLiteral("\\Backup\\2014.zip\\docs\\REPORT.doc"), 100),
                                       file(QStringLiteral("\\Temp\\rep0rt.txt"), 5000),
                                       file(QStringLiteral("\\Temp\\Report final.txt"), 200),
                                       file(QStringLiteral("\\Документы\\ОТЧЁТ report.pdf"), 300),
                                       file(QStringLiteral("\\Документы\\ОТЧЁТ report.pdf"), 400)});
    temp.close();
    RecordingPrompter prompter;
    frmMain window({.archivePath = temp.path(), .prompter = &prompter});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, orvandel::testing::kPatienceMs));
    window.searchBox()->setFocus();
    // The term is typed key by key in mixed case and sent with Return.
    QTest::keyClicks(window.searchBox(), QStringLiteral("rePort"));
    QTest::keyClick(window.searchBox(), Qt::Key_Return);
    ResultListModel* rows = window.resultModel();
    ASSERT_EQ(rows->count(), 4);
    EXPECT_EQ(window.statusLine()->text(), QStringLiteral("Collecting Search results... 4 from 4, 100%, 600 b"));
    // The first three keys are the disk id plus the stored path, keeping its case and script.
    EXPECT_EQ(rows->key(0), cdid + QStringLiteral("\\Backup\\2014.zip\\docs\\REPORT.doc"));
    EXPECT_EQ(rows->key(1), cdid + QStringLiteral("\\Temp\\Report final.txt"));
    EXPECT_EQ(rows->key(2), cdid + QStringLiteral("\\Документы\\ОТЧЁТ report.pdf"));
    // The second row with the same pdf path gets a key starting with #.
    EXPECT_TRUE(rows->key(3).startsWith(QLatin1Char('#'))) << rows->key(3).toStdString();
}

namespace {

// Clicks the middle of a header section: sectionViewportPosition gives its left edge in viewport
// coordinates, so half its width added lands inside it after any scroll.
void clickHeading(QTreeView* list, int column)
{
    QHeaderView* header = list->header();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

} // namespace

TEST_F(Browse, ClickingAHeadingSortsTheResultsAndAgainReversesThem)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
    find(QStringLiteral("mp3"));
    ASSERT_EQ(window->resultModel()->count(), 3);
    // Reads each row's key in the list's current order.
    const auto keys = [this] {
        QStringList list;
        for (int row = 0; row < window->resultModel()->count(); ++row)
            list << window->resultKey(row);
        return list;
    };
    const QString small = diskA + QStringLiteral("\\Music\\a.mp3");        // 5 b
    const QString middle = diskA + QStringLiteral("\\Music\\Rock\\song.mp3"); // 7 b
    const QString large = diskB + QStringLiteral("\\a.mp3");               // 11 b

    // The first click sorts by size ascending: 5, 7, 11 bytes.
    clickHeading(window->results(), ResultListModel::SizeColumn);
    EXPECT_EQ(keys(), (QStringList{small, middle, large}));
    // A second click on the same heading reverses to 11, 7, 5.
    clickHeading(window->results(), ResultListModel::SizeColumn);
    EXPECT_EQ(keys(), (QStringList{large, middle, small}));

    // The next search comes sorted the way the heading shows.
    find(QStringLiteral("mp3"));
    // A new search comes back in the descending order the heading shows.
    EXPECT_EQ(keys(), (QStringList{large, middle, small}));

    // A click on any column of a row is a click on its result.
    QTreeView* list = window->results();
    // In that order row 1 is song.mp3; its Folder cell shows its folder behind X:.
    const QModelIndex folderCell = window->resultModel()->index(1, ResultListModel::FolderColumn);
    EXPECT_EQ(folderCell.data().toString(), QStringLiteral("X:\\Music\\Rock"));
    // A real click on the Folder cell, not column 0, must act as a click on the result.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(folderCell).center());
    EXPECT_EQ(window->pathBox()->text(), QStringLiteral("X:\\Music\\Rock\\song.mp3\r\n"));
    EXPECT_NE(window->diskTree()->node(middle), nullptr) << "its disk was loaded and the entry revealed";
}

TEST_F(Browse, ResultColumnWidthsAreKeptForTheNextWindow)
{
    // 211 is set, the window destroyed and a new one built on the same catalogue; the width must
    // be saved by the time the first window is gone and read back by the next.
    window->results()->setColumnWidth(ResultListModel::FolderColumn, 211);
    window.reset();
    window = std::make_unique<frmMain>(frmMain::Options{.archivePath = temp.path(), .prompter = &prompter});
    EXPECT_EQ(window->results()->columnWidth(ResultListModel::FolderColumn), 211);
}

// Search as you type: real key strokes in the search box, with the option on.
TEST_F(Browse, SearchAsYouTypeShowsHitsWhileTheFocusStaysInTheBox)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
    QLineEdit* box = window->searchBox();
    // The click gives the box focus for the typed keys.
    QTest::mouseClick(box, Qt::LeftButton);

    // Off as the window comes: typing alone searches nothing.
    ASSERT_FALSE(window->searchAsYouTypeAction()->isChecked());
    QTest::keyClicks(box, QStringLiteral("mp3"));
    ASSERT_EVENTUALLY_EQ(box->text(), QStringLiteral("mp3"));
    // Nothing can be waited for when nothing is to happen: the wait is well
    // beyond the window's pause after the last key (150 ms), which is when a
    // typed search would start, and a search on this catalogue takes a few ms.
    orvandel::testing::letTimePass(400);
    EXPECT_EQ(window->resultModel()->count(), 0);
    // findChild sees no BackgroundSearch under the window, so none was made.
    EXPECT_EQ(window->findChild<BackgroundSearch*>(), nullptr) << "no search was even started";

    // Turns search as you type on.
    window->searchAsYouTypeAction()->trigger();
    box->clear();
    QTest::keyClicks(box, QStringLiteral("mp3"));
    // Typed results arrive later, so the check waits for them.
    EXPECT_EVENTUALLY_EQ(window->resultModel()->count(), 3);
    EXPECT_EQ(window->statusLine()->text(), QStringLiteral("Found 3 Items"));
    EXPECT_EQ(QApplication::focusWidget(), box) << "typing goes on where it was";

    // Typed over before the pause ends, the first term never shows.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // After Ctrl+A selects all, the typed readme replaces mp3.
    QTest::keyClicks(box, QStringLiteral("readme"));
    EXPECT_EVENTUALLY_EQ(window->resultModel()->count(), 1);
    EXPECT_EQ(window->resultModel()->index(0, 0).data().toString(), QStringLiteral("readme.txt"));
    // The newest term has its answer; an older one's would come after it, on
    // the search's one thread, within the few ms a search here takes. The
    // short wait gives such a late answer the time to show, were it sent.
    orvandel::testing::letTimePass(300);
    EXPECT_EQ(window->resultModel()->count(), 1) << "no late result of an older term";

    // The choice is kept for the next window.
    window.reset();
    // The new window must show the option checked; the trigger after it turns it off so the stored
    // choice does not reach later tests.
    window = std::make_unique<frmMain>(frmMain::Options{.archivePath = temp.path(), .prompter = &prompter});
    EXPECT_TRUE(window->searchAsYouTypeAction()->isChecked());
    window->searchAsYouTypeAction()->trigger();
}

// A search typed a moment before Find must not replace Find's answer when it arrives late.
TEST_F(Browse, FindAnswersEvenWhileATypedSearchIsPending)
{
    // setChecked turns search as you type on without triggering the action.
    window->searchAsYouTypeAction()->setChecked(true);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
    QLineEdit* box = window->searchBox();
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box, QStringLiteral("mp3"));
    // setText replaces the typed term before the pause ends, and Return runs Find on song.
    box->setText(QStringLiteral("song"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(window->resultModel()->count(), 1);
    // The typed search would start after the window's pause (150 ms) and take
    // a few ms; the wait goes well beyond both, for its answer to show were
    // it to replace Find's.
    orvandel::testing::letTimePass(400);
    EXPECT_EQ(window->resultModel()->count(), 1);
    // Turned off so the stored choice does not reach later tests.
    window->searchAsYouTypeAction()->setChecked(false);
}

// The search box takes queries: typed and sent with Enter as a user would.
TEST_F(Browse, QueriesInTheSearchBoxAndAMalformedOneKeepsTheResults)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
    QLineEdit* box = window->searchBox();
    // Each search clicks into the box, selects all, types the query and presses Return, so the new
    // text replaces the old.
    const auto search = [box](const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    };
    // *.mp3 with -song keeps the mp3 files without song, the two a.mp3 files.
    search(QStringLiteral("*.mp3 -song"));
    EXPECT_EQ(window->resultModel()->count(), 2);
    // Over 6 bytes and extension mp3 leaves the 7 and 11 byte files.
    search(QStringLiteral("size:>6 ext:mp3"));
    EXPECT_EQ(window->resultModel()->count(), 2) << "song.mp3 (7 b) and DISK_B's a.mp3 (11 b)";
    EXPECT_TRUE(window->statusLine()->text().contains(QLatin1String(" 2 from 2,")));

    // A malformed size filter: the status line must quote the query and the last two results stay.
    search(QStringLiteral("size:>>5"));
    EXPECT_TRUE(window->statusLine()->text().contains(QLatin1String("size:>>5"))) << window->statusLine()->text().toStdString();
    EXPECT_EQ(window->resultModel()->count(), 2) << "nothing was searched";

    // Words in any order, from the Options menu.
    search(QStringLiteral("mp3 song"));
    // By default the words must come in the order given, and song.mp3 has them the other way
    // round.
    EXPECT_EQ(window->resultModel()->count(), 0);
    // With any order on, song.mp3 matches; the last trigger turns the option off again.
    window->anyOrderAction()->trigger();
    search(QStringLiteral("mp3 song"));
    EXPECT_EQ(window->resultModel()->count(), 1);
    window->anyOrderAction()->trigger();
}

// File > Find Duplicates...: the groups in a window of their own; a click on
// a copy reveals it in the tree as a result click does.
TEST(BrowseDuplicateFiles, AClickOnACopyRevealsItInTheTree)
{
    TempCatalogue temp;
    // Same size 4096 and names that differ only in case make beach.jpg and Beach.JPG one group;
    // other.jpg has that size but another name.
    const QString first = temp.addDisk(1, QStringLiteral("ONE"), {},
                                       {directory(QStringLiteral("\\Photos")), file(QStringLiteral("\\Photos\\beach.jpg"), 4096)});
    const QString second = temp.addDisk(2, QStringLiteral("TWO"), QStringLiteral("Backup"),
                                        {directory(QStringLiteral("\\Old")), file(QStringLiteral("\\Old\\Beach.JPG"), 4096),
                                         file(QStringLiteral("\\other.jpg"), 4096)});
    temp.close();
    RecordingPrompter prompter;
    frmMain window({.archivePath = temp.path(), .prompter = &prompter});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, orvandel::testing::kPatienceMs));

    // Triggering the action must open the duplicates window, reached through the main window.
    window.findDuplicatesAction()->trigger();
    DuplicatesWindow* duplicates = window.duplicatesWindow();
    ASSERT_NE(duplicates, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(duplicates, orvandel::testing::kPatienceMs));
    QTreeWidget* groups = duplicates->groupList();
    ASSERT_EQ(groups->topLevelItemCount(), 1) << "other.jpg has no namesake";
    // One group was "Found 1 groups of duplicate files".
    EXPECT_EQ(window.statusLine()->text(), QStringLiteral("Found 1 group of duplicate files"));
    QTreeWidgetItem* group = groups->topLevelItem(0);
    // Column 3 holds the count of copies in the group.
    EXPECT_EQ(group->text(3), QStringLiteral("2"));
    ASSERT_EQ(group->childCount(), 2);
    // The second copy is disk TWO's: column 0 shows its custom label, column 1 its folder behind
    // X:.
    EXPECT_EQ(group->child(1)->text(0), QStringLiteral("Backup"));
    EXPECT_EQ(group->child(1)->text(1), QStringLiteral("X:\\Old"));

    // Expanded so the child has a visible rectangle to click.
    group->setExpanded(true);
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualItemRect(group->child(1)).center());
    // Disk TWO was never loaded, so the click must load it before the copy's node exists.
    QTreeWidgetItem* node = window.diskTree()->node(second + QStringLiteral("\\Old\\Beach.JPG"));
    ASSERT_NE(node, nullptr) << "its disk was loaded and the copy revealed";
    EXPECT_TRUE(node->parent()->isExpanded());
    EXPECT_EQ(window.pathBox()->text(), QStringLiteral("X:\\Old\\Beach.JPG\r\n"));
    (void)first;
}
