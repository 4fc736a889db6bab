/*
 * Checks frmInput, the dialog that asks for a disk's label, by running it modally and acting on it
 * from inside its own event loop. answer() is nullopt while the dialog is open and after any
 * cancel. After OK or Return it holds the text trimmed at both ends, and an empty box gives an
 * empty string, not nullopt. The tests cover the offered text's selection, the accessible names
 * and each way of closing.
 */
#include "ui/dialogs/frmInput.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include "ui/kit/TAVXpButton.h"
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace orvandel;

namespace {

// Shows the dialog modally the way the commands do, offering offered, lets
// act answer it and returns its answer.
std::optional<QString> runDialog(const QString& offered, const std::function<void(frmInput&)>& act)
{
    frmInput dialog(nullptr, offered);
    // Queued with zero delay so act runs once exec has started its loop. act must close the
    // dialog, or exec never returns.
    QTimer::singleShot(0, &dialog, [&] { act(dialog); });
    dialog.exec();
    // Read after exec returns, once the dialog has been accepted or rejected.
    return dialog.answer();
}

// nullopt, kept apart from an empty answer, stands for a cancel.
const std::optional<QString> kCancelled = std::nullopt;

} // namespace

TEST(InputDialog, OffersItsTextSelectedSoTypingReplacesIt)
{
    const std::optional<QString> answer = runDialog(QStringLiteral("Photos 2004"), [](frmInput& dialog) {
        EXPECT_EQ(dialog.labelBox()->text(), QStringLiteral("Photos 2004"));
        EXPECT_EQ(dialog.labelBox()->selectedText(), QStringLiteral("Photos 2004"));
        EXPECT_EQ(dialog.answer(), std::nullopt) << "no answer while the dialog is open";
        // The offered text starts fully selected, so typing "New" replaces it instead of adding to
        // it.
        QTest::keyClicks(dialog.labelBox(), QStringLiteral("New"));
        QTest::keyClick(dialog.labelBox(), Qt::Key_Return);
    });
    EXPECT_EQ(answer, QStringLiteral("New"));
}

// The dialog and its text box had no names: a screen reader announced an
// unnamed dialog and an unnamed edit field.
TEST(InputDialog, AScreenReaderHearsWhatEachControlIsFor)
{
    const std::optional<QString> answer = runDialog(QStringLiteral("Photos"), [](frmInput& dialog) {
        // The dialog and its text box are both expected to announce "Custom Label", and the
        // buttons their captions.
        const std::pair<QWidget*, QString> named[] = {
            {&dialog, QStringLiteral("Custom Label")},
            {dialog.labelBox(), QStringLiteral("Custom Label")},
            {dialog.okButton(), QStringLiteral("OK")},
            {dialog.cancelButton(), QStringLiteral("Cancel")},
        };
        for (const auto& [widget, name] : named) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(accessible, nullptr) << widget->objectName().toStdString();
            EXPECT_EQ(accessible->text(QAccessible::Name), name) << widget->objectName().toStdString();
        }
        // Escape in the text box cancels, so exec returns and the answer is nullopt.
        QTest::keyClick(dialog.labelBox(), Qt::Key_Escape);
    });
    EXPECT_EQ(answer, kCancelled);
}

TEST(InputDialog, AnEmptyBoxAnswersAnEmptyLabel)
{
    const std::optional<QString> answer = runDialog(QString(), [](frmInput& dialog) {
        EXPECT_TRUE(dialog.labelBox()->text().isEmpty());
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    // OK on an empty box answers an empty string, unlike a cancel, which answers nullopt.
    EXPECT_EQ(answer, QString());
}

struct AnswerCase {
    const char* name;
    std::function<void(frmInput&)> act;
    std::optional<QString> expected;
};

class InputDialogAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(InputDialogAnswers, HandBackTheTrimmedTextOrNothing)
{
    // Outer spaces are trimmed and the doubled inner ones kept, so "  keep  inner  spaces  "
    // becomes "keep  inner  spaces".
    EXPECT_EQ(runDialog(QStringLiteral("  keep  inner  spaces  "), GetParam().act), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, InputDialogAnswers,
    ::testing::Values(
        AnswerCase{"EnterInTextBox", [](frmInput& d) { QTest::keyClick(d.labelBox(), Qt::Key_Return); },
                   QStringLiteral("keep  inner  spaces")},
        AnswerCase{"OkButton", [](frmInput& d) { QTest::mouseClick(d.okButton(), Qt::LeftButton); },
                   QStringLiteral("keep  inner  spaces")},
        AnswerCase{"EscapeInTextBox", [](frmInput& d) { QTest::keyClick(d.labelBox(), Qt::Key_Escape); },
                   kCancelled},
        AnswerCase{"EscapeOnOk",
                   [](frmInput& d) {
                       d.okButton()->setFocus();
                       QTest::keyClick(d.okButton(), Qt::Key_Escape);
                   },
                   kCancelled},
        AnswerCase{"CancelButton", [](frmInput& d) { QTest::mouseClick(d.cancelButton(), Qt::LeftButton); },
                   kCancelled},
        // Closing by the window manager or Alt+F4 must not pass for an empty
        // label, which would silently wipe a disk's label.
        AnswerCase{"WindowClosed", [](frmInput& d) { d.close(); }, kCancelled}),
    [](const ::testing::TestParamInfo<AnswerCase>& param) { return std::string(param.param.name); });

TEST(InputDialog, EscapeOnCancelButtonDoesNothing)
{
    const std::optional<QString> answer = runDialog(QStringLiteral("x"), [](frmInput& dialog) {
        // Escape on the focused Cancel button leaves the dialog open. Return in the text box then
        // accepts the offered "x" unchanged, which shows the Escape altered nothing.
        dialog.cancelButton()->setFocus();
        QTest::keyClick(dialog.cancelButton(), Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(dialog.labelBox(), Qt::Key_Return);
    });
    EXPECT_EQ(answer, QStringLiteral("x"));
}
