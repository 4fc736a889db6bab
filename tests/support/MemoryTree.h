#pragma once

#include "core/tree/TreeSource.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace orvandel::testing {

// A tree held in plain arrays, for walking without widgets. Nodes are
// numbered in the order they were added.
class MemoryTree : public TreeSource {
public:
    // One line per node, depth-first; each leading space is one level, e.g.
    // {"Disk A", " Music", "  a.mp3", " Docs", "Disk B"}.
    static MemoryTree fromOutline(const QStringList& lines);

    int addNode(int parent, const QString& text); // parent -1 adds a root
    // Selects the first node with this text; an unknown text selects none.
    void select(const QString& text);

    bool hasNodes() const override { return !m_nodes.empty(); }
    Node firstNode() const override { return handle(m_nodes.empty() ? -1 : 0); }
    Node selectedNode() const override { return handle(m_selected); }
    QString text(Node node) const override { return entry(node).text; }
    Node firstChild(Node node) const override { return handle(entry(node).firstChild); }
    Node nextSibling(Node node) const override { return handle(entry(node).nextSibling); }

private:
    struct Entry {
        QString text;
        int firstChild = -1;
        int lastChild = -1;
        int nextSibling = -1;
    };

    Node handle(int index) const { return index < 0 ? nullptr : &m_nodes[static_cast<size_t>(index)]; }
    static const Entry& entry(Node node) { return *static_cast<const Entry*>(node); }

    std::vector<Entry> m_nodes;
    int m_lastRoot = -1;
    int m_selected = -1;
};

} // namespace orvandel::testing
