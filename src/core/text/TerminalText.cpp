/*
 * Decodes UTF-8 so that stored bytes can reach a terminal without Qt. appendVisibleUtf8 walks the
 * bytes and asks utf8SequenceAt how long each sequence is. codePointAt then decodes that sequence,
 * and when terminalActsOn flags the code point, appendEscaped writes its bytes in hex form.
 */
#include "core/text/TerminalText.h"

namespace orvandel {

namespace {

// Each byte is written as "/" followed by the hex digit of its high nibble and then of its low
// nibble, so 0x1B becomes "/1B".
void appendEscaped(std::string& out, std::string_view bytes)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        out += '/';
        out += kHex[value >> 4];
        out += kHex[value & 0x0F];
    }
}

} // namespace

bool terminalActsOn(char32_t c)
{
    // The test runs on code points, not bytes, so the C1 control U+009B, stored as C2 9B, is
    // escaped as "/C2/9B".
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) // C0, DEL, C1 (0x9B is a one-byte CSI)
           || c == 0x061C || c == 0x200E || c == 0x200F // directional marks
           || (c >= 0x202A && c <= 0x202E)               // embeddings and overrides
           || (c >= 0x2066 && c <= 0x2069)               // isolates
           || c == 0x2028 || c == 0x2029;                // line and paragraph separators
}

std::size_t utf8SequenceAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t point = 0;
    char32_t least = 0;
    // The leads C0, C1 and F5 to FF start no sequence: C0 and C1 could only begin overlong
    // two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, point = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, point = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, point = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid, so nothing is read past the
    // end.
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        point = point << 6 | (byte(at + i) & 0x3F);
    }
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    // The least value rejects overlong forms. E0 80 80 decodes to 0, which is below 0x800, so it
    // yields 0. F4 90 80 80 decodes to 0x110000 and is rejected as too large.
    return point < least || surrogate || point > 0x10FFFF ? 0 : length;
}

char32_t codePointAt(std::string_view text, std::size_t at, std::size_t length)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (length == 1)
        return byte(at);
    // The mask keeps only the lead byte's payload bits: 0xFF >> 3 = 0x1F for length 2, 0x0F for
    // length 3 and 0x07 for length 4. The length is not checked here, so it must come from
    // utf8SequenceAt.
    char32_t point = byte(at) & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i)
        point = point << 6 | (byte(at + i) & 0x3F);
    return point;
}

void appendVisibleUtf8(std::string& out, std::string_view stored)
{
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::size_t at = 0;
    while (at < stored.size()) {
        const std::size_t length = utf8SequenceAt(stored, at);
        // An invalid byte advances only one position, so the next byte can still start a sequence.
        // "\xE2\x80A" gives two U+FFFD characters and then "A".
        if (length == 0) {
            out += kReplacement;
            ++at;
            continue;
        }
        const std::string_view sequence = stored.substr(at, length);
        if (terminalActsOn(codePointAt(stored, at, length)))
            appendEscaped(out, sequence);
        else
            out += sequence;
        at += length;
    }
}

} // namespace orvandel
