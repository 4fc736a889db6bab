/*
 * Finds the program's places with POSIX calls alone. cleanAbsolutePath normalises a path, and
 * installedFilesDirectory derives the share directory from it. isInstalledProgram decides by where
 * the template file lies, and keepsCatalogueBesideProgram adds a test that the program's directory
 * can be written. defaultCataloguePath uses that test to choose between the program's directory
 * and the user's data directory.
 */
#include "core/catalogue/ProgramPlaces.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace orvandel {

namespace {

bool isRegularFile(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string joined(std::string_view directory, std::string_view name)
{
    std::string path(directory);
    // One slash is added unless the directory already ends in one: ("/opt/bin", "x") gives
    // "/opt/bin/x", ("/", "x") gives "/x", and ("", "x") gives "/x".
    if (path.empty() || path.back() != '/')
        path += '/';
    return path += name;
}

} // namespace

std::optional<std::string> cleanAbsolutePath(std::string_view path, std::string_view currentDirectory)
{
    const std::string absolute = !path.empty() && path.front() == '/' ? std::string(path) : joined(currentDirectory, path);
    std::vector<std::string_view> parts;
    std::string_view rest = absolute;
    // Trace of "/a/./b//../c": the empty first part, "." and "" are skipped, "a" and "b" are
    // pushed, ".." pops "b", and "c" is pushed, giving "/a/c".
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // With no part left to drop, as in "/..", the path would climb above the root.
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string cleaned;
    for (const std::string_view part : parts)
        (cleaned += '/') += part;
    // When every part is dropped, as in "/." or "/a/..", the result is the root itself.
    return cleaned.empty() ? std::string("/") : cleaned;
}

std::optional<std::string> installedFilesDirectory(std::string_view applicationDirectory)
{
    // "/usr/bin" becomes "/usr/share/orvandel". A relative application directory is resolved
    // against the root.
    return cleanAbsolutePath(joined(applicationDirectory, "../share/orvandel"), "/");
}

bool isInstalledProgram(std::string_view applicationDirectory)
{
    const std::optional<std::string> shared = installedFilesDirectory(applicationDirectory);
    // A template beside the program means the program is not installed, even when share also holds
    // one.
    return !isRegularFile(joined(applicationDirectory, kTemplateFileName)) && shared &&
           isRegularFile(joined(*shared, kTemplateFileName));
}

bool keepsCatalogueBesideProgram(std::string_view applicationDirectory)
{
    // access checks the directory itself with the real user and group IDs.
    return !isInstalledProgram(applicationDirectory) && ::access(std::string(applicationDirectory).c_str(), W_OK) == 0;
}

std::optional<std::string> defaultCataloguePath(std::string_view applicationDirectory, const char* xdgDataHome,
                                                const char* home)
{
    if (keepsCatalogueBesideProgram(applicationDirectory))
        return joined(applicationDirectory, kArchiveFileName);
    std::string data;
    // An empty XDG_DATA_HOME counts as unset and falls through to HOME.
    if (xdgDataHome && *xdgDataHome) {
        data = xdgDataHome;
    } else if (home && *home) {
        data = std::string(home) + "/.local/share";
    }
    // For example, HOME="/home/u" with no XDG_DATA_HOME gives
    // "/home/u/.local/share/Orvandel/Orvandel/archive.mdb". A relative value is rejected.
    if (data.empty() || data.front() != '/')
        return std::nullopt;
    data += "/Orvandel/Orvandel";
    // Cleaning resolves any "." or ".." carried in from the environment; a climb above the root
    // gives nullopt.
    const std::optional<std::string> cleaned = cleanAbsolutePath(data, "/");
    return cleaned ? std::optional<std::string>(joined(*cleaned, kArchiveFileName)) : std::nullopt;
}

} // namespace orvandel
