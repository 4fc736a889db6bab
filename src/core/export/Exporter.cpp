/*
 * Picks a writer for the chosen format, feeds it the rows of the scope through readExportRows, and
 * turns the read result into an ExportResult with a message for the user. exportToFile opens an
 * OutputFile first, runs the same export into its device, and commits the file only after a
 * successful export; otherwise it cancels it.
 */
#include "core/export/Exporter.h"

#include "core/catalogue/OutputFile.h"
#include "core/export/CsvWriter.h"
#include "core/export/HtmlWriter.h"
#include "core/export/JsonWriter.h"
#include "core/search/SearchTerm.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace orvandel {

namespace {

// Names the disk or the cleaned term, so the title matches what Find actually searched; all disks
// get the plain title.
QString pageTitle(const ExportScope& scope)
{
    switch (scope.kind) {
    case ExportScope::Kind::Disk:
        return QStringLiteral("Orvandel catalogue: disk %1").arg(scope.cdid);
    case ExportScope::Kind::Search:
        return QStringLiteral("Orvandel catalogue: entries named like \"%1\"").arg(cleanSearchTerm(scope.searchTerm));
    case ExportScope::Kind::AllDisks:
        break;
    }
    return QStringLiteral("Orvandel catalogue");
}

std::unique_ptr<ExportWriter> makeWriter(const ExportScope& scope, const ExportOptions& options, QIODevice& device)
{
    // CSV is reached by falling out of the switch, which also covers any value the cases do not
    // list.
    switch (options.format) {
    case ExportFormat::Json:
        // Tells JsonWriter whether the export covers a disk or all disks, as opposed to search
        // results.
        return std::make_unique<JsonWriter>(device, scope.kind != ExportScope::Kind::Search);
    case ExportFormat::Html:
        return std::make_unique<HtmlWriter>(device, pageTitle(scope));
    case ExportFormat::Csv:
        break;
    }
    return std::make_unique<CsvWriter>(device, options.byteOrderMark);
}

} // namespace

std::optional<ExportFormat> exportFormatNamed(const QString& name)
{
    // Each format is matched against its own suffix, so the accepted names and the written
    // suffixes cannot drift apart.
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Json, ExportFormat::Html}) {
        if (name.compare(exportSuffix(format), Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}

QString exportSuffix(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Json:
        return QStringLiteral("json");
    case ExportFormat::Html:
        return QStringLiteral("html");
    case ExportFormat::Csv:
        break;
    }
    return QStringLiteral("csv");
}

ExportResult exportTo(Catalogue& catalogue, const ExportScope& scope, const ExportOptions& options,
                      QIODevice& device)
{
    const std::unique_ptr<ExportWriter> writer = makeWriter(scope, options, device);
    QString error;
    // NoSuchDisk and Refused set refused, since nothing in the catalogue failed; Unreadable does
    // not. Only Done goes on to finish.
    switch (readExportRows(catalogue, scope, *writer, &error)) {
    case ExportReadResult::NoSuchDisk:
        return {false, true,
                QCoreApplication::translate("Exporter", "No disk has the CDID %1.").arg(scope.cdid)};
    case ExportReadResult::Refused:
        return {false, true, error};
    case ExportReadResult::Unreadable:
        return {false, false,
                QCoreApplication::translate("Exporter", "The catalogue cannot be read: %1").arg(error)};
    case ExportReadResult::Done:
        break;
    }
    // This failure comes from the device, so the device's errorString is shown rather than the
    // catalogue's error.
    if (!writer->finish())
        return {false, false,
                QCoreApplication::translate("Exporter", "The export could not be written: %1")
                    .arg(device.errorString())};
    return {true, false, {}};
}

ExportResult exportToFile(Catalogue& catalogue, const ExportScope& scope, const ExportOptions& options,
                          const QString& path)
{
    const auto cannotWrite = [&path](const QString& why) {
        return ExportResult{false, false,
                            QCoreApplication::translate("Exporter", "%1 cannot be written: %2")
                                .arg(QDir::toNativeSeparators(path), why)};
    };
    OutputFile file(path, OutputStreams::Taken);
    if (!file.open())
        return cannotWrite(file.errorString());
    ExportResult result = exportTo(catalogue, scope, options, file.device());
    // A failed or refused export is cancelled rather than committed; a commit that fails is
    // reported with the file's own error string.
    if (!result.ok) {
        file.cancel();
        return result;
    }
    if (!file.commit())
        return cannotWrite(file.errorString());
    return result;
}

} // namespace orvandel
