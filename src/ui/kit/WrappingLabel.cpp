/*
 * Lays plain text out in lines that break at a word boundary or inside a word, and keeps such a
 * label in a scroll area at the viewport's width. heightForWidth and paintEvent both go through
 * layOut, so the measured height matches the painted lines. The scroll area settles its widget's
 * size on the viewport's layout requests and resizes, asking heightForWidth for the height.
 */
#include "ui/kit/WrappingLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

#include <cmath>

namespace orvandel {

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

qreal WrappingLabel::layOut(QTextLayout& layout, qreal width) const {
    // The information texts end their lines with a carriage return and a
    // line feed; a text layout breaks only at a line separator.
    QString shown = text();
    // The pair is replaced first so that one line end gives one separator; replacing the lone
    // characters first would turn it into two separators and an empty line.
    shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    shown.replace(QLatin1Char('\r'), QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of zero or less, as when the margins are wider than the label, is raised to one
        // pixel so each line still has a positive width.
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

int WrappingLabel::heightForWidth(int width) const {
    if (text().isEmpty())
        return 0;
    const QMargins margins = contentsMargins();
    QTextLayout layout;
    // The height is rounded up, 37.2 pixels giving 38, so the last line is not cut off.
    return static_cast<int>(std::ceil(layOut(layout, width - margins.left() - margins.right()))) +
           margins.top() + margins.bottom();
}

QSize WrappingLabel::sizeHint() const {
    return {width(), heightForWidth(width())};
}

QSize WrappingLabel::minimumSizeHint() const {
    // No minimum, so the scroll area may make the label as narrow as its viewport.
    return {0, 0};
}

void WrappingLabel::paintEvent(QPaintEvent*) {
    if (text().isEmpty())
        return;
    const QRect area = contentsRect();
    QTextLayout layout;
    layOut(layout, area.width());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, area.topLeft());
}

bool LabelScrollArea::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        fitWidget();
    return QScrollArea::viewportEvent(event);
}

void LabelScrollArea::fitWidget() {
    QWidget* shown = widget();
    if (!shown)
        return;
    // As wide as the visible part, as tall as its text needs at that width;
    // the vertical scroll bar follows the widget's size.
    const int width = viewport()->width();
    // A short text still fills the viewport's height.
    const QSize fitted(width, std::max(viewport()->height(), shown->heightForWidth(width)));
    if (shown->size() != fitted)
        shown->resize(fitted);
}

} // namespace orvandel
