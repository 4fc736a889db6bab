/*
 * Recognises the one command line the front answers itself and turns it into a PlainSearchRequest;
 * any other line gives nullopt, and the caller then hands argv to the full program.
 * plainSearchRequest walks argv once, collecting operands and an optional --archive value. It then
 * needs exactly "search" and a term, trims that term with cleanedTerm and keeps it only if
 * isPlainAsciiTerm accepts it.
 */
#include "PlainSearchRequest.h"

#include "core/text/TerminalText.h"

#include <string_view>
#include <vector>

namespace orvandel {

namespace {

bool isValidUtf8(std::string_view text)
{
    // utf8SequenceAt returns 0 where no valid sequence starts, so one bad byte anywhere rejects
    // the whole text; an empty text counts as valid.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceAt(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

// As cleanSearchTerm(): the spaces at either end go, every other character
// stays and is looked for as itself.
std::string cleanedTerm(std::string_view typed)
{
    const std::size_t first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // Example: "  abc d  " has its first non-space at 2 and its last at 6, so 6 - 2 + 1 = 5 bytes
    // are kept: "abc d".
    return std::string(typed.substr(first, typed.find_last_not_of(' ') - first + 1));
}

bool isPlainAsciiTerm(std::string_view term)
{
    if (term.size() < 3)
        return false;
    for (const char c : term) {
        if (c < 0x20 || c > 0x7E || c == '*' || c == '?' || c == ':')
            return false;
    }
    return true;
}

} // namespace

std::optional<PlainSearchRequest> plainSearchRequest(int argc, const char* const* argv)
{
    PlainSearchRequest request;
    std::vector<std::string_view> positional;
    bool onlyOperands = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // After "--", and for a lone "-" or anything not starting with "--", the argument is kept
        // as an operand.
        if (onlyOperands || argument == "-" || argument.substr(0, 2) != "--") {
            // -o belongs to export; the full program says so.
            if (!onlyOperands && argument == "-o")
                return std::nullopt;
            positional.push_back(argument);
        } else if (argument == "--") {
            onlyOperands = true;
        } else if (argument == "--archive" && i + 1 < argc && isValidUtf8(argv[i + 1]) && *argv[i + 1] != '\0') {
            request.archive = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    if (positional.size() != 2 || positional[0] != "search")
        return std::nullopt;
    request.term = cleanedTerm(positional[1]);
    if (!isPlainAsciiTerm(request.term))
        return std::nullopt;
    return request;
}

} // namespace orvandel
