#pragma once

#include "core/catalogue/Records.h"
#include "core/walk/EntryDate.h"

#include <QString>

#include <functional>
#include <vector>

namespace orvandel {

// One directory's entries as catalogue rows, in listing order.
struct WalkBatch {
    std::vector<NewEntry> rows;
    QString lastEntryPath; // the last entry in the system's own path form, for the status line
};

// How many of the directories a walk could not read it names: a message
// names a few, and a volume with millions of them costs no more.
inline constexpr std::size_t kNamedUnreadableDirectories = 3;

struct WalkSummary {
    std::int64_t entries = 0;
    std::int64_t directoriesRead = 0;
    std::int64_t directoriesSkipped = 0; // could not be opened or read to the end
    // The first of those directories (kNamedUnreadableDirectories at most),
    // in the system's own path form, in the order the walk met them.
    std::vector<QString> unreadableDirectories;
    bool stopped = false;                // the receiver asked to stop
    // Entries stored under an escaped name (see nameFromNative): their names
    // held bytes a catalogue name cannot hold as they are.
    std::int64_t renamedEntries = 0;
    QString damage; // set when part of the volume could not be read, saying what and how much
    std::int64_t archivesUnreadable = 0; // archives whose members could not be listed, stored as plain files
    // Archives listed only in part, as what one archive may add is bounded:
    // some of their members lay too deep, or their member paths came to more
    // text than one archive may add and the rest was left out.
    std::int64_t archivesTooDeep = 0;
    std::int64_t archivesTooLong = 0;
    // The rows say which files are symbolic links and which are names of
    // one file (their LinkIdentity); a walk that cannot tell leaves it false.
    bool linksRecorded = false;

    // Counts a directory that could not be read, keeping its path while
    // fewer than kNamedUnreadableDirectories are kept.
    void countUnreadableDirectory(const QString& path);
};

// The directories a walk could not read, for a message: the paths it kept,
// then "and N more" for those it only counted ("/media/cd/a, /media/cd/b
// and 5 more"); empty when it kept none.
QString unreadableDirectoriesText(const WalkSummary& summary);

// Anything that produces a volume's rows breadth-first in batches: a mounted
// volume's walk, or a disk image read without mounting.
using WalkSource = std::function<WalkSummary(const std::function<bool(WalkBatch&&)>& onBatch)>;

// The walk of the mounted volume at root (a directory path ending with a separator).
WalkSource directoryWalkSource(const QString& root);

// Walks a volume breadth-first from its root: the root's entries in listing
// order, then each directory's entries in the order the directories were
// found. A directory's row always comes before its contents. A symbolic link
// is a file row marked as such, and a file with more than one name carries
// its device and inode in each of its rows (see LinkIdentity). FullPath is the
// path below the root with backslash separators (\Music\a.mp3), the same text
// on every system, each name as nameFromNative gives it. Memory stays bounded
// by the largest directory and the queue of directories still to list.
//
// The walk never leaves the tree below the root: a link at the root itself
// is followed once, when the walk starts; below it no link is ever followed,
// and a directory that is no longer the one its parent listed (replaced by a
// link or by another directory meanwhile) counts as one that could not be
// read.
class DiskWalker {
public:
    // root is the drive root: a directory path ending with a separator.
    explicit DiskWalker(QString root, const QLocale& locale = QLocale::system());

    // Hands each listed directory to onBatch; onBatch returns false to stop.
    WalkSummary walk(const std::function<bool(WalkBatch&&)>& onBatch);

private:
    QString m_root;
    EntryDateFormatter m_dates;
};

} // namespace orvandel
