// The window on a magnified screen: the tests' 1600 x 1200 screen at 200 %,
// which leaves the window 800 x 600 (as a 1920 x 1080 laptop at 200 % leaves
// it 960 x 540), less than the window's design size.

#include "ui/models/DiskTree.h"
#include "core/catalogue/CatalogueLocation.h"
#include "support/Eventually.h"
#include "support/RecordingPrompter.h"
#include "ui/kit/TAVXpButton.h"
#include "ui/main/frmMain.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::RecordingPrompter;

namespace {

// Set before the test program's application starts, which reads it once.
[[maybe_unused]] const bool kMagnified = qputenv("QT_SCALE_FACTOR", "2");

constexpr QSize kDesignSize(850, 600);

class ScaledScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(800, 600))
            << "the magnified screen";
        window = std::make_unique<frmMain>(frmMain::Options{
            .archivePath = archivePathFor(dir.path()),
            .templatePath = QStringLiteral(ORVANDEL_BIN_DIR "/archive.temp"),
            .prompter = &prompter});
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The controls a user must be able to reach.
    std::vector<QWidget*> reachableControls() const
    {
        return {window->copyButton(), window->pathBox(), window->findButton(), window->searchBox(),
                window->progress(), window->programLabel(), window->statusLine(), window->diskTree(),
                window->results()};
    }

    // Where a control lies, less the 3 pixels by which the footer's caption
    // reaches past the client area in the design itself.
    QRect placeOf(const QWidget* control) const
    {
        return control->geometry().adjusted(0, 0, 0, control == window->programLabel() ? -3 : 0);
    }

    QTemporaryDir dir;
    RecordingPrompter prompter;
    std::unique_ptr<frmMain> window;
};

} // namespace

// At 200 % on a 1600 x 1200 screen the window kept its 850 x 618 minimum:
// Copy, Find, the footer and the title bar lay off the screen, and the
// window could not be made smaller.
TEST_F(ScaledScreen, TheWindowOpensWithinTheScreenWithEveryControlInSight)
{
    const QRect screen = window->screen()->availableGeometry();
    // QTRY_ macros report nothing to GoogleTest; the wait's own result is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.contains(window->frameGeometry()); }, 10000))
        << "frame " << window->frameGeometry().width() << " x " << window->frameGeometry().height();
    const QSize frameExtra = window->frameGeometry().size() - window->size();
    // The smallest size fits the screen.
    EXPECT_LE(window->minimumWidth() + frameExtra.width(), screen.width());
    EXPECT_LE(window->minimumHeight() + frameExtra.height(), screen.height());

    QWidget* area = window->centralWidget();
    for (QWidget* control : reachableControls()) {
        const QRect onScreen(area->mapToGlobal(placeOf(control).topLeft()), placeOf(control).size());
        EXPECT_TRUE(area->rect().contains(placeOf(control))) << control->objectName().toStdString();
        EXPECT_TRUE(screen.contains(onScreen)) << control->objectName().toStdString();
    }
    // The lists gave the room; the buttons keep their design size.
    EXPECT_LT(window->diskTree()->height(), 553);
    EXPECT_LT(window->results()->height(), 329);
    EXPECT_EQ(window->copyButton()->size(), QSize(65, 23));
    EXPECT_EQ(window->findButton()->size(), QSize(65, 23));
    EXPECT_LT(window->centralWidget()->width(), kDesignSize.width());
}

TEST_F(ScaledScreen, TheWindowCanBeMadeSmallerThanTheScreenButNotSoSmallThatControlsOverlap)
{
    const QSize smaller = window->size() - QSize(120, 90);
    window->resize(smaller);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == smaller; }, 10000))
        << window->width() << " x " << window->height();
    EXPECT_LT(window->diskTree()->geometry().right(), window->results()->x()) << "the tree before the list";
    EXPECT_LT(window->searchBox()->geometry().right(), window->findButton()->x());
    EXPECT_LT(window->pathBox()->geometry().right(), window->copyButton()->x());
    EXPECT_LT(window->results()->geometry().bottom(), window->programLabel()->y());

    window->resize(QSize(100, 100));
    EXPECT_EVENTUALLY_EQ(window->size(), window->minimumSize());
    QWidget* area = window->centralWidget();
    for (QWidget* control : reachableControls())
        EXPECT_TRUE(area->rect().contains(placeOf(control))) << control->objectName().toStdString();
    EXPECT_LT(window->searchBox()->geometry().right(), window->findButton()->x());
    EXPECT_LT(window->pathBox()->geometry().right(), window->copyButton()->x());
}
