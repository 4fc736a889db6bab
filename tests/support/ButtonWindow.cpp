#include "support/ButtonWindow.h"

#include "support/Eventually.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace orvandel::testing {

namespace {

TAVXpButton* placeButton(QWidget& window, const char* name, QRect geometry)
{
    auto* button = new TAVXpButton(&window);
    button->setObjectName(QLatin1String(name));
    button->setCaption(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

} // namespace

ButtonWindow::ButtonWindow() : m_window(std::make_unique<QWidget>())
{
    m_window->setGeometry(40, 40, 300, 120);
    m_first = placeButton(*m_window, "first", {10, 10, 65, 23});
    m_second = placeButton(*m_window, "second", {90, 10, 65, 23});
    m_third = placeButton(*m_window, "third", {170, 10, 65, 23});
    m_window->show();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get(), kPatienceMs))
        ADD_FAILURE_AT(__FILE__, __LINE__);
    // An activated window gives its first button the focus; start with none so each test sets its own.
    if (QWidget* focused = m_window->focusWidget())
        focused->clearFocus();
    // Start with the pointer away from every button. Both the cursor and Qt ignore a move to where they
    // think the pointer already is, and clicks of earlier tests moved only Qt's idea of it; going through
    // a neighbouring point makes both agree that the pointer rests here.
    movePointerTo(emptySpot() + QPoint(1, 1));
    movePointerTo(emptySpot());
}

QPoint ButtonWindow::centreOf(const TAVXpButton& button) const
{
    return button.geometry().center();
}

void ButtonWindow::press(Qt::MouseButton button, QPoint at)
{
    QTest::mousePress(m_window->windowHandle(), button, Qt::NoModifier, at);
}

void ButtonWindow::release(Qt::MouseButton button, QPoint at)
{
    QTest::mouseRelease(m_window->windowHandle(), button, Qt::NoModifier, at);
}

void ButtonWindow::click(Qt::MouseButton button, QPoint at)
{
    QTest::mouseClick(m_window->windowHandle(), button, Qt::NoModifier, at);
}

void ButtonWindow::doubleClick(Qt::MouseButton button, QPoint at)
{
    QTest::mouseDClick(m_window->windowHandle(), button, Qt::NoModifier, at);
}

void ButtonWindow::pressAsSecondClick(Qt::MouseButton button, QPoint at)
{
    // QTest moves its clock past the double-click time after every release; wind it back.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval - 10;
    press(button, at);
}

namespace {

// Notes when a move of the pointer to a point has reached the program.
class PointerArrival : public QObject {
public:
    explicit PointerArrival(QPoint global) : m_global(global) { qApp->installEventFilter(this); }
    ~PointerArrival() override { qApp->removeEventFilter(this); }

    bool arrived = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove &&
            static_cast<QMouseEvent*>(event)->globalPosition().toPoint() == m_global)
            arrived = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QPoint m_global;
};

} // namespace

void ButtonWindow::movePointerTo(QPoint at)
{
    const QPoint global = m_window->mapToGlobal(at);
    if (QCursor::pos() == global)
        return; // the cursor does not move, so nothing reaches the widgets
    PointerArrival arrival(global);
    QCursor::setPos(global);
    // The platform hands the move to the program later; the widgets have it
    // once it has arrived.
    eventually([&arrival] { return arrival.arrived; });
}

int pixelsOf(const QImage& image, QRgb color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == (color & 0xFFFFFFu))
                ++count;
    return count;
}

QFont crispFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

ButtonFace faceShown(const TAVXpButton& button)
{
    const QImage& surface = button.surface();
    if (surface.width() < 1 || surface.height() < 2) {
        ADD_FAILURE() << "the button has not painted its surface";
        return ButtonFace::Normal;
    }
    switch (surface.pixel(surface.width() / 2, 1) & 0xFFFFFFu) {
    case 0xD1CCC0u:
        return ButtonFace::Pressed;
    case 0xFFF0CFu:
        return ButtonFace::Hot;
    case 0xCEE7FBu:
        return ButtonFace::Focused;
    case 0xF5F4EAu:
        return ButtonFace::Disabled;
    default:
        return ButtonFace::Normal;
    }
}

EventLog::EventLog(TAVXpButton& button)
{
    const auto log = [this](const char* name) { return [this, name] { m_names << QLatin1String(name); }; };
    QObject::connect(&button, &TAVXpButton::Click, &m_receiver, log("Click"));
    QObject::connect(&button, &TAVXpButton::MouseDown, &m_receiver, log("MouseDown"));
    QObject::connect(&button, &TAVXpButton::MouseMove, &m_receiver, log("MouseMove"));
    QObject::connect(&button, &TAVXpButton::MouseUp, &m_receiver, log("MouseUp"));
    QObject::connect(&button, &TAVXpButton::KeyPress, &m_receiver, log("KeyPress"));
    QObject::connect(&button, &TAVXpButton::KeyDown, &m_receiver, log("KeyDown"));
    QObject::connect(&button, &TAVXpButton::KeyUp, &m_receiver, log("KeyUp"));
    QObject::connect(&button, &TAVXpButton::MouseOver, &m_receiver, log("MouseOver"));
    QObject::connect(&button, &TAVXpButton::MouseOut, &m_receiver, log("MouseOut"));
}

} // namespace orvandel::testing
