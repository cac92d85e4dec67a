#include "editor/text/LineSplit.h"

#include <algorithm>
#include <bit>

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

void LineSplit::EndLine(int64_t length, uint8_t delimiter, uint8_t kind) {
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
#if defined(__SSE2__)
    if (n == 0)
        return;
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
    // Sixty-four bytes at a time: a mask of their CRs and LFs, each taken in
    // turn (lines are short, so a chunk often ends several).
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    auto breaks = [&](size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        return uint64_t(unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))));
    };
    size_t base = start;
    for (; base + 64 <= n; base += 64) {
        uint64_t mask = breaks(base) | breaks(base + 16) << 16 | breaks(base + 32) << 32 |
                        breaks(base + 48) << 48;
        for (; mask; mask &= mask - 1) {
            size_t i = base + size_t(std::countr_zero(mask));
            if (i < start)
                continue; // the LF of a CR LF taken already
            uint8_t delimiter = 1, kind = kLF;
            if (text[i] == '\r') {
                if (i + 1 == n) {
                    mPendingCR = true;
                    mCarried += int64_t(i + 1 - start);
                    return;
                }
                kind = text[i + 1] == '\n' ? kCRLF : kCR;
                delimiter = kind == kCRLF ? 2 : 1;
            }
            i += delimiter;
            EndLine(mCarried + int64_t(i - start), delimiter, kind);
            start = i;
        }
    }
    // The rest, under 64 bytes, as any other text.
    if (start < n) {
        const size_t from = std::max(start, base);
        mCarried += int64_t(from - start);
        AddUnits(text + from, n - from);
    }
#else
    AddUnits(text, n);
#endif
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
