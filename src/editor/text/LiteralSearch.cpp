/*
 * Searches a gap buffer for a literal needle run by run, with byte sets prepared in the
 * constructor standing in for the regular-expression engine on narrow text. Find keeps one
 * position, the first start not yet ruled out. ScanNarrow or ScanWide looks for matches lying
 * whole inside a run, and MatchesAt tests starts whose match would cross the run's end. Each start
 * found passes WholeWordAt before it is reported. Engines and the window buffer are filled during
 * a search, so two threads must not search with one object at once.
 */
#include "editor/text/LiteralSearch.h"

#include "platform/Regex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <mutex>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A pattern that matches the one code point c (in any case without
// matchCase).
std::string CodePointPattern(char32_t c) {
    // The longest result, with eight hex digits, is 12 characters and a terminator. The escape
    // also keeps a needle's own operators literal: '.' becomes \x{2E}.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\x{%X}", unsigned(c));
    return buffer;
}

RegExOptions Caseless() {
    RegExOptions o;
    o.CaseSensitive = false;
    return o;
}

// The first 256 code points in order, for asking the engine which of them
// a pattern matches.
const std::u32string& FirstCodePoints() {
    static const std::u32string all = [] {
        std::u32string s(256, U'\0');
        for (size_t i = 0; i < 256; ++i)
            s[i] = char32_t(i);
        return s;
    }();
    return all;
}

// In the searched string each position equals its code point, so the start of a match is itself
// the member to add. Matches of another length are skipped, as they do not stand for one
// character.
LiteralSearch::NarrowSet EngineMatches(RegEx& re) {
    LiteralSearch::NarrowSet set;
    for (bool f = re.Find(FirstCodePoints(), 0); f; f = re.FindNext())
        if (re.Match().SubExpressionLength(0) == 1)
            set.Add(static_cast<unsigned char>(re.Match().SubExpressionStartB(0)));
    return set;
}

const LiteralSearch::NarrowSet& NarrowWordCharacters() {
    static const LiteralSearch::NarrowSet set = [] {
        RegEx re("\\w");
        return EngineMatches(re);
    }();
    return set;
}

} // namespace

void LiteralSearch::NarrowSet::Add(unsigned char c) {
    // A repeated member must not raise count, which the vector scan uses as an index into first.
    if (Has(c))
        return;
    // The high bits pick the word and the low six the bit: 97 sets bit 33 of bits[1].
    bits[c >> 6] |= uint64_t(1) << (c & 63);
    if (count < 2)
        first[count] = c;
    ++count;
}

LiteralSearch::NarrowSet LiteralSearch::NarrowMatches(char32_t c, bool matchCase) {
    if (matchCase) {
        NarrowSet set;
        if (c < 256)
            set.Add(static_cast<unsigned char>(c));
        return set;
    }
    auto ask = [c] {
        RegEx re(CodePointPattern(c), Caseless());
        return EngineMatches(re);
    };
    // The table below has no slot for these. Their set need not be empty, since Unicode gives some
    // of them a case below 256, such as U+212A and k.
    if (c >= 256)
        return ask();
    // The answers for the first 256 code points are kept for the process.
    static std::mutex lock;
    static std::array<NarrowSet, 256> known;
    static std::array<bool, 256> asked{};
    // Held while the engine is asked and until the result is copied out, so no thread reads a
    // half-filled slot.
    const std::lock_guard<std::mutex> guard(lock);
    if (!asked[c]) {
        known[c] = ask();
        asked[c] = true;
    }
    return known[c];
}

// mSets and mCharCaseless run parallel to the needle, index for index. The caseless engines start
// out null, and CharMatches makes one when it first needs it.
LiteralSearch::LiteralSearch(std::u32string needle, bool matchCase, bool wholeWord)
    : mNeedle(std::move(needle)), mMatchCase(matchCase), mWholeWord(wholeWord) {
    mSets.reserve(mNeedle.size());
    for (const char32_t c : mNeedle) {
        mSets.push_back(NarrowMatches(c, matchCase));
        mNarrowCan = mNarrowCan && mSets.back().count > 0;
    }
    mCharCaseless.resize(mNeedle.size());
}

LiteralSearch::~LiteralSearch() = default;

bool LiteralSearch::IsWord(char32_t c) {
    if (c < 256)
        return NarrowWordCharacters().Has(static_cast<unsigned char>(c));
    if (!mWord)
        mWord = std::make_unique<RegEx>("\\w");
    return mWord->Find(std::u32string_view(&c, 1), 0);
}

// The cheap answers come first: the prepared set settles every text character below 256, equality
// settles the rest when it holds, and the engine is asked only for a differing wide character with
// case ignored.
bool LiteralSearch::CharMatches(size_t j, char32_t t) {
    if (t < 256)
        return mSets[j].Has(static_cast<unsigned char>(t));
    if (t == mNeedle[j])
        return true;
    if (mMatchCase)
        return false;
    std::unique_ptr<RegEx>& re = mCharCaseless[j];
    if (!re)
        re = std::make_unique<RegEx>(CodePointPattern(mNeedle[j]), Caseless());
    return re->Find(std::u32string_view(&t, 1), 0);
}

bool LiteralSearch::MatchesAt(const char32_t* chars) {
    for (size_t j = 0; j < mNeedle.size(); ++j)
        if (!CharMatches(j, chars[j]))
            return false;
    return true;
}

// Needs a needle of at least one character and readable bytes up to s[last + m - 1]. The first and
// last characters are tested before the middle, which covers only positions 1 to m - 2 and is
// empty for needles of one or two characters.
int64_t LiteralSearch::ScanNarrow(const unsigned char* s, int64_t from, int64_t last) const {
    if (!mNarrowCan)
        return -1;
    const size_t m = mNeedle.size();
    const NarrowSet& head = mSets.front();
    const NarrowSet& tail = mSets.back();
    auto middle = [&](const unsigned char* at) {
        for (size_t j = 1; j + 1 < m; ++j)
            if (!mSets[j].Has(at[j]))
                return false;
        return true;
    };
    int64_t p = from;
#if defined(__SSE2__)
    // Sixteen starts at a time: the first and the last character of the
    // needle both tested with a compare per member of their sets, the few
    // starts where both match then checked whole.
    if (head.count <= 2 && tail.count <= 2) {
        const __m128i h0 = _mm_set1_epi8(char(head.first[0]));
        // A set of one member gives index 0 again, so both compares test the same byte. A count of
        // 0 cannot get here, as mNarrowCan is then false.
        const __m128i h1 = _mm_set1_epi8(char(head.first[head.count - 1]));
        const __m128i t0 = _mm_set1_epi8(char(tail.first[0]));
        const __m128i t1 = _mm_set1_epi8(char(tail.first[tail.count - 1]));
        // The bound keeps the second load inside the run. With 20 bytes and m = 3, last is 17: the
        // block at 0 reads tails 2 to 17, and starts 16 and 17 are left to the plain loop.
        for (; p + 15 <= last; p += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p + m - 1));
            const __m128i hits =
                _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(a, h0), _mm_cmpeq_epi8(a, h1)),
                              _mm_or_si128(_mm_cmpeq_epi8(b, t0), _mm_cmpeq_epi8(b, t1)));
            // Clearing the lowest set bit each time tries the starts in ascending order, so the
            // first that passes is the earliest match.
            for (auto mask = unsigned(_mm_movemask_epi8(hits)); mask; mask &= mask - 1) {
                const int64_t at = p + std::countr_zero(mask);
                if (middle(s + at))
                    return at;
            }
        }
    }
#endif
    for (; p <= last; ++p)
        if (head.Has(s[p]) && tail.Has(s[p + m - 1]) && middle(s + p))
            return p;
    return -1;
}

int64_t LiteralSearch::ScanWide(const char32_t* s, int64_t count, int64_t from) {
    const std::u32string_view run(s, size_t(count));
    if (mMatchCase) {
        const size_t at = run.find(mNeedle, size_t(from));
        return at == std::u32string_view::npos ? -1 : int64_t(at);
    }
    if (!mCaseless) {
        std::string pattern;
        for (const char32_t c : mNeedle)
            pattern += CodePointPattern(c);
        mCaseless = std::make_unique<RegEx>(pattern, Caseless());
    }
    if (!mCaseless->Find(run, from))
        return -1;
    return mCaseless->Match().SubExpressionStartB(0);
}

// Neighbours are read from the whole text, not the run, so a word that continues across a block's
// end is still seen. Either end of the text counts as a boundary. For "cat" in "concat", p is 3
// and the n before it rejects the match.
bool LiteralSearch::WholeWordAt(const GapBuffer& text, int64_t p) {
    if (!mWholeWord)
        return true;
    const int64_t end = p + Length();
    return (p == 0 || !IsWord(text.CharAt(p - 1))) &&
           (end >= text.Length() || !IsWord(text.CharAt(end)));
}

void LiteralSearch::Find(const GapBuffer& text, int64_t from,
                         const std::function<bool(int64_t)>& found) {
    const int64_t m = Length();
    const int64_t total = text.Length();
    if (m == 0)
        return;
    // q: the first start not yet ruled out.
    int64_t q = std::max<int64_t>(0, from);
    bool going = true;
    // Takes a start where the needle's characters match: a match when it is
    // a whole word as asked, and the search goes on after it; else on at
    // the next start.
    auto candidate = [&](int64_t p) {
        if (WholeWordAt(text, p)) {
            going = found(p);
            q = p + m;
        } else {
            q = p + 1;
        }
    };
    text.ForEachStored(q, [&](const GapBuffer::StoredRun& run) {
        const int64_t end = run.offset + run.count;
        // Matches inside the run.
        while (going && q + m <= end) {
            const int64_t local = q - run.offset;
            const int64_t p = run.narrow ? ScanNarrow(run.narrow, local, run.count - m)
                                         : ScanWide(run.wide, run.count, local);
            if (p < 0) {
                // No start that fits the run is left. With end = 100 and m = 5, q becomes 96, the
                // first start whose match would reach past the run.
                q = end - m + 1;
                break;
            }
            candidate(run.offset + p);
        }
        // Matches that begin in the run and end after it, over a copy of
        // the few characters on both sides of its end.
        if (going && q < end && q + m <= total) {
            int64_t count = 0;
            const int64_t start = q;
            // Starts run up to end - 1, so the last match tested ends before end + m - 1. With q =
            // 96, end = 100 and m = 5, eight characters are copied, 96 to 103, unless the text
            // ends sooner.
            const char32_t* chars =
                text.Chars(start, std::min(end + m - 1, total) - start, mWindow, count);
            while (going && q < end && q + m <= total) {
                if (MatchesAt(chars + (q - start)))
                    candidate(q);
                else
                    ++q;
            }
        }
        return going;
    });
}
