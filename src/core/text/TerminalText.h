#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvandel {

// True for a character a terminal would act on instead of showing it: the C0
// and C1 controls (tab and line feed included), DEL, the directional marks,
// the embeddings, overrides and isolates that reorder what follows, and the
// line and paragraph separators.
bool terminalActsOn(char32_t c);

// The length of the valid UTF-8 sequence that starts text[at] (no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0 when none starts there.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at);

// The code point of the valid sequence of length bytes at text[at].
char32_t codePointAt(std::string_view text, std::size_t at, std::size_t length);

// Stored bytes as the program's text output writes them, without Qt: each
// byte that starts no valid UTF-8 sequence becomes U+FFFD (as reading the
// bytes into a QString does), and every character a terminal would act on
// instead of showing is written as its UTF-8 bytes, each as "/" and two
// upper-case hex digits, as visibleText() does. Appended to out.
void appendVisibleUtf8(std::string& out, std::string_view stored);

} // namespace orvandel
