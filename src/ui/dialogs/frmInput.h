#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace orvandel {

class TAVXpButton;

// The small borderless dialog that asks for a disk's custom label. The
// caller may set InputText to the text to offer, runs exec(), then compares
// InputText with kCancelSentinel: anything else is the trimmed answer.
// However the dialog is closed (Alt+F4, the window manager), it never
// leaves InputText empty by accident: closing without OK counts as Cancel.
class frmInput : public QDialog {
    Q_OBJECT
public:
    explicit frmInput(QWidget* owner = nullptr);

    // The dialog's controls (their object names are the design's).
    QLabel* prompt() const { return m_prompt; }
    QLineEdit* labelBox() const { return m_labelBox; }
    TAVXpButton* cancelButton() const { return m_cancelButton; }
    TAVXpButton* okButton() const { return m_okButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void acceptLabel();
    void nameAfterPrompt();
    void cancelLabel();

    QLabel* m_prompt = nullptr;
    QLineEdit* m_labelBox = nullptr;
    TAVXpButton* m_cancelButton = nullptr;
    TAVXpButton* m_okButton = nullptr;

    bool m_answered = false;
};

} // namespace orvandel
