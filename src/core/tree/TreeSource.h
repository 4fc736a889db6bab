#pragma once

#include <QString>

namespace orvandel {

// Read access to a tree of text nodes, as the tree printer walks it. Nodes are
// opaque handles owned by the tree; a null handle means "no node". The tree
// must not change while a handle is in use.
//
// The printer walks depth first and keeps only the nodes on the way from the
// start node to the line it prints, so a tree may read its nodes as the walk
// reaches them: once asked for a node's first child or next sibling, it may
// let go of every node below that node.
class TreeSource {
public:
    using Node = const void*;

    virtual ~TreeSource() = default;

    virtual bool hasNodes() const = 0;
    // The first root, or null for an empty tree.
    virtual Node firstNode() const = 0;
    // The node the user has selected, or null.
    virtual Node selectedNode() const = 0;

    virtual QString text(Node node) const = 0;
    virtual Node firstChild(Node node) const = 0;
    // The node after this one under the same parent (for a root, the next
    // root), or null. Asking for the siblings of one parent in order must cost
    // constant time per call, so that a run of many thousands stays linear.
    virtual Node nextSibling(Node node) const = 0;
};

} // namespace orvandel
