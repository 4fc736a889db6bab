#include "ui/kit/WhenExposed.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace orvandel {

namespace {

// Waits on the platform window for its first expose. The widget draws itself
// while that event is handled; the work is queued behind it.
class ExposeWait : public QObject {
public:
    ExposeWait(QWidget& window, std::function<void()> work)
        : QObject(window.windowHandle()), m_window(&window), m_work(std::move(work))
    {
        window.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            if (m_window)
                QTimer::singleShot(0, m_window, std::move(m_work));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_work;
};

} // namespace

void runWhenExposed(QWidget& window, std::function<void()> work)
{
    QWindow* handle = window.windowHandle();
    if ((handle && handle->isExposed()) || window.isMinimized() || !window.isVisible() || !handle) {
        QTimer::singleShot(0, &window, std::move(work));
        return;
    }
    new ExposeWait(window, std::move(work));
}

} // namespace orvandel
