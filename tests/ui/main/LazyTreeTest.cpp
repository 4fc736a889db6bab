// The tree reads a disk one folder at a time: opening a disk reads its top,
// expanding a folder reads that folder, revealing an entry reads the
// folders down to it; and a catalogue of the previous version is upgraded
// with a message on the window.

#include "ui/models/DiskTree.h"
#include "support/Eventually.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/main/frmMain.h"
#include "ui/models/ResultListModel.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::directory;
using orvandel::testing::file;
using orvandel::testing::RecordingPrompter;
using orvandel::testing::TempCatalogue;

namespace {

QStringList childTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

// The paths the tree has read, in no particular order.
QStringList readPaths(const frmMain& window)
{
    QStringList paths;
    for (const EntryRecord& row : window.loadedDisk().entries())
        paths << row.fullPath;
    paths.sort();
    return paths;
}

class LazyTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<NewEntry> rows{directory(QStringLiteral("\\Music")), directory(QStringLiteral("\\Big")),
                                   file(QStringLiteral("\\readme.txt"), 1)};
        for (int i = 0; i < 300; ++i)
            rows.push_back(file(QStringLiteral("\\Big\\item %1").arg(i), i));
        QString deep;
        for (int level = 1; level <= 8; ++level) {
            deep += QStringLiteral("\\L%1").arg(level);
            rows.push_back(directory(QStringLiteral("\\Music") + deep));
            rows.push_back(file(QStringLiteral("\\Music") + deep + QStringLiteral("\\side.txt"), level));
        }
        rows.push_back(file(QStringLiteral("\\Music") + deep + QStringLiteral("\\Ziel.mp3"), 9));
        deepFile = QStringLiteral("\\Music") + deep + QStringLiteral("\\Ziel.mp3");
        cdid = temp.addDisk(4, QStringLiteral("DISK"), {}, rows);
        temp.close();
        window = std::make_unique<frmMain>(frmMain::Options{.archivePath = temp.path(), .prompter = &prompter});
        // Clicks land where the laid-out window shows its nodes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), orvandel::testing::kPatienceMs));
    }

    void clickDisk()
    {
        DiskTree* tree = window->diskTree();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->node(cdid)).center());
        ASSERT_EVENTUALLY(tree->node(cdid)->childCount() > 0) << "the disk's tree is loaded";
    }

    TempCatalogue temp;
    RecordingPrompter prompter;
    std::unique_ptr<frmMain> window;
    QString cdid;
    QString deepFile;
};

} // namespace

// Opening a disk used to read every row of it; only its top may be read.
TEST_F(LazyTree, OpeningADiskReadsItsTopOnly)
{
    clickDisk();
    QTreeWidgetItem* disk = window->diskTree()->node(cdid);
    ASSERT_TRUE(disk->isExpanded());
    EXPECT_EQ(childTexts(disk), (QStringList{QStringLiteral("Big"), QStringLiteral("Music"), QStringLiteral("readme.txt")}));
    EXPECT_EQ(readPaths(*window),
              (QStringList{QStringLiteral("\\Big"), QStringLiteral("\\Music"), QStringLiteral("\\readme.txt")}));
    EXPECT_EQ(window->diskTree()->node(cdid + QStringLiteral("\\Big"))->childIndicatorPolicy(),
              QTreeWidgetItem::ShowIndicator)
        << "a folder shows it can be opened before it is read";
    EXPECT_NE(window->diskTree()->node(cdid + QStringLiteral("\\readme.txt"))->childIndicatorPolicy(),
              QTreeWidgetItem::ShowIndicator);
}

// Expanding a folder reads that folder and nothing else.
TEST_F(LazyTree, ExpandingAFolderReadsThatFolderOnly)
{
    clickDisk();
    DiskTree* tree = window->diskTree();
    QTreeWidgetItem* big = tree->node(cdid + QStringLiteral("\\Big"));
    tree->setCurrentItem(big);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Right);
    ASSERT_EVENTUALLY(big->isExpanded());
    EXPECT_EQ(big->childCount(), 300);
    EXPECT_EQ(big->child(0)->text(0), QStringLiteral("item 0"));
    EXPECT_EQ(big->child(1)->text(0), QStringLiteral("item 1"));
    EXPECT_EQ(big->child(2)->text(0), QStringLiteral("item 10")) << "ordered by path as the catalogue lists a disk";
    EXPECT_EQ(window->loadedDisk().entries().size(), 303u) << "Music's folders stay unread";
}

// The column is sized to the names it shows, measured once each; a measure
// kept from another font would leave the column too narrow or too wide.
TEST_F(LazyTree, TheColumnFitsItsNamesInTheFontOfTheMoment)
{
    clickDisk();
    DiskTree* tree = window->diskTree();
    QTreeWidgetItem* big = tree->node(cdid + QStringLiteral("\\Big"));
    tree->setCurrentItem(big);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Right);
    ASSERT_EVENTUALLY_EQ(big->childCount(), 300);
    const int before = tree->columnWidth(0);

    QFont larger = tree->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    tree->setFont(larger);
    EXPECT_EVENTUALLY(tree->columnWidth(0) > before) << tree->columnWidth(0) << " after " << before;

    // The same rows measured afresh, without anything kept, give the same width.
    // QTreeView hides what its base offers publicly.
    QAbstractItemView* view = tree;
    const int kept = view->sizeHintForColumn(0);
    QAbstractItemDelegate* own = tree->itemDelegate();
    QStyledItemDelegate fresh;
    tree->setItemDelegate(&fresh);
    const int measured = view->sizeHintForColumn(0);
    tree->setItemDelegate(own);
    EXPECT_EQ(kept, measured);
}

// Revealing a result reads the chain of folders down to it, no more.
TEST_F(LazyTree, RevealingAResultReadsTheFoldersDownToIt)
{
    clickDisk();
    window->searchBox()->setText(QStringLiteral("Ziel"));
    window->find();
    ASSERT_EVENTUALLY_EQ(window->resultModel()->count(), 1);
    QTreeView* results = window->results();
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                      results->visualRect(window->resultModel()->index(0, 0)).center());
    orvandel::testing::eventually([&] {
        const QTreeWidgetItem* node = window->diskTree()->currentItem();
        return node && DiskTree::key(node) == cdid + deepFile;
    });
    QTreeWidgetItem* current = window->diskTree()->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(DiskTree::key(current), cdid + deepFile);
    // The top (3), Music (1), L1..L7 (2 each) and L8 (2 with the target).
    EXPECT_EQ(window->loadedDisk().entries().size(), 3u + 1u + 7u * 2u + 2u);
    EXPECT_FALSE(readPaths(*window).contains(QStringLiteral("\\Big\\item 0")));
    EXPECT_TRUE(window->hasNode(cdid + QStringLiteral("\\Big\\item 299")));
    EXPECT_FALSE(window->hasNode(cdid + QStringLiteral("\\Big\\item 300")));
}

namespace {

// The status line's text each time it is painted.
class PaintedTexts : public QObject {
public:
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("Label2"))
            if (const auto* label = qobject_cast<QLabel*>(watched))
                texts << label->text();
        return false;
    }
};

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString copyOfVersion3(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("archive.mdb"));
    QFile::copy(QStringLiteral(ORVANDEL_FIXTURES "/version3.mdb"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

} // namespace

// A catalogue of the previous version is upgraded when the window opens it:
// the window says so while it runs, then shows its disks as before.
TEST(WindowUpgrade, TheWindowSaysItUpdatesThenShowsTheDisks)
{
    QTemporaryDir dir;
    const QString path = copyOfVersion3(dir);
    PaintedTexts painted;
    qApp->installEventFilter(&painted);
    RecordingPrompter prompter;
    frmMain window({.archivePath = path, .prompter = &prompter});
    qApp->removeEventFilter(&painted);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, orvandel::testing::kPatienceMs));
    ASSERT_FALSE(painted.texts.isEmpty());
    EXPECT_TRUE(painted.texts.first().startsWith(QStringLiteral("Updating the catalogue")))
        << painted.texts.first().toStdString();
    EXPECT_EQ(window.statusLine()->text(), QString());
    EXPECT_TRUE(prompter.shown.empty());
    ASSERT_EQ(window.diskTree()->topLevelItemCount(), 2);
    QTreeWidgetItem* disk = window.diskTree()->topLevelItem(1);
    window.onTreeMousePress(Qt::LeftButton, window.diskTree()->visualItemRect(disk).center());
    EXPECT_EQ(childTexts(disk).size(), 7);
    QTreeWidgetItem* song = window.entryNode(DiskTree::key(disk) + QStringLiteral("\\Música\\Rock\\Ünter\\song.mp3"));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->parent()->text(0), QStringLiteral("Ünter"));
}

// When the upgrade cannot be written the window says why, and the file
// stays as the previous version wrote it.
TEST(WindowUpgrade, AFailedUpgradeIsToldAndLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = copyOfVersion3(dir);
    const QByteArray before = contentsOf(path);
    Database other;
    ASSERT_TRUE(other.open(path, SQLITE_OPEN_READWRITE));
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
    RecordingPrompter prompter;
    {
        frmMain window({.archivePath = path, .prompter = &prompter});
        // The window says why once it is up.
        EXPECT_EVENTUALLY(!prompter.shown.empty());
        EXPECT_EQ(window.diskTree()->topLevelItemCount(), 0);
    }
    other.exec("ROLLBACK");
    other.close();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("could not be brought up")))
        << prompter.shown[0].text.toStdString();
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("locked"))) << prompter.shown[0].text.toStdString();
    EXPECT_EQ(contentsOf(path), before);
}
