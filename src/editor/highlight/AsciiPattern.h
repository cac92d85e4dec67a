#pragma once
// The syntax definitions' regular expressions matched natively over text of
// ASCII characters, as the tokenizer's fast path: the engine's own answer
// for every pattern this matcher takes, without the engine.
//
// Compile takes the forms the definitions use (literals, escapes such as
// \t \xHH \d \w \s \b, classes, ".", "^", groups, (?:) (?>) (?=) (?!)
// (?<=) (?<!) of fixed length, (?i) and (?-i), alternation, the greedy, lazy
// and possessive quantifiers ? * + {n,m}; "." matches any character, as
// the tokenizer's expressions all do) and refuses anything else (a
// character outside ASCII in the pattern, back references, \K, "$", a
// quantified part that can match empty, ...): the caller then keeps the
// engine for it. On ASCII text "\w", "\b" and case folding mean the same
// with and without Unicode rules, so a match here is the engine's match,
// made by the same leftmost, first-alternative-first backtracking.
//
// MatchAt answers the end of the match that starts at a given position of
// the subject (lookbehinds and \b see the subject before it), and the
// capture groups where asked for; a match that would take more than a fixed
// number of steps is handed to the engine, anchored at that position.
#include "platform/Regex.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AsciiPattern {
public:
    using CharSet = std::bitset<128>;
    // The span of a capture group: -1 start for none.
    struct Span {
        int64_t Start = -1;
        int64_t End = -1;
    };

    AsciiPattern();
    ~AsciiPattern();
    AsciiPattern(const AsciiPattern&) = delete;
    AsciiPattern& operator=(const AsciiPattern&) = delete;

    // False when the pattern holds a construct this matcher does not take.
    // With captures, MatchAt also reports the capture groups.
    bool Compile(std::string_view pattern, bool caseless, bool captures);

    // The end of the match at `at` in subject[0, n) (every character below
    // 0x80), or -1. With captures, groups[g - 1] is group g's span.
    int64_t MatchAt(const char32_t* subject, int64_t n, int64_t at,
                    std::vector<Span>* groups = nullptr) const;

    // The characters a match can start with.
    const CharSet& First() const { return mFirst; }
    // Characters allowed just before a match, and whether one may start
    // the subject.
    const CharSet& Before() const { return mBefore; }
    bool AtStart() const { return mAtStart; }
    // Whether a match can start at `at` (a quick look before MatchAt).
    bool MayStartAt(const char32_t* subject, int64_t at) const {
        return mFirst[size_t(subject[at])] &&
               (at > 0 ? mBefore[size_t(subject[at - 1])] : mAtStart);
    }
    int GroupCount() const { return mGroups; }

private:
    struct Program;
    int64_t Run(const Program& program, size_t entry, const char32_t* s, int64_t n, int64_t at,
                int64_t end, std::vector<int64_t>* slots, int64_t& budget) const;
    int64_t ByEngine(const char32_t* s, int64_t n, int64_t at, std::vector<Span>* groups) const;
    int64_t WordAt(const char32_t* s, int64_t n, int64_t at) const;

    std::unique_ptr<Program> mProgram;
    CharSet mFirst;
    CharSet mBefore;
    bool mAtStart = true;
    int mGroups = 0;
    bool mCaptures = false;
    // A list of whole words (see Compile), in lower case when caseless, in
    // an open-addressed table: 0 for a free slot, else 1 + the word's index.
    std::vector<std::string> mWords;
    std::vector<uint32_t> mWordSlots;
    size_t mLongestWord = 0;
    bool mWordsCaseless = false;
    // The same pattern for the engine, anchored where it is asked to match.
    mutable RegEx mEngine;
};

// Ordered alternatives, searched as the engine searches their alternation:
// the leftmost position where one matches, there the first that does.
class AsciiAlternation {
public:
    // The patterns in order; false when one is not taken (or there are more
    // than 64). captures[k]: alternative k's groups are wanted.
    bool Build(const std::vector<std::string>& patterns, const std::vector<bool>& captures,
               bool caseless);
    bool Empty() const { return mAlternatives.empty(); }
    // The first match at or after `from` in subject[0, n): its alternative,
    // start and end; false for none.
    bool Find(const char32_t* s, int64_t n, int64_t from, int& alternative, int64_t& start,
              int64_t& end, std::vector<AsciiPattern::Span>* groups = nullptr) const;

private:
    std::vector<std::unique_ptr<AsciiPattern>> mAlternatives;
    std::vector<bool> mCaptures;
    // Per character: the alternatives that can start with it; per previous
    // character (128: none), those that allow it before them.
    uint64_t mByFirst[128] = {};
    uint64_t mByBefore[129] = {};
};

// Whether every character of text is below 0x80.
bool IsAsciiText(std::u32string_view text);
