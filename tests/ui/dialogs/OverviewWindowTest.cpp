// Disk Overview... and Catalogue Overview... as a user reaches them: the
// disk pop-up, the treemap's boxes clicked and hovered, a file revealed in
// the tree.

#include "ui/dialogs/OverviewWindow.h"
#include "support/Eventually.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/dialogs/OverviewWidgets.h"
#include "ui/main/CatalogueCommands.h"
#include "ui/main/frmMain.h"
#include "ui/models/DiskTree.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// Builds a catalogue of two disks before each test. Disk 4 holds 1,000,000 bytes in three files,
// of which 900,000 are under \Movies. Disk 5 holds x.zip, listed as 5 bytes, with a folder and two
// members of 7000 and 9 bytes. The test then opens the main window on that catalogue and keeps its
// CatalogueCommands.
class OverviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // addDisk returns the key that names this disk in the main window's tree, and the tests
        // later build file keys from it.
        disk = temp.addDisk(4, QStringLiteral("VOL"), QStringLiteral("Films"),
                            {directory(QStringLiteral("\\Movies")), file(QStringLiteral("\\Movies\\long.mkv"), 800000),
                             file(QStringLiteral("\\Movies\\short.mkv"), 100000), file(QStringLiteral("\\small.txt"), 100000)});
        // An archive whose members are counted apart from the disks' files.
        const QString zip = QStringLiteral("\\x.zip");
        temp.addDisk(5, QStringLiteral("OTHER"), QString(),
                     {listedArchive(zip, 5), memberFolder(zip, zip + QStringLiteral("\\d")),
                      member(zip, zip + QStringLiteral("\\d\\in.txt"), 7000), member(zip, zip + QStringLiteral("\\b.txt"), 9)});
        // The catalogue is closed here, before frmMain opens the same file through temp.path().
        temp.close();
        window = std::make_unique<frmMain>(frmMain::Options{.archivePath = temp.path(), .prompter = &prompter});
        window->show();
        window->activateWindow();
        // If the window never becomes active, SetUp stops the test before any click is sent to it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
        commands = window->findChild<CatalogueCommands*>();
        ASSERT_NE(commands, nullptr);
    }

    // Right-clicks the disk's row, picks Disk Overview from the pop-up and waits for the window
    // named frmDiskOverview. It returns nullptr if either the pop-up or the window fails to
    // appear, so callers assert on the result.
    OverviewWindow* openDiskOverview()
    {
        DiskTree* tree = window->diskTree();
        // The click goes to the centre of the disk's row in the tree's own coordinates, which are
        // the viewport's.
        const QPoint at = tree->visualItemRect(tree->node(disk)).center();
        QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, at);
        QMenu* popUp = window->diskMenu();
        if (!QTest::qWaitForWindowExposed(popUp, orvandel::testing::kPatienceMs))
            return nullptr;
        // The action is hit at the centre of its geometry inside the pop-up, just as a user would
        // pick it.
        QTest::mouseClick(popUp, Qt::LeftButton, {}, popUp->actionGeometry(commands->diskOverviewAction()).center());
        // The disk's rows are read on their own thread; the window follows.
        OverviewWindow* overview = nullptr;
        const bool opened = orvandel::testing::eventually([&] {
            overview = window->findChild<OverviewWindow*>(QStringLiteral("frmDiskOverview"));
            return overview != nullptr;
        });
        if (!opened)
            return nullptr;
        // EXPECT rather than ASSERT is used here, because gtest's ASSERT macros can only be used
        // in functions that return void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(overview, orvandel::testing::kPatienceMs));
        return overview;
    }

    TempCatalogue temp;
    RecordingPrompter prompter;
    std::unique_ptr<frmMain> window;
    CatalogueCommands* commands = nullptr;
    QString disk;
};

} // namespace

TEST_F(OverviewWindowTest, DiskOverviewShowsTotalsAndAMapToClickInto)
{
    OverviewWindow* overview = openDiskOverview();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->windowTitle(), QStringLiteral("Disk Overview: Films (VOL)"));
    const QString totals = overview->totalsLabel()->text();
    // The count is 3 because long.mkv, short.mkv and small.txt are counted and the \Movies
    // directory is not. The text is streamed into the message so a failure shows what the label
    // held.
    EXPECT_TRUE(totals.contains(QStringLiteral("Files: 3"))) << totals.toStdString();
    EXPECT_TRUE(totals.contains(QStringLiteral("Folders: 1")));
    EXPECT_TRUE(totals.contains(QStringLiteral("\\Movies\\long.mkv")));
    // At the disk's own map there is no level above, so Up starts out disabled.
    EXPECT_FALSE(overview->upButton()->isEnabled());

    TreemapView* map = overview->treemap();
    // Movies holds 900,000 of 1,000,000 bytes: nine tenths of the map.
    int movies = -1, small = -1;
    // Node indices 0 to 9 are probed; boxOf gives an empty rectangle for an index with no box, and
    // such indices are skipped.
    for (int node = 0; node < 10; ++node) {
        const QRectF box = map->boxOf(node);
        if (box.isEmpty())
            continue;
        // A box's share is its area over the map's rectangle shrunk by one pixel on each side. For
        // example, \Movies gives 900,000 / 1,000,000 = 0.9 and small.txt gives 100,000 / 1,000,000
        // = 0.1, each matched within 1e-6.
        const double share = box.width() * box.height() / (QRectF(map->rect()).adjusted(1, 1, -1, -1).width() *
                                                           QRectF(map->rect()).adjusted(1, 1, -1, -1).height());
        if (std::abs(share - 0.9) < 1e-6)
            movies = node;
        if (std::abs(share - 0.1) < 1e-6)
            small = node;
    }
    ASSERT_GE(movies, 0);
    ASSERT_GE(small, 0);

    // Hovering names the box and its size.
    // (QTest::mouseMove moves the cursor on the offscreen platform without
    // telling the widget, so the move is sent as the window system sends it.)
    const QPointF at = map->boxOf(small).center();
    // The size shown is 100,000 / 1024 = 97.66 KB, with two spaces between the name and the size.
    QMouseEvent move(QEvent::MouseMove, at, map->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(map, &move);
    EXPECT_EQ(overview->hoverLabel()->text(), QStringLiteral("small.txt  97.66 KB"));

    // A click on the folder's own strip opens its map.
    QTest::mouseClick(map, Qt::LeftButton, {}, map->boxOf(movies).topLeft().toPoint() + QPoint(4, 4));
    EXPECT_EQ(map->folder(), movies);
    EXPECT_TRUE(overview->upButton()->isEnabled());
    // 900,000 / 1024 = 878.906..., which is shown as 878.91 KB after the folder's path.
    EXPECT_EQ(overview->findChild<QLabel*>(QStringLiteral("lblPlace"))->text(), QStringLiteral("\\Movies  878.91 KB"));

    // A click on a file reveals it in the main window's tree.
    int longFile = -1;
    // After the zoom the map shows only \Movies, so long.mkv fills 800,000 / 900,000 = 8/9 of the
    // same inner rectangle.
    const QRectF whole = QRectF(map->rect()).adjusted(1, 1, -1, -1);
    for (int node = 0; node < 10; ++node) {
        const QRectF box = map->boxOf(node);
        if (!box.isEmpty() && std::abs(box.width() * box.height() / (whole.width() * whole.height()) - 8.0 / 9.0) < 1e-6)
            longFile = node;
    }
    ASSERT_GE(longFile, 0);
    QTest::mouseClick(map, Qt::LeftButton, {}, map->boxOf(longFile).center().toPoint());
    // Clicking a file makes its row current in the main window's tree; its key is the disk's key
    // followed by the file's path.
    QTreeWidgetItem* current = window->diskTree()->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(DiskTree::key(current), disk + QStringLiteral("\\Movies\\long.mkv"));

    // Up goes back to the disk's map.
    QTest::mouseClick(overview->upButton(), Qt::LeftButton);
    // Folder 0 is the disk's own map, the one the window opened on.
    EXPECT_EQ(map->folder(), 0);
    overview->close();
}

TEST_F(OverviewWindowTest, CatalogueOverviewCountsEveryDisk)
{
    QMenuBar* bar = window->menuBar();
    // The File menu is opened by clicking its title in the menu bar, and the item is then clicked
    // inside the menu that drops down.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(window->fileMenu()->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->fileMenu(), orvandel::testing::kPatienceMs));
    QTest::mouseClick(window->fileMenu(), Qt::LeftButton, {},
                      window->fileMenu()->actionGeometry(commands->catalogueOverviewAction()).center());
    OverviewWindow* overview = nullptr;
    ASSERT_TRUE(orvandel::testing::eventually([&] {
        overview = window->findChild<OverviewWindow*>(QStringLiteral("frmCatalogueOverview"));
        return overview != nullptr;
    }));
    const QString totals = overview->totalsLabel()->text();
    EXPECT_TRUE(totals.contains(QStringLiteral("Disks: 2"))) << totals.toStdString();
    // The trailing newlines make each count match exactly, so a value such as 40 would fail.
    // Files: 4 is the three files on Films plus x.zip; the two members are reported apart, as "2
    // files inside archives".
    EXPECT_TRUE(totals.contains(QStringLiteral("Files: 4\n")));
    EXPECT_TRUE(totals.contains(QStringLiteral("Folders: 1\n")));
    // The total is 1,000,000 + 5 = 1,000,005 bytes, which leaves out the members' 7009 bytes.
    // QLocale formats the number with the same digit grouping as the window.
    EXPECT_TRUE(totals.contains(QStringLiteral("(%1 bytes)").arg(QLocale().toString(1000005)))) << totals.toStdString();
    EXPECT_TRUE(totals.contains(QStringLiteral("2 files inside archives")));
    // The second disk has an empty name, so only its volume label appears, inside parentheses.
    EXPECT_TRUE(totals.contains(QStringLiteral("(OTHER)")));
    // The catalogue overview shows totals only and has no map.
    EXPECT_EQ(overview->treemap(), nullptr);
    overview->close();
}
