/*
 * Turns an export scope into the calls an ExportSink expects. A disk or all disks are read through
 * the catalogue's per-disk entry cursor. A search is run once, and its hits are regrouped by disk
 * and replayed to the sink. Both paths hand over archive member IDs right after beginDisk when the
 * sink asks for them, and turn every read failure into Unreadable with the catalogue's last error.
 */
#include "core/export/ExportRows.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/InsideTables.h"
#include "core/catalogue/NameSearch.h"
#include "core/search/SearchRun.h"
#include "core/search/SearchTerm.h"

#include <QHash>

#include <vector>

namespace orvandel {

namespace {

// Copies the catalogue's last error into *error when a place for it was given, so every read
// failure reports the same way.
ExportReadResult unreadable(Catalogue& catalogue, QString* error)
{
    if (error)
        *error = catalogue.lastError();
    return ExportReadResult::Unreadable;
}

// Hands the sink the disk's archive members when it wants them; false when
// the catalogue cannot be read.
bool feedMembers(Catalogue& catalogue, const DiskRecord& disk, ExportSink& sink)
{
    if (!sink.wantsArchiveMembers())
        return true;
    QSet<std::int64_t> members;
    if (!archiveMembersOfDisk(catalogue, disk.cdid, &members))
        return false;
    sink.archiveMembers(std::move(members));
    return true;
}

bool feedDisk(Catalogue& catalogue, const DiskRecord& disk, ExportSink& sink)
{
    // The cursor is opened first because beginDisk is told the number of entry() calls that follow
    // before any row arrives.
    auto cursor = catalogue.diskEntries(disk.cdid);
    if (!cursor)
        return false;
    sink.beginDisk(disk, cursor->count());
    if (!feedMembers(catalogue, disk, sink))
        return false;
    EntryRecord row;
    while (cursor->next(row))
        sink.entry(row);
    sink.endDisk();
    // A cursor that stops because reading failed ends the loop just as the last row does; only
    // failed() tells the two apart, and endDisk has already been sent by then.
    return !cursor->failed();
}

} // namespace

ExportReadResult readExportRows(Catalogue& catalogue, const ExportScope& scope, ExportSink& sink, QString* error)
{
    if (scope.kind == ExportScope::Kind::Search) {
        // The same reading of the term as the search box's: a plain term or a query.
        SearchRun run = searchText(&catalogue, cleanSearchTerm(scope.searchTerm));
        if (!run.refusal.isEmpty()) {
            if (error)
                *error = run.refusal;
            return ExportReadResult::Refused;
        }
        // groupOf maps a disk to its slot in groups, so each disk's hits stay together in
        // first-seen order. Example: hits on disks A, B, A give group A with two entries, then
        // group B with one.
        std::vector<std::pair<DiskRecord, std::vector<EntryRecord>>> groups;
        QHash<DiskId, std::size_t> groupOf;
        for (const SearchHit& hit : run.hits) {
            auto found = groupOf.constFind(hit.disk.cdid);
            if (found == groupOf.constEnd()) {
                found = groupOf.insert(hit.disk.cdid, groups.size());
                groups.emplace_back(hit.disk, std::vector<EntryRecord>{});
            }
            groups[*found].second.push_back(hit.entry);
        }
        // A search that could not run counts as a catalogue failure, not a refusal.
        const bool searched = run.searched;
        if (!searched)
            return unreadable(catalogue, error);
        for (const auto& [disk, entries] : groups) {
            sink.beginDisk(disk, static_cast<std::int64_t>(entries.size()));
            if (!feedMembers(catalogue, disk, sink))
                return unreadable(catalogue, error);
            for (const EntryRecord& entry : entries)
                sink.entry(entry);
            sink.endDisk();
        }
        return ExportReadResult::Done;
    }

    std::vector<DiskRecord> disks;
    if (!catalogue.disks(disks))
        return unreadable(catalogue, error);
    // Lets a Disk scope that matched no disk be told apart from one that was fed.
    bool found = false;
    for (const DiskRecord& disk : disks) {
        if (scope.kind == ExportScope::Kind::Disk && disk.cdid.text() != scope.cdid)
            continue;
        found = true;
        if (!feedDisk(catalogue, disk, sink))
            return unreadable(catalogue, error);
    }
    if (scope.kind == ExportScope::Kind::Disk && !found)
        return ExportReadResult::NoSuchDisk;
    return ExportReadResult::Done;
}

} // namespace orvandel
