#pragma once

#include "core/catalogue/Records.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <vector>

namespace orvandel {

// The disk whose entries the tree shows: its rows, each entry's parent and
// the children of every directory in the order the tree lists them, lookup
// by path and by node key, and which directories have had their nodes made.
// It holds no widgets: the window asks it what to make and where.
//
// A disk is known either whole (add() every row, then arrange()) or one
// folder at a time (addChildren() with the rows the catalogue holds for a
// folder): the window reads a folder only when it is opened or an entry in
// it is asked for, so the cost follows what is shown, not the disk's size.
// Either way a directory's nodes are only made when it is first opened or
// one of them is asked for.
//
// An entry is known by its position in entries(); the disk itself is -1
// wherever a parent is meant.
class LoadedDisk {
public:
    // Forgets any disk loaded before and starts on this one: key, tag and
    // text are those of its disk node.
    void load(const QString& key, const QString& tag, const QString& text);
    // The disk node's tag and text changed (a label edited elsewhere); the
    // rows stay as they were read.
    void relabel(const QString& tag, const QString& text)
    {
        m_tag = tag;
        m_text = text;
    }
    // Makes room for this many rows, so that adding them never grows a table.
    void reserve(std::size_t rows);
    // Adds a row read from the catalogue. A path met twice keeps its first
    // row, as a tree keeps one node per key; returns false for such a row.
    bool add(EntryRecord&& row);
    // Places every row under its parent once all have been added.
    void arrange();
    // The rows stored directly in parent's folder (-1: the disk), as the
    // catalogue lists them (in the order they were stored). A path already
    // known keeps its first row. Marks the folder read.
    void addChildren(int parent, std::vector<FolderEntry>&& rows);
    // Whether parent's children are known (all are once arranged).
    bool childrenRead(int parent) const;
    // The catalogue's ID of the folder at parent: 0 for the disk, -1 when
    // there is no such entry.
    std::int64_t folderId(int parent) const;
    // Back to no disk loaded.
    void clear() { *this = LoadedDisk(); }

    bool isLoaded() const { return !m_key.isEmpty(); }
    const QString& key() const { return m_key; }
    const QString& tag() const { return m_tag; }
    const QString& text() const { return m_text; }

    const std::vector<EntryRecord>& entries() const { return m_entries; }
    // The row at index, or null when there is none.
    const EntryRecord* entry(int index) const;
    // The node key of the entry at index: the disk's key and its path.
    QString keyOf(int index) const;
    // The entry with this path or node key; -1 when the loaded disk has none.
    int indexOfPath(const QString& fullPath) const;
    int indexOfKey(const QString& key) const;

    // The entry's parent: the entry of its parent path, or -1 (the disk) for
    // an entry at the root or one whose parent path has no entry.
    int parentOf(int index) const;
    // The children of parent (-1: the disk), ordered by path without regard
    // to letter case, as the catalogue lists a disk; empty for a file or a
    // position out of range.
    const std::vector<int>& childrenOf(int parent) const;
    // Whether anything lies below the entry, known even before its children are read.
    bool hasChildren(int index) const;

    // The directories whose children must be made, in this order, for the
    // entry at index to get a node: the disk first, its parent last.
    std::vector<int> parentsToMake(int index) const;
    // Every directory with children, the disk first and each one before its
    // children: the order that makes the whole tree.
    std::vector<int> directoriesTopDown() const;

    // Whether parent's children have been made; marking them makes them
    // count as made until the next load.
    bool childrenMade(int parent) const;
    void markChildrenMade(int parent);

private:
    std::size_t slotOf(int parent) const { return static_cast<std::size_t>(parent + 1); }
    // How many characters the paths of these entries all begin with, alike.
    qsizetype sharedPrefixLength(const std::vector<int>& group) const;

    QString m_key;
    QString m_tag;
    QString m_text;
    std::vector<EntryRecord> m_entries;
    QHash<QString, int> m_indexOfPath;        // FullPath → position in entries + 1
    std::vector<int> m_parentOf;              // position of the parent, -1 for the disk
    std::vector<std::vector<int>> m_children; // by parent position + 1 (0: the disk)
    std::vector<bool> m_childrenMade;         // by parent position + 1
    std::vector<bool> m_childrenRead;         // by parent position + 1
    std::vector<bool> m_hasChildren;          // by parent position + 1
};

} // namespace orvandel
