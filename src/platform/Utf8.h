#pragma once
// The program's one UTF-8 decoder, for code that walks text a character at
// a time (Text's conversions, the XML escaper).
#include <cstddef>
#include <string_view>

namespace Text {
// Decodes the code point at s[i] and advances i past it. A byte that starts
// no well-formed sequence (cut, overlong, a surrogate, past U+10FFFF) gives
// U+FFFD and advances i by one byte only, which tells it apart from a real
// U+FFFD (three bytes).
char32_t DecodeUtf8(std::string_view s, size_t& i);
} // namespace Text
