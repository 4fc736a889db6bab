#pragma once

#include "core/export/ExportRows.h"

#include <QIODevice>
#include <QString>

#include <optional>

namespace orvandel {

class Catalogue;

enum class ExportFormat { Csv, Json, Html };

// "csv", "json" or "html" (letter case ignored); nullopt for anything else.
std::optional<ExportFormat> exportFormatNamed(const QString& name);
// The file name suffix of a format, without the dot.
QString exportSuffix(ExportFormat format);

struct ExportOptions {
    ExportFormat format = ExportFormat::Csv;
    bool byteOrderMark = false; // CSV only: for spreadsheet programs that need it to read UTF-8
};

struct ExportResult {
    bool ok = false;
    bool refused = false; // nothing to export (no such disk, a term too short): not a failure of the catalogue
    QString message;      // why it failed or was refused, for the user
};

// Writes the export of scope to device.
ExportResult exportTo(Catalogue& catalogue, const ExportScope& scope, const ExportOptions& options,
                      QIODevice& device);

// Writes the export of scope to a file at path as OutputPath.h lays down: a
// regular file (or one a symbolic link leads to) is written to a temporary
// file beside it first, renamed over it only once complete, so it holds
// either its old content or the whole export, never a part; a character
// device or named pipe is written into as a stream; anything else (a
// folder, a block device, a link to anything but a regular file) is refused
// and left as it is.
ExportResult exportToFile(Catalogue& catalogue, const ExportScope& scope, const ExportOptions& options,
                          const QString& path);

} // namespace orvandel
