/*
 * Carries out the command-line commands that read or change a catalogue as it stands, each
 * returning a CliExit and writing through CliOutput as text records and as one JSON document.
 * Reading commands fetch disks or entries from the Catalogue, turn each row into a record plus a
 * matching JSON object, and pass the collected array to output.document at the end. A failed
 * catalogue read or write goes through shared helpers that put the catalogue's last failure into a
 * message and derive the exit code from it. Commands aimed at one disk first check its CDID with
 * labels, so an unknown CDID ends with Refused before anything is read or written.
 */
#include "CliCommands.h"

#include "TreeOrder.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/ChecksumTables.h"
#include "core/catalogue/Maintenance.h"
#include "core/catalogue/NameSearch.h"
#include "core/export/IsoDate.h"
#include "core/export/JsonWriter.h"
#include "core/search/Duplicates.h"
#include "core/search/SearchRun.h"
#include "core/search/SearchTerm.h"
#include "core/text/SaturatingSum.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvandel {

namespace {

// Sizes as the listing writes them: a file's length in bytes, "-" for a directory.
QString sizeText(const EntryRecord& entry)
{
    // A directory's size field is not shown; the text column gets "-" so it cannot be mistaken for
    // a length of zero bytes.
    return entry.type == EntryType::Directory ? QStringLiteral("-") : QString::number(entry.size);
}

// The keys of the JSON export's entries, so that its files read as tree gives them.
QJsonObject entryObject(const EntryRecord& entry)
{
    // One IsoDate is kept per thread and reused for every entry, instead of being built anew for
    // each call, and no two threads share it.
    thread_local IsoDate dates;
    return JsonWriter::entryObject(entry, dates);
}

// The message and the exit code both come from the catalogue's last failure, so the code a script
// sees matches the reason printed.
CliExit unreadable(const Catalogue& catalogue, CliOutput& output)
{
    output.message(QStringLiteral("The catalogue cannot be read: %1")
                       .arg(storeFailureText(catalogue.lastFailure(), catalogue.lastError())));
    return exitFor(catalogue.lastFailure());
}

// A change the catalogue refused: what was being done, and why.
CliExit notWritten(const QString& what, const Catalogue& catalogue, CliOutput& output)
{
    output.message(QStringLiteral("%1: %2").arg(what, storeFailureText(catalogue.lastFailure(), catalogue.lastError())));
    return exitFor(catalogue.lastFailure());
}

// Refused rather than BadInput: the CDID was well formed but names no disk.
CliExit noSuchDisk(const QString& cdid, CliOutput& output)
{
    output.message(QStringLiteral("No disk has the CDID %1.").arg(cdid));
    return CliExit::Refused;
}

} // namespace

// For each disk this opens an entry cursor only for its count and reads its checksum summary; any
// failed read ends the command through unreadable, and the JSON document is then never written.
CliExit runList(Catalogue& catalogue, CliOutput& output)
{
    std::vector<DiskRecord> disks;
    if (!catalogue.disks(disks))
        return unreadable(catalogue, output);
    QJsonArray array;
    for (const DiskRecord& disk : disks) {
        auto entries = catalogue.diskEntries(disk.cdid);
        if (!entries)
            return unreadable(catalogue, output);
        // An incomplete disk says so in a last column; complete disks keep five.
        QStringList fields{disk.cdid.text(), QString::number(disk.serial), disk.label, disk.customLabel,
                           QString::number(entries->count())};
        // Fields run CDID, serial, label, custom label, entry count, then the optional ones; an
        // incomplete disk with every file summed and one verification gives eight fields.
        if (!disk.complete)
            fields << QStringLiteral("incomplete");
        const std::optional<DiskChecksumInfo> sums = diskChecksumInfo(catalogue, disk.cdid);
        if (!sums)
            return unreadable(catalogue, output);
        // Checksums and the last verification follow only where there are any.
        if (sums->summed)
            fields << (sums->allSummed ? QStringLiteral("checksums") : QStringLiteral("checksums incomplete"));
        if (sums->verifiedOn)
            fields << verificationLine(*sums);
        output.record(fields);
        // Unlike the text record, the JSON object always carries the complete flag, so scripts
        // need not infer it from a missing column.
        QJsonObject object{
            {QStringLiteral("cdid"), disk.cdid.text()},
            {QStringLiteral("serial"), disk.serial},
            {QStringLiteral("label"), disk.label},
            {QStringLiteral("customLabel"), disk.customLabel},
            {QStringLiteral("entries"), static_cast<qint64>(entries->count())},
            {QStringLiteral("complete"), disk.complete},
        };
        if (sums->summed)
            object.insert(QStringLiteral("checksums"), sums->allSummed ? QStringLiteral("all") : QStringLiteral("partial"));
        if (sums->verifiedOn) {
            // The verified object gives each count separately and also the same one-line summary
            // the text record shows.
            object.insert(QStringLiteral("verified"),
                          QJsonObject{{QStringLiteral("date"), *sums->verifiedOn},
                                      {QStringLiteral("intact"), static_cast<qint64>(sums->counts.intact)},
                                      {QStringLiteral("changed"), static_cast<qint64>(sums->counts.changed)},
                                      {QStringLiteral("missing"), static_cast<qint64>(sums->counts.missing)},
                                      {QStringLiteral("new"), static_cast<qint64>(sums->counts.added)},
                                      {QStringLiteral("unreadable"), static_cast<qint64>(sums->counts.unreadable)},
                                      {QStringLiteral("unchecked"), static_cast<qint64>(sums->counts.unchecked)},
                                      {QStringLiteral("text"), verificationLine(*sums)}});
        }
        array.append(object);
    }
    output.document(array);
    return CliExit::Done;
}

CliExit runSearch(Catalogue& catalogue, const QString& typedTerm, CliOutput& output)
{
    // Text lines leave as the hits are read, so the first ones show at once
    // and a search with a million hits does not hold them all; the JSON
    // document is one value and is written whole at the end.
    QJsonArray array;
    // Hits are counted in both modes, because in text mode the array stays empty and cannot tell
    // whether anything was found.
    qsizetype found = 0;
    const SearchRun run = searchText(&catalogue, cleanSearchTerm(typedTerm), {}, [&](const SearchHit& hit) {
        ++found;
        if (!output.json()) {
            output.record({hit.disk.cdid.text(), hit.entry.fullPath, sizeText(hit.entry), hit.entry.date});
            return;
        }
        QJsonObject object = entryObject(hit.entry);
        object.insert(QStringLiteral("cdid"), hit.disk.cdid.text());
        object.insert(QStringLiteral("serial"), hit.disk.serial);
        object.insert(QStringLiteral("label"), hit.disk.label);
        array.append(object);
    });
    // The refusal is checked before searched, so a term that is too short or a query that cannot
    // be read gives BadInput with its own message rather than the unreadable-catalogue one.
    if (!run.refusal.isEmpty()) {
        output.message(run.refusal);
        return CliExit::BadInput;
    }
    if (!run.searched)
        return unreadable(catalogue, output);
    output.document(array);
    // The empty document is still written before Refused is returned, so JSON output is always a
    // valid array.
    return found == 0 ? CliExit::Refused : CliExit::Done;
}

CliExit runDuplicates(Catalogue& catalogue, std::int64_t minSize, CliOutput& output)
{
    const DuplicateRun run = findDuplicates(&catalogue, minSize);
    if (!run.searched)
        return unreadable(catalogue, output);
    QJsonArray array;
    for (const DuplicateGroup& group : run.groups) {
        // The group line holds name, size, copy count, wasted bytes and match kind; a saturated
        // wasted sum reads "more than 8 EiB" in text while JSON keeps the number.
        output.record({group.name, QString::number(group.size),
                       QStringLiteral("%1 copies").arg(group.copies.size()),
                       QStringLiteral("%1 wasted")
                           .arg(isSaturated(group.wastedBytes()) ? QStringLiteral("more than 8 EiB")
                                                                 : QString::number(group.wastedBytes())), duplicateMatchText(group.match)});
        QJsonArray copies;
        for (std::size_t c = 0; c < group.copies.size(); ++c) {
            const SearchHit& copy = group.copies[c];
            // Text shows the custom label when there is one, else the disk's own; JSON gives both
            // so nothing is lost.
            const QString shownLabel = copy.disk.customLabel.isEmpty() ? copy.disk.label : copy.disk.customLabel;
            const qsizetype slash = copy.entry.fullPath.lastIndexOf(QLatin1Char('\\'));
            // The folder is the path up to its last backslash: "\Photos\a.jpg" has it at 7 and
            // gives "\Photos"; "\a.jpg" has it at 0, and a path with none gives -1, both giving
            // "\".
            const QString folder = slash <= 0 ? QStringLiteral("\\") : copy.entry.fullPath.left(slash);
            // Copy records start with an empty field so they read as belonging to the group line
            // above them.
            output.record({QString(), copy.disk.cdid.text(), shownLabel, copy.entry.fullPath});
            QJsonObject object{
                {QStringLiteral("cdid"), copy.disk.cdid.text()},
                {QStringLiteral("label"), copy.disk.label},
                {QStringLiteral("customLabel"), copy.disk.customLabel},
                {QStringLiteral("folder"), folder},
                {QStringLiteral("path"), copy.entry.fullPath},
                {QStringLiteral("date"), copy.entry.date},
            };
            // Other names of the copy's file (hard links) follow it, marked
            // so that no script takes them for copies.
            QJsonArray otherNames;
            // otherNamesOf takes the copy's position in the group, which is why this loop counts
            // with an index.
            for (const SearchHit& name : group.otherNamesOf(c)) {
                output.record({QString(), name.disk.cdid.text(), shownLabel, name.entry.fullPath,
                               QStringLiteral("same file as %1").arg(copy.entry.fullPath)});
                otherNames.append(name.entry.fullPath);
            }
            if (!otherNames.isEmpty())
                object.insert(QStringLiteral("otherNames"), otherNames);
            copies.append(object);
        }
        array.append(QJsonObject{
            {QStringLiteral("name"), group.name},
            {QStringLiteral("size"), static_cast<qint64>(group.size)},
            {QStringLiteral("wasted"), static_cast<qint64>(group.wastedBytes())},
            {QStringLiteral("match"), duplicateMatchText(group.match)},
            {QStringLiteral("copies"), copies},
        });
    }
    output.document(array);
    // The array holds one object per group in both modes, so an empty one means no duplicates were
    // found.
    return array.isEmpty() ? CliExit::Refused : CliExit::Done;
}

CliExit runTree(Catalogue& catalogue, const QString& cdid, CliOutput& output)
{
    if (!catalogue.labels(DiskId::fromText(cdid)))
        return noSuchDisk(cdid, output);
    auto cursor = catalogue.diskEntries(DiskId::fromText(cdid));
    if (!cursor)
        return unreadable(catalogue, output);
    std::vector<EntryRecord> rows;
    rows.reserve(static_cast<std::size_t>(cursor->count()));
    EntryRecord row;
    while (cursor->next(row))
        rows.push_back(row);
    // next returns false both at the end and on a failed read; failed tells them apart, so a read
    // that breaks off is reported rather than shown as a shorter tree.
    if (cursor->failed())
        return unreadable(catalogue, output);

    QJsonArray array;
    // Each TreeLine points into rows, which must stay alive and unchanged while the lines are
    // used; depth is added only to the JSON, the text keeps one flat path per line.
    for (const TreeLine& line : treeOrder(rows)) {
        output.record({line.entry->fullPath, sizeText(*line.entry), line.entry->date});
        QJsonObject object = entryObject(*line.entry);
        object.insert(QStringLiteral("depth"), line.depth);
        array.append(object);
    }
    output.document(array);
    return CliExit::Done;
}

CliExit runLabel(Catalogue& catalogue, const QString& cdid, const QString& label, CliOutput& output)
{
    if (!catalogue.labels(DiskId::fromText(cdid)))
        return noSuchDisk(cdid, output);
    // The trimmed label is stored, and the same trimmed text is echoed in the JSON, so the output
    // shows what was kept.
    if (!catalogue.setCustomLabel(DiskId::fromText(cdid), label.trimmed()))
        return notWritten(QStringLiteral("The label could not be stored"), catalogue, output);
    output.document(QJsonObject{{QStringLiteral("cdid"), cdid}, {QStringLiteral("customLabel"), label.trimmed()}});
    return CliExit::Done;
}

CliExit runRemove(Catalogue& catalogue, const QString& cdid, CliOutput& output)
{
    if (!catalogue.labels(DiskId::fromText(cdid)))
        return noSuchDisk(cdid, output);
    if (!catalogue.removeDisk(DiskId::fromText(cdid)))
        return notWritten(QStringLiteral("The disk could not be removed"), catalogue, output);
    // The CDID is echoed as it was typed on the command line.
    output.document(QJsonObject{{QStringLiteral("removed"), cdid}});
    return CliExit::Done;
}

CliExit runClear(Catalogue& catalogue, CliOutput& output)
{
    if (!catalogue.clear())
        return notWritten(QStringLiteral("The catalogue could not be cleared"), catalogue, output);
    output.document(QJsonObject{{QStringLiteral("cleared"), true}});
    return CliExit::Done;
}

CliExit runCompact(Catalogue& catalogue, CliOutput& output)
{
    const MaintenanceResult result = compressCatalogue(catalogue);
    // Any compaction failure ends with BadInput and the result's own message, not an exit derived
    // from the catalogue's last failure as notWritten does.
    if (!result.ok) {
        output.message(result.message);
        return CliExit::BadInput;
    }
    output.line(QStringLiteral("Archive compression completed successfully."));
    // The backup path reported is the one compactBackupPath derives from the catalogue's path.
    output.document(QJsonObject{{QStringLiteral("compacted"), true},
                                {QStringLiteral("backup"), compactBackupPath(catalogue.path())}});
    return CliExit::Done;
}

} // namespace orvandel
