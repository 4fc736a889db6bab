// The status line shows a message whole where it can, and always whole in
// its tool tip and to a screen reader.

#include "ui/kit/StatusLine.h"
#include "core/catalogue/CatalogueLocation.h"
#include "support/RecordingPrompter.h"
#include "ui/main/frmMain.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::RecordingPrompter;

namespace {

// The ellipsis character that marks a message cut short on screen.
constexpr QChar kEllipsis(0x2026);

// Turns each line break of the shown text into a space, so text wrapped at spaces compares equal
// to the message as it was set.
QString oneLine(QString shown)
{
    return shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

class StatusLineInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window runs on an archive in a fresh temporary directory and sends its prompts to
        // the recording prompter, not to real dialogs.
        window = std::make_unique<frmMain>(frmMain::Options{
            .archivePath = archivePathFor(dir.path()),
            .templatePath = QStringLiteral(ORVANDEL_BIN_DIR "/archive.temp"),
            .prompter = &prompter});
        window->activateWindow();
        // Pointer moves and tool tips are driven against this window, so the test stops here if it
        // never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Hides any tip still showing so it does not carry into the next test.
    void TearDown() override { QToolTip::hideText(); }

    // Rests the pointer on the status line until its tool tip shows; the
    // tip's text, or nothing when none showed.
    QString toolTipShown()
    {
        // Hiding first means a tip left from an earlier call cannot pass for the new one.
        QToolTip::hideText();
        StatusLine* line = window->statusLine();
        // Two moves to different points make sure the line sees the pointer move over it, even
        // when the pointer already rested at the first point.
        QTest::mouseMove(line, QPoint(5, line->height() / 2));
        QTest::mouseMove(line, QPoint(10, line->height() / 2));
        // Waits up to ten seconds. The empty result for "no tip" can never equal a message the
        // tests expect.
        if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 10000))
            return {};
        return QToolTip::text();
    }

    QTemporaryDir dir;
    RecordingPrompter prompter;
    // Declared last, so it is destroyed before the prompter it points to and the directory that
    // holds its archive.
    std::unique_ptr<frmMain> window;
};

} // namespace

// A malformed query's message was cut off at the status line's edge, and the
// line's tool tip said only "Current Status".
TEST_F(StatusLineInWindow, AMalformedQuerysMessageShowsWholeOnTheLineInItsToolTipAndToAScreenReader)
{
    // Clicking, typing and Return run the query through the search box. The test relies on this
    // query being rejected with a message that starts "At character".
    QLineEdit* box = window->searchBox();
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box, QStringLiteral("holiday date:2014-13"));
    QTest::keyClick(box, Qt::Key_Return);

    StatusLine* line = window->statusLine();
    const QString message = line->text();
    ASSERT_TRUE(message.startsWith(QStringLiteral("At character"))) << message.toStdString();
    // Precondition: the message is wider than the line at its own font, so the checks below really
    // exercise wrapping or shrinking.
    ASSERT_GT(QFontMetrics(line->font()).horizontalAdvance(message), line->contentsRect().width())
        << "longer than one line at the line's own size";

    EXPECT_EQ(oneLine(line->shownText()), message) << "shown whole, on more lines or smaller";
    EXPECT_FALSE(line->shownText().contains(kEllipsis));
    EXPECT_GE(line->shownFont().pointSizeF(), 8.25) << "no smaller than the window's small print";
    EXPECT_EQ(toolTipShown(), message);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(line);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Status"));
    // The name stays fixed as "Status", while the description carries the whole current message.
    EXPECT_EQ(accessible->text(QAccessible::Description), message);
}

TEST_F(StatusLineInWindow, AShortMessageKeepsTheLinesOwnFontOnOneLine)
{
    StatusLine* line = window->statusLine();
    line->setText(QStringLiteral("Done!"));
    EXPECT_EQ(line->shownText(), QStringLiteral("Done!"));
    EXPECT_EQ(line->shownFont().pointSizeF(), line->font().pointSizeF());
    EXPECT_EQ(toolTipShown(), QStringLiteral("Done!"));
}

TEST_F(StatusLineInWindow, AMessageTooLongForTheLineIsCutOnScreenOnlyAndTheToolTipHoldsItAll)
{
    // Forty copies of a 22-character folder name make a path of several hundred characters, far
    // beyond any line.
    const QString folders = QStringLiteral("very long folder name/").repeated(40);
    const QString path = QStringLiteral("/media/cdrom/") + folders + QStringLiteral("last file.txt");
    const QString message = QStringLiteral("Reading: ") + path;
    StatusLine* line = window->statusLine();
    line->setText(message);
    const QString shown = line->shownText();
    EXPECT_TRUE(shown.endsWith(kEllipsis)) << shown.toStdString();
    // The first shown line must be an unchanged prefix of the message: cut at the end, not
    // rearranged or shortened in the middle.
    EXPECT_TRUE(message.startsWith(shown.section(QLatin1Char('\n'), 0, 0))) << "its start as it stands";
    EXPECT_EQ(toolTipShown(), message);
}

TEST_F(StatusLineInWindow, AnEmptyLineSaysWhatItIsInItsToolTip)
{
    StatusLine* line = window->statusLine();
    line->setText(QStringLiteral("Done!"));
    line->clear();
    EXPECT_EQ(line->shownText(), QString());
    // With no message, the tip falls back to a fixed description of the line, and the screen
    // reader gets the same text.
    EXPECT_EQ(line->toolTip(), QStringLiteral("Current Status"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Description),
              QStringLiteral("Current Status"));
}
