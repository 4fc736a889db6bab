/*
 * A timer calls look at a fixed interval, and look compares the data version read now with the one
 * recorded by markSeen. Unreadable versions report nothing.
 */
#include "ui/models/CatalogueChangeWatch.h"

#include <QTimer>

namespace orvandel {

CatalogueChangeWatch::CatalogueChangeWatch(std::function<std::optional<std::int64_t>()> readVersion,
                                           std::function<bool()> mayReport, int intervalMs, QObject* parent)
    : QObject(parent), m_readVersion(std::move(readVersion)), m_mayReport(std::move(mayReport)),
      m_timer(new QTimer(this))
{
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &CatalogueChangeWatch::look);
    m_timer->start();
}

void CatalogueChangeWatch::markSeen()
{
    m_seen = m_readVersion();
}

void CatalogueChangeWatch::look()
{
    // When the window cannot report, the seen version stays unchanged, so a later look still
    // reports the change.
    if (!m_timer->isActive() || !m_mayReport())
        return;
    const std::optional<std::int64_t> now = m_readVersion();
    if (now && now != m_seen)
        emit changed();
}

void CatalogueChangeWatch::stop()
{
    m_timer->stop();
}

} // namespace orvandel
