#include "core/catalogue/AsciiNameTest.h"

#include "core/text/TerminalText.h"

namespace orvandel {

namespace {

// Stands for a character that folds to no ASCII character, so matches none of an ASCII term.
constexpr char kNoAscii = '\x80';

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAscii(std::string_view bytes)
{
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// Finds the lower-cased needle in the haystack, whose letters are lower-cased as they are compared.
bool holdsLowered(std::string_view haystack, std::string_view needle)
{
    for (std::size_t at = 0; at + needle.size() <= haystack.size(); ++at) {
        std::size_t i = 0;
        while (i < needle.size() && lowerAscii(haystack[at + i]) == needle[i])
            ++i;
        if (i == needle.size())
            return true;
    }
    return false;
}

} // namespace

AsciiNameTest::AsciiNameTest(std::string_view term)
{
    m_lower.reserve(term.size());
    for (const char c : term)
        m_lower += lowerAscii(c);
}

bool AsciiNameTest::holds(std::string_view name) const
{
    if (isAscii(name))
        return holdsLowered(name, m_lower);
    m_folded.clear();
    std::size_t at = 0;
    while (at < name.size()) {
        const std::size_t length = utf8SequenceAt(name, at);
        if (length == 0) {
            m_folded += kNoAscii; // U+FFFD
            ++at;
            continue;
        }
        const char32_t point = codePointAt(name, at, length);
        m_folded += point < 0x80 ? static_cast<char>(point) : point == 0x017F ? 's' : point == 0x212A ? 'k' : kNoAscii;
        at += length;
    }
    return holdsLowered(m_folded, m_lower);
}

} // namespace orvandel
