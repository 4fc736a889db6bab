#pragma once

#include "ui/kit/AmbientProperties.h"
#include "ui/kit/ColorValue.h"

#include <QImage>
#include <QPointF>
#include <QShortcut>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace orvandel {

class PropertyBag;

// The program's own push button: a rounded gradient face with a dark blue outline, an orange ring while the
// pointer is over it, a blue ring while it has the focus, a darker face while it is held down and a flat
// grey face when disabled. It paints itself into a persistent image and shows that image on every repaint.
//
// A window creates it, then either calls InitProperties or ReadProperties, or sets the properties one by
// one (setCaption, setFont, setForeColor, setForeHover, setEnabled), gives it a geometry and connects Click.
//
// The pointer is tracked by polling: hoverTimer() runs only while the hover look is on and ends it, with
// MouseOut, at the first tick that finds the pointer elsewhere. No timer runs while the pointer is away.
class TAVXpButton : public QWidget {
    Q_OBJECT
public:
    explicit TAVXpButton(QWidget* parent = nullptr);
    ~TAVXpButton() override;

    // Enabled: a disabled button shows the disabled face and grey caption and takes no mouse, keyboard or
    // focus input. This is the button's own setting: a disabled window around it stops its input but
    // leaves its look alone. QWidget::setEnabled and setDisabled called on the button set it as well.
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool newValue);

    // Font is the widget's font (font(), setFont()); setting it repaints the button.

    // Caption: the text shown, wrapped to the button's width and centred. "&" underlines the next character
    // and makes it the access key (Alt + that key clicks the button); "&&" shows one "&".
    const QString& Caption() const { return m_caption; }
    void setCaption(const QString& newValue);

    // ForeColor: the caption colour; a system colour reference follows the colour scheme.
    ColorValue ForeColor() const { return m_foreColor; }
    void setForeColor(ColorValue newValue);

    // ForeHover: the caption colour while the hover look is on. Setting it does not repaint; the next
    // redraw shows it.
    ColorValue ForeHover() const { return m_foreHover; }
    void setForeHover(ColorValue newValue);

    // The access key the caption gives, in lower case, or empty for none.
    const QString& AccessKeys() const { return m_accessKeys; }

    // A new instance: the ambient font and display name as Caption, Enabled true; ForeColor keeps the
    // window-frame system colour and ForeHover 0. Neither repaints nor derives the access key.
    void InitProperties(const AmbientProperties& ambient);

    // A saved instance: each property from the bag, defaulting to the ambient values ("ForeHover" defaults
    // to the ForeColor just read); then the access key is derived. Does not repaint.
    void ReadProperties(const PropertyBag& bag, const AmbientProperties& ambient);

    // Saves every property that differs from its ambient default; "ForeColor" is always stored.
    void WriteProperties(PropertyBag& bag, const AmbientProperties& ambient) const;

    // Repaints the persistent image and rebuilds the window shape. pressedRequest asks for the pressed face,
    // which shows only when the last press was a left press, a keyboard click or an access-key click.
    void Redraw(bool pressedRequest);

    // The persistent image, exactly as the button shows it.
    const QImage& surface() const { return m_surface; }
    const QTimer& hoverTimer() const { return m_hoverTimer; }
    bool isHovering() const { return m_isHovering; }

Q_SIGNALS:
    // A left press and release over the button, Space or Enter released after the same key went down, or
    // the access key. The button may be deleted by a handler only with deleteLater.
    void Click();
    // A mouse press while enabled; the second press of a left double click arrives as (LeftButton, no
    // modifiers, (0, 0)).
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF pos);
    // A pointer move the hover tracking lets through; buttons are those held.
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, QPointF pos);
    // Every mouse release that reaches the button.
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF pos);
    // Every character typed on the button.
    void KeyPress(QChar keyAscii);
    // Every key press (auto-repeat included), after the button's own handling; keyCode is a Qt::Key.
    void KeyDown(int keyCode, Qt::KeyboardModifiers shift);
    // Every key release, after a Click it causes.
    void KeyUp(int keyCode, Qt::KeyboardModifiers shift);
    // The hover look starts.
    void MouseOver();
    // The hover look ends.
    void MouseOut();
    // A property setter changed key ("Enabled", "Font", "Caption", "ForeColor", "ForeHover").
    void PropertyChanged(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void handleMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF pos);
    void handleClick();
    void handleAccessKeyPress();
    void handleHoverTick();
    void sendFocusMove(bool forward);
    void deriveAccessKey();
    void syncEnabledFromWidget();
    void applyRoundShape();
    void refreshSurface();
    bool isPointerOver() const;
    bool isInsideShape(QPointF pos) const;

    bool m_enabled = true;
    QString m_caption;
    ColorValue m_foreColor = systemColorValue(SystemColor::WindowFrame);
    ColorValue m_foreHover = 0;
    QString m_accessKeys;

    bool m_isHovering = false;
    bool m_moveLatch = false;
    bool m_hasFocus = false;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    int m_lastKeyCode = 0;
    // The mouse button whose press on the button a release over it turns into a click. A double click's
    // second press does not set it, so its release makes no click.
    Qt::MouseButton m_clickButton = Qt::NoButton;
    // Set while stored properties are applied, when the surface's own change notices neither repaint nor
    // report a property change.
    bool m_applyingProperties = false;

    QImage m_surface;
    QTimer m_hoverTimer;
    QShortcut m_accessKeyShortcut;
};

} // namespace orvandel
