/*
 * Carries out the export, merge and overview commands. Export works out a format and a scope from
 * the arguments and writes either to standard output or to a named file; merge folds another
 * catalogue file into this one while reporting progress, then lists the disks it added, skipped or
 * refused; overview totals the whole catalogue or one disk and prints them as records led by a
 * key, plus one JSON object. File paths given on the command line first pass through pathArgument,
 * which refuses bytes that are not UTF-8.
 */
#include "CliExport.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/StartupPaths.h"
#include "core/export/CatalogueMerge.h"
#include "core/export/DiskOverview.h"
#include "core/export/Exporter.h"
#include "core/text/EnglishCount.h"
#include "core/text/SaturatingSum.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

namespace orvandel {

namespace {

// A path given on the command line, as the text the catalogue's code opens
// files by; nullopt (with a message) when its bytes are not UTF-8.
std::optional<QString> pathArgument(const QByteArray& bytes, CliOutput& output)
{
    std::optional<QString> path = exactPathText(bytes);
    if (!path)
        output.message(QStringLiteral("The path %1 is not valid UTF-8, so it cannot be used by that name; give a "
                                      "path that is.")
                           .arg(shownNativeText(bytes)));
    return path;
}

QJsonObject mergedObject(const MergedDisk& merged)
{
    QJsonObject object{
        {QStringLiteral("serial"), merged.disk.serial},
        {QStringLiteral("label"), merged.disk.label},
        {QStringLiteral("customLabel"), merged.disk.customLabel},
    };
    // An empty newCdid means the disk was not added, so the object then has no cdid or entries
    // keys; reason appears only when one was given.
    if (!merged.newCdid.isEmpty()) {
        object.insert(QStringLiteral("cdid"), merged.newCdid);
        object.insert(QStringLiteral("entries"), static_cast<qint64>(merged.entries));
    }
    if (!merged.reason.isEmpty())
        object.insert(QStringLiteral("reason"), merged.reason);
    return object;
}

// A byte total as a text record gives it: the number, or "more than 8 EiB"
// once the sum saturated (JSON gives the saturated number itself).
QString totalText(std::int64_t bytes)
{
    return isSaturated(bytes) ? QStringLiteral("more than 8 EiB") : QString::number(bytes);
}

} // namespace

CliExit runExport(Catalogue& catalogue, const CliArguments& arguments, CliOutput& output)
{
    const std::optional<ExportFormat> format = exportFormatNamed(arguments.format);
    if (!format) {
        output.message(QStringLiteral("--format takes csv, json or html, not \"%1\"").arg(arguments.format));
        return CliExit::BadInput;
    }
    // --all wins over --search, which wins over the CDID operand; with no operand value(0) yields
    // an empty CDID.
    const ExportScope scope = arguments.exportAll       ? ExportScope::allDisks()
                              : arguments.exportSearch ? ExportScope::search(*arguments.exportSearch)
                                                       : ExportScope::disk(arguments.operands.value(0));
    const ExportOptions options{*format, arguments.byteOrderMark};

    ExportResult result;
    if (arguments.outputPath.isEmpty()) {
        QFile out;
        // C stdio's buffer is flushed before QFile takes over stdout, so text already printed
        // comes out before the export's bytes and not in the middle of them.
        std::fflush(stdout);
        if (!out.open(stdout, QIODevice::WriteOnly)) {
            output.message(QStringLiteral("Standard output cannot be written."));
            return CliExit::BadInput;
        }
        result = exportTo(catalogue, scope, options, out);
        // Flushed here so every exported byte reaches standard output before any message that
        // follows.
        out.flush();
    } else {
        const std::optional<QString> path = pathArgument(arguments.outputPath, output);
        if (!path)
            return CliExit::BadInput;
        result = exportToFile(catalogue, scope, options, *path);
    }
    if (!result.ok) {
        output.message(result.message);
        // A refused search scope is a term too short and gives BadInput; a refusal for another
        // scope, such as a CDID that names no disk, gives Refused.
        const bool shortTerm = result.refused && scope.kind == ExportScope::Kind::Search;
        return result.refused && !shortTerm ? CliExit::Refused : CliExit::BadInput;
    }
    return CliExit::Done;
}

CliExit runMerge(Catalogue& catalogue, const CliArguments& arguments, CliOutput& output)
{
    const std::optional<QString> path = pathArgument(arguments.nativeOperands.value(0), output);
    if (!path)
        return CliExit::BadInput;
    // The callback runs as each disk's entries are copied, showing its label and the count so far;
    // finishProgress then ends that progress display before the records begin.
    const MergeResult result = mergeCatalogue(catalogue, *path, [&output](const DiskRecord& disk, std::int64_t done) {
        output.progress(QStringLiteral("%1: %2").arg(disk.label, englishCount(done, "entry", "entries")));
    });
    output.finishProgress();

    QJsonArray added;
    QJsonArray skipped;
    QJsonArray refused;
    for (const MergedDisk& merged : result.added) {
        output.record({merged.newCdid, QString::number(merged.disk.serial), merged.disk.label, merged.disk.customLabel,
                       QString::number(merged.entries)});
        added.append(mergedObject(merged));
    }
    for (const MergedDisk& merged : result.skipped) {
        output.record({QStringLiteral("-"), QString::number(merged.disk.serial), merged.disk.label,
                       merged.disk.customLabel, QString::fromLatin1(kAlreadyIncluded)});
        skipped.append(mergedObject(merged));
    }
    // Refused disks appear only in the JSON, with their reason; the text output gives them no
    // record.
    for (const MergedDisk& merged : result.refused)
        refused.append(mergedObject(merged));
    // The document is written before result.ok is checked, so the disks merged before a failure
    // are still reported.
    output.document(QJsonObject{
        {QStringLiteral("added"), added}, {QStringLiteral("skipped"), skipped}, {QStringLiteral("refused"), refused}});
    if (!result.ok) {
        output.message(result.message);
        return CliExit::BadInput;
    }
    // Refused only when nothing was added but something was skipped, as when every disk in the
    // file is already here; a merge that adds nothing and skips nothing ends Done.
    return result.added.empty() && !result.skipped.empty() ? CliExit::Refused : CliExit::Done;
}

CliExit runOverview(Catalogue& catalogue, const CliArguments& arguments, CliOutput& output)
{
    OverviewTotals totals;
    if (arguments.operands.isEmpty()) {
        // A failed read here gives BadInput with the catalogue's error text, not an exit derived
        // from the failure as runList does.
        if (!readCatalogueOverview(catalogue, totals)) {
            output.message(QStringLiteral("The catalogue cannot be read: %1").arg(catalogue.lastError()));
            return CliExit::BadInput;
        }
    } else {
        const QString cdid = arguments.operands[0];
        if (!catalogue.labels(DiskId::fromText(cdid))) {
            output.message(QStringLiteral("No disk has the CDID %1.").arg(cdid));
            return CliExit::Refused;
        }
        DiskOverview overview;
        if (!readDiskOverview(catalogue, cdid, overview)) {
            output.message(QStringLiteral("The catalogue cannot be read: %1").arg(catalogue.lastError()));
            return CliExit::BadInput;
        }
        totals = overview.totals;
    }

    output.record({QStringLiteral("disks"), QString::number(totals.disks)});
    output.record({QStringLiteral("files"), QString::number(totals.files)});
    output.record({QStringLiteral("folders"), QString::number(totals.folders)});
    output.record({QStringLiteral("bytes"), totalText(totals.bytes)});
    output.record({QStringLiteral("insideArchives"), QString::number(totals.insideFiles), totalText(totals.insideBytes)});
    output.record({QStringLiteral("newest"), totals.newest});
    output.record({QStringLiteral("oldest"), totals.oldest});
    QJsonObject kinds;
    // Each kind is looked up by casting the index to FileKind; its JSON key is the lower-cased
    // name the text record shows.
    for (int k = 0; k < kFileKindCount; ++k) {
        const KindTotal& kind = totals.kinds[static_cast<std::size_t>(k)];
        const QString name = fileKindName(static_cast<FileKind>(k));
        output.record({QStringLiteral("kind"), name, QString::number(kind.files), totalText(kind.bytes)});
        kinds.insert(name.toLower(), QJsonObject{{QStringLiteral("files"), static_cast<qint64>(kind.files)},
                                                 {QStringLiteral("bytes"), static_cast<qint64>(kind.bytes)}});
    }
    QJsonArray largest;
    for (const OverviewTotals::Largest& file : totals.largest) {
        output.record({QStringLiteral("largest"), file.entry.cdid.text(), file.entry.fullPath, QString::number(file.entry.size)});
        largest.append(QJsonObject{{QStringLiteral("cdid"), file.entry.cdid.text()},
                                   {QStringLiteral("path"), file.entry.fullPath},
                                   {QStringLiteral("size"), static_cast<qint64>(file.entry.size)}});
    }
    // The JSON gives the byte totals as plain numbers even when saturated, where the text records
    // say "more than 8 EiB".
    output.document(QJsonObject{
        {QStringLiteral("disks"), totals.disks},
        {QStringLiteral("files"), static_cast<qint64>(totals.files)},
        {QStringLiteral("folders"), static_cast<qint64>(totals.folders)},
        {QStringLiteral("bytes"), static_cast<qint64>(totals.bytes)},
        {QStringLiteral("insideArchives"), QJsonObject{{QStringLiteral("files"), static_cast<qint64>(totals.insideFiles)},
                                                       {QStringLiteral("bytes"), static_cast<qint64>(totals.insideBytes)}}},
        {QStringLiteral("newest"), totals.newest},
        {QStringLiteral("oldest"), totals.oldest},
        {QStringLiteral("kinds"), kinds},
        {QStringLiteral("largest"), largest},
    });
    return CliExit::Done;
}

} // namespace orvandel
