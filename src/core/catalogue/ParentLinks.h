#pragma once

#include "core/catalogue/Sqlite.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvandel {

// Files.Parent links each entry to the row of its folder, so one folder's
// children are read through the index on (CDID, Parent) instead of reading
// the whole disk. The parent of an entry is the row of the same disk whose
// FullPath is the entry's path without its last part (the lowest ID when
// several rows carry that path); an entry at the top of its disk, or one
// whose folder has no row, has 0. NULL marks a row not linked yet.

// The path of the folder holding fullPath; fullPath itself for an entry at
// the top of its disk (one backslash at most).
QString parentPathOf(const QString& fullPath);

// Finds rows of one disk by path through the parent links already stored,
// one folder at a time, and remembers what it found. Works inside the
// caller's transaction: rows it did not see stored are found in the file.
class ParentLinks {
public:
    ParentLinks(Database& db, std::int64_t cdid);

    // The Parent value for an entry stored with this path; nullopt when the
    // catalogue cannot be read.
    std::optional<std::int64_t> parentFor(const QString& fullPath);
    // The Parent value for fullPath when its folder is the one parentFor
    // last found a row for; nullopt otherwise (then ask parentFor). A walk
    // stores one folder's entries in a row, and this costs no allocation.
    std::optional<std::int64_t> parentInLastFolder(QStringView fullPath) const;
    // A row stored by the caller with this path and ID: later entries below
    // it find it without a read. Only the first row of a path counts.
    void stored(const QString& fullPath, std::int64_t id, bool isDirectory);
    // Links every row of the disk whose Parent is NULL, shortest paths
    // first so that a folder is linked before anything in it, then links
    // the rows left at the top that now have a folder row. False, with the
    // reason in *error, when a statement fails.
    bool linkPending(QString* error);
    // Whether a row stored since the last relinkTop() carries a path that
    // was looked for before and missing: rows below it may sit at the top.
    bool mayHaveStrandedRows() const { return m_stranded; }
    // Moves each row at the top whose folder now has a row under it.
    bool relinkTop(QString* error);

private:
    // The row with this path, 0 when there is none.
    std::optional<std::int64_t> rowOf(const QString& fullPath);
    // The row with this path among folder's children (0: the top level).
    std::optional<std::int64_t> childOf(std::int64_t folder, QStringView fullPath, QByteArrayView utf8);
    bool remember(const QString& fullPath, std::int64_t id);

    Database& m_db;
    std::int64_t m_cdid;
    Statement m_directories; // a folder's directories
    Statement m_child;       // one path among a folder's children
    // Paths met so far and their rows (0: no row has the path). Bounded: a
    // walk of millions of folders forgets them and finds them again.
    QHash<QString, std::int64_t> m_known;
    qsizetype m_knownCharacters = 0;  // the length of the paths in m_known together
    QSet<std::int64_t> m_readFolders; // folders whose directories are in m_known
    // The folder parentFor last found a row for, and that row. A later row
    // with the same path gets a higher ID, so the folder's row stays this one.
    QString m_lastFolder;
    std::int64_t m_lastFolderRow = 0;
    bool m_stranded = false;
};

} // namespace orvandel
