#pragma once

#include "core/catalogue/Records.h"
#include "core/tree/TreeSource.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace orvandel {

// The tree the print commands print: the disk nodes as roots, and below one
// of them that disk's entries, read from the catalogue one folder at a time
// as the printer walks down to them. Only the folders on the way from the
// disk to the line being printed are held, so a disk of millions of entries
// prints in memory that follows its depth and the width of its folders, not
// its size.
//
// A folder's entries come in the order the window's tree lists them: by path
// without regard to letter case, in the order stored among paths equal but
// for case. A path met twice keeps its first row, as the tree keeps one node
// per key.
//
// Nodes are handed out for a depth-first walk and stay valid as such a walk
// uses them: asking for a node's first child or next sibling lets go of every
// node read below it. firstNode() starts a new walk.
class StreamedDiskTree final : public TreeSource {
public:
    // Fills rows with the entries stored directly in folder (an entry's ID;
    // 0: the top of the disk), in the order stored; false when they cannot
    // be read.
    using ReadFolder = std::function<bool(std::int64_t folder, std::vector<FolderEntry>& rows)>;

    // roots: the texts of the root nodes, in order; diskRoot: the position
    // among them of the disk whose entries readFolder gives (-1: none).
    StreamedDiskTree(QStringList roots, int diskRoot, ReadFolder readFolder);

    bool hasNodes() const override { return !m_roots.isEmpty(); }
    Node firstNode() const override;
    // None: the print commands print every disk, whatever is selected.
    Node selectedNode() const override { return nullptr; }
    QString text(Node node) const override;
    // A folder that cannot be read has no children, as in the window.
    Node firstChild(Node node) const override;
    Node nextSibling(Node node) const override;

    // Rows held now, and the most held at once since the walk began.
    std::size_t heldRows() const;
    std::size_t mostHeldRows() const { return m_mostHeld; }

private:
    struct Item {
        QString text;
        QString fullPath;       // empty for a root
        std::int64_t folder;    // the ID to read its children by; -1: nothing below it
        int depth;              // the level it is held at: 0 for the roots
    };

    const Item* item(Node node) const;
    std::vector<Item> readChildren(const Item& parent) const;
    void releaseBelow(int depth) const;

    QStringList m_roots;
    int m_diskRoot;
    ReadFolder m_readFolder;
    // One list per level of the walk: the roots, then the entries of each
    // folder on the way down. A list's items never move while it is held.
    mutable std::vector<std::vector<Item>> m_levels;
    // Paths of rows that lie in another folder than their parent path names
    // (left at the top when their folder came too late): such a path is
    // printed where it was first met and passed over when met again.
    mutable QHash<QString, std::int64_t> m_strayPaths;
    mutable std::size_t m_mostHeld = 0;
};

} // namespace orvandel
