#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;

namespace orvandel {

class TAVXpButton;

// The small borderless dialog that asks for a disk's custom label. The
// caller offers a text, runs exec(), then reads answer(): the trimmed text
// after OK or Enter, nothing after Cancel or Escape. However the dialog is
// closed (Alt+F4, the window manager), it never passes for an empty label by
// accident: closing without OK counts as Cancel.
class frmInput : public QDialog {
    Q_OBJECT
public:
    // offered starts in the text box, selected, so typing replaces it.
    explicit frmInput(QWidget* owner = nullptr, const QString& offered = QString());

    // The label the user gave; nullopt until OK or Enter, and after a cancel.
    const std::optional<QString>& answer() const { return m_answer; }

    // The dialog's controls (their object names are the design's).
    QLabel* prompt() const { return m_prompt; }
    QLineEdit* labelBox() const { return m_labelBox; }
    TAVXpButton* cancelButton() const { return m_cancelButton; }
    TAVXpButton* okButton() const { return m_okButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void acceptLabel();
    void nameAfterPrompt();
    void cancelLabel();

    QLabel* m_prompt = nullptr;
    QLineEdit* m_labelBox = nullptr;
    TAVXpButton* m_cancelButton = nullptr;
    TAVXpButton* m_okButton = nullptr;

    std::optional<QString> m_answer;
};

} // namespace orvandel
