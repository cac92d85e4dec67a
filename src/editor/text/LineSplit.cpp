#include "editor/text/LineSplit.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// The position of the first CR or LF in text[i, n), or n. Sixteen code
// points are tested at a time where the vector unit allows.
size_t NextBreak(const char32_t* text, size_t i, size_t n) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi32(int('\r'));
    const __m128i lf = _mm_set1_epi32(int('\n'));
    auto hits = [&](size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        return _mm_or_si128(_mm_cmpeq_epi32(v, cr), _mm_cmpeq_epi32(v, lf));
    };
    for (; i + 16 <= n; i += 16) {
        // The four lane masks packed into one byte per code point, in order.
        const __m128i low = _mm_packs_epi32(hits(i), hits(i + 4));
        const __m128i high = _mm_packs_epi32(hits(i + 8), hits(i + 12));
        const auto mask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
        if (mask)
            return i + size_t(std::countr_zero(mask));
    }
#endif
    while (i < n && text[i] != U'\r' && text[i] != U'\n')
        ++i;
    return i;
}

// The same over one byte per character.
size_t NextBreak(const unsigned char* text, size_t i, size_t n) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const auto mask =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (mask)
            return i + size_t(std::countr_zero(mask));
    }
#endif
    while (i < n && text[i] != '\r' && text[i] != '\n')
        ++i;
    return i;
}
} // namespace

void LineSplit::Clear() {
    lengths.clear();
    delimiters.clear();
    first = kNone;
    mCarried = 0;
    mPendingCR = false;
}

inline void LineSplit::EndLine(int64_t length, uint8_t delimiter, uint8_t kind) {
    lengths.push_back(length);
    delimiters.push_back(delimiter);
    if (first == kNone)
        first = kind;
    mCarried = 0;
}

void LineSplit::Add(const char32_t* text, size_t n) {
    AddUnits(text, n);
}

void LineSplit::Add(const unsigned char* text, size_t n) {
    AddBytes<false>(text, n, nullptr);
}

size_t LineSplit::AddAscii(const unsigned char* text, size_t n, unsigned char* copy) {
    return AddBytes<true>(text, n, copy);
}

template <bool kAscii>
size_t LineSplit::AddBytes(const unsigned char* text, size_t n, unsigned char* copy) {
    if (n == 0 || (kAscii && text[0] >= 0x80))
        return 0;
    size_t start = 0;
    if (mPendingCR) {
        mPendingCR = false;
        if (text[0] == '\n') {
            start = 1;
            EndLine(mCarried + 1, 2, kCRLF);
        } else {
            EndLine(mCarried, 1, kCR);
        }
    }
    size_t base = 0;
#if defined(__SSE2__)
    // Sixty-four bytes at a time: a mask of their CRs and LFs, each taken in
    // turn (lines are short, so a chunk often ends several). Copying, a
    // chunk with a byte of 0x80 or more ends the loop before it is copied.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    auto breaks = [&](__m128i v) {
        return uint64_t(unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))));
    };
    for (; base + 64 <= n; base += 64) {
        const auto* at = reinterpret_cast<const __m128i*>(text + base);
        const __m128i v0 = _mm_loadu_si128(at), v1 = _mm_loadu_si128(at + 1);
        const __m128i v2 = _mm_loadu_si128(at + 2), v3 = _mm_loadu_si128(at + 3);
        if constexpr (kAscii) {
            if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(v0, v1), _mm_or_si128(v2, v3))))
                break;
            auto* to = reinterpret_cast<__m128i*>(copy + base);
            _mm_storeu_si128(to, v0);
            _mm_storeu_si128(to + 1, v1);
            _mm_storeu_si128(to + 2, v2);
            _mm_storeu_si128(to + 3, v3);
        }
        uint64_t mask = breaks(v0) | breaks(v1) << 16 | breaks(v2) << 32 | breaks(v3) << 48;
        for (; mask; mask &= mask - 1) {
            size_t i = base + size_t(std::countr_zero(mask));
            if (i < start)
                continue; // the LF of a CR LF taken already
            uint8_t delimiter = 1, kind = kLF;
            if (text[i] == '\r') {
                if (i + 1 == n) {
                    mPendingCR = true;
                    mCarried += int64_t(i + 1 - start);
                    return n;
                }
                kind = text[i + 1] == '\n' ? kCRLF : kCR;
                delimiter = kind == kCRLF ? 2 : 1;
            }
            i += delimiter;
            EndLine(mCarried + int64_t(i - start), delimiter, kind);
            start = i;
        }
    }
#endif
    // The rest (under 64 bytes, or the chunk that holds the first byte of
    // 0x80 or more, up to that byte) as any other text. Its first byte is
    // ASCII when start lies past base: the LF of a CR LF.
    size_t stop = n;
    if constexpr (kAscii) {
        for (stop = base; stop < n && text[stop] < 0x80;)
            ++stop;
        std::memcpy(copy + base, text + base, stop - base);
    }
    if (start < stop) {
        const size_t from = std::max(start, base);
        mCarried += int64_t(from - start);
        AddUnits(text + from, stop - from);
    }
    return stop;
}

template <typename Unit> void LineSplit::AddUnits(const Unit* text, size_t n) {
    if (n == 0)
        return;
    size_t start = 0;
    if (mPendingCR) {
        mPendingCR = false;
        if (text[0] == U'\n') {
            start = 1;
            EndLine(mCarried + 1, 2, kCRLF);
        } else {
            EndLine(mCarried, 1, kCR);
        }
    }
    for (size_t i = NextBreak(text, start, n); i < n; i = NextBreak(text, i, n)) {
        uint8_t delimiter = 1, kind = kLF;
        if (text[i] == U'\r') {
            if (i + 1 == n) {
                mPendingCR = true;
                break;
            }
            kind = text[i + 1] == U'\n' ? kCRLF : kCR;
            delimiter = kind == kCRLF ? 2 : 1;
        }
        i += delimiter;
        EndLine(mCarried + int64_t(i - start), delimiter, kind);
        start = i;
    }
    mCarried += int64_t(n - start);
}

void LineSplit::Finish() {
    if (mPendingCR) {
        mPendingCR = false;
        EndLine(mCarried, 1, kCR);
    }
    lengths.push_back(mCarried);
    delimiters.push_back(0);
    mCarried = 0;
}
