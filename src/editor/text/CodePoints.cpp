/*
 * Converts text between UTF-8, UTF-32 and a narrow form that stores each code point below 0x100 in
 * one byte. Malformed UTF-8 and invalid code points become U+FFFD, so conversion never fails. The
 * string-building encoders append to the caller's string, first growing it to the worst case and
 * then cutting it to what was written. The raw-pointer functions do no bounds checks and leave it
 * to the caller to provide enough room. SSE2 paths handle blocks of 16 bytes, and plain loops
 * finish the rest.
 */
#include "editor/text/CodePoints.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CodePoints {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one multi-byte sequence at s[i] (s[i] >= 0x80); advances i.
char32_t DecodeSequence(const unsigned char* s, size_t n, size_t& i) {
    unsigned char b = s[i];
    int extra;
    char32_t cp;
    char32_t min;
    // The lead byte fixes the length, the payload bits and the smallest value allowed for that
    // length. C0 and C1 could only start overlong forms, and F5 and above would exceed U+10FFFF,
    // so they are refused here like stray continuation bytes.
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // Every failure consumes just one byte, so a valid character after a broken sequence is not
    // lost. E2 82 41 gives U+FFFD for E2, U+FFFD for 82, then "A".
    if (i + size_t(extra) >= n) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char c = s[i + size_t(k)];
        if ((c & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // The bit pattern can be well formed and the value still invalid: E0 80 80 decodes to 0, below
    // its minimum of 0x800. Surrogates are rejected too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += size_t(extra) + 1;
    return cp;
}
} // namespace

size_t Decode(std::string_view utf8, char32_t* out) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0, w = 0;
    while (i < n) {
        // Eight bytes with no high bit set are all ASCII and are copied without decoding. memcpy
        // permits an unaligned read, and the mask gives the same answer in either byte order.
        if (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                for (int k = 0; k < 8; ++k)
                    out[w + size_t(k)] = s[i + size_t(k)];
                i += 8;
                w += 8;
                continue;
            }
        }
        if (s[i] < 0x80)
            out[w++] = s[i++];
        else
            out[w++] = DecodeSequence(s, n, i);
    }
    return w;
}

std::u32string Decode(std::string_view utf8) {
    // Each character uses at least one input byte, so the byte count is always enough room.
    // Callers of the pointer overload need the same capacity.
    std::u32string out(utf8.size(), U'\0');
    out.resize(Decode(utf8, out.data()));
    return out;
}

void Encode(const char32_t* chars, size_t count, std::string& out) {
    size_t start = out.size();
    out.resize(start + count * 4);
    char* p = out.data() + start;
    for (size_t i = 0; i < count; ++i) {
        char32_t c = chars[i];
        if (c < 0x80) {
            *p++ = char(c);
            continue;
        }
        // Replacing invalid values first means the branches below see only encodable code points.
        // U+20AC, for example, takes the three-byte branch and becomes E2 82 AC.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = kReplacement;
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    out.resize(size_t(p - out.data()));
}

std::string Encode(std::u32string_view chars) {
    std::string out;
    Encode(chars.data(), chars.size(), out);
    return out;
}

void Widen(const unsigned char* narrow, size_t count, char32_t* out) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zero bytes and then zero words widens 16 bytes into four registers of four
    // code points, in their original order. For a count of 20, the last 4 go through the loop
    // below.
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(narrow + i));
        const __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
        auto* to = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
    }
#endif
    for (; i < count; ++i)
        out[i] = narrow[i];
}

bool FitsNarrow(const char32_t* chars, size_t count) {
    // OR keeps every bit set in any character, so the result stays below 0x100 exactly when all of
    // them do. An empty range fits.
    char32_t any = 0;
    for (size_t i = 0; i < count; ++i)
        any |= chars[i];
    return any < 0x100;
}

// Needs input that passes FitsNarrow; otherwise the high bits are dropped, and U+0141 would turn
// into 0x41.
void Narrow(const char32_t* chars, size_t count, unsigned char* out) {
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<unsigned char>(chars[i]);
}

void EncodeNarrow(const unsigned char* narrow, size_t count, std::string& out) {
    // ASCII is its own UTF-8: appended as it is, with no room beyond it.
    if (MaxByte(std::string_view(reinterpret_cast<const char*>(narrow), count)) < 0x80) {
        out.append(reinterpret_cast<const char*>(narrow), count);
        return;
    }
    // Values below 0x100 need at most two bytes: 0xE9 becomes C3 A9.
    size_t start = out.size();
    out.resize(start + count * 2);
    char* p = out.data() + start;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char c = narrow[i];
        if (c < 0x80) {
            *p++ = char(c);
        } else {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    out.resize(size_t(p - out.data()));
}

unsigned char MaxByte(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    unsigned char most = 0;
    size_t i = 0;
#if defined(__SSE2__)
    __m128i top = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16)
        top = _mm_max_epu8(top, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    // Each shift folds the upper half of the remaining lanes onto the lower, 16 to 8 to 4 to 2 to
    // 1, until the lowest byte holds the maximum. With fewer than 16 bytes this is 0, and the loop
    // below does all the work.
    top = _mm_max_epu8(top, _mm_srli_si128(top, 8));
    top = _mm_max_epu8(top, _mm_srli_si128(top, 4));
    top = _mm_max_epu8(top, _mm_srli_si128(top, 2));
    top = _mm_max_epu8(top, _mm_srli_si128(top, 1));
    most = static_cast<unsigned char>(_mm_cvtsi128_si32(top) & 0xFF);
#endif
    for (; i < n; ++i)
        most = std::max(most, s[i]);
    return most;
}

} // namespace CodePoints
