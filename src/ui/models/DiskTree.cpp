#include "ui/models/DiskTree.h"

#include "ui/models/ImageList.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace orvandel {

namespace {
enum Role : int {
    KeyRole = Qt::UserRole,
    TagRole,
    ImagesRole, // the image in the low byte, the image when expanded above it (0: none)
    EntryIndexRole,
};
}

// The one column is sized to its contents: each time a folder is opened the
// header measures a thousand rows, and measures them again once the
// column's new width is known. Laying out a name is what costs, and a row's
// size follows from its name and image alone (for one font and image size),
// so each is measured once.
class DiskTree::NodeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant decoration = index.data(Qt::DecorationRole);
        const qint64 icon = decoration.canConvert<QIcon>() ? decoration.value<QIcon>().cacheKey() : 0;
        if (option.font != m_font || option.decorationSize != m_decorationSize ||
            option.direction != m_direction) {
            m_sizes.clear();
            m_font = option.font;
            m_decorationSize = option.decorationSize;
            m_direction = option.direction;
        }
        const Measured key{index.data(Qt::DisplayRole).toString(), icon};
        const auto known = m_sizes.constFind(key);
        if (known != m_sizes.constEnd())
            return *known;
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        m_sizes.insert(key, size);
        return size;
    }

    // Measures kept are only worth the rows they may be asked for again.
    void forget() { m_sizes.clear(); }

private:
    struct Measured {
        QString text;
        qint64 icon = 0;
        bool operator==(const Measured& other) const { return icon == other.icon && text == other.text; }
    };
    friend size_t qHash(const Measured& measured, size_t seed = 0) { return qHashMulti(seed, measured.text, measured.icon); }

    mutable QHash<Measured, QSize> m_sizes;
    mutable QFont m_font;
    mutable QSize m_decorationSize;
    mutable Qt::LayoutDirection m_direction = Qt::LeftToRight;
};

DiskTree::DiskTree(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
    // Deep or long names widen the one column instead of being cut to an
    // ellipsis; the tree scrolls sideways to reach them. The header sizes
    // the column from the rows on screen (and a bounded number more), so
    // this costs nothing with a hundred thousand nodes.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    // Uniform rows keep scrolling and expanding cheap with a hundred thousand nodes.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_delegate = new NodeDelegate(this);
    setItemDelegate(m_delegate);
    for (int image = 1; image <= kLastImage; ++image)
        m_icons[image] = imageListIcon(image);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { showImageFor(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { showImageFor(item, false); });
}

QTreeWidgetItem* DiskTree::createNode(const QString& key, const QString& text, int image, int expandedImage)
{
    // One lookup both checks the key and reserves it.
    QTreeWidgetItem*& slot = m_nodes[key];
    if (slot)
        return nullptr;
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, KeyRole, key);
    item->setData(0, ImagesRole, image | expandedImage << 8);
    if (image > 0 && image <= kLastImage)
        item->setIcon(0, m_icons[image]);
    slot = item;
    return item;
}

QTreeWidgetItem* DiskTree::addNode(QTreeWidgetItem* parent, const QString& key, const QString& text, int image,
                                   int expandedImage)
{
    QTreeWidgetItem* item = createNode(key, text, image, expandedImage);
    if (!item)
        return nullptr;
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

void DiskTree::removeChildren(QTreeWidgetItem* node)
{
    if (!node || node->childCount() == 0)
        return;
    node->setExpanded(false);
    m_delegate->forget();
    // One removal for all children instead of one per child.
    const QList<QTreeWidgetItem*> children = node->takeChildren();
    for (QTreeWidgetItem* child : children) {
        forgetKeys(child);
        delete child;
    }
}

void DiskTree::removeNode(QTreeWidgetItem* item)
{
    if (!item)
        return;
    forgetKeys(item);
    delete item;
}

void DiskTree::clearNodes()
{
    m_nodes.clear();
    m_delegate->forget();
    clear();
    startGeneration();
}

QTreeWidgetItem* DiskTree::markedNode() const
{
    if (!m_mark.set || m_mark.generation != m_generation)
        return nullptr;
    return node(m_mark.key);
}

void DiskTree::markNode(QTreeWidgetItem* item)
{
    m_mark = {key(item), m_generation, item != nullptr};
}

void DiskTree::forgetKeys(QTreeWidgetItem* item)
{
    // Iterative, so that a deep or wide subtree cannot exhaust the stack.
    QList<QTreeWidgetItem*> pending{item};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* current = pending.takeLast();
        m_nodes.remove(key(current));
        for (int i = 0; i < current->childCount(); ++i)
            pending.append(current->child(i));
    }
}

void DiskTree::showImageFor(QTreeWidgetItem* item, bool expanded)
{
    const int images = item->data(0, ImagesRole).toInt();
    const int expandedImage = images >> 8;
    if (expandedImage == 0)
        return;
    const int image = expanded ? expandedImage : images & 0xff;
    if (image > 0 && image <= kLastImage)
        item->setIcon(0, m_icons[image]);
}

QString DiskTree::key(const QTreeWidgetItem* item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

QString DiskTree::tag(const QTreeWidgetItem* item)
{
    return item ? item->data(0, TagRole).toString() : QString();
}

void DiskTree::setTag(QTreeWidgetItem* item, const QString& tag)
{
    item->setData(0, TagRole, tag);
}

int DiskTree::entryIndex(const QTreeWidgetItem* item)
{
    const QVariant index = item ? item->data(0, EntryIndexRole) : QVariant();
    return index.isValid() ? index.toInt() : -1;
}

void DiskTree::setEntryIndex(QTreeWidgetItem* item, int index)
{
    item->setData(0, EntryIndexRole, index);
}

void DiskTree::showNode(QTreeWidgetItem* item)
{
    scrollToItem(item);
    // The one column is as wide as its widest row, and a view scrolls to a
    // column's start: a deep node's name would stay right of the visible
    // part and its row would read as blank. The column is sized for the rows
    // now shown first, so the scroll range reaches the node.
    executeDelayedItemsLayout();
    header()->resizeSections(QHeaderView::ResizeToContents);
    updateGeometries();
    const int start = visualItemRect(item).left() - indentation();
    if (start < 0 || start > viewport()->width() / 2)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + start);
}

void DiskTree::keyPressEvent(QKeyEvent* event)
{
    // Some platforms turn the menu key into a context menu event of their
    // own and others do not; either way the key reaches the tree, and once
    // the menu is up the second of the two goes to the menu instead.
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Menu || shiftF10) {
        event->accept();
        requestKeyboardMenu();
        return;
    }
    // A disk's nodes are only made when it is loaded, so it has nothing to
    // expand into until then: these keys load it instead.
    QTreeWidgetItem* before = currentItem();
    if (before && !before->parent() && before->childCount() == 0 && opensADisk(event)) {
        event->accept();
        Q_EMIT diskOpenRequested(before);
        return;
    }
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem* after = currentItem();
    if (after && after != before)
        Q_EMIT currentMovedByKey(after);
}

bool DiskTree::opensADisk(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right:
    case Qt::Key_Space:
        return true;
    default:
        return false;
    }
}

void DiskTree::contextMenuEvent(QContextMenuEvent* event)
{
    // Right clicks are handled with the press itself.
    if (event->reason() == QContextMenuEvent::Mouse) {
        QTreeWidget::contextMenuEvent(event);
        return;
    }
    event->accept();
    requestKeyboardMenu();
}

void DiskTree::requestKeyboardMenu()
{
    QTreeWidgetItem* node = currentItem();
    if (!node)
        return;
    scrollToItem(node);
    // Beside the node's name, where a right click on it would have put the menu.
    const QRect row = visualItemRect(node);
    Q_EMIT menuKeyPressed(node, QPoint(row.left() + row.height(), row.bottom()));
}

} // namespace orvandel
