#pragma once

#include "core/catalogue/Records.h"

#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvandel {

class Catalogue;

// What a file holds, judged by its name's extension.
enum class FileKind { Video, Audio, Pictures, Documents, Archives, Programs, Other };
inline constexpr int kFileKindCount = 7;

// The kind of a file name: its extension (after the last dot, letter case
// ignored) looked up in a fixed table; Other when it has none or an unknown one.
FileKind fileKindOf(const QString& name);
// "Video", "Audio", "Pictures", "Documents", "Archives", "Programs", "Other".
QString fileKindName(FileKind kind);

// Byte figures are saturated sums: a total that reached 2^63-1 stopped
// there (isSaturated(), shown as "more than 8 EiB").
struct KindTotal {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
};

// The figures of one disk or of the whole catalogue, as the volumes hold
// them: the members of archives (rows marked in ArchiveMembers) take no room
// beside their archive and are counted apart, in insideFiles and insideBytes;
// kinds, largest files and dates leave them out.
struct OverviewTotals {
    int disks = 0;
    std::int64_t files = 0;
    std::int64_t folders = 0;
    std::int64_t bytes = 0;
    std::int64_t insideFiles = 0; // files inside archives, not folders
    std::int64_t insideBytes = 0; // what they declare, unpacked
    std::array<KindTotal, kFileKindCount> kinds{};
    // The largest files, largest first (at most kLargestKept), with their disk.
    struct Largest {
        EntryRecord entry;
        QString diskLabel;
    };
    std::vector<Largest> largest;
    // The newest and oldest entry dates as stored, and as ISO 8601 (which
    // orders them); empty when no date could be read.
    QString newest, newestIso, oldest, oldestIso;

    static constexpr std::size_t kLargestKept = 10;
};

// Adds the figures of rows (one disk's entries) to totals.
class OverviewCounter {
public:
    explicit OverviewCounter(OverviewTotals& totals) : m_totals(totals) {}
    // insideArchive: the entry is a member of an archive.
    void add(const EntryRecord& entry, const QString& diskLabel, bool insideArchive = false);

private:
    OverviewTotals& m_totals;
};

// One disk's folders and files as nested boxes: each node's size is what it
// holds; children are ordered largest first.
class OverviewTree {
public:
    struct Node {
        QString name;
        QString fullPath; // empty for the disk itself
        std::int64_t bytes = 0;
        bool folder = true;
        int parent = -1;
        std::vector<int> children;
    };

    // rows: the disk's entries, every folder before its contents (the
    // catalogue's path order or its stored order); node 0 is the disk. An
    // entry whose folder did not come before it hangs under the disk.
    OverviewTree(const QString& diskName, const std::vector<EntryRecord>& rows);

    const Node& node(int index) const { return m_nodes[static_cast<std::size_t>(index)]; }
    int size() const { return static_cast<int>(m_nodes.size()); }

private:
    std::vector<Node> m_nodes;
};

// Reads one disk's rows and makes its figures and its tree (named after the
// disk's custom label and label); false when the catalogue cannot be read or
// has no such disk. Touches nothing but catalogue, so it may run on a thread
// of its own with a catalogue opened there.
struct DiskOverview {
    DiskRecord disk;
    OverviewTotals totals;
    std::vector<EntryRecord> rows; // the volume's own: members of archives left out
    std::shared_ptr<const OverviewTree> tree;
};
bool readDiskOverview(Catalogue& catalogue, const QString& cdid, DiskOverview& out);
// The figures of every disk.
bool readCatalogueOverview(Catalogue& catalogue, OverviewTotals& out);

// Lays out boxes of the given sizes (largest first; zero sizes get no room)
// in bounds as a squarified treemap: each box's area is in proportion to
// its size, boxes do not overlap and cover bounds, and rows are chosen so
// boxes come out as near square as the sizes allow. One rectangle per size,
// in the same order.
std::vector<QRectF> squarify(const std::vector<double>& sizes, const QRectF& bounds);

} // namespace orvandel
