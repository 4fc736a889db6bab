#include "ui/kit/DiscPicture.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace orvandel {

namespace {

// A disc is a ring: its hole is left out of the path so the band shows
// through it, as it would through a real disc.
QPainterPath discShape(QPointF centre, qreal radius, qreal holeRadius)
{
    QPainterPath shape;
    shape.setFillRule(Qt::OddEvenFill);
    shape.addEllipse(centre, radius, radius);
    shape.addEllipse(centre, holeRadius, holeRadius);
    return shape;
}

void drawDisc(QPainter& painter, QPointF centre, qreal radius, qreal sheenAngle)
{
    const qreal hole = radius * 0.13;
    const qreal hub = radius * 0.34;

    // Soft shadow below and to the right.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawPath(discShape(centre + QPointF(1.5, 2.5), radius, hole));

    QRadialGradient silver(centre, radius, centre - QPointF(radius * 0.3, radius * 0.3));
    silver.setColorAt(0.0, QColor(250, 251, 253));
    silver.setColorAt(0.7, QColor(214, 220, 228));
    silver.setColorAt(1.0, QColor(176, 184, 196));
    painter.setBrush(silver);
    painter.drawPath(discShape(centre, radius, hole));

    // The rainbow a data surface throws back, strongest on two opposite arcs.
    QConicalGradient sheen(centre, sheenAngle);
    const QColor clear(255, 255, 255, 0);
    sheen.setColorAt(0.00, clear);
    sheen.setColorAt(0.08, QColor(255, 120, 160, 90));
    sheen.setColorAt(0.14, QColor(255, 220, 110, 90));
    sheen.setColorAt(0.20, QColor(110, 220, 170, 90));
    sheen.setColorAt(0.26, QColor(100, 160, 255, 90));
    sheen.setColorAt(0.34, clear);
    sheen.setColorAt(0.50, clear);
    sheen.setColorAt(0.58, QColor(255, 120, 160, 70));
    sheen.setColorAt(0.64, QColor(255, 220, 110, 70));
    sheen.setColorAt(0.70, QColor(110, 220, 170, 70));
    sheen.setColorAt(0.76, QColor(100, 160, 255, 70));
    sheen.setColorAt(0.84, clear);
    sheen.setColorAt(1.00, clear);
    painter.setBrush(sheen);
    painter.drawPath(discShape(centre, radius, hub));

    // Faint grooves across the data area.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(120, 130, 150, 40), 0.6));
    for (qreal groove = hub + 3.0; groove < radius - 1.5; groove += 3.5)
        painter.drawEllipse(centre, groove, groove);

    // The clear hub ring and the rims.
    painter.setPen(QPen(QColor(150, 160, 175), 0.8));
    painter.setBrush(QColor(235, 240, 246, 150));
    painter.drawPath(discShape(centre, hub, hole));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(120, 128, 142), 1.0));
    painter.drawEllipse(centre, radius - 0.5, radius - 0.5);
}

} // namespace

QPixmap drawDiscPicture(QSize size, qreal devicePixelRatio)
{
    QPixmap picture(QSize(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                          static_cast<int>(std::ceil(size.height() * devicePixelRatio))));
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);

    const qreal width = size.width();
    const qreal height = size.height();

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient band(0, 0, 0, height);
    band.setColorAt(0.0, QColor(22, 34, 74));
    band.setColorAt(0.55, QColor(34, 86, 132));
    band.setColorAt(1.0, QColor(58, 140, 160));
    painter.fillRect(QRectF(0, 0, width, height), band);

    // A thin light edge where the band meets the text.
    painter.fillRect(QRectF(width - 2, 0, 2, height), QColor(255, 255, 255, 110));

    // The discs sit in the lower two thirds: the box hides the top of the band.
    const qreal radius = width * 0.36;
    drawDisc(painter, QPointF(width * 0.42, height * 0.52), radius, 30);
    drawDisc(painter, QPointF(width * 0.56, height * 0.74), radius, 60);
    return picture;
}

} // namespace orvandel
