#pragma once

#include "core/catalogue/Records.h"

#include <QSet>
#include <QString>

#include <cstdint>

namespace orvandel {

class Catalogue;

// What an export covers.
struct ExportScope {
    enum class Kind {
        Disk,     // the disk named by cdid
        AllDisks, // every disk, in the disk list's order
        Search,   // the entries Find lists for searchTerm (cleaned as Find cleans it)
    };
    Kind kind = Kind::AllDisks;
    QString cdid;
    QString searchTerm;

    static ExportScope disk(const QString& cdid) { return {Kind::Disk, cdid, {}}; }
    static ExportScope allDisks() { return {Kind::AllDisks, {}, {}}; }
    static ExportScope search(const QString& term) { return {Kind::Search, {}, term}; }
};

// Receives the rows of an export, disk by disk: beginDisk, then every entry
// of that disk, then endDisk. A whole disk's entries arrive in the
// catalogue's path order (a folder before its contents); search results in
// Find's order, grouped by disk in the order their disks first appear.
class ExportSink {
public:
    virtual ~ExportSink() = default;
    // entryCount: how many entry() calls follow for this disk.
    virtual void beginDisk(const DiskRecord& disk, std::int64_t entryCount) = 0;
    // A sink that counts the volume's files apart from what archives hold
    // says so; it then gets, after beginDisk, the IDs of the disk's rows
    // that are members of an archive.
    virtual bool wantsArchiveMembers() const { return false; }
    virtual void archiveMembers(QSet<std::int64_t> ids) { Q_UNUSED(ids); }
    virtual void entry(const EntryRecord& entry) = 0;
    virtual void endDisk() = 0;
};

enum class ExportReadResult {
    Done,
    NoSuchDisk,   // the scope names a CDID no disk has
    Refused,      // the search term is too short or a query that cannot be read (reason in *error)
    Unreadable,   // the catalogue could not be read (reason in *error)
};

// Feeds sink with the rows scope covers.
ExportReadResult readExportRows(Catalogue& catalogue, const ExportScope& scope, ExportSink& sink,
                                QString* error);

} // namespace orvandel
