#pragma once

#include "ui/models/ImageList.h"

#include <QHash>
#include <QIcon>
#include <QTreeWidget>

namespace orvandel {

// The catalogue tree: a tree widget whose nodes carry a unique text key, a
// free text tag and an image number (and optionally another image while
// expanded). Lookup by key is a hash lookup.
class DiskTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit DiskTree(QWidget* parent = nullptr);

    // Adds a node as the last child of parent, or as the last root when parent
    // is null. Returns null, adding nothing, when the key is already taken.
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& key, const QString& text, int image,
                             int expandedImage = 0);
    // Creates a node that belongs to no parent yet and registers its key; the
    // caller hangs it into the tree (building a subtree detached and adding
    // it in one step is far cheaper than adding nodes one by one to a live
    // tree). Returns null when the key is already taken.
    QTreeWidgetItem* createNode(const QString& key, const QString& text, int image, int expandedImage = 0);
    // Makes room for this many more nodes, so that registering a folder's
    // nodes does not hash every key again each time the table grows.
    void reserveNodes(qsizetype more) { m_nodes.reserve(m_nodes.size() + more); }
    // The node with this key, or null.
    QTreeWidgetItem* node(const QString& key) const { return m_nodes.value(key); }
    bool contains(const QString& key) const { return m_nodes.contains(key); }
    // Removes a node with all its descendants.
    void removeNode(QTreeWidgetItem* item);
    void clearNodes();
    // Removes every descendant of node, leaving node itself collapsed.
    void removeChildren(QTreeWidgetItem* node);

    // Scrolls until item's row is in view with the start of its name on
    // screen, however deep it lies.
    void showNode(QTreeWidgetItem* item);
    int nodeCount() const { return static_cast<int>(m_nodes.size()); }

    // The node the pointer or a reveal marked last, or null; one removed
    // since (or made after a new generation started) reads as null.
    QTreeWidgetItem* markedNode() const;
    // Whether any node was marked since the tree was made.
    bool hasMarkedNode() const { return m_mark.set; }
    void markNode(QTreeWidgetItem* item);
    // Nodes from now on never pass for one marked before, even when they
    // carry its key. Emptying the tree starts a new generation too.
    void startGeneration() { ++m_generation; }

    static QString key(const QTreeWidgetItem* item);
    static QString tag(const QTreeWidgetItem* item);
    static void setTag(QTreeWidgetItem* item, const QString& tag);
    // A number the owner keeps beside a node (the position of its row in the
    // owner's own list); -1 when none was set.
    static int entryIndex(const QTreeWidgetItem* item);
    static void setEntryIndex(QTreeWidgetItem* item, int index);

Q_SIGNALS:
    // The context menu key or Shift+F10 asked for the commands of the current
    // node; position is where a menu for it goes, in the viewport's
    // coordinates. Right clicks do not raise it.
    void menuKeyPressed(QTreeWidgetItem* node, QPoint position);
    // Return, Enter, Right or Space on a disk whose tree is not loaded asked
    // for it, as a click on it does.
    void diskOpenRequested(QTreeWidgetItem* disk);
    // A key moved the current node; programmatic moves do not raise it, so
    // that a result revealed in the tree keeps the result's own texts.
    void currentMovedByKey(QTreeWidgetItem* node);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void requestKeyboardMenu();
    static bool opensADisk(const QKeyEvent* event);
    void forgetKeys(QTreeWidgetItem* item);
    void showImageFor(QTreeWidgetItem* item, bool expanded);

    // The marked node is remembered by key and generation, not by pointer:
    // a removed node's memory may hold another node by now.
    struct Mark {
        QString key;
        quint64 generation = 0;
        bool set = false;
    };

    class NodeDelegate;
    NodeDelegate* m_delegate = nullptr;
    QHash<QString, QTreeWidgetItem*> m_nodes;
    Mark m_mark;
    quint64 m_generation = 1;
    QIcon m_icons[kLastImage + 1];
};

} // namespace orvandel
