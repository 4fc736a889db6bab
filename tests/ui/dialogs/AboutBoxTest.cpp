/*
 * Checks the About box by two routes: frmAbout built directly over a RecordingPageOpener for its
 * layout, picture and texts, and frmAbout reached through HelpCommands. Through HelpCommands at
 * most one box is open, it is handed out by aboutBox(), and it is dropped once closed. Closing
 * tests watch the box through QPointer, which reads null only after Qt has deleted it, and wait
 * for deferred deletion before judging. Donate is checked against the pages the opener recorded
 * and against an opener that fails, where a message box must name the page's path. The last test
 * opens the box from the real main window's Help menu.
 */
#include "ui/kit/Twips.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/text/PagePaths.h"
#include "support/Eventually.h"
#include "support/RecordingPrompter.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/kit/RecordingPageOpener.h"
#include "ui/main/HelpCommands.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace orvandel;

namespace {

const QString kProgramDirectory = QStringLiteral("/opt/Disk Tools/orvandel");

// Lets the box's deferred deletion run; true when the box is gone.
bool isGone(const QPointer<frmAbout>& box)
{
    // Passes only once the QPointer reads null, that is once Qt has actually deleted the box
    // rather than merely hidden it.
    return orvandel::testing::eventually([&box] { return box.isNull(); });
}

int visibleAboutBoxes()
{
    int count = 0;
    // Only visible top-level frmAbout windows count, so a hidden box still awaiting deletion is
    // left out.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<frmAbout*>(window) && window->isVisible())
            ++count;
    return count;
}

frmAbout* shownBox(HelpCommands& help)
{
    // Returns whichever box HelpCommands now holds, or null when it holds none. The exposure wait
    // runs only for a real box, leaving a null result to the caller's ASSERT.
    help.showAbout();
    frmAbout* box = help.aboutBox();
    if (box) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box, orvandel::testing::kPatienceMs));
    }
    return box;
}

} // namespace

TEST(AboutBox, ShowsTheProgramNameAndItsTextsInTheirPlaces)
{
    RecordingPageOpener opener;
    frmAbout box(opener, kProgramDirectory);

    EXPECT_EQ(box.objectName(), QStringLiteral("frmAbout"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Orvandel"));
    // Places are given in twips and converted by twipsRect, the same conversion the label and
    // button checks below use.
    EXPECT_EQ(box.size(), twipsRect(0, 0, 5730, 3570).size());

    struct Expected {
        const char* name;
        QString text;
        QRect place;
        double pointSize;
        bool bold;
    };
    // Label2 is expected in the box's own font, while the other labels carry a fixed point size
    // and weight.
    const Expected labels[] = {
        {"lblTitle", QStringLiteral("Orvandel " ORVANDEL_CONFIGURED_VERSION), twipsRect(1680, 240, 3885, 480), 9,
         true},
        {"lblDescription",
         QStringLiteral("ZUB or Orvandel, is a free and easy way to manage any kind of disks...") +
             QString(15, QLatin1Char(' ')) +
             QStringLiteral("[CDs, DVDs, BlueRays, Virtual disks and even removable disks]"),
         twipsRect(1680, 600, 3885, 930), 9, false},
        {"Label2",
         QStringLiteral("You are most welcome to download and test our programs as well as come back to us "
                        "with comments, suggestions and new ideas."),
         twipsRect(1680, 1680, 3975, 615), box.font().pointSizeF(), false},
        {"Label1",
         QStringLiteral("If you found this application useful,please donate us to keep this software always "
                        "Running and Free."),
         twipsRect(120, 2760, 4185, 720), 9.75, true},
    };
    for (const Expected& expected : labels) {
        SCOPED_TRACE(expected.name);
        const auto* label = box.findChild<QLabel*>(QLatin1String(expected.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), expected.text);
        EXPECT_EQ(label->geometry(), expected.place);
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), expected.pointSize);
        EXPECT_EQ(label->font().bold(), expected.bold);
        EXPECT_TRUE(label->wordWrap());
        EXPECT_FALSE(label->autoFillBackground()) << "labels draw on the box's background";
    }
    EXPECT_EQ(box.title()->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(box.description()->palette().color(QPalette::WindowText), QColor(Qt::black));

    const struct {
        const char* name;
        QString caption;
        QRect place;
    } buttons[] = {
        {"cmdOK", QStringLiteral("OK"), twipsRect(4320, 2160, 1260, 345)},
        {"cmdSysInfo", QStringLiteral("Donate"), twipsRect(4320, 2970, 1245, 345)},
    };
    for (const auto& expected : buttons) {
        SCOPED_TRACE(expected.name);
        const auto* button = box.findChild<QPushButton*>(QLatin1String(expected.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), expected.caption);
        EXPECT_EQ(button->geometry(), expected.place);
    }
    EXPECT_TRUE(box.okButton()->isDefault());
}

TEST(AboutBox, SeparatorIsAGreyLineAboveAWhiteOne)
{
    RecordingPageOpener opener;
    frmAbout box(opener, kProgramDirectory);
    ASSERT_EQ(box.findChildren<QWidget*>(QStringLiteral("Line1")).size(), 2);

    // Index 1 of separator() is the grey line and index 0 the white one.
    const QWidget* grey = box.separator()[1];
    const QWidget* white = box.separator()[0];
    EXPECT_EQ(grey->palette().color(QPalette::Window), QColor(128, 128, 128));
    EXPECT_EQ(white->palette().color(QPalette::Window), QColor(Qt::white));
    // The width is right minus left plus one, so each line's right() lands exactly on twips(5654).
    // The grey line is 1 pixel high and the white one 2.
    EXPECT_EQ(grey->geometry(), QRect(twips(90), twips(2640), twips(5654) - twips(90) + 1, 1));
    EXPECT_EQ(white->geometry(), QRect(twips(105), twips(2700), twips(5654) - twips(105) + 1, 2));

    // Upper block above the separator, donation block below it.
    EXPECT_LT(box.okButton()->geometry().bottom(), grey->geometry().top());
    EXPECT_GT(box.donateText()->geometry().top(), white->geometry().bottom());
    EXPECT_GT(box.donateButton()->geometry().top(), white->geometry().bottom());
}

TEST(AboutBox, PictureRunsAlongTheLeftEdgeFromAboveTheTopAndIsDrawn)
{
    RecordingPageOpener opener;
    frmAbout box(opener, kProgramDirectory);

    // A y of -840 twips puts the picture's top part above the box, where it is cut off.
    EXPECT_EQ(box.picture()->geometry(), twipsRect(0, -840, 1650, 3000));
    const QPixmap picture = box.picture()->pixmap();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), box.picture()->size());

    // The part the box shows (below its top edge) holds a real picture, not
    // one flat colour.
    const QImage image = picture.toImage();
    // The widget's y is negative. Negating it gives the hidden rows in widget pixels, and the
    // device pixel ratio turns those into image rows: at y = -56 and a ratio of 2, the first shown
    // row is 112.
    const int firstShownRow = static_cast<int>(-box.picture()->y() * picture.devicePixelRatio());
    QSet<QRgb> colours;
    // Every third pixel in each direction is sampled; more than 50 distinct colours rules out a
    // plain fill or an empty image.
    for (int y = firstShownRow; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 50);
}

namespace {

struct CloseCase {
    const char* name;
    std::function<void(frmAbout&)> act;
};

// Lets gtest print a case by its name instead of as raw bytes.
void PrintTo(const CloseCase& closeCase, std::ostream* out)
{
    *out << closeCase.name;
}

class AboutBoxCloses : public ::testing::TestWithParam<CloseCase> {};

} // namespace

// Each parameter closes the box its own way. All must end with the box deleted, HelpCommands
// holding none, no About box on screen and no page opened.
TEST_P(AboutBoxCloses, AndIsGoneSoTheNextAboutOpensAFreshBox)
{
    RecordingPageOpener opener;
    HelpCommands help(&opener, kProgramDirectory);
    frmAbout* box = shownBox(help);
    ASSERT_NE(box, nullptr);
    QPointer<frmAbout> watched(box);

    GetParam().act(*box);

    EXPECT_TRUE(isGone(watched));
    EXPECT_EQ(help.aboutBox(), nullptr);
    EXPECT_EQ(visibleAboutBoxes(), 0);
    EXPECT_TRUE(opener.opened.isEmpty()) << "closing opens no page";
}

// The last lambda names each instance after its case, so case names must stay unique and valid as
// test names.
INSTANTIATE_TEST_SUITE_P(
    Ways, AboutBoxCloses,
    ::testing::Values(CloseCase{"OkClicked",
                                [](frmAbout& box) { QTest::mouseClick(box.okButton(), Qt::LeftButton); }},
                      CloseCase{"Enter", [](frmAbout& box) { QTest::keyClick(&box, Qt::Key_Return); }},
                      CloseCase{"EnterOnKeypad", [](frmAbout& box) { QTest::keyClick(&box, Qt::Key_Enter); }},
                      CloseCase{"Escape", [](frmAbout& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
                      CloseCase{"EscapeWithDonateFocused",
                                [](frmAbout& box) {
                                    // Focus moves to Donate first, so Escape is pressed on a
                                    // button other than the default OK.
                                    box.donateButton()->setFocus();
                                    QTest::keyClick(box.donateButton(), Qt::Key_Escape);
                                }},
                      CloseCase{"WindowManagerClose", [](frmAbout& box) { box.close(); }}),
    [](const ::testing::TestParamInfo<CloseCase>& param) { return std::string(param.param.name); });

TEST(AboutBox, DonateOpensTheDonationPageAndTheBoxStaysOpen)
{
    RecordingPageOpener opener;
    HelpCommands help(&opener, kProgramDirectory);
    frmAbout* box = shownBox(help);
    ASSERT_NE(box, nullptr);
    QPointer<frmAbout> watched(box);

    QTest::mouseClick(box->donateButton(), Qt::LeftButton);
    // A box that closed on the click would be deleted later; the deletion,
    // were it asked for, is carried out here, for the box to be seen gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The expected page is Donate.htm in the program directory, opened once.
    EXPECT_EQ(opener.opened, QStringList{QStringLiteral("/opt/Disk Tools/orvandel/Donate.htm")});
    // ASSERT rather than EXPECT, because box is dereferenced below.
    ASSERT_FALSE(watched.isNull());
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(help.aboutBox(), box);
}

TEST(AboutBox, IsModelessAndOwnedByNoWindow)
{
    RecordingPageOpener opener;
    HelpCommands help(&opener, kProgramDirectory);
    QWidget mainWindow;
    mainWindow.show();

    frmAbout* box = shownBox(help);
    ASSERT_NE(box, nullptr);

    // With no parent widget the box is a window of its own, and with no modal widget the main
    // window keeps taking input.
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the main window must stay usable";
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST(AboutBox, AboutWhileOpenRaisesTheSameBoxInsteadOfASecond)
{
    RecordingPageOpener opener;
    HelpCommands help(&opener, kProgramDirectory);
    frmAbout* first = shownBox(help);
    ASSERT_NE(first, nullptr);

    // Another window takes activation first, so the box being active afterwards shows the second
    // About raised it.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, orvandel::testing::kPatienceMs));

    frmAbout* again = shownBox(help);

    // The same pointer and a single visible box mean the second call reused the first box.
    EXPECT_EQ(again, first);
    EXPECT_EQ(visibleAboutBoxes(), 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(first, orvandel::testing::kPatienceMs))
        << "the open box comes to the front";
}

TEST(AboutBox, AboutRightAfterACloseOpensANewBoxAndTheOldOneStillGoes)
{
    RecordingPageOpener opener;
    HelpCommands help(&opener, kProgramDirectory);
    QPointer<frmAbout> first = shownBox(help);
    ASSERT_FALSE(first.isNull());

    // Before the closed box's deferred deletion has run.
    first->okButton()->click();
    // Asked for at once, while the first box still awaits deletion, so HelpCommands must already
    // have let that box go.
    frmAbout* second = shownBox(help);

    ASSERT_NE(second, nullptr);
    // The closed box is still deleted after the new one appears.
    EXPECT_TRUE(isGone(first));
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(visibleAboutBoxes(), 1);
}

TEST(AboutBox, GoesWithTheCommandsThatOpenedIt)
{
    RecordingPageOpener opener;
    QPointer<frmAbout> box;
    {
        HelpCommands help(&opener, kProgramDirectory);
        box = shownBox(help);
        ASSERT_FALSE(box.isNull());
    }
    // No events are processed between leaving the scope and this check, so the box was deleted
    // while HelpCommands was destroyed, not by a later deferred delete.
    EXPECT_TRUE(box.isNull());
}

// A parentless dialog counts as a main window for Qt's quit-on-last-window
// rule; an About box left open must not keep the program alive after the
// main window has closed.
TEST(AboutBox, DoesNotKeepTheProgramRunningAfterTheMainWindowCloses)
{
    RecordingPageOpener opener;
    HelpCommands help(&opener, kProgramDirectory);
    QWidget mainWindow;
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow, orvandel::testing::kPatienceMs));
    ASSERT_NE(shownBox(help), nullptr);
    // The test relies on this rule being on; otherwise closing the last window would never end
    // exec.
    ASSERT_TRUE(QGuiApplication::quitOnLastWindowClosed());

    bool stillRunning = false;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // Fires only if the program is still running at the limit; it records that and quits, so exec
    // returns.
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        stillRunning = true;
        QCoreApplication::quit();
    });
    // Ending takes no time once the window is closed; the limit only keeps
    // a program that goes on from holding the test for ever.
    giveUp.start(orvandel::testing::kPatienceMs);
    // Queued with zero delay so the close happens inside exec's event loop, where quitting on the
    // last window can end it.
    QTimer::singleShot(0, &mainWindow, &QWidget::close);
    // Returns either when Qt quits after the last window closes or when giveUp forces the quit.
    QApplication::exec();

    EXPECT_FALSE(stillRunning) << "the program went on with only the About box open";
}

// With no browser to start, Donate did nothing at all: the user must learn
// where the page lies.
TEST(AboutBox, DonateWithoutABrowserSaysWhereThePageIs)
{
    class NoBrowser : public PageOpener {
    public:
        // Reports every page as not opened.
        bool openPage(const QString&) override { return false; }
    } opener;
    frmAbout box(opener, kProgramDirectory);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, orvandel::testing::kPatienceMs));
    QString said;
    // Armed before the click that opens the message box. It records the text of the label
    // QMessageBox names qt_msgbox_label, then answers with Return.
    orvandel::testing::actOnModal<QWidget>([&said](QWidget& modal) {
        if (auto* text = modal.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            said = text->text();
        QTest::keyClick(&modal, Qt::Key_Return);
    });
    QTest::mouseClick(box.donateButton(), Qt::LeftButton);
    // toNativeSeparators, so the check holds with the platform's own path separators.
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(donatePagePath(kProgramDirectory)))) << said.toStdString();
    EXPECT_TRUE(box.isVisible()) << "the box stays open";
}

// The invitation's last line ran under the OK button whenever the font was
// wider than the one the box was laid out for.
TEST(AboutBox, TheInvitationStaysClearOfTheOkButtonInAnyFont)
{
    RecordingPageOpener opener;
    frmAbout box(opener, kProgramDirectory);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, orvandel::testing::kPatienceMs));
    // The OK button's rectangle, moved into the label's coordinates and cut to the label: the part
    // of the label's area that the button covers.
    const QRect underOk = box.okButton()
                              ->geometry()
                              .translated(-box.welcomeText()->pos())
                              .intersected(box.welcomeText()->rect());
    // Guards the test itself: were the two areas apart, no pixel could fall under the button and
    // the check would pass for nothing.
    ASSERT_FALSE(underOk.isEmpty()) << "the label's place reaches under the button";

    QFont wide(QStringLiteral("DejaVu Sans"));
    wide.setPointSizeF(9.75);
    QFont wideBold = wide;
    wideBold.setBold(true);
    // The box's own font, then a wider face at the donation text's size, plain and bold.
    for (const QFont& font : {box.font(), wide, wideBold}) {
        SCOPED_TRACE(font.toString().toStdString());
        box.welcomeText()->setFont(font);
        QImage drawn(box.welcomeText()->size(), QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        // Only DrawChildren is passed, without DrawWindowBackground, so the transparent image
        // keeps alpha 0 wherever no text is drawn.
        box.welcomeText()->render(&drawn, {}, {}, QWidget::DrawChildren);
        int inked = 0;
        int underButton = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qAlpha(drawn.pixel(x, y)) != 0) {
                    ++inked;
                    if (underOk.contains(x, y))
                        ++underButton;
                }
        EXPECT_GT(inked, 0);
        EXPECT_EQ(underButton, 0);
        // An inked bottom row would mean the text reaches the label's edge and is cut off there.
        for (int x = 0; x < drawn.width(); ++x)
            ASSERT_EQ(qAlpha(drawn.pixel(x, drawn.height() - 1)), 0) << "the text ends inside its place";
    }
    // The places stay as laid out, so the text must fit by how it is drawn, not by moving the
    // widgets.
    EXPECT_EQ(box.welcomeText()->geometry(), twipsRect(1680, 1680, 3975, 615));
    EXPECT_EQ(box.okButton()->geometry(), twipsRect(4320, 2160, 1260, 345));
}

// The box said "Orvandel 2.0.0" while the package said 0.1: both now take
// the project's version, and the box a user opens from the Help menu shows
// the one the build was configured with.
TEST(AboutBox, OpenedFromTheHelpMenuShowsTheConfiguredVersion)
{
    QTemporaryDir catalogue;
    orvandel::testing::RecordingPrompter prompter;
    frmMain window(frmMain::Options{.archivePath = archivePathFor(catalogue.path()), .prompter = &prompter});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QMenuBar* bar = window.menuBar();
    // Clicks the centre of the Help menu's title in the menu bar and then, once the menu is on
    // screen, the centre of its About item, as a user would.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(window.helpMenu()->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.helpMenu()));
    QTest::mouseClick(window.helpMenu(), Qt::LeftButton, {},
                      window.helpMenu()->actionGeometry(window.aboutAction()).center());

    frmAbout* box = nullptr;
    // The box appears only after the menu's click is handled, so top-level widgets are searched
    // repeatedly until a visible frmAbout turns up.
    ASSERT_EVENTUALLY(
        [&box] {
            for (QWidget* shown : QApplication::topLevelWidgets())
                if (auto* about = qobject_cast<frmAbout*>(shown); about && about->isVisible())
                    box = about;
            return box != nullptr;
        }());
    const auto* title = box->findChild<QLabel*>(QStringLiteral("lblTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Orvandel " ORVANDEL_CONFIGURED_VERSION));
    // Closed so it does not stay on screen during the tests that follow.
    box->close();
}
