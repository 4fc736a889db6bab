#include "ui/kit/StatusLine.h"

#include <QAccessible>
#include <QPainter>
#include <QTextLayout>

#include <vector>

namespace orvandel {

namespace {

// Smaller than the window's smallest text would be hard to read; a message
// that does not fit at this size wraps or is cut instead.
constexpr qreal kSmallestPointSize = 8.25;
constexpr qreal kPointSizeStep = 0.75;

// Where each line of the message starts when it is broken into lines at
// most width pixels wide: at word boundaries where it can, inside a word (a
// long path) where it must.
std::vector<qsizetype> lineStarts(const QString& message, const QFont& font, qreal width)
{
    QString text = message;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
}

// The lines of the message, the first count - 1 as they were broken and the
// last holding all the rest.
QStringList linesOf(const QString& message, const std::vector<qsizetype>& starts, std::size_t count)
{
    QStringList lines;
    for (std::size_t i = 0; i < starts.size() && i < count; ++i) {
        const bool last = i + 1 == count || i + 1 == starts.size();
        const qsizetype end = last ? message.size() : starts[i + 1];
        lines << message.mid(starts[i], end - starts[i]).trimmed();
    }
    return lines;
}

} // namespace

StatusLine::StatusLine(const QString& emptyTip, QWidget* parent) : QLabel(parent), m_emptyTip(emptyTip)
{
    setTextFormat(Qt::PlainText);
    clear();
}

void StatusLine::setText(const QString& message)
{
    QLabel::setText(message);
    const QString tip = message.isEmpty() ? m_emptyTip : message;
    setToolTip(tip);
    // A screen reader hears the line's name ("Status") and then its message.
    setAccessibleDescription(tip);
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

StatusLine::Fit StatusLine::fit() const
{
    const QString message = text();
    const QRect area = contentsRect();
    if (message.isEmpty() || area.width() <= 0)
        return {font(), {}};
    // Fewer lines first, each at the largest size that holds the message:
    // one line in a smaller font reads better than two in the larger one.
    QFont smallest = font();
    smallest.setPointSizeF(std::min(kSmallestPointSize, font().pointSizeF()));
    const int lineRoom = std::max(1, area.height() / QFontMetrics(smallest).lineSpacing());
    for (int lineCount = 1; lineCount <= lineRoom; ++lineCount) {
        for (qreal size = font().pointSizeF(); size >= smallest.pointSizeF() - 0.01; size -= kPointSizeStep) {
            QFont candidate = font();
            candidate.setPointSizeF(size);
            if (QFontMetrics(candidate).lineSpacing() * lineCount > area.height() && lineCount > 1)
                continue;
            const std::vector<qsizetype> starts = lineStarts(message, candidate, area.width());
            if (starts.size() <= static_cast<std::size_t>(lineCount))
                return {candidate, linesOf(message, starts, starts.size())};
        }
    }
    // The last resort: as many lines as there is room for, the last one cut.
    QStringList lines = linesOf(message, lineStarts(message, smallest, area.width()), lineRoom);
    QString& last = lines.back();
    last.replace(QLatin1Char('\n'), QLatin1Char(' '));
    last = QFontMetrics(smallest).elidedText(last, Qt::ElideRight, area.width());
    return {smallest, lines};
}

QString StatusLine::shownText() const
{
    return fit().lines.join(QLatin1Char('\n'));
}

QFont StatusLine::shownFont() const
{
    return fit().font;
}

void StatusLine::paintEvent(QPaintEvent*)
{
    const Fit shown = fit();
    if (shown.lines.isEmpty())
        return;
    const QRect area = contentsRect();
    const QFontMetrics metrics(shown.font);
    const int blockHeight = metrics.lineSpacing() * static_cast<int>(shown.lines.size());
    QPainter painter(this);
    painter.setFont(shown.font);
    painter.setPen(palette().color(foregroundRole()));
    int top = area.top() + (area.height() - blockHeight) / 2;
    for (const QString& line : shown.lines) {
        painter.drawText(QRect(area.left(), top, area.width(), metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        top += metrics.lineSpacing();
    }
}

} // namespace orvandel
