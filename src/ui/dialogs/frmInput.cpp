/*
 * Builds the borderless custom-label dialog from twip positions and routes its keys: Enter in the
 * text box accepts, Escape in the text box or on OK cancels, and QDialog's own Enter and Escape
 * handling is swallowed. acceptLabel stores the trimmed text before accept(), and cancelLabel
 * clears the answer before reject(), so answer() holds a value only after an accept. showEvent
 * re-applies the accessible names and re-centres the dialog over its owner's window each time it
 * appears, since the prompt may be reworded after construction.
 */
#include "ui/dialogs/frmInput.h"

#include "core/search/SpaceTrim.h"
#include "ui/kit/ColorValue.h"
#include "ui/kit/TAVXpButton.h"
#include "ui/kit/Twips.h"
#include "ui/kit/UiFont.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace orvandel {

namespace {

// Caption colour is the button-text system colour both normally and on hover, so hovering changes
// no colour.
TAVXpButton* dialogButton(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* button = new TAVXpButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setFont(uiFont(9.75));
    button->setCaption(caption);
    button->setForeColor(systemColorValue(SystemColor::ButtonText));
    button->setForeHover(systemColorValue(SystemColor::ButtonText));
    return button;
}

} // namespace

frmInput::frmInput(QWidget* owner, const QString& offered) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmInput"));
    setModal(true);
    setFixedSize(twips(4230), twips(1695));
    setFont(uiFont(9.75));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // The active title bar's colour: the desktop's highlight colour stands in for it.
    palette.setColor(QPalette::Window, palette.color(QPalette::Active, QPalette::Highlight));
    setPalette(palette);

    m_prompt = new QLabel(tr("Custom Label"), this);
    m_prompt->setObjectName(QStringLiteral("Label1"));
    m_prompt->setGeometry(twipsRect(240, 240, 3735, 255));
    m_prompt->setAlignment(Qt::AlignCenter);
    QPalette labelPalette = m_prompt->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::white);
    m_prompt->setPalette(labelPalette);

    m_labelBox = new QLineEdit(this);
    m_labelBox->setObjectName(QStringLiteral("txtLable"));
    m_labelBox->setGeometry(twipsRect(240, 600, 3735, 345));
    m_labelBox->setAlignment(Qt::AlignCenter);
    // The filter watches the text box for Enter and Escape.
    m_labelBox->installEventFilter(this);

    m_cancelButton = dialogButton(this, "cmdCancel", tr("Cancel"), twipsRect(1080, 1200, 975, 375));
    m_okButton = dialogButton(this, "cmdOK", tr("OK"), twipsRect(2160, 1200, 975, 375));
    // OK is watched too, for Escape only.
    m_okButton->installEventFilter(this);
    connect(m_okButton, &TAVXpButton::Click, this, &frmInput::acceptLabel);
    connect(m_cancelButton, &TAVXpButton::Click, this, &frmInput::cancelLabel);

    // Named here so the controls have names before the first show; showEvent names them again.
    nameAfterPrompt();

    // Selected so typing replaces the offered text.
    m_labelBox->setText(offered);
    m_labelBox->selectAll();
}

void frmInput::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The caller may have changed the prompt since construction.
    nameAfterPrompt();
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->geometry();
        // Puts the dialog's centre on the owner window's centre: an owner centred at (500, 400)
        // and a dialog whose own centre is (140, 56) give a top-left of (360, 344).
        move(area.center() - rect().center());
    }
    m_labelBox->setFocus();
    m_labelBox->selectAll();
}

bool frmInput::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true stops the key here, so it reaches neither the text box nor keyPressEvent.
        if (watched == m_labelBox && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            acceptLabel();
            return true;
        }
        if ((watched == m_labelBox || watched == m_okButton) && key == Qt::Key_Escape) {
            cancelLabel();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmInput::keyPressEvent(QKeyEvent* event)
{
    // Escape and Enter only act where the dialog's handlers say (the text box
    // and OK); QDialog's own shortcuts for them are switched off.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Other keys get QDialog's usual handling.
    QDialog::keyPressEvent(event);
}


void frmInput::nameAfterPrompt()
{
    // A screen reader announces the dialog and its one text box by what the
    // dialog asks for, which its caller may have reworded.
    setAccessibleName(m_prompt->text());
    m_labelBox->setAccessibleName(m_prompt->text());
}

void frmInput::acceptLabel()
{
    // Set before accept() so it is ready when exec() returns.
    m_answer = trimSpaces(m_labelBox->text());
    accept();
}

void frmInput::cancelLabel()
{
    // Cleared so a dialog reused after an earlier OK does not keep the old answer.
    m_answer.reset();
    reject();
}

} // namespace orvandel
