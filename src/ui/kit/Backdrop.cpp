#include "ui/kit/Backdrop.h"

#include "ui/kit/Twips.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

namespace orvandel {

namespace {

QPixmap paintPicture(QSize size, qreal ratio)
{
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    // A deep blue field behind the status line, the information panel and the
    // lists; light text stands on it. The footer strip stays white so the
    // blue footer caption reads.
    // The strip keeps its height at the bottom of a larger window.
    const int footerTop = size.height() - twips(9000 - 8760);
    QLinearGradient field(0, 0, size.width(), footerTop);
    field.setColorAt(0.0, QColor(18, 32, 66));
    field.setColorAt(1.0, QColor(40, 78, 128));
    painter.fillRect(QRect(0, 0, size.width(), footerTop), field);

    // Faint concentric rings, like the grooves of a disk, under the panel.
    const QPointF centre(size.width() * 0.78, twips(2000));
    for (int ring = 0; ring < 7; ++ring) {
        painter.setPen(QPen(QColor(255, 255, 255, 14 + ring * 3), 1.5));
        const qreal radius = 40 + ring * 26;
        painter.drawEllipse(centre, radius, radius);
    }
    QRadialGradient glow(centre, 220);
    glow.setColorAt(0.0, QColor(120, 170, 230, 60));
    glow.setColorAt(1.0, QColor(120, 170, 230, 0));
    painter.fillRect(QRect(0, 0, size.width(), footerTop), glow);
    return picture;
}

} // namespace

Backdrop::Backdrop(QSize designSize, QWidget* parent) : QWidget(parent), m_designSize(designSize)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Backdrop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_picture = paintPicture(size(), devicePixelRatioF());
}

void Backdrop::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawPixmap(0, 0, m_picture);
}

} // namespace orvandel
