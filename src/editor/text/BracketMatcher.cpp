/*
 * Finds a bracket's partner by walking the document's characters away from it while a depth
 * counter balances nested pairs. The forward and backward scans mirror each other: both look the
 * bracket up in two parallel strings, where one index gives both sides of a pair, then read the
 * storage chunk by chunk and stop at the first partner met at depth zero. The depth outlives each
 * chunk, so nested pairs may span chunk borders.
 */
#include "editor/text/BracketMatcher.h"

#include <algorithm>

namespace {
constexpr int64_t kChunk = 4096;
const char* const kOpening = "([{";
const char* const kClosing = ")]}";

// The index of c in the pair string, or -1.
int PairIndex(const char* pairs, const std::string& c) {
    // The pair strings hold one-byte characters, so an empty string, a multi-byte character or a
    // longer text has no index.
    if (c.size() != 1)
        return -1;
    for (int i = 0; i < 3; ++i)
        if (pairs[i] == c[0])
            return i;
    return -1;
}
} // namespace

bool BracketMatcher::IsBracket(const std::string& text) {
    return text.find_first_of("()[]{}") != std::string::npos;
}

int64_t BracketMatcher::ClosingPartner(const std::string& bracket, int64_t offset,
                                       std::string& partner) {
    partner.clear();
    const int i = PairIndex(kOpening, bracket);
    if (i < 0)
        return -1;
    partner = std::string(1, kClosing[i]);
    const char32_t open = char32_t(kOpening[i]), close = char32_t(kClosing[i]);
    const GapBuffer& storage = *mDocument.Storage();
    const int64_t end = std::min(storage.Length(), offset + 1 + kMaxScan);
    std::u32string scratch;
    int64_t depth = 0;
    // Starting one past the bracket keeps it out of its own nesting count. In "(a(b)c)" from
    // offset 0, the "(" at 2 raises depth to 1, the ")" at 4 lowers it to 0, and the ")" at 6 is
    // the answer.
    for (int64_t at = offset + 1; at < end; at += kChunk) {
        int64_t count = 0;
        const char32_t* chars = storage.Chars(at, std::min(kChunk, end - at), scratch, count);
        for (int64_t k = 0; k < count; ++k) {
            if (chars[k] == close) {
                if (depth == 0)
                    return at + k;
                --depth;
            } else if (chars[k] == open) {
                ++depth;
            }
        }
    }
    return -1;
}

int64_t BracketMatcher::OpeningPartner(const std::string& bracket, int64_t offset,
                                       std::string& partner) {
    partner.clear();
    const int i = PairIndex(kClosing, bracket);
    if (i < 0)
        return -1;
    partner = std::string(1, kOpening[i]);
    const char32_t open = char32_t(kOpening[i]), close = char32_t(kClosing[i]);
    const GapBuffer& storage = *mDocument.Storage();
    const int64_t stop = std::max<int64_t>(0, offset - kMaxScan);
    std::u32string scratch;
    int64_t depth = 0;
    // Each chunk covers from up to but not including to, so the bracket at offset is not read;
    // walking k downwards meets the nearest candidate first.
    for (int64_t to = std::min(offset, storage.Length()); to > stop; to -= kChunk) {
        const int64_t from = std::max(stop, to - kChunk);
        int64_t count = 0;
        const char32_t* chars = storage.Chars(from, to - from, scratch, count);
        for (int64_t k = count - 1; k >= 0; --k) {
            if (chars[k] == open) {
                if (depth == 0)
                    return from + k;
                --depth;
            } else if (chars[k] == close) {
                ++depth;
            }
        }
    }
    return -1;
}
