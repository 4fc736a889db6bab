#pragma once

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

} // namespace orvandel
