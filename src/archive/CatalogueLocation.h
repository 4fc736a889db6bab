#pragma once

#include <QString>

namespace orvandel {

inline constexpr const char* kArchiveFileName = "archive.mdb";
inline constexpr const char* kTemplateFileName = "archive.temp";
inline constexpr const char* kResetBackupFileName = "archive.reset";
inline constexpr const char* kCompactBackupSuffix = ".bak";

// The catalogue path for a directory: the directory, a separator unless the
// text already ends in one (a drive or file-system root), then "archive.mdb".
QString archivePathFor(const QString& directory);

// Where the catalogue lives when no --archive is given: beside the program,
// or in the user's application-data directory when the program's directory
// cannot be written (a system-wide install).
QString defaultCatalogueDirectory(const QString& applicationDirectory, const QString& userDataDirectory);

} // namespace orvandel
