#include "ui/kit/Prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace orvandel;

namespace {

// Asks the real message box and lets act answer it once it is up; what the
// user saw on its buttons lands in buttons.
int askWithTheBox(const std::function<void(QMessageBox&)>& act, QStringList& buttons)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->deleteLater();
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        act(*box);
    });
    poll->start(10);
    MessageBoxPrompter prompter;
    return prompter.askChoice(nullptr, QStringLiteral("Where is it?"),
                              {QStringLiteral("Choose Folder..."), QStringLiteral("Choose Image...")},
                              Prompter::Icon::Exclamation);
}

QAbstractButton* buttonNamed(const QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text().remove(QLatin1Char('&')) == text)
            return button;
    return nullptr;
}

} // namespace

// The missing volume's question had only Yes and No, and Escape answered No,
// which opened a chooser the user had not asked for.
TEST(ChoiceQuestion, EscapeAndCancelChooseNothingAndEachButtonItsOwnChoice)
{
    struct Case {
        const char* way;
        std::function<void(QMessageBox&)> act;
        int expected;
    };
    const Case cases[] = {
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, -1},
        {"Cancel", [](QMessageBox& box) { QTest::mouseClick(buttonNamed(box, QStringLiteral("Cancel")), Qt::LeftButton); },
         -1},
        {"Choose Folder...",
         [](QMessageBox& box) { QTest::mouseClick(buttonNamed(box, QStringLiteral("Choose Folder...")), Qt::LeftButton); },
         0},
        {"Choose Image...",
         [](QMessageBox& box) { QTest::mouseClick(buttonNamed(box, QStringLiteral("Choose Image...")), Qt::LeftButton); },
         1},
    };
    for (const Case& c : cases) {
        QStringList buttons;
        EXPECT_EQ(askWithTheBox(c.act, buttons), c.expected) << c.way;
        for (QString& text : buttons)
            text.remove(QLatin1Char('&'));
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Choose Folder..."),
                                        QStringLiteral("Choose Image...")}))
            << c.way;
    }
}

// The text question (the serial a folder is added under) answers what the
// user typed when OK or Enter closes it, and nothing at all when Cancel or
// Escape does, so that a cancel is never taken for an empty answer.
TEST(TextQuestion, EnterOrOkAnswersWhatWasTypedAndEscapeOrCancelNothing)
{
    const auto cancelButton = [](QInputDialog& dialog) {
        return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
    };
    const auto okButton = [](QInputDialog& dialog) {
        return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    };
    struct Case {
        const char* way;
        std::function<void(QInputDialog&)> close;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"Enter", [](QInputDialog& dialog) { QTest::keyClick(dialog.findChild<QLineEdit*>(), Qt::Key_Return); },
         QStringLiteral("12 34")},
        {"OK", [&](QInputDialog& dialog) { QTest::mouseClick(okButton(dialog), Qt::LeftButton); },
         QStringLiteral("12 34")},
        {"Escape", [](QInputDialog& dialog) { QTest::keyClick(dialog.findChild<QLineEdit*>(), Qt::Key_Escape); },
         std::nullopt},
        {"Cancel", [&](QInputDialog& dialog) { QTest::mouseClick(cancelButton(dialog), Qt::LeftButton); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        QString offered;
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll->deleteLater();
            auto* box = dialog->findChild<QLineEdit*>();
            offered = box->text();
            // What is offered comes selected, for typing over; End keeps it.
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClicks(box, QStringLiteral(" 34"));
            c.close(*dialog);
        });
        poll->start(10);
        MessageBoxPrompter prompter;
        EXPECT_EQ(prompter.askText(nullptr, QStringLiteral("Which number?"), QStringLiteral("12")), c.expected)
            << c.way;
        EXPECT_EQ(offered, QStringLiteral("12")) << c.way;
    }
}
