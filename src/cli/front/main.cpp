// orvandel-cli: the catalogue without a window, for scripts and servers.
//
// A search for a plain name is what scripts run most, and loading Qt alone
// takes longer than answering it from the name index. This front answers
// that one command line with SQLite alone; every other command line, and
// every catalogue that needs more than reading (creating, upgrading,
// repairing, refusing), goes to the full program beside it, which takes this
// process's place with the same arguments.

#include "core/catalogue/PlainCatalogue.h"
#include "core/catalogue/PlainNameSearch.h"
#include "PlainSearchRequest.h"
#include "core/text/TerminalText.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

using namespace orvandel;

namespace {

constexpr int kDone = 0;
constexpr int kNothingFound = 1;
constexpr int kBadInput = 2;

// The folder this program was started from; empty when the system does not
// tell. The full program is looked for there only: never in the current
// folder, where anything could stand under its name.
std::string programDirectory(const char* invokedAs)
{
    char path[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if ((length <= 0 || static_cast<std::size_t>(length) >= sizeof path) && invokedAs &&
        std::strchr(invokedAs, '/') && ::realpath(invokedAs, path))
        length = static_cast<ssize_t>(std::strlen(path));
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return {};
    const std::string program(path, static_cast<std::size_t>(length));
    const std::size_t slash = program.rfind('/');
    return slash == 0 ? std::string("/") : program.substr(0, slash);
}

[[noreturn]] void runFullProgram(char* argv[], const std::string& directory)
{
    std::string message = "orvandel-cli: ";
    if (directory.empty()) {
        appendVisibleUtf8(message, "The folder of this program cannot be found, so orvandel-cli-catalogue cannot be started.");
    } else {
        const std::string full = directory + "/orvandel-cli-catalogue";
        argv[0] = const_cast<char*>(full.c_str());
        ::execv(full.c_str(), argv);
        appendVisibleUtf8(message, full + " cannot be started (" + std::strerror(errno) + ").");
    }
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(kBadInput);
}

std::optional<std::string> cataloguePath(const PlainSearchRequest& request, const std::string& directory)
{
    if (!request.archive) {
        if (directory.empty())
            return std::nullopt;
        return defaultCataloguePath(directory, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    }
    char current[PATH_MAX];
    if (!::getcwd(current, sizeof current))
        return std::nullopt;
    return cleanAbsolutePath(*request.archive, current);
}

void writeHit(std::string& line, const PlainHit& hit)
{
    char number[24];
    line.clear();
    line.append(number, std::to_chars(number, number + sizeof number, hit.cdid).ptr);
    line += '\t';
    appendVisibleUtf8(line, hit.fullPath);
    line += '\t';
    if (hit.directory)
        line += '-';
    else
        line.append(number, std::to_chars(number, number + sizeof number, hit.size).ptr);
    line += '\t';
    appendVisibleUtf8(line, hit.date);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// Answers the request, or nullopt when the full program must: the
// catalogue is closed again before that program takes over.
std::optional<int> answer(const PlainSearchRequest& request, const std::string& path)
{
    const CatalogueConnection catalogue(openForPlainSearch(path));
    if (!catalogue.db)
        return std::nullopt;
    std::string line;
    bool found = false;
    const bool searched = searchPlainTerm(catalogue.db, request.term, [&](const PlainHit& hit) {
        found = true;
        writeHit(line, hit);
    });
    if (searched)
        return found ? kDone : kNothingFound;
    // Before the first line the full program can still answer in full.
    if (!found)
        return std::nullopt;
    std::fflush(stdout);
    std::string message = "orvandel-cli: ";
    appendVisibleUtf8(message, std::string("The catalogue cannot be read: ") + sqlite3_errmsg(catalogue.db));
    std::fprintf(stderr, "%s\n", message.c_str());
    return kBadInput;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string directory = programDirectory(argv[0]);
    const std::optional<PlainSearchRequest> request = plainSearchRequest(argc - 1, argv + 1);
    const std::optional<std::string> path = request ? cataloguePath(*request, directory) : std::nullopt;
    const std::optional<int> exit = path ? answer(*request, *path) : std::nullopt;
    if (!exit)
        runFullProgram(argv, directory);
    return *exit;
}
