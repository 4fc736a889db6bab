// The window's busy state on a small stand-in window: what takes input,
// where the focus goes, and how progress is reported.

#include "ui/kit/BusyState.h"
#include "support/Eventually.h"
#include "ui/kit/StatusLine.h"
#include "ui/kit/TAVXpButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace orvandel {
namespace {

// Builds a window whose inner area holds a search box, a path box, Find and Copy, with a progress
// bar and a status line outside it, and wires them into a BusyState. Each test starts with the
// window active and the search box focused.
class BusyStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* outer = new QVBoxLayout(window.get());
        area = new QWidget(window.get());
        auto* inner = new QVBoxLayout(area);
        searchBox = new QLineEdit(area);
        pathBox = new QLineEdit(area);
        findButton = new TAVXpButton(area);
        findButton->setCaption(QStringLiteral("Find"));
        findButton->setFixedSize(80, 24);
        copyButton = new TAVXpButton(area);
        copyButton->setCaption(QStringLiteral("Copy"));
        copyButton->setFixedSize(80, 24);
        inner->addWidget(searchBox);
        inner->addWidget(pathBox);
        inner->addWidget(findButton);
        inner->addWidget(copyButton);
        outer->addWidget(area);
        progress = new QProgressBar(window.get());
        statusLine = new StatusLine(QStringLiteral("Current Status"), window.get());
        outer->addWidget(progress);
        outer->addWidget(statusLine);
        // state is default-constructed with the fixture and assigned here, once every widget it
        // refers to exists.
        state = BusyState({window.get(), {area}, {}, findButton, copyButton, pathBox, progress, statusLine});

        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
        // Focus is put in the search box first so the tests can check where it goes once the busy
        // state ends.
        QTest::mouseClick(searchBox, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), searchBox);
    }

    std::unique_ptr<QWidget> window;
    QWidget* area = nullptr;
    QLineEdit* searchBox = nullptr;
    QLineEdit* pathBox = nullptr;
    TAVXpButton* findButton = nullptr;
    TAVXpButton* copyButton = nullptr;
    QProgressBar* progress = nullptr;
    StatusLine* statusLine = nullptr;
    BusyState state;
};

TEST_F(BusyStateTest, TheInnerAreaTakesNoInputAndTheFocusComesBack)
{
    int finds = 0;
    QObject::connect(findButton, &TAVXpButton::Click, [&finds] { ++finds; });
    QTest::keyClicks(searchBox, QStringLiteral("abc"));
    {
        // The scope makes the window busy for its lifetime: the area and both buttons are disabled
        // until the closing brace.
        const BusyScope busy(state);
        EXPECT_TRUE(state.isBusy());
        EXPECT_FALSE(area->isEnabled());
        EXPECT_FALSE(findButton->Enabled());
        EXPECT_FALSE(copyButton->Enabled());
        // Keys typed meanwhile go nowhere.
        QTest::keyClicks(searchBox, QStringLiteral("xyz"));
        EXPECT_EQ(searchBox->text(), QStringLiteral("abc"));
        QTest::mouseClick(findButton, Qt::LeftButton);
        // Find is a TAVXpButton whose Click signal is counted; a click while busy must not raise
        // it.
        EXPECT_EQ(finds, 0) << "Find takes no click";
    }
    EXPECT_FALSE(state.isBusy());
    EXPECT_TRUE(area->isEnabled());
    EXPECT_TRUE(findButton->Enabled());
    // Once the scope ends, focus goes back to the widget that held it before, and typing reaches
    // it again.
    EXPECT_EQ(QApplication::focusWidget(), searchBox);
    QTest::keyClicks(searchBox, QStringLiteral("d"));
    EXPECT_EQ(searchBox->text(), QStringLiteral("abcd"));
    QTest::mouseClick(findButton, Qt::LeftButton);
    EXPECT_EQ(finds, 1);
}

// An inner operation (a tree rebuilt during a command) must not end the
// outer operation's busy state and let clicks in while the command still runs.
TEST_F(BusyStateTest, AnInnerScopeLeavesTheWindowBusy)
{
    // Only the outer scope's end may free the window; the end of the inner scope leaves it busy
    // and still disabled.
    const BusyScope outer(state);
    {
        const BusyScope inner(state);
        EXPECT_TRUE(state.isBusy());
    }
    EXPECT_TRUE(state.isBusy());
    EXPECT_FALSE(area->isEnabled());
    EXPECT_FALSE(findButton->Enabled());
}

TEST_F(BusyStateTest, CopyFollowsThePathBoxOnceTheWindowIsFree)
{
    // A path that is empty or only spaces leaves Copy disabled, and any other path enables it, but
    // only while the window is not busy.
    const struct {
        const char* path;
        bool copyAfterwards;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"X:\\a000.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        pathBox->setText(QString::fromLatin1(c.path));
        state.updateCopy();
        EXPECT_EQ(copyButton->Enabled(), c.copyAfterwards);
        {
            const BusyScope busy(state);
            // updateCopy while busy still leaves Copy disabled, whatever the path box holds.
            state.updateCopy();
            EXPECT_FALSE(copyButton->Enabled()) << "never while busy";
        }
        // After the scope, Copy returns to what the path box alone decides.
        EXPECT_EQ(copyButton->Enabled(), c.copyAfterwards);
    }
}

TEST_F(BusyStateTest, TheFocusGoesNowhereItCannotBe)
{
    const struct {
        const char* name;
        // The box is passed by reference so the "removed" case can null the fixture's pointer
        // after deleting it, and the checks below then skip it.
        std::function<void(QLineEdit*&)> meanwhile;
    } cases[] = {
        {"removed", [](QLineEdit*& box) { delete box; box = nullptr; }},
        {"hidden", [](QLineEdit*& box) { box->hide(); }},
        {"disabled", [](QLineEdit*& box) { box->setEnabled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again for each case, replacing the window and every widget, so one case's
        // damage does not reach the next.
        SetUp();
        {
            const BusyScope busy(state);
            c.meanwhile(searchBox);
        }
        // A hidden or disabled box that was focused before the busy state must not get the focus
        // back when it ends.
        if (searchBox) {
            EXPECT_FALSE(searchBox->hasFocus());
        }
        EXPECT_FALSE(state.isBusy());
        EXPECT_TRUE(area->isEnabled());
    }
}

TEST_F(BusyStateTest, TicksShowHowFarTheOperationIsAndLetTheWindowPaint)
{
    const BusyScope busy(state);
    state.startProgress(0);
    // Starting at 0 still sets a maximum of 1, so the bar has a range to fill.
    EXPECT_EQ(progress->maximum(), 1) << "an empty run still has a bar to fill";
    state.startProgress(400);
    EXPECT_EQ(progress->maximum(), 400);

    bool queuedRan = false;
    // The zero-delay timer only runs when the event loop processes events, so queuedRan shows that
    // tick did so.
    QTimer::singleShot(0, window.get(), [&queuedRan] { queuedRan = true; });
    state.tick(200, QStringLiteral("Halfway"));
    EXPECT_TRUE(queuedRan) << "the window's events are handled at a tick";
    EXPECT_EQ(progress->value(), 200);
    EXPECT_EQ(statusLine->text(), QStringLiteral("Halfway"));

    state.done();
    // done empties the bar but leaves the status line's text as it was.
    EXPECT_EQ(progress->value(), 0);
    EXPECT_EQ(statusLine->text(), QStringLiteral("Halfway")) << "the last status stays";
}

} // namespace
} // namespace orvandel
