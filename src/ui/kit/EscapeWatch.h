#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include <atomic>

namespace orvandel {

// Notes an Escape pressed anywhere in the program while it lives. A long
// operation disables the window, whose widgets then drop key presses, so
// the press is caught on its way to them: the operation asks pressed()
// between its steps and stops.
class EscapeWatch : public QObject {
public:
    EscapeWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~EscapeWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    EscapeWatch(const EscapeWatch&) = delete;
    EscapeWatch& operator=(const EscapeWatch&) = delete;

    // May be asked from any thread.
    bool pressed() const { return m_pressed.load(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_pressed = true;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::atomic<bool> m_pressed{false};
};

} // namespace orvandel
