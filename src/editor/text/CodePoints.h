#pragma once
// Conversion between the editor's UTF-8 strings and its stored code points,
// written for speed on large, mostly ASCII texts (eight bytes at a time when
// they are all ASCII). Malformed UTF-8 never throws: each byte that does not
// start a valid sequence becomes U+FFFD, as do surrogates and values past
// U+10FFFF when encoding.
#include <cstddef>
#include <string>
#include <string_view>

namespace CodePoints {
// Decodes utf8 into out, which must have room for utf8.size() code points;
// returns the number written.
size_t Decode(std::string_view utf8, char32_t* out);
std::u32string Decode(std::string_view utf8);
// Appends the UTF-8 form of count code points to out.
void Encode(const char32_t* chars, size_t count, std::string& out);
std::string Encode(std::u32string_view chars);

// The narrow form of code points below 256: one byte each, the code point's
// value (the first 256 code points are Latin-1). Widen writes count code
// points from their narrow form; FitsNarrow tells whether every one of
// count code points has one; Narrow writes it (for code points that fit).
void Widen(const unsigned char* narrow, size_t count, char32_t* out);
bool FitsNarrow(const char32_t* chars, size_t count);
void Narrow(const char32_t* chars, size_t count, unsigned char* out);
// Appends the UTF-8 form of count code points given in narrow form.
void EncodeNarrow(const unsigned char* narrow, size_t count, std::string& out);
// The greatest byte of bytes (0 for none). Below 0x80 every byte is a code
// point of its own; from 0xC4 on, the UTF-8 decodes to at least one code
// point past U+00FF (a sequence's first byte from 0xC4 on starts one, and
// a malformed byte becomes U+FFFD).
unsigned char MaxByte(std::string_view bytes);
} // namespace CodePoints
