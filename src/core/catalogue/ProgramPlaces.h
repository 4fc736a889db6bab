#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvandel {

// Where the program's files lie, without Qt: the window, the command line and
// the Qt-free search front all find the same catalogue through these.

inline constexpr const char* kArchiveFileName = "archive.mdb";
inline constexpr const char* kTemplateFileName = "archive.temp";
inline constexpr const char* kResetBackupFileName = "archive.reset";
inline constexpr const char* kResetBackupSuffix = ".reset";
inline constexpr const char* kCompactBackupSuffix = ".bak";

// path made absolute against currentDirectory and cleaned as QDir::cleanPath
// cleans it ("." and empty parts dropped, ".." taking the part before it);
// nullopt when ".." would climb above the root.
std::optional<std::string> cleanAbsolutePath(std::string_view path, std::string_view currentDirectory);

// PREFIX/share/orvandel for a program in PREFIX/bin, relative to the program
// so that an install under any prefix (or unpacked into a scratch root) finds
// its own files; nullopt when ".." would climb above the root.
std::optional<std::string> installedFilesDirectory(std::string_view applicationDirectory);

// True when the shipped files are not beside the program but in
// PREFIX/share/orvandel: an installed program, whose directory is shared by
// every user even where one of them (root) could write into it.
bool isInstalledProgram(std::string_view applicationDirectory);

// True when the catalogue lives beside the program: it is not installed and
// its directory can be written (the catalogue's journal is written next to
// it, so the directory itself must be writable, not only the file).
bool keepsCatalogueBesideProgram(std::string_view applicationDirectory);

// The catalogue used when no --archive is given: beside the program (see
// keepsCatalogueBesideProgram), else in the user's data directory, from
// XDG_DATA_HOME or HOME (either may be null). nullopt when the environment
// leaves it unclear (neither is set, or the one that is set is relative:
// different Qt versions read a relative XDG_DATA_HOME differently).
std::optional<std::string> defaultCataloguePath(std::string_view applicationDirectory, const char* xdgDataHome,
                                                const char* home);

} // namespace orvandel
