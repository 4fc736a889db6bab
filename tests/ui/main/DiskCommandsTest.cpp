/*
 * These tests drive frmMain's disk commands (edit label, remove, clear, compact and reset) by
 * calling its slots directly on a window that is never shown. A RecordingPrompter answers each
 * confirmation from its queued answers and records every message. Each test builds a two-disk
 * catalogue, picks a disk by id, and then checks the tree, the result list, the catalogue as seen
 * through window->conn(), and the prompts. The restart callback only counts its calls. Two tests
 * remove a disk through a second Catalogue connection to check how the window reacts to a disk
 * that is gone.
 */
#include "core/catalogue/Maintenance.h"
#include "core/catalogue/NameSearch.h"
#include "support/LabelDialogAnswer.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/dialogs/frmInput.h"
#include "ui/main/frmMain.h"
#include "ui/models/DiskTree.h"
#include "ui/models/ResultListModel.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include "ui/kit/TAVXpButton.h"
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::directory;
using orvandel::testing::file;
using orvandel::testing::RecordingPrompter;
using orvandel::testing::answerLabelDialog;
using orvandel::testing::TempCatalogue;

namespace {

// The fixture holds one temporary catalogue per test and a window opened on it. The window is
// declared last, so it is destroyed before the prompter and the restarts counter it refers to.
class DiskCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Disk A's label carries single quotes, and each disk holds one song.mp3, so a search for
        // "song" finds 2 items, one per disk.
        diskA = temp.addDisk(1, QStringLiteral("VOL_A"), QStringLiteral("Old 'label'"),
                             {directory(QStringLiteral("\\Music")), file(QStringLiteral("\\Music\\song.mp3"), 3)});
        diskB = temp.addDisk(2, QStringLiteral("VOL_B"), {}, {file(QStringLiteral("\\song.mp3"), 4)});
        temp.close();
        // The restart callback captures this and only counts calls, so a reset can be checked
        // without restarting anything.
        window = std::make_unique<frmMain>(frmMain::Options{
            .archivePath = temp.path(), .templatePath = templatePath, .prompter = &prompter, .restart = [this] { ++restarts; }});
    }

    // The commands under test take their disk from customLabelAction's data, so setting it picks
    // the disk without a click on the tree.
    void chooseDisk(const QString& cdid) { window->customLabelAction()->setData(cdid); }

    // The search runs on the window's own connection, so it sees what the window wrote to the
    // index, independently of the result model.
    int hitsFor(const QString& term)
    {
        int hits = 0;
        searchNames(*window->conn(), term, [&](const SearchHit&) { ++hits; });
        return hits;
    }

    TempCatalogue temp;
    QString templatePath = QStringLiteral(ORVANDEL_BIN_DIR "/archive.temp");
    QString diskA;
    QString diskB;
    RecordingPrompter prompter;
    int restarts = 0;
    std::unique_ptr<frmMain> window;
};

} // namespace

TEST_F(DiskCommands, EditLabelOffersTheCurrentLabelAndStoresItAsTyped)
{
    chooseDisk(diskA);
    QString offered;
    // The callback reads the offered text, then submits a label containing both kinds of quote; it
    // must be stored unchanged and shown as "label [serial]".
    orvandel::testing::actOnLabelDialog([&](frmInput& dialog) {
        offered = dialog.labelBox()->text();
        dialog.labelBox()->setText(QStringLiteral("It's \"new\""));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    window->editCustomLabel();
    EXPECT_EQ(offered, QStringLiteral("Old 'label'"));
    EXPECT_EQ(window->conn()->labels(DiskId::fromText(diskA))->first, QStringLiteral("It's \"new\""));
    EXPECT_EQ(window->diskTree()->node(diskA)->text(0), QStringLiteral("It's \"new\" [1]"));
}

TEST_F(DiskCommands, CancelAndNoChangeNothing)
{
    chooseDisk(diskA);
    // A null answer cancels the dialog, so the stored label stays as it was;
    // EmptyLabelShowsTheVolumeLabelAgain submits an empty label instead.
    answerLabelDialog(QString());
    window->editCustomLabel();
    EXPECT_EQ(window->conn()->labels(DiskId::fromText(diskA))->first, QStringLiteral("Old 'label'"));

    // Queued answers are used in order; false is No, so the disk stays and exactly one question is
    // recorded.
    prompter.answers = {false};
    window->removeDisk();
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 2);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("This operation could not be unrolled!\r\n"
                                                     "Are you sure, Do you realy want to delete selected disk?"));

    // The two Noes are used by clear and then by reset, so neither empties the tree nor restarts.
    prompter.answers = {false, false};
    window->clearCatalogue();
    window->resetCatalogue();
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 2);
    EXPECT_EQ(restarts, 0);
}

TEST_F(DiskCommands, EmptyLabelShowsTheVolumeLabelAgain)
{
    chooseDisk(diskA);
    answerLabelDialog(QStringLiteral(""));
    window->editCustomLabel();
    EXPECT_EQ(window->diskTree()->node(diskA)->text(0), QStringLiteral("VOL_A [1]"));
}

// Nothing of a removed disk may survive anywhere: tree, results or index.
TEST_F(DiskCommands, RemovalLeavesNoTraceAndRunsTheSearchAgain)
{
    // A left press on disk A's row loads its subtree, so the check that \Music is gone after
    // removal means something.
    window->onTreeMousePress(Qt::LeftButton,
                             window->diskTree()->visualItemRect(window->diskTree()->node(diskA)).center());
    window->searchBox()->setText(QStringLiteral("song"));
    window->find();
    ASSERT_EQ(window->resultModel()->count(), 2);

    chooseDisk(diskA);
    prompter.answers = {true};
    window->removeDisk();
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 1);
    EXPECT_FALSE(window->hasNode(diskA));
    EXPECT_FALSE(window->hasNode(diskA + QStringLiteral("\\Music")));
    ASSERT_EQ(window->resultModel()->count(), 1);
    // A result key is the disk id followed by the entry's path.
    EXPECT_EQ(window->resultModel()->key(0),
              diskB + QStringLiteral("\\song.mp3"));
    EXPECT_EQ(hitsFor(QStringLiteral("song")), 1);
    EXPECT_EQ(hitsFor(QStringLiteral("Music")), 0);
    EXPECT_EQ(window->conn()->diskEntries(DiskId::fromText(diskA))->count(), 0);
}

TEST_F(DiskCommands, ClearWithAndWithoutASearchTerm)
{
    window->searchBox()->setText(QStringLiteral("song"));
    window->find();
    window->infoPanel()->setText(QStringLiteral("info"));
    prompter.answers = {true};
    // With "song" in the box, clear runs the search again, which is why the status line reads
    // "Found 0 Items".
    window->clearCatalogue();
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 0);
    EXPECT_EQ(window->resultModel()->count(), 0);
    EXPECT_EQ(window->statusLine()->text(), QStringLiteral("Found 0 Items")) << "the search ran again";
    EXPECT_EQ(window->infoPanel()->text(), QString());
    EXPECT_TRUE(window->conn()->touchInfo());

    // A result set is injected by hand and the term is made blank; clear must still empty the list
    // even when there is no search to run.
    std::vector<SearchHit> stale(1);
    stale[0].entry.name = QStringLiteral("stale");
    window->resultModel()->setResults(std::move(stale), {QStringLiteral("stale")});
    ASSERT_EQ(window->resultModel()->count(), 1);
    window->searchBox()->setText(QStringLiteral("   "));
    prompter.answers = {true};
    window->clearCatalogue();
    EXPECT_EQ(window->resultModel()->count(), 0);
}

TEST_F(DiskCommands, CompressTwiceKeepsTheTree)
{
    window->onTreeMousePress(Qt::LeftButton,
                             window->diskTree()->visualItemRect(window->diskTree()->node(diskA)).center());
    // Each compaction reports once, so two runs give two prompts. The tree, the backup file and a
    // single row for serial 2 must survive both.
    window->compactCatalogue();
    window->compactCatalogue();
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[1].text, QStringLiteral("Archive compression completed successfully."));
    EXPECT_TRUE(window->hasNode(diskA + QStringLiteral("\\Music\\song.mp3")));
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 2);
    EXPECT_TRUE(QFileInfo::exists(compactBackupPath(temp.path())));
    EXPECT_EQ(window->conn()->countSerial(2), 1);
}

TEST_F(DiskCommands, ResetKeepsTheOldCatalogueEmptiesAndRestarts)
{
    // One Yes answers the question. The second prompt announces the restart, which runs once; the
    // old data stays readable at resetBackupPath.
    prompter.answers = {true};
    window->resetCatalogue();
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[1].text, QStringLiteral("All data has been removed, now Orvandel will be reStarted."));
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 0);
    EXPECT_FALSE(window->isVisible());
    auto saved = Catalogue::open(resetBackupPath(temp.path()), nullptr);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->countSerial(1), 1);
}

// A disk removed through another connection made Edit Custom Label report
// "not an error" and keep listing the disk.
TEST_F(DiskCommands, EditLabelOnADiskRemovedElsewhereSaysSoAndDropsIt)
{
    // The search runs first so the test can later see the removed disk's results dropped.
    window->searchBox()->setText(QStringLiteral("song"));
    window->find();
    ASSERT_EQ(window->resultModel()->count(), 2);
    {
        QString error;
        auto other = Catalogue::open(temp.path(), &error);
        ASSERT_NE(other, nullptr) << error.toStdString();
        ASSERT_TRUE(other->removeDisk(DiskId::fromText(diskA)));
    }
    ASSERT_NE(window->diskTree()->node(diskA), nullptr) << "the window still lists it";

    chooseDisk(diskA);
    bool asked = false;
    // No dialog opens, so nothing may run this before the test ends: the
    // window as its context drops it then, rather than let it answer the
    // next test's dialog and write to this test's finished frame.
    QTimer::singleShot(0, window.get(), [&asked] {
        // If a label dialog did open, Escape closes it and asked records that it opened.
        if (auto* dialog = qobject_cast<frmInput*>(QApplication::activeModalWidget())) {
            asked = true;
            QTest::keyClick(dialog->labelBox(), Qt::Key_Escape);
        }
    });
    window->editCustomLabel();
    EXPECT_FALSE(asked) << "no label dialog for a disk that is gone";
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("This disk is no longer in the catalogue."));
    EXPECT_EQ(window->diskTree()->node(diskA), nullptr);
    EXPECT_NE(window->diskTree()->node(diskB), nullptr);
    EXPECT_EQ(window->resultModel()->count(), 1) << "its results are gone too";
}

// Removed between the dialog's opening and its answer, the disk is named
// gone rather than "not an error".
TEST_F(DiskCommands, ADiskRemovedWhileItsLabelIsEditedIsNamedGone)
{
    chooseDisk(diskA);
    // Inside the open dialog the disk is removed through another connection, which is closed
    // before Return submits "late", so the write finds no disk.
    orvandel::testing::actOnLabelDialog([this](frmInput& dialog) {
        QString error;
        auto other = Catalogue::open(temp.path(), &error);
        ASSERT_NE(other, nullptr) << error.toStdString();
        ASSERT_TRUE(other->removeDisk(DiskId::fromText(diskA)));
        other.reset();
        QTest::keyClicks(dialog.labelBox(), QStringLiteral("late"));
        QTest::keyClick(dialog.labelBox(), Qt::Key_Return);
    });
    window->editCustomLabel();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("This disk is no longer in the catalogue."));
    EXPECT_FALSE(prompter.shown[0].text.contains(QLatin1String("not an error")));
    EXPECT_EQ(window->diskTree()->node(diskA), nullptr);
}
