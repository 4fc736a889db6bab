#include "ui/kit/TAVXpButton.h"

#include "core/text/AccessKey.h"
#include "ui/kit/PropertyBag.h"
#include "ui/kit/XpButtonAccessible.h"
#include "ui/kit/XpButtonFaces.h"
#include "ui/kit/XpButtonLook.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QtMath>

namespace orvandel {

namespace {

const QString enabledKey = QStringLiteral("Enabled");
const QString fontKey = QStringLiteral("Font");
const QString captionKey = QStringLiteral("Caption");
const QString foreColorKey = QStringLiteral("ForeColor");
const QString foreHoverKey = QStringLiteral("ForeHover");

// The main keyboard's Return and the keypad's Enter are one key to the button: either can start a keyboard
// click and either can finish it.
int buttonKeyOf(int key)
{
    return key == Qt::Key_Enter ? Qt::Key_Return : key;
}

} // namespace

TAVXpButton::TAVXpButton(QWidget* parent) : QWidget(parent), m_accessKeyShortcut(this)
{
    // Screen readers announce it as the push button it is, not as a bare widget.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(xpButtonAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setFocusPolicy(Qt::StrongFocus);
    // Moves with no button held start the hover look.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_hoverTimer.setObjectName(QStringLiteral("HoverTimer"));
    m_hoverTimer.setInterval(1);
    connect(&m_hoverTimer, &QTimer::timeout, this, &TAVXpButton::handleHoverTick);
    connect(&m_accessKeyShortcut, &QShortcut::activated, this, &TAVXpButton::handleAccessKeyPress);
}

TAVXpButton::~TAVXpButton() = default;

void TAVXpButton::setEnabled(bool newValue)
{
    m_enabled = newValue;
    Q_EMIT PropertyChanged(enabledKey);
    {
        // The widget's change notice would repeat the redraw and the property notice.
        QScopedValueRollback applying(m_applyingProperties, true);
        QWidget::setEnabled(newValue);
    }
    Redraw(false);
}

void TAVXpButton::setCaption(const QString& newValue)
{
    m_caption = newValue;
    Redraw(false);
    deriveAccessKey();
    Q_EMIT PropertyChanged(captionKey);
}

void TAVXpButton::setForeColor(ColorValue newValue)
{
    m_foreColor = newValue;
    Redraw(false);
    Q_EMIT PropertyChanged(foreColorKey);
}

void TAVXpButton::setForeHover(ColorValue newValue)
{
    m_foreHover = newValue;
    Q_EMIT PropertyChanged(foreHoverKey);
}

void TAVXpButton::InitProperties(const AmbientProperties& ambient)
{
    QScopedValueRollback applying(m_applyingProperties, true);
    setFont(ambient.font);
    m_caption = ambient.displayName;
    m_enabled = true;
}

void TAVXpButton::ReadProperties(const PropertyBag& bag, const AmbientProperties& ambient)
{
    QScopedValueRollback applying(m_applyingProperties, true);
    m_enabled = bag.read(enabledKey, true);
    setFont(bag.read(fontKey, ambient.font));
    m_caption = bag.read(captionKey, ambient.displayName);
    m_foreColor = bag.read(foreColorKey, ambient.foreColor);
    m_foreHover = bag.read(foreHoverKey, m_foreColor);
    QWidget::setEnabled(m_enabled);
    deriveAccessKey();
}

void TAVXpButton::WriteProperties(PropertyBag& bag, const AmbientProperties& ambient) const
{
    bag.write(enabledKey, m_enabled, true);
    bag.write(fontKey, font(), ambient.font);
    bag.write(captionKey, m_caption, ambient.displayName);
    bag.write(foreColorKey, m_foreColor);
    bag.write(foreHoverKey, m_foreHover, ambient.foreColor);
}

void TAVXpButton::Redraw(bool pressedRequest)
{
    const QPalette& colours = palette();
    ButtonLook look;
    look.size = size();
    look.face = chooseFace({m_enabled, pressedRequest, m_pressButton, m_isHovering, m_hasFocus});
    look.backColor = resolveColor(systemColorValue(SystemColor::WindowBackground), colours).rgb();
    look.caption.caption = m_caption;
    look.caption.font = font();
    look.caption.color =
        resolveColor(captionColorValue(m_enabled, m_isHovering, m_foreColor, m_foreHover), colours);
    look.caption.logicalDpi = logicalDpiY();
    paintButton(m_surface, look);
    applyRoundShape();
    update();
}

void TAVXpButton::applyRoundShape()
{
    setMask(RoundRegion(size()));
}

void TAVXpButton::refreshSurface()
{
    if (isVisible())
        repaint();
}

void TAVXpButton::deriveAccessKey()
{
    m_accessKeys = accessKeyOf(m_caption);
    m_accessKeyShortcut.setKey(m_accessKeys.isEmpty() ? QKeySequence()
                                                      : QKeySequence::mnemonic(QLatin1Char('&') + m_accessKeys));
}

void TAVXpButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The faces are drawn pixel by pixel at the control's own size; on a
    // denser screen each pixel becomes a solid block, since smoothing would
    // blur the one-pixel rings into colours the faces never use.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(0, 0, m_surface);
}

void TAVXpButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Redraw(false);
}

void TAVXpButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Redraw(false);
}

void TAVXpButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        syncEnabledFromWidget();
    else if (event->type() == QEvent::FontChange && !m_applyingProperties) {
        Redraw(false);
        Q_EMIT PropertyChanged(fontKey);
    }
}

void TAVXpButton::syncEnabledFromWidget()
{
    // Only the button's own setting counts: a disabled window around it changes isEnabled() but not Enabled.
    const bool ownSetting = !testAttribute(Qt::WA_ForceDisabled);
    if (ownSetting == m_enabled || m_applyingProperties)
        return;
    m_enabled = ownSetting;
    Q_EMIT PropertyChanged(enabledKey);
    Redraw(false);
}

void TAVXpButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_hasFocus = true;
    Redraw(true);
}

void TAVXpButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_hasFocus = false;
    Redraw(false);
}

void TAVXpButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_clickButton = event->button();
    handleMouseDown(event->button(), event->modifiers(), event->position());
}

void TAVXpButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only the left button makes a double click; the second press of any other arrives as a press.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    event->accept();
    if (m_pressButton != Qt::LeftButton)
        return;
    handleMouseDown(Qt::LeftButton, Qt::NoModifier, QPointF(0, 0));
    // The release must reach the button even when it happens elsewhere. Qt already holds the pointer for
    // the widget that took the press, the double click's press included, until every button is up.
}

void TAVXpButton::handleMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF pos)
{
    if (!m_enabled)
        return;
    m_pressButton = button;
    refreshSurface();
    if (button != Qt::RightButton)
        Redraw(true);
    Q_EMIT MouseDown(button, shift, pos);
}

void TAVXpButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool completesClick = event->button() == m_clickButton && isInsideShape(event->position());
    m_clickButton = Qt::NoButton;

    Redraw(false);
    refreshSurface();
    QPointer<TAVXpButton> alive(this);
    Q_EMIT MouseUp(event->button(), event->modifiers(), event->position());
    if (alive && completesClick)
        handleClick();
}

void TAVXpButton::handleClick()
{
    if (m_pressButton != Qt::LeftButton)
        return;
    Redraw(false);
    refreshSurface();
    Q_EMIT Click();
}

void TAVXpButton::handleAccessKeyPress()
{
    if (!isEnabled())
        return;
    m_pressButton = Qt::LeftButton;
    handleClick();
}

void TAVXpButton::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const Qt::MouseButtons buttons = event->buttons();
    if ((buttons & ~Qt::MouseButtons(Qt::LeftButton)) == Qt::NoButton) {
        if (isPointerOver()) {
            if (m_moveLatch)
                return;
            m_moveLatch = true;
            if (buttons == Qt::NoButton && !m_isHovering) {
                m_hoverTimer.start();
                m_isHovering = true;
                m_moveLatch = false;
                Redraw(false);
                QPointer<TAVXpButton> alive(this);
                Q_EMIT MouseOver();
                if (!alive)
                    return;
            } else if (buttons == Qt::LeftButton) {
                // A drag over the button shows its held look with the hover caption, just for this redraw.
                m_isHovering = true;
                Redraw(true);
                m_isHovering = false;
            }
        } else {
            // Moves away from the button reach it only while it holds the pointer for a press.
            if (!m_moveLatch)
                return;
            Redraw(false);
        }
    }
    Q_EMIT MouseMove(buttons, event->modifiers(), event->position());
}

void TAVXpButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // A move with the left button held sets the latch without starting the hover timer, and only that timer
    // clears it; clearing it when the pointer leaves lets the next entry start the hover look again.
    if (!m_hoverTimer.isActive())
        m_moveLatch = false;
}

void TAVXpButton::handleHoverTick()
{
    if (isPointerOver())
        return;
    m_hoverTimer.stop();
    m_isHovering = false;
    m_moveLatch = false;
    Redraw(false);
    Q_EMIT MouseOut();
}

bool TAVXpButton::isPointerOver() const
{
    // The widget at the pointer takes overlapping windows and the cut corners into account.
    return QApplication::widgetAt(QCursor::pos()) == this;
}

bool TAVXpButton::isInsideShape(QPointF pos) const
{
    const QPoint pixel(qFloor(pos.x()), qFloor(pos.y()));
    return rect().contains(pixel) && (mask().isEmpty() || mask().contains(pixel));
}

void TAVXpButton::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    const int key = buttonKeyOf(event->key());
    m_lastKeyCode = key;
    if (key == Qt::Key_Return || key == Qt::Key_Space)
        Redraw(true);
    else if (key == Qt::Key_Left || key == Qt::Key_Right)
        sendFocusMove(true);
    else if (key == Qt::Key_Up || key == Qt::Key_Down)
        sendFocusMove(false);

    QPointer<TAVXpButton> alive(this);
    Q_EMIT KeyDown(event->key(), event->modifiers());
    const QString typed = event->text();
    for (const QChar character : typed) {
        if (!alive)
            return;
        Q_EMIT KeyPress(character);
    }
}

void TAVXpButton::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    // A held key repeats its press, but it is released once, when it is let go.
    if (event->isAutoRepeat())
        return;
    const int key = buttonKeyOf(event->key());
    if ((key == Qt::Key_Space || key == Qt::Key_Return) && key == m_lastKeyCode) {
        Redraw(false);
        m_pressButton = Qt::LeftButton;
        refreshSurface();
        QPointer<TAVXpButton> alive(this);
        Q_EMIT Click();
        if (!alive)
            return;
    }
    Q_EMIT KeyUp(event->key(), event->modifiers());
}

void TAVXpButton::sendFocusMove(bool forward)
{
    // Like a Tab typed after this key: the focus moves once the key's own handlers have run.
    QMetaObject::invokeMethod(
        this, [this, forward] { focusNextPrevChild(forward); }, Qt::QueuedConnection);
}

} // namespace orvandel
