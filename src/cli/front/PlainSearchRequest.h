#pragma once

#include <optional>
#include <string>

namespace orvandel {

// A command line the front answers itself: "search TERM", with --archive
// PATH or without, where the term, cleaned as the search box cleans it,
// is plain printable ASCII of three characters or more that is no query
// (no "*", "?" or ":").
struct PlainSearchRequest {
    std::optional<std::string> archive; // --archive PATH as passed (valid UTF-8)
    std::string term;                   // cleaned
};

// The request argv (after the program's name) makes, or nullopt for every
// other command line, whatever it asks: the full program answers those,
// usage errors included.
std::optional<PlainSearchRequest> plainSearchRequest(int argc, const char* const* argv);

} // namespace orvandel
