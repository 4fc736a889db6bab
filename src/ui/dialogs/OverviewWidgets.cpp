/*
 * Provides two painted widgets for the overview window. KindBars draws one row per file kind, each
 * bar scaled against the largest kind's bytes. TreemapView squarifies the children of the open
 * folder, plus one level of their children when a folder box is large enough, into m_boxes.
 * Painting walks m_boxes forward and hit-testing walks it backward, both relying on outer boxes
 * coming before inner ones. The layout is rebuilt on setTree, openFolder and every resize, and
 * mouse and key events update the hovered box or the open folder and emit signals.
 */
#include "ui/dialogs/OverviewWidgets.h"

#include "core/text/SizeText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace orvandel {

namespace {

// The kind's enum value indexes the table directly, so the table's order matches the FileKind
// order.
QColor kindColour(FileKind kind)
{
    static const QColor colours[] = {QColor(0xd9, 0x5f, 0x5f), QColor(0x5f, 0x9e, 0xd9), QColor(0x6c, 0xbf, 0x6c),
                                     QColor(0xe0, 0xb0, 0x4a), QColor(0x9b, 0x7f, 0xd1), QColor(0x4a, 0xb8, 0xb0),
                                     QColor(0xa0, 0xa0, 0xa0)};
    return colours[static_cast<int>(kind)];
}

// A box smaller than this (in pixels a side) is drawn but not labelled or split.
constexpr double kLabelled = 28.0;
// A folder box must be at least this wide, and this plus a header high, before its own children
// are drawn inside it.
constexpr double kSplit = 40.0;

} // namespace

KindBars::KindBars(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kindBars"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KindBars::setTotals(const OverviewTotals& totals)
{
    m_kinds = totals.kinds;
    update();
}

QSize KindBars::sizeHint() const
{
    const int line = fontMetrics().height() + 4;
    // Each row is the font height plus 4 pixels, and there are 2 pixels above the first row and
    // below the last.
    return {400, line * kFileKindCount + 4};
}

void KindBars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height() + 4;
    int nameWidth = 0;
    for (int k = 0; k < kFileKindCount; ++k)
        nameWidth = std::max(nameWidth, metrics.horizontalAdvance(fileKindName(static_cast<FileKind>(k))));
    nameWidth += 8;
    // The text column's width comes from a sample string, so bars of every row start and end at
    // the same x.
    const int textWidth = metrics.horizontalAdvance(tr("1,023.99 MB in 999,999 files")) + 8;
    // The bars get whatever width the names and text leave, but never less than 20 pixels.
    const int barSpace = std::max(20, width() - nameWidth - textWidth);
    // Starting at 1 keeps the division below defined when every kind has 0 bytes.
    std::int64_t largest = 1;
    for (const KindTotal& kind : m_kinds)
        largest = std::max(largest, kind.bytes);
    for (int k = 0; k < kFileKindCount; ++k) {
        const KindTotal& kind = m_kinds[static_cast<std::size_t>(k)];
        const int top = 2 + k * line;
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(0, top, nameWidth, line), Qt::AlignVCenter | Qt::AlignLeft,
                         fileKindName(static_cast<FileKind>(k)));
        const double share = static_cast<double>(kind.bytes) / static_cast<double>(largest);
        // The length is proportional to the largest kind. For example, with 250 of 1000 bytes and
        // 200 pixels of bar space, the bar is 50 pixels. A kind with any bytes gets at least 1
        // pixel; an empty kind gets none.
        const QRectF bar(nameWidth, top + 2, std::max(kind.bytes > 0 ? 1.0 : 0.0, share * barSpace), line - 4);
        painter.fillRect(bar, kindColour(static_cast<FileKind>(k)));
        const QString text =
            tr("%1 in %2 %3")
                .arg(totalSizeText(kind.bytes), QLocale().toString(kind.files),
                     kind.files == 1 ? tr("file") : tr("files"));
        // The text starts 6 pixels after the bar's end, so it follows a short bar instead of
        // sitting in a fixed column.
        painter.drawText(QRect(static_cast<int>(bar.right()) + 6, top, textWidth + barSpace, line),
                         Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

TreemapView::TreemapView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("treemap"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TreemapView::setTree(const OverviewTree* tree)
{
    // Node 0 is treated as the root; the view opens there and forgets any hover from the previous
    // tree.
    m_tree = tree;
    m_folder = 0;
    m_hovered = -1;
    layOut();
    update();
}

void TreemapView::openFolder(int node)
{
    // An index out of range, or one that names a file, is ignored, and then no signal is emitted.
    if (!m_tree || node < 0 || node >= m_tree->size() || !m_tree->node(node).folder)
        return;
    m_folder = node;
    m_hovered = -1;
    layOut();
    update();
    // The signal is emitted after the layout changes, so a receiver sees the new boxes.
    Q_EMIT folderOpened(node);
}

void TreemapView::goUp()
{
    // Nothing happens at the root, since only a folder below node 0 has a parent to open.
    if (m_tree && m_folder > 0)
        openFolder(m_tree->node(m_folder).parent);
}

void TreemapView::layOut()
{
    m_boxes.clear();
    if (!m_tree)
        return;
    // Lays out a parent's children by their byte sizes in bounds and returns the boxes that are at
    // least 1 pixel on each side, each tagged with the given depth.
    const auto place = [this](int parent, const QRectF& bounds, int depth) {
        const std::vector<int>& children = m_tree->node(parent).children;
        std::vector<double> sizes;
        sizes.reserve(children.size());
        for (const int child : children)
            sizes.push_back(static_cast<double>(m_tree->node(child).bytes));
        const std::vector<QRectF> rects = squarify(sizes, bounds);
        std::vector<Box> placed;
        for (std::size_t i = 0; i < children.size(); ++i) {
            // Boxes below a pixel say nothing and cost painting time.
            if (rects[i].width() < 1.0 || rects[i].height() < 1.0)
                continue;
            placed.push_back({children[i], rects[i], depth});
        }
        return placed;
    };
    // The 1-pixel inset keeps the outer boxes' frames inside the widget.
    const QRectF all = QRectF(rect()).adjusted(1, 1, -1, -1);
    const std::vector<Box> outer = place(m_folder, all, 0);
    // The header is the strip at the top of a folder box where its name is drawn, kept clear of
    // the inner boxes.
    const double header = fontMetrics().height() + 2;
    for (const Box& box : outer) {
        m_boxes.push_back(box);
        const OverviewTree::Node& node = m_tree->node(box.node);
        // With a font height of 14 the header is 16, so a folder box needs at least 40 by 56
        // pixels to be split. Each inner box follows its folder immediately in m_boxes.
        if (node.folder && box.rect.width() >= kSplit && box.rect.height() >= kSplit + header) {
            const QRectF inner = box.rect.adjusted(2, header, -2, -2);
            for (const Box& child : place(box.node, inner, 1))
                m_boxes.push_back(child);
        }
    }
}

int TreemapView::nodeAt(QPointF position) const
{
    // Inner boxes follow their folder, so the last hit is the innermost.
    for (auto it = m_boxes.rbegin(); it != m_boxes.rend(); ++it) {
        // Walking backward finds an inner box before the folder box that contains it.
        if (it->rect.contains(position))
            return it->node;
    }
    return -1;
}

// Returns the first box for the node, or a null rectangle when the layout left it out.
QRectF TreemapView::boxOf(int node) const
{
    for (const Box& box : m_boxes) {
        if (box.node == node)
            return box.rect;
    }
    return {};
}

void TreemapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (!m_tree)
        return;
    const QFontMetrics metrics = fontMetrics();
    for (const Box& box : m_boxes) {
        const OverviewTree::Node& node = m_tree->node(box.node);
        // Files take their kind's colour from their name; folders share one fixed colour.
        QColor fill = node.folder ? QColor(0xdd, 0xe4, 0xee) : kindColour(fileKindOf(node.name));
        // Inner boxes are lightened so they stand apart from their folder. The hovered box is
        // darkened after that, so it shows at either depth.
        if (box.depth == 1)
            fill = fill.lighter(115);
        if (box.node == m_hovered)
            fill = fill.darker(120);
        painter.fillRect(box.rect, fill);
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 0));
        painter.drawRect(box.rect);
        // A name is drawn only when the box is at least kLabelled wide and one line high, and it
        // is cut with an ellipsis to fit.
        if (box.rect.width() >= kLabelled && box.rect.height() >= metrics.height()) {
            painter.setPen(Qt::black);
            const QRectF text = box.rect.adjusted(3, 1, -3, -1);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignTop,
                             metrics.elidedText(node.name, Qt::ElideRight, static_cast<int>(text.width())));
        }
    }
}

void TreemapView::resizeEvent(QResizeEvent*)
{
    // The boxes depend on the widget's size, so they must be recomputed whenever it changes.
    layOut();
}

void TreemapView::mouseMoveEvent(QMouseEvent* event)
{
    const int node = nodeAt(event->position());
    // Staying within the same box, or over no box as before, changes nothing and emits nothing.
    if (node == m_hovered)
        return;
    m_hovered = node;
    update();
    QString text;
    if (node >= 0) {
        const OverviewTree::Node& hovered = m_tree->node(node);
        // Moving off every box leaves the text empty, which clears both the tooltip and the
        // receivers of hovered.
        text = QStringLiteral("%1  %2").arg(hovered.name, totalSizeText(hovered.bytes));
    }
    setToolTip(text);
    Q_EMIT hovered(text);
}

void TreemapView::mousePressEvent(QMouseEvent* event)
{
    // A right click goes up from anywhere, even outside the boxes; other buttons besides left are
    // ignored.
    if (event->button() == Qt::RightButton) {
        goUp();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    int node = nodeAt(event->position());
    if (node < 0)
        return;
    const OverviewTree::Node& clicked = m_tree->node(node);
    if (clicked.folder) {
        openFolder(node);
        return;
    }
    // Only a file reaches fileClicked, with its full path.
    Q_EMIT fileClicked(clicked.fullPath);
}

void TreemapView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace) {
        goUp();
        return;
    }
    // Keys other than Backspace go to QWidget's handling.
    QWidget::keyPressEvent(event);
}

void TreemapView::leaveEvent(QEvent*)
{
    // Leaving the widget clears the highlight and sends an empty text, but only if a box was
    // highlighted.
    if (m_hovered >= 0) {
        m_hovered = -1;
        update();
        Q_EMIT hovered(QString());
    }
}

} // namespace orvandel
