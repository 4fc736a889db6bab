/*
 * Checks the main window against temporary catalogues: the order and text of its disk list, how it
 * handles a missing, corrupt or damaged catalogue file, and its path box, Copy button, focus
 * behaviour, named controls, shortcuts and help key. Each test builds a catalogue or an empty
 * folder, opens the window with a RecordingPrompter that records every message instead of showing
 * it, and then inspects the widgets, the prompter's record and the catalogue file's bytes.
 */
#include "ui/models/DiskTree.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/catalogue/IntegrityCheck.h"
#include "support/Eventually.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/kit/RecordingPageOpener.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include "ui/kit/TAVXpButton.h"
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::RecordingPrompter;
using orvandel::testing::TempCatalogue;

namespace {

QString templatePath()
{
    // Adjacent string literals join at compile time, so the path is fixed when the tests are
    // built.
    return QStringLiteral(ORVANDEL_BIN_DIR "/archive.temp");
}

std::unique_ptr<frmMain> openWindow(const QString& archive, RecordingPrompter& prompter)
{
    auto window = std::make_unique<frmMain>(frmMain::Options{.archivePath = archive, .templatePath = templatePath(), .prompter = &prompter});
    // EXPECT rather than ASSERT is used because gtest's fatal assertions can only appear in
    // functions returning void; a window that never appears still gets returned, and later checks
    // fail on it.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), orvandel::testing::kPatienceMs));
    return window;
}

// Collects the first-column text of each top-level row in display order, so a whole list can be
// compared with one expectation.
QStringList rootTexts(const frmMain& window)
{
    QStringList texts;
    for (int i = 0; i < window.diskTree()->topLevelItemCount(); ++i)
        texts << window.diskTree()->topLevelItem(i)->text(0);
    return texts;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a vanished file still compares
    // unequal to earlier non-empty contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The tree sorts disks by signed serial, not by insertion order, and shows the label when one is
// given, otherwise the tag. Either way the serial follows in brackets.
TEST(MainWindow, ShowsEveryDiskInSerialOrderWithItsTextKeyAndTag)
{
    TempCatalogue temp;
    const QString photos = temp.addDisk(-1234, QStringLiteral("BACKUP01"), QStringLiteral("Photos 2004"));
    temp.addDisk(77, QStringLiteral("MUSIC"), {});
    // Written as a subtraction because the literal 2147483648 does not fit in an int, so this is
    // the lowest int value and probes the bottom of the serial range.
    temp.addDisk(-2147483647 - 1, QStringLiteral("LOW"), {});
    temp.close();

    RecordingPrompter prompter;
    auto window = openWindow(temp.path(), prompter);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(rootTexts(*window),
              (QStringList{QStringLiteral("LOW [-2147483648]"), QStringLiteral("Photos 2004 [-1234]"),
                           QStringLiteral("MUSIC [77]")}));
    QTreeWidgetItem* node = window->diskTree()->node(photos);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(DiskTree::tag(node), QStringLiteral("BACKUP01"));
    // Disks start collapsed; their contents are not loaded until opened.
    EXPECT_FALSE(node->isExpanded());
}

TEST(MainWindow, ListsAThousandDisksInOrder)
{
    TempCatalogue temp;
    for (int i = 0; i < 1000; ++i)
        temp.addDisk((i * 7919 % 1000 - 500) * 4099, QStringLiteral("D%1").arg(i), {});
    temp.close();

    RecordingPrompter prompter;
    auto window = openWindow(temp.path(), prompter);
    ASSERT_EQ(window->diskTree()->topLevelItemCount(), 1000);
    // Starting at the lowest long lets the first row pass the strict comparison whatever its
    // serial.
    long previous = std::numeric_limits<long>::min();
    for (int i = 0; i < 1000; ++i) {
        const QString text = window->diskTree()->topLevelItem(i)->text(0);
        // Takes the text after the last '[' and drops the closing ']'. For example, "D1 [1717481]"
        // becomes "1717481".
        const long serial = text.section(QLatin1Char('['), -1).chopped(1).toLong();
        EXPECT_LT(previous, serial) << text.toStdString();
        previous = serial;
    }
}

TEST(MainWindow, MissingCatalogueIsCreatedBesideAndStartsEmpty)
{
    QTemporaryDir dir;
    // The folder is new and empty, so no catalogue file exists at this path yet.
    const QString archive = archivePathFor(dir.path());
    RecordingPrompter prompter;
    auto window = openWindow(archive, prompter);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_NE(window->conn(), nullptr);
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(QFile::exists(archive));
}

// A damaged catalogue must be reported once and kept as it is, with the
// window still usable, rather than being overwritten by an empty one.
TEST(MainWindow, CorruptCatalogueGivesOneMessageAndStaysUntouched)
{
    QTemporaryDir dir;
    const QString archive = archivePathFor(dir.path());
    {
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The written bytes are deliberately not a valid catalogue. Their copy is kept so the test
        // can prove the window never rewrote them.
        file.write(QByteArray("\x53\x51\x4c\x69\x74\x65 garbage, not a catalogue").repeated(300));
    }
    const QByteArray before = contentsOf(archive);

    RecordingPrompter prompter;
    auto window = openWindow(archive, prompter);
    // Said once the window is drawn, so that the user sees what stays usable.
    ASSERT_EVENTUALLY(!prompter.shown.empty());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].windowExposed);
    // The message names the file in the platform's native path form.
    EXPECT_TRUE(prompter.shown[0].text.contains(QDir::toNativeSeparators(archive)));
    // A null connection means the window keeps no handle on the rejected file.
    EXPECT_EQ(window->conn(), nullptr);
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(window->centralWidget()->isEnabled());
    EXPECT_TRUE(window->menuBar()->isEnabled());
    // A refresh with no connection must still leave the file byte for byte as it was.
    window->refreshDisks();
    EXPECT_EQ(contentsOf(archive), before);
}

TEST(MainWindow, RefreshLeavesOnlyCollapsedDiskNodes)
{
    TempCatalogue temp;
    const QString cdid = temp.addDisk(5, QStringLiteral("A"), {});
    temp.close();
    RecordingPrompter prompter;
    auto window = openWindow(temp.path(), prompter);
    QTreeWidgetItem* disk = window->diskTree()->node(cdid);
    // A child row added by hand stands in for a loaded folder, so the test can show that refresh
    // discards loaded contents.
    window->diskTree()->addNode(disk, cdid + QStringLiteral("\\Music"), QStringLiteral("Music"), 3, 2);
    disk->setExpanded(true);

    window->refreshDisks();
    ASSERT_EQ(window->diskTree()->topLevelItemCount(), 1);
    EXPECT_EQ(window->diskTree()->topLevelItem(0)->childCount(), 0);
    EXPECT_FALSE(window->diskTree()->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(window->diskTree()->contains(cdid + QStringLiteral("\\Music")));
}

TEST(MainWindow, CopyFollowsThePathBoxAndCopiesItsExactText)
{
    QTemporaryDir dir;
    RecordingPrompter prompter;
    auto window = openWindow(archivePathFor(dir.path()), prompter);
    EXPECT_FALSE(window->copyButton()->isEnabled());

    window->pathBox()->setText(QStringLiteral("   "));
    EXPECT_FALSE(window->copyButton()->isEnabled());
    // Any non-blank text enables Copy. The trailing CR LF then checks that the clipboard gets the
    // text untrimmed.
    window->pathBox()->setText(QStringLiteral("X:\\Music\\a.mp3\r\n"));
    EXPECT_TRUE(window->copyButton()->isEnabled());

    QApplication::clipboard()->setText(QStringLiteral("old"));
    QTest::mouseClick(window->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("X:\\Music\\a.mp3\r\n"));

    window->pathBox()->clear();
    // Typing keys, unlike setText, checks that edits made by the user also update the button.
    QTest::keyClicks(window->pathBox(), QStringLiteral("  x"));
    EXPECT_TRUE(window->copyButton()->isEnabled());
}

TEST(MainWindow, FocusSelectsTheWholePathAndSearchText)
{
    QTemporaryDir dir;
    RecordingPrompter prompter;
    auto window = openWindow(archivePathFor(dir.path()), prompter);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
    for (QLineEdit* box : {window->pathBox(), window->searchBox()}) {
        box->setText(QStringLiteral("X:\\Docs\\letter.txt"));
        // Clearing the selection and moving focus away first makes the selection on refocus
        // observable; otherwise the text could already be selected.
        box->deselect();
        window->diskTree()->setFocus();
        box->setFocus(Qt::TabFocusReason);
        // The box selects its text once the focus has settled, not at once.
        EXPECT_EVENTUALLY_EQ(box->selectedText(), box->text()) << box->objectName().toStdString();
    }
}

TEST(MainWindow, F12EndsTheProgram)
{
    QTemporaryDir dir;
    RecordingPrompter prompter;
    auto window = openWindow(archivePathFor(dir.path()), prompter);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
    // Sent to the window itself, so the F12 shortcut must work without any one control having
    // focus.
    QTest::keyClick(window.get(), Qt::Key_F12);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(prompter.shown.empty()) << "ending asks nothing";
}

TEST(MainWindow, ControlsCarryTheirNamesCaptionsAndTips)
{
    QTemporaryDir dir;
    RecordingPrompter prompter;
    auto window = openWindow(archivePathFor(dir.path()), prompter);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvandel"));
    struct Expect {
        const char* name;
        const char* tip;
    };
    // The status line's tip is its whole message.
    for (const Expect& e : {Expect{"Label2", "Thanks for using ZUB, press F1 to see help docs..."},
                            Expect{"Text3", "Selected File or Directory path (Editable)"},
                            Expect{"Command4", "Copy path to clipboard"}, Expect{"cds", "Tree View"},
                            Expect{"Label1", "Selected File or Directory Information"},
                            Expect{"Text1", "Type file or directory name to find it"},
                            Expect{"Command2", "Find in archive"}, Expect{"ListView1", "Search results"},
                            Expect{"pb", "Progress Bar"}}) {
        // Controls are found by object name, so renaming one in the window breaks this lookup.
        auto* widget = window->findChild<QWidget*>(QLatin1String(e.name));
        ASSERT_NE(widget, nullptr) << e.name;
        EXPECT_EQ(widget->toolTip(), QLatin1String(e.tip)) << e.name;
    }
    EXPECT_EQ(window->programLabel()->text(), QStringLiteral("Z.U.B: Orvandel"));
    // The central area is expected to have an exact fixed size, not just a minimum.
    EXPECT_EQ(window->centralWidget()->size(), QSize(850, 600));
    EXPECT_EQ(window->exitAction()->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_EQ(window->addDiskAction()->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(window->printTreeAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    EXPECT_EQ(window->printListAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
}

TEST(MainWindow, F1HandsTheHelpPageToTheDesktopsOpener)
{
    QTemporaryDir dir;
    RecordingPrompter prompter;
    RecordingPageOpener opener;
    // Built directly rather than through openWindow so a recording page opener can be supplied. No
    // template path is given here.
    frmMain window({.archivePath = archivePathFor(dir.path()), .prompter = &prompter, .pageOpener = &opener});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, orvandel::testing::kPatienceMs));
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(opener.opened, QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/help.htm")});
    // The help page must actually ship beside the executable, not just be asked for.
    EXPECT_TRUE(QFile::exists(opener.opened.value(0)));
}

// With no browser to start, F1 did nothing visible while the status line
// kept inviting the user to press it.
TEST(MainWindow, F1WithoutABrowserSaysWhereTheHelpIs)
{
    // An opener that always reports failure stands in for a desktop with no browser.
    class NoBrowser : public PageOpener {
    public:
        bool openPage(const QString&) override { return false; }
    } opener;
    QTemporaryDir dir;
    RecordingPrompter prompter;
    frmMain window({.archivePath = archivePathFor(dir.path()), .prompter = &prompter, .pageOpener = &opener});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, orvandel::testing::kPatienceMs));
    QTest::keyClick(&window, Qt::Key_F1);
    const QString help = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/help.htm"));
    // The status line must name the help file's full native path so the user can open it by hand.
    EXPECT_TRUE(window.statusLine()->text().contains(help)) << window.statusLine()->text().toStdString();
}

// The window opened a catalogue with damaged pages, or without its name
// index, without a word.
TEST(MainWindow, TellsOfARepairedNameIndexAndOfDamageFoundAfterStartUp)
{
    TempCatalogue temp;
    std::vector<NewEntry> entries;
    for (int i = 0; i < 3000; ++i)
        entries.push_back(orvandel::testing::file(QStringLiteral("\\file %1.txt").arg(i), i));
    temp.addDisk(3, QStringLiteral("A"), {}, entries);
    const QString archive = temp.path();
    temp.close();
    {
        Database db;
        ASSERT_TRUE(db.open(archive, SQLITE_OPEN_READWRITE));
        // Dropping this trigger leaves the catalogue readable but with its name index needing
        // repair.
        ASSERT_TRUE(db.exec("DROP TRIGGER FileNamesDelete"));
    }
    RecordingPrompter prompter;
    auto window = openWindow(archive, prompter);
    // Checked at once, with no waiting, so the repair message must come while the window is being
    // built.
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.contains(QLatin1String("FileNamesDelete"))) << prompter.shown[0].text.toStdString();
    EXPECT_NE(window->conn(), nullptr);
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 1);
    // The window's own check runs on a thread it does not show; the same
    // check run here finds the file sound, so the window's has nothing to
    // say. The short wait lets a wrong message through the event loop, to
    // be seen, were the window to give one anyway.
    EXPECT_EQ(IntegrityCheck(archive).wait(), QString());
    orvandel::testing::letTimePass(200);
    EXPECT_EQ(prompter.shown.size(), 1u) << "a sound catalogue gives no further message";
    // The first window is destroyed before the file is damaged, so no open connection sees the
    // change.
    window.reset();

    ASSERT_TRUE(orvandel::testing::damageAPageOfFiles(archive));
    const QByteArray damaged = contentsOf(archive);
    // The record is cleared so the counts below cover only the second window.
    prompter.shown.clear();
    window = openWindow(archive, prompter);
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 1) << "the window is usable while the file is checked";
    ASSERT_EVENTUALLY(!prompter.shown.empty());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.contains(QLatin1String("is damaged"))) << prompter.shown[0].text.toStdString();
    // Damage is reported with the stop icon, set apart from the repair notice.
    EXPECT_EQ(prompter.shown[0].icon, Prompter::Icon::Stop);
    window.reset();
    // Even a damaged file must be left exactly as it was once the window closes.
    EXPECT_EQ(contentsOf(archive), damaged);
}
