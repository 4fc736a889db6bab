#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvandel {

// Whether a stored name holds a plain ASCII term, letter case aside, exactly
// as the catalogue's search decides it through QString's case folding: on
// names in any alphabet, the only characters that fold into ASCII are the
// letters A to Z, the long s (U+017F, folds to "s") and the Kelvin sign
// (U+212A, folds to "k"); bytes that are not UTF-8 are U+FFFD and hold
// nothing. term must be ASCII.
class AsciiNameTest {
public:
    explicit AsciiNameTest(std::string_view term);
    bool holds(std::string_view name) const;

private:
    std::string m_lower;
    mutable std::string m_folded; // a non-ASCII name folded, one byte per character
};

// One hit of a plain search, as its text line shows it.
struct PlainHit {
    std::int64_t cdid = 0;
    std::string_view fullPath;
    std::string_view date;
    bool directory = false;
    std::int64_t size = 0;
};

// Every entry whose name holds term (ASCII, three characters or more), over
// all disks, in the catalogue's order: the rows the name index names, each
// name checked. onHit is called for each. False when the catalogue failed
// partway (sqlite3_errmsg tells why); hits already handed over stand.
bool searchPlainTerm(sqlite3* db, std::string_view term, const std::function<void(const PlainHit&)>& onHit);

} // namespace orvandel
