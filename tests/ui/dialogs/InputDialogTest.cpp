#include "ui/kit/InputText.h"
#include "ui/dialogs/frmInput.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include "ui/kit/TAVXpButton.h"
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace orvandel;

namespace {

// Shows the dialog modally the way the commands do and lets act answer it.
void runDialog(const QString& offered, const std::function<void(frmInput&)>& act)
{
    InputText = offered;
    frmInput dialog;
    QTimer::singleShot(0, &dialog, [&] { act(dialog); });
    dialog.exec();
}

} // namespace

TEST(InputDialog, OffersInputTextSelectedSoTypingReplacesIt)
{
    runDialog(QStringLiteral("Photos 2004"), [](frmInput& dialog) {
        EXPECT_EQ(dialog.labelBox()->text(), QStringLiteral("Photos 2004"));
        EXPECT_EQ(dialog.labelBox()->selectedText(), QStringLiteral("Photos 2004"));
        EXPECT_TRUE(InputText.isEmpty()) << "cleared while the dialog is open";
        QTest::keyClicks(dialog.labelBox(), QStringLiteral("New"));
        QTest::keyClick(dialog.labelBox(), Qt::Key_Return);
    });
    EXPECT_EQ(InputText, QStringLiteral("New"));
}

// The dialog and its text box had no names: a screen reader announced an
// unnamed dialog and an unnamed edit field.
TEST(InputDialog, AScreenReaderHearsWhatEachControlIsFor)
{
    runDialog(QStringLiteral("Photos"), [](frmInput& dialog) {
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
        QTest::keyClick(dialog.labelBox(), Qt::Key_Escape);
    });
    EXPECT_EQ(InputText, kCancelSentinel);
}

TEST(InputDialog, AfterACancelTheBoxStartsEmpty)
{
    runDialog(kCancelSentinel, [](frmInput& dialog) {
        EXPECT_TRUE(dialog.labelBox()->text().isEmpty());
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    EXPECT_EQ(InputText, QString());
}

struct AnswerCase {
    const char* name;
    std::function<void(frmInput&)> act;
    QString expected;
};

class InputDialogAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(InputDialogAnswers, HandBackTheTrimmedTextOrTheCancelSentinel)
{
    runDialog(QStringLiteral("  keep  inner  spaces  "), GetParam().act);
    EXPECT_EQ(InputText, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, InputDialogAnswers,
    ::testing::Values(
        AnswerCase{"EnterInTextBox", [](frmInput& d) { QTest::keyClick(d.labelBox(), Qt::Key_Return); },
                   QStringLiteral("keep  inner  spaces")},
        AnswerCase{"OkButton", [](frmInput& d) { QTest::mouseClick(d.okButton(), Qt::LeftButton); },
                   QStringLiteral("keep  inner  spaces")},
        AnswerCase{"EscapeInTextBox", [](frmInput& d) { QTest::keyClick(d.labelBox(), Qt::Key_Escape); },
                   kCancelSentinel},
        AnswerCase{"EscapeOnOk",
                   [](frmInput& d) {
                       d.okButton()->setFocus();
                       QTest::keyClick(d.okButton(), Qt::Key_Escape);
                   },
                   kCancelSentinel},
        AnswerCase{"CancelButton", [](frmInput& d) { QTest::mouseClick(d.cancelButton(), Qt::LeftButton); },
                   kCancelSentinel},
        // Closing by the window manager or Alt+F4 must not pass for an empty
        // label, which would silently wipe a disk's label.
        AnswerCase{"WindowClosed", [](frmInput& d) { d.close(); }, kCancelSentinel}),
    [](const ::testing::TestParamInfo<AnswerCase>& param) { return std::string(param.param.name); });

TEST(InputDialog, EscapeOnCancelButtonDoesNothing)
{
    runDialog(QStringLiteral("x"), [](frmInput& dialog) {
        dialog.cancelButton()->setFocus();
        QTest::keyClick(dialog.cancelButton(), Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(dialog.labelBox(), Qt::Key_Return);
    });
    EXPECT_EQ(InputText, QStringLiteral("x"));
}
