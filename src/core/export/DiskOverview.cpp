/*
 * Gathers the figures shown for one disk or for the whole catalogue, and lays boxes out for a
 * treemap. OverviewCounter takes each entry once, adding counts and sizes per kind (taken from the
 * extension), keeping the largest files and the oldest and newest dates, and counting archive
 * members apart. readDiskOverview and readCatalogueOverview feed it from catalogue cursors in
 * stored order; for one disk they also build an OverviewTree whose folders sum their contents.
 * squarify turns sizes into rectangles within given bounds.
 */
#include "core/export/DiskOverview.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/EntryPaths.h"
#include "core/catalogue/InsideTables.h"
#include "core/export/IsoDate.h"
#include "core/text/SaturatingSum.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace orvandel {

namespace {

const QHash<QString, FileKind>& kindsByExtension()
{
    // The table is built on the first call only and shared by every later call.
    static const QHash<QString, FileKind> table = [] {
        QHash<QString, FileKind> kinds;
        const auto add = [&kinds](FileKind kind, std::initializer_list<const char*> extensions) {
            for (const char* extension : extensions)
                kinds.insert(QString::fromLatin1(extension), kind);
        };
        add(FileKind::Video, {"avi", "mkv", "mp4", "m4v", "mov", "mpg", "mpeg", "vob", "wmv", "flv", "webm", "ts",
                              "m2ts", "mts", "3gp", "ogv", "divx", "asf", "rm", "rmvb", "ifo", "bup"});
        add(FileKind::Audio, {"mp3", "wav", "flac", "ogg", "oga", "opus", "aac", "m4a", "wma", "aiff", "aif", "ape",
                              "mid", "midi", "mka", "ac3", "dts", "cda", "mod", "xm", "it", "s3m"});
        add(FileKind::Pictures, {"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff", "webp", "heic", "heif", "svg",
                                 "ico", "psd", "xcf", "raw", "cr2", "nef", "orf", "dng", "arw", "pcx", "tga"});
        add(FileKind::Documents, {"txt", "pdf", "doc", "docx", "odt", "rtf", "xls", "xlsx", "ods", "ppt", "pptx",
                                  "odp", "htm", "html", "xml", "md", "csv", "epub", "mobi", "djvu", "ps", "tex",
                                  "chm", "hlp", "wri", "nfo", "log", "ini", "json"});
        add(FileKind::Archives, {"zip", "rar", "7z", "tar", "gz", "tgz", "bz2", "tbz2", "xz", "txz", "zst", "lz",
                                 "lzma", "cab", "arj", "lha", "lzh", "iso", "img", "bin", "cue", "nrg", "mdf",
                                 "mds", "dmg", "z", "ace", "sit"});
        add(FileKind::Programs, {"exe", "com", "bat", "cmd", "msi", "dll", "sys", "ocx", "drv", "scr", "cpl", "jar",
                                 "apk", "deb", "rpm", "sh", "py", "pl", "vbs", "js", "so", "app", "appimage", "elf"});
        return kinds;
    }();
    return table;
}

} // namespace

FileKind fileKindOf(const QString& name)
{
    // The text after the last dot, case folded, picks the kind: "a.tar.GZ" gives Archives, while
    // "README." and a name without a dot give Other.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == name.size() - 1)
        return FileKind::Other;
    return kindsByExtension().value(name.mid(dot + 1).toLower(), FileKind::Other);
}

QString fileKindName(FileKind kind)
{
    // Each name sits at the index of the FileKind value it names.
    static const char* const names[] = {"Video", "Audio", "Pictures", "Documents", "Archives", "Programs", "Other"};
    return QString::fromLatin1(names[static_cast<int>(kind)]);
}

void OverviewCounter::add(const EntryRecord& entry, const QString& diskLabel, bool insideArchive)
{
    // Dates are compared as ISO text; the reader keeps what it has read,
    // and counters of one overview share it.
    thread_local IsoDate dates;
    // Archive members count only as files and bytes inside archives; they add no kind, no largest
    // entry and no dates, and their folders add nothing.
    if (insideArchive) {
        if (entry.type != EntryType::Directory) {
            ++m_totals.insideFiles;
            m_totals.insideBytes = addSaturated(m_totals.insideBytes, entry.size);
        }
        return;
    }
    if (entry.type == EntryType::Directory) {
        ++m_totals.folders;
    } else {
        ++m_totals.files;
        m_totals.bytes = addSaturated(m_totals.bytes, entry.size);
        KindTotal& kind = m_totals.kinds[static_cast<std::size_t>(fileKindOf(entry.name))];
        ++kind.files;
        kind.bytes = addSaturated(kind.bytes, entry.size);
        auto& largest = m_totals.largest;
        // The list is kept largest first and never longer than kLargestKept; upper_bound puts a
        // new entry after those of equal size, and a full list takes one only when it beats its
        // smallest.
        if (largest.size() < OverviewTotals::kLargestKept || entry.size > largest.back().entry.size) {
            const auto at = std::upper_bound(largest.begin(), largest.end(), entry.size,
                                             [](std::int64_t size, const OverviewTotals::Largest& kept) {
                                                 return size > kept.entry.size;
                                             });
            largest.insert(at, {entry, diskLabel});
            if (largest.size() > OverviewTotals::kLargestKept)
                largest.pop_back();
        }
    }
    // Dates are taken for folders as well as files.
    const QString iso = dates.convert(entry.date);
    // A text that is not a date comes back unchanged and takes no part.
    if (iso.isEmpty() || iso == entry.date || !iso.front().isDigit())
        return;
    // ISO text compares in time order, and the entry's own date text is kept for display.
    if (m_totals.newestIso.isEmpty() || iso > m_totals.newestIso) {
        m_totals.newestIso = iso;
        m_totals.newest = entry.date;
    }
    if (m_totals.oldestIso.isEmpty() || iso < m_totals.oldestIso) {
        m_totals.oldestIso = iso;
        m_totals.oldest = entry.date;
    }
}

// Node 0 is the disk itself. A repeated path keeps only its first row, and a row whose parent path
// has not been seen yet hangs under the disk node.
OverviewTree::OverviewTree(const QString& diskName, const std::vector<EntryRecord>& rows)
{
    m_nodes.reserve(rows.size() + 1);
    m_nodes.push_back({diskName, QString(), 0, true, -1, {}});
    QHash<QString, int> byPath;
    byPath.reserve(static_cast<qsizetype>(rows.size()));
    for (const EntryRecord& row : rows) {
        if (byPath.contains(row.fullPath))
            continue;
        const int index = static_cast<int>(m_nodes.size());
        const int parent = byPath.value(parentPath(row.fullPath), 0);
        byPath.insert(row.fullPath, index);
        const bool folder = row.type == EntryType::Directory;
        m_nodes.push_back({row.name, row.fullPath, folder ? 0 : row.size, folder, parent == index ? 0 : parent, {}});
        m_nodes[static_cast<std::size_t>(m_nodes.back().parent)].children.push_back(index);
    }
    // Children always come after their parent, so one backward pass sums every folder.
    for (std::size_t i = m_nodes.size(); i-- > 1;) {
        // Going backward, each node's total already holds its children's bytes when it is added to
        // its parent: a folder with 3 and 5 byte files gives 8 to its own parent.
        std::int64_t& folderBytes = m_nodes[static_cast<std::size_t>(m_nodes[i].parent)].bytes;
        folderBytes = addSaturated(folderBytes, m_nodes[i].bytes);
    }
    for (Node& node : m_nodes) {
        // Children are ordered largest first, and stable_sort keeps stored order among equal
        // sizes.
        std::stable_sort(node.children.begin(), node.children.end(), [this](int a, int b) {
            return m_nodes[static_cast<std::size_t>(a)].bytes > m_nodes[static_cast<std::size_t>(b)].bytes;
        });
    }
}

namespace {

// The IDs of the disk's rows that are members of an archive; nullopt when
// the catalogue cannot be read.
std::optional<QSet<std::int64_t>> membersOf(Catalogue& catalogue, DiskId cdid)
{
    QSet<std::int64_t> members;
    if (!archiveMembersOfDisk(catalogue, cdid, &members))
        return std::nullopt;
    return members;
}

} // namespace

bool readDiskOverview(Catalogue& catalogue, const QString& cdid, DiskOverview& out)
{
    std::vector<DiskRecord> disks;
    if (!catalogue.disks(disks))
        return false;
    const auto disk =
        std::find_if(disks.begin(), disks.end(), [&](const DiskRecord& d) { return d.cdid.text() == cdid; });
    if (disk == disks.end())
        return false;
    out = DiskOverview{};
    out.disk = *disk;
    out.totals.disks = 1;
    // Stored order has every folder before its contents (the walk stores a
    // folder before it lists it, a merge keeps that order) and needs no sort.
    const std::optional<QSet<std::int64_t>> members = membersOf(catalogue, disk->cdid);
    auto cursor = catalogue.diskEntries(disk->cdid, Catalogue::EntryOrder::AsStored);
    if (!members || !cursor)
        return false;
    // Archive members are left out of the rows, so the room reserved is the count less the
    // members, never below 0.
    out.rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(cursor->count() - members->size(), 0)));
    OverviewCounter counter(out.totals);
    EntryRecord row;
    while (cursor->next(row)) {
        const bool member = members->contains(row.id);
        counter.add(row, disk->label, member);
        // A member still counts in the totals but stays out of the rows and the tree.
        if (!member)
            out.rows.push_back(std::move(row));
    }
    if (cursor->failed())
        return false;
    QString name = disk->label;
    if (!disk->customLabel.isEmpty())
        name = QStringLiteral("%1 (%2)").arg(disk->customLabel, name);
    out.tree = std::make_shared<const OverviewTree>(name, out.rows);
    return true;
}

bool readCatalogueOverview(Catalogue& catalogue, OverviewTotals& out)
{
    std::vector<DiskRecord> disks;
    if (!catalogue.disks(disks))
        return false;
    out = OverviewTotals{};
    // Every disk in the catalogue counts toward the total, and one counter gathers the entries of
    // all of them.
    out.disks = static_cast<int>(disks.size());
    OverviewCounter counter(out);
    for (const DiskRecord& disk : disks) {
        const std::optional<QSet<std::int64_t>> members = membersOf(catalogue, disk.cdid);
        auto cursor = catalogue.diskEntries(disk.cdid, Catalogue::EntryOrder::AsStored);
        if (!members || !cursor)
            return false;
        EntryRecord row;
        while (cursor->next(row))
            counter.add(row, disk.label, members->contains(row.id));
        if (cursor->failed())
            return false;
    }
    return true;
}

namespace {

// The worst aspect ratio of a row of boxes of these areas laid along a side of this length.
double worstRatio(double sum, double smallest, double largest, double side)
{
    const double side2 = side * side;
    const double sum2 = sum * sum;
    // A row of total area s along side w is s/w thick, so a box of area a is a·w/s long; the
    // largest box gives w²·a/s² and the smallest s²/(w²·a), and the worse of the two is returned.
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

} // namespace

std::vector<QRectF> squarify(const std::vector<double>& sizes, const QRectF& bounds)
{
    std::vector<QRectF> rects(sizes.size());
    double total = 0;
    for (const double size : sizes)
        total += std::max(size, 0.0);
    if (total <= 0 || bounds.isEmpty())
        return rects;
    // Converts size units to area, so that the sizes together fill the bounds exactly.
    const double scale = bounds.width() * bounds.height() / total;

    QRectF free = bounds;
    std::size_t start = 0;
    const std::size_t count = sizes.size();
    // Sizes are taken in the order given; from the first size that is not positive on, every box
    // stays an empty rectangle.
    while (start < count && sizes[start] > 0) {
        const double side = std::min(free.width(), free.height());
        // Grow the row while that makes its worst box no worse.
        std::size_t end = start + 1;
        double sum = sizes[start] * scale;
        double smallest = sum, largest = sum;
        while (end < count && sizes[end] > 0) {
            const double area = sizes[end] * scale;
            // For sizes {6,6,4} in 6×4 bounds (scale 1, side 4), the first 6 alone scores 2.67 and
            // the pair 1.5, so the second 6 joins; adding the 4 would score 4, so the row ends at
            // two boxes.
            if (worstRatio(sum + area, std::min(smallest, area), std::max(largest, area), side) >
                worstRatio(sum, smallest, largest, side))
                break;
            sum += area;
            smallest = std::min(smallest, area);
            largest = std::max(largest, area);
            ++end;
        }
        // The row takes a strip along the shorter side of what is left.
        const bool across = free.width() >= free.height(); // strip at the left, boxes stacked down
        // Continuing that example: thickness 12/4 = 3 and width 6 ≥ height 4, so both boxes go
        // into a 3-wide strip at the left, each 2 high, and 3×4 is left over.
        const double thickness = sum / side;
        double offset = 0;
        for (std::size_t i = start; i < end; ++i) {
            const double length = sizes[i] * scale / thickness;
            rects[i] = across ? QRectF(free.left(), free.top() + offset, thickness, length)
                              : QRectF(free.left() + offset, free.top(), length, thickness);
            offset += length;
        }
        if (across)
            free.setLeft(free.left() + thickness);
        else
            free.setTop(free.top() + thickness);
        start = end;
    }
    return rects;
}

} // namespace orvandel
