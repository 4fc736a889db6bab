/*
 * Answers the prompter's questions with Qt's modal dialogs: message boxes for notices, yes/no
 * questions and choices, an input dialog for text, and the file dialogs for paths. Each call
 * builds its dialog on the stack, runs it with exec(), and turns the outcome into the interface's
 * answer.
 */
#include "ui/kit/Prompter.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace orvandel {

namespace {

QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Exclamation:
        return QMessageBox::Warning;
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Stop:
        return QMessageBox::Critical;
    }
    // Reached only for a value outside the enum's three cases; the box then shows no icon.
    return QMessageBox::NoIcon;
}

const QString kTitle = QStringLiteral(" ");

} // namespace

void MessageBoxPrompter::inform(QWidget* parent, const QString& text, Icon icon)
{
    QMessageBox box(boxIcon(icon), kTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

bool MessageBoxPrompter::askYesNo(QWidget* parent, const QString& text, Icon icon)
{
    QMessageBox box(boxIcon(icon), kTitle, text, QMessageBox::Yes | QMessageBox::No, parent);
    // No, Escape and the close button all answer false.
    return box.exec() == QMessageBox::Yes;
}

int MessageBoxPrompter::askChoice(QWidget* parent, const QString& text, const QStringList& choices, Icon icon)
{
    QMessageBox box(boxIcon(icon), kTitle, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons.append(box.addButton(choice, QMessageBox::AcceptRole));
    // Escape and the title bar's close answer Cancel, never one of the choices.
    box.setEscapeButton(box.addButton(QMessageBox::Cancel));
    // With no choices the box offers Cancel alone, and the answer is always -1.
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.exec();
    // Cancel or a null clickedButton is not in the list, so indexOf gives -1.
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

std::optional<QString> MessageBoxPrompter::askText(QWidget* parent, const QString& text, const QString& offered)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(kTitle);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(text);
    dialog.setTextValue(offered);
    // A question of a few sentences wraps rather than widening the dialog
    // past the screen.
    if (auto* label = dialog.findChild<QLabel*>())
        label->setWordWrap(true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted answer may be empty text, which is still distinct from nullopt.
    return dialog.textValue();
}

QString MessageBoxPrompter::askOpenFile(QWidget* parent, const QString& caption, const QString& filter)
{
    // An empty starting directory leaves the dialog's first folder to QFileDialog.
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString MessageBoxPrompter::askFolder(QWidget* parent, const QString& caption)
{
    return QFileDialog::getExistingDirectory(parent, caption);
}

QString MessageBoxPrompter::askSaveFile(QWidget* parent, const QString& caption, const QString& filter)
{
    // An empty suggested path leaves the dialog's starting place to QFileDialog.
    return askSaveFileAt(parent, caption, filter, QString());
}

QString MessageBoxPrompter::askSaveFileAt(QWidget* parent, const QString& caption, const QString& filter,
                                          const QString& suggestedPath)
{
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

} // namespace orvandel
