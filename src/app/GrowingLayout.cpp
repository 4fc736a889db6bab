/*
 * Keeps absolutely placed controls in step with the size of their container. grownPlace works out
 * one control's rectangle from its design place and the container's extra room. GrowingLayout
 * records each control's geometry when it is added and re-applies grownPlace to all of them on
 * every resize event of the container.
 */
#include "app/GrowingLayout.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace orvandel {

QRect grownPlace(QRect designPlace, Growths growth, QSize extra)
{
    // Example: a design place of (10,10) 100x50 with Wider|FollowBottom and extra (30,20) becomes
    // (10,30) 130x50.
    const int dx = std::max(0, extra.width());
    const int dy = std::max(0, extra.height());
    QRect place = designPlace;
    if (growth & Growth::FollowRight)
        place.translate(dx, 0);
    if (growth & Growth::FollowBottom)
        place.translate(0, dy);
    if (growth & Growth::Wider)
        place.setWidth(place.width() + dx);
    if (growth & Growth::Taller)
        place.setHeight(place.height() + dy);
    return place;
}

GrowingLayout::GrowingLayout(QWidget* container, QSize designSize)
    : QObject(container), m_container(container), m_designSize(designSize)
{
    // The layout is a child of the container, so both go together, and it sees the container's
    // events before the container does.
    container->installEventFilter(this);
}

void GrowingLayout::add(QWidget* control, Growths growth)
{
    m_entries.push_back({control, control->geometry(), growth});
    // Applying at once places a control correctly even when it is added after the container has
    // already grown.
    apply();
}

bool GrowingLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container && event->type() == QEvent::Resize)
        apply();
    // Passing the event on means the resize still reaches the container itself.
    return QObject::eventFilter(watched, event);
}

void GrowingLayout::apply()
{
    const QSize extra = m_container->size() - m_designSize;
    for (const Entry& entry : m_entries) {
        // QPointer turns a deleted control into null, which is skipped here.
        if (entry.control)
            entry.control->setGeometry(grownPlace(entry.designPlace, entry.growth, extra));
    }
}

} // namespace orvandel
