// Changes another program makes to the catalogue while the window is open:
// the disk list follows them without taking the user from their place, and
// a result whose disk is gone says so when clicked.

#include "ui/models/DiskTree.h"
#include "support/Eventually.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/main/frmMain.h"
#include "ui/models/ResultListModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// Long enough for a look on the window's slow timer, with room to spare.
constexpr int kNoticeTimeoutMs = 15000;

class OutsideChanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        // More disks than the tree shows at once, so that it scrolls.
        for (int serial = 100; serial < 160; ++serial) {
            std::vector<NewEntry> entries;
            if (serial == 140)
                entries = {directory(QStringLiteral("\\Music")), file(QStringLiteral("\\Music\\song.mp3"), 3),
                           file(QStringLiteral("\\Music\\tune.mp3"), 4)};
            if (serial == 150)
                entries = {file(QStringLiteral("\\song.mp3"), 5)};
            const QString cdid = m_catalogue.addDisk(serial, QStringLiteral("VOL%1").arg(serial), {}, entries);
            m_disks[serial] = cdid;
        }
        m_catalogue.close();
        m_window = std::make_unique<frmMain>(
            frmMain::Options{.archivePath = m_catalogue.path(), .prompter = &m_prompter});
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), orvandel::testing::kPatienceMs));
    }

    // Another program: a connection of its own, closed when it is done.
    std::unique_ptr<Catalogue> otherProgram()
    {
        QString error;
        auto other = Catalogue::open(m_catalogue.path(), &error);
        EXPECT_NE(other, nullptr) << error.toStdString();
        return other;
    }

    void click(QTreeWidgetItem* node)
    {
        ASSERT_NE(node, nullptr);
        DiskTree* tree = m_window->diskTree();
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }

    QString topRowKey() const { return DiskTree::key(m_window->diskTree()->itemAt(0, 0)); }

    TempCatalogue m_catalogue;
    std::map<int, QString> m_disks;
    RecordingPrompter m_prompter;
    std::unique_ptr<frmMain> m_window;
};

} // namespace

// A disk added with the command line while the window was open never
// appeared in the tree.
TEST_F(OutsideChanges, DisksAddedAndRemovedElsewhereShowUpAndTheUserKeepsTheirPlace)
{
    DiskTree* tree = m_window->diskTree();
    const QString loaded = m_disks[140];
    click(tree->node(loaded));
    click(tree->node(loaded + QStringLiteral("\\Music")));
    QTest::keyClick(tree, Qt::Key_Right); // opens the folder
    QTest::keyClick(tree, Qt::Key_Down);
    const QString song = loaded + QStringLiteral("\\Music\\song.mp3");
    ASSERT_NE(tree->currentItem(), nullptr);
    ASSERT_EQ(DiskTree::key(tree->currentItem()), song);
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->value() - 3);
    const QString top = topRowKey();
    ASSERT_NE(top, m_disks[100]) << "the tree is scrolled";

    // Two disks come above the top row and one goes: the rows there move down by one.
    QString added;
    {
        auto other = otherProgram();
        ASSERT_NE(other, nullptr);
        added = other->addDisk(5, QStringLiteral("NEW"), QStringLiteral("from the command line")).value_or(DiskId()).text();
        ASSERT_FALSE(added.isEmpty());
        ASSERT_TRUE(other->addDisk(6, QStringLiteral("NEWER"), {}).has_value());
        ASSERT_TRUE(other->removeDisk(DiskId::fromText(m_disks[101])));
        ASSERT_TRUE(other->removeDisk(DiskId::fromText(m_disks[159])));
    }

    ASSERT_TRUE(
        orvandel::testing::eventually([&] { return tree->node(added) != nullptr; }, kNoticeTimeoutMs));
    EXPECT_EQ(tree->topLevelItem(0), tree->node(added)) << "in its place by serial";
    EXPECT_EQ(tree->node(added)->text(0), QStringLiteral("from the command line [5]"));
    EXPECT_EQ(tree->node(m_disks[101]), nullptr);
    EXPECT_EQ(tree->node(m_disks[159]), nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 60);

    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(DiskTree::key(tree->currentItem()), song);
    EXPECT_TRUE(tree->node(loaded)->isExpanded());
    EXPECT_TRUE(tree->node(loaded + QStringLiteral("\\Music"))->isExpanded());
    EXPECT_NE(tree->node(loaded + QStringLiteral("\\Music\\tune.mp3")), nullptr);
    EXPECT_EQ(topRowKey(), top) << "the same row at the top of the view";
}

// A removed disk's results stay listed until the next search; clicking one
// used to do nothing at all.
TEST_F(OutsideChanges, AResultOfADiskRemovedElsewhereSaysSoWhenClicked)
{
    QTest::mouseClick(m_window->searchBox(), Qt::LeftButton);
    QTest::keyClicks(m_window->searchBox(), QStringLiteral("song"));
    QTest::keyClick(m_window->searchBox(), Qt::Key_Return);
    ASSERT_EQ(m_window->resultModel()->count(), 2);
    const QString gone = m_disks[150];
    int goneRow = -1;
    for (int row = 0; row < 2; ++row)
        if (m_window->resultModel()->key(row).startsWith(gone + QLatin1Char('\\')))
            goneRow = row;
    ASSERT_GE(goneRow, 0);

    {
        auto other = otherProgram();
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(other->removeDisk(DiskId::fromText(gone)));
    }
    ASSERT_TRUE(orvandel::testing::eventually([&] { return m_window->diskTree()->node(gone) == nullptr; },
                                              kNoticeTimeoutMs));

    QTreeView* results = m_window->results();
    const QModelIndex index = m_window->resultModel()->index(goneRow, 0);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualRect(index).center());
    EXPECT_EQ(m_window->statusLine()->text(), QStringLiteral("This result's disk has been removed from the catalogue."));
    EXPECT_EQ(m_window->diskTree()->topLevelItemCount(), 59);

    // The other result still leads to its entry.
    const QModelIndex kept = m_window->resultModel()->index(1 - goneRow, 0);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualRect(kept).center());
    EXPECT_NE(m_window->diskTree()->node(m_disks[140] + QStringLiteral("\\Music\\song.mp3")), nullptr);
}
