#pragma once
// LiteralSearch: the matches of a text taken literally, found in a gap
// buffer where the text lives (narrow blocks byte by byte, wide blocks in
// place, only the few characters around a block's end or gap copied), so a
// search of a long text neither copies nor widens it.
//
// It finds exactly what the regular-expression engine (RegEx) finds for the
// same literal pattern. With case ignored, a character matches every
// character the engine itself takes for one of its cases: the engine is
// asked once per needle character which of the first 256 code points it
// matches (kept for the process for characters below 256), and it decides
// for other characters where they are met. A whole word wants no word
// character (the engine's \w, asked the same way) right before or after a
// match. Matches do not overlap: after a match the search goes on at its
// end, after a candidate that is not a whole word at the next character.
#include "editor/text/GapBuffer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RegEx;

class LiteralSearch {
public:
    // needle: the code points searched for; an empty needle finds nothing.
    LiteralSearch(std::u32string needle, bool matchCase, bool wholeWord);
    ~LiteralSearch();
    LiteralSearch(const LiteralSearch&) = delete;
    LiteralSearch& operator=(const LiteralSearch&) = delete;

    int64_t Length() const { return int64_t(mNeedle.size()); }
    // Calls found(offset) for each match that starts at or after from, in
    // order, while found answers true.
    void Find(const GapBuffer& text, int64_t from, const std::function<bool(int64_t)>& found);

    // A set of code points below 256, one bit each, with up to two of its
    // members at hand for the vector scan (count is the set's size).
    struct NarrowSet {
        uint64_t bits[4] = {0, 0, 0, 0};
        int count = 0;
        unsigned char first[2] = {0, 0};
        bool Has(unsigned char c) const { return (bits[c >> 6] >> (c & 63)) & 1; }
        void Add(unsigned char c);
    };
    // What a needle character matches among the first 256 code points.
    static NarrowSet NarrowMatches(char32_t c, bool matchCase);
    // Whether the engine takes c for a word character (\w).
    bool IsWord(char32_t c);

private:
    // Whether needle character j matches the text's character t.
    bool CharMatches(size_t j, char32_t t);
    bool MatchesAt(const char32_t* chars);
    // The first start p in [from, last] of a match inside one stored run
    // (count characters), -1 when there is none.
    int64_t ScanNarrow(const unsigned char* s, int64_t from, int64_t last) const;
    int64_t ScanWide(const char32_t* s, int64_t count, int64_t from);
    bool WholeWordAt(const GapBuffer& text, int64_t p);

    std::u32string mNeedle;
    bool mMatchCase;
    bool mWholeWord;
    std::vector<NarrowSet> mSets;
    // Every needle character matches some character below 256, so a narrow
    // run can hold a match.
    bool mNarrowCan = true;
    // Made when first needed: the caseless needle (for wide runs), each
    // needle character caseless, and \w.
    std::unique_ptr<RegEx> mCaseless;
    std::vector<std::unique_ptr<RegEx>> mCharCaseless;
    std::unique_ptr<RegEx> mWord;
    std::u32string mWindow;
};
