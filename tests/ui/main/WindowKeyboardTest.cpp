/*
 * Drives the main window from the keyboard and through Qt's accessibility interfaces. It checks
 * the Tab order, the three ways of opening the disk menu and when that menu stays shut, each
 * control's accessible name, description and role, the disk tree's column heading, and pressing
 * buttons as a screen reader does. Each test gets a fresh catalogue holding one disk with a
 * "\Trip" folder. Each also gets a window opened on that catalogue and made active before the test
 * body runs, because key clicks only reach an active window.
 */
#include "ui/models/DiskTree.h"
#include "support/Eventually.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/kit/TAVXpButton.h"
#include "ui/main/frmMain.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace orvandel;
using orvandel::testing::RecordingPrompter;
using orvandel::testing::TempCatalogue;

namespace {

class WindowKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The returned string is the disk's key: tree->node() looks it up, the custom label action
        // carries it as data, and adding "\Trip" to it names the folder's entry.
        m_disk = m_temp.addDisk(7, QStringLiteral("VOL"), QStringLiteral("Photos"),
                                {orvandel::testing::directory(QStringLiteral("\\Trip"))});
        m_window = std::make_unique<frmMain>(frmMain::Options{.archivePath = m_temp.path(),
                                                              .templatePath = QStringLiteral(ORVANDEL_BIN_DIR
                                                                                             "/archive.temp"),
                                                              .prompter = &m_prompter});
        // A fatal failure in SetUp skips the test body, so no test runs against a window that
        // never got focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), orvandel::testing::kPatienceMs));
    }

    // Hides the disk menu in case a failing expectation left it open, before the window is
    // destroyed.
    void TearDown() override { m_window->diskMenu()->hide(); }

    // Members are destroyed in reverse order, so the window goes first, while the catalogue and
    // the prompter it points to still exist.
    TempCatalogue m_temp;
    QString m_disk;
    RecordingPrompter m_prompter;
    std::unique_ptr<frmMain> m_window;
};

TEST_F(WindowKeyboard, TabVisitsEveryControlInReadingOrder)
{
    // With a path the Copy button is enabled and takes part.
    m_window->pathBox()->setText(QStringLiteral("/some/path"));
    // Typing into the path box enables the Copy button, so it appears in the focus chain checked
    // below.
    m_window->pathBox()->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    // Seven Tabs visit the seven other stops, and the eighth name is Text3 again, which shows the
    // chain closes on itself.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, (QStringList{"Text3", "Command4", "cds", "Label1Area", "Text1", "Command2", "ListView1",
                                    "Text3"}));
}

TEST_F(WindowKeyboard, TheDiskCommandsOpenFromTheKeyboardOnTheCurrentDisk)
{
    DiskTree* tree = m_window->diskTree();
    // Each way is paired with a name that goes into the failure message, so a failure shows which
    // way of opening the menu broke.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"menu key", [&] { QTest::keyClick(tree, Qt::Key_Menu); }},
        {"Shift+F10", [&] { QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier); }},
        {"the platform's keyboard context event",
         [&] {
             // Keyboard is the reason a platform gives for the menu key; the local point and its
             // global mapping are both given, as a real event carries both.
             QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), tree->mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(tree, &event);
         }},
    };
    for (const auto& [way, press] : ways) {
        // Focus and the current item are set again on each pass, so every way starts from the disk
        // node.
        tree->setFocus();
        tree->setCurrentItem(tree->node(m_disk));
        press();
        EXPECT_TRUE(m_window->diskMenu()->isVisible()) << way;
        // The action's data is the disk key, and its text joins the disk's name and number as
        // given to addDisk.
        EXPECT_EQ(m_window->customLabelAction()->data().toString(), m_disk) << way;
        EXPECT_EQ(m_window->customLabelAction()->text(), QStringLiteral("Custom Label: Photos [7]")) << way;
        // Hidden at the end of each pass so the next pass's isVisible check cannot pass on the
        // previous menu.
        m_window->diskMenu()->hide();
    }
}

TEST_F(WindowKeyboard, TheMenuKeyWithoutACurrentNodeOrOnAFolderOpensNothing)
{
    DiskTree* tree = m_window->diskTree();
    tree->setFocus();
    // With no current item there is no disk to act on, so no menu opens.
    tree->setCurrentItem(nullptr);
    QTest::keyClick(tree, Qt::Key_Menu);
    EXPECT_FALSE(m_window->diskMenu()->isVisible());

    m_window->rebuildDiskTree(tree->node(m_disk));
    // A folder's entry key is its disk key followed by its path within the disk.
    QTreeWidgetItem* folder = m_window->entryNode(m_disk + QStringLiteral("\\Trip"));
    ASSERT_NE(folder, nullptr);
    tree->setCurrentItem(folder);
    QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_FALSE(m_window->diskMenu()->isVisible());
}

TEST_F(WindowKeyboard, EveryControlHasAnAccessibleNameAndDescription)
{
    struct Expect {
        const char* objectName;
        const char* name;
        const char* description;
        QAccessible::Role role;
    };
    // Label1 is checked here, while the Tab test names Label1Area as the focus stop.
    const Expect expected[] = {
        {"Label2", "Status", "Thanks for using ZUB, press F1 to see help docs...", QAccessible::StaticText},
        {"Text3", "Path", "Selected File or Directory path (Editable)", QAccessible::EditableText},
        {"Command4", "Copy", "Copy path to clipboard", QAccessible::Button},
        {"cds", "Disks", "Tree View", QAccessible::Tree},
        {"Label1", "Information", "Selected File or Directory Information", QAccessible::StaticText},
        {"Text1", "Search", "Type file or directory name to find it", QAccessible::EditableText},
        {"Command2", "Find", "Find in archive", QAccessible::Button},
        {"ListView1", "Results", "Search results", QAccessible::Tree},
        {"pb", "Progress", "Progress Bar", QAccessible::ProgressBar},
        {"Label3", "Z.U.B: Orvandel", "Program name", QAccessible::StaticText},
    };
    for (const Expect& e : expected) {
        // findChild searches all descendants by object name, so nesting inside panels doesn't
        // matter.
        auto* widget = m_window->findChild<QWidget*>(QLatin1String(e.objectName));
        ASSERT_NE(widget, nullptr) << e.objectName;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr) << e.objectName;
        EXPECT_EQ(accessible->text(QAccessible::Name), QLatin1String(e.name)) << e.objectName;
        EXPECT_EQ(accessible->text(QAccessible::Description), QLatin1String(e.description)) << e.objectName;
        EXPECT_EQ(accessible->role(), e.role) << e.objectName;
    }
}

// The disk tree's one column heading had no text, so a screen reader read
// the tree's column as "1".
TEST_F(WindowKeyboard, TheDiskTreesColumnIsNamedForAScreenReader)
{
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(m_window->diskTree());
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->tableInterface(), nullptr);
    // The column description is what a screen reader speaks for the column.
    EXPECT_EQ(tree->tableInterface()->columnDescription(0), QStringLiteral("Disks"));
    int headings = 0;
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface* child = tree->child(i);
        // Only column-header children are counted; child() can return null, so that is checked
        // first.
        if (child && child->role() == QAccessible::ColumnHeader) {
            ++headings;
            EXPECT_EQ(child->text(QAccessible::Name), QStringLiteral("Disks"));
        }
    }
    EXPECT_EQ(headings, 1);
    // The name is exposed to assistive tools while the header itself stays hidden.
    EXPECT_FALSE(m_window->diskTree()->header()->isVisible()) << "the heading stays out of sight";
}

TEST_F(WindowKeyboard, AScreenReaderPressesTheFindButtonAndSeesTheDisabledCopyButton)
{
    // The spy counts Click emissions, so the accessible press must reach the same signal a mouse
    // click does.
    QSignalSpy clicks(m_window->findButton(), &TAVXpButton::Click);
    QAccessibleInterface* find = QAccessible::queryAccessibleInterface(m_window->findButton());
    ASSERT_NE(find->actionInterface(), nullptr);
    find->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.size(), 1);

    QAccessibleInterface* copy = QAccessible::queryAccessibleInterface(m_window->copyButton());
    // The path box is empty in a fresh window, which leaves Copy disabled.
    EXPECT_TRUE(copy->state().disabled);
    // A disabled button offers no press action to a screen reader.
    EXPECT_FALSE(copy->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

} // namespace
