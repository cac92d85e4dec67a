#pragma once
// Regular expressions over PCRE2, in the Perl-compatible syntax.
//
// One RegEx searches either kind of text the program holds: UTF-8 strings
// (std::string, positions in bytes) through the 8-bit library, and the
// editor's text as 32-bit code points (std::u32string, positions in
// characters) through the 32-bit library. A position handed in or out is
// always a code-unit offset into the target that was searched.
//
// A RegEx remembers the target of its last search and the position after its
// last match (SearchStartPosition), so Search() with no argument continues
// where the previous search ended. After an empty match the continued search
// may not match empty again at the same place, so a loop of continued
// searches always comes to the end of its target.
//
// The pattern is compiled on first use (or by Compile) and kept: changing
// SearchPattern back and forth between a few patterns, or switching the
// options, reuses the compiled forms. A pattern that does not compile raises
// RegExSearchPatternException with the engine's message and offset.
//
// Find and FindNext search like Search, for loops that look at many matches:
// they neither copy the target (a view, which must stay unchanged while its
// matches are read and searched on) nor make a match object; Match() reads
// the engine's offsets of the last match in place. Search() continues the
// last Search, FindNext the last Find; both start from SearchStartPosition.
//
// Searches are bounded: a match limit, a depth limit and a heap limit are
// set, and the JIT runs on a stack of its own on the heap. A search that runs
// into a limit (a pathological pattern on a long text) ends as no match; it
// never hangs and never exhausts the machine stack, which matters inside the
// small stacks of cooperative threads. Invalid UTF-8 or UTF-32 in a target is
// never an error: such code units simply match nothing but themselves.
#include "platform/Exceptions.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class RegExSearchPatternException : public RuntimeException {
public:
    RegExSearchPatternException(const std::string& message, int64_t offset)
        : RuntimeException(message), ErrorOffset(offset) {}
    // Code-unit offset in the pattern where the engine stopped.
    int64_t ErrorOffset;
    const char* ClassName() const override { return "RegExSearchPatternException"; }
};

struct RegExOptions {
    // The engine's default is case-sensitive matching.
    bool CaseSensitive = true;
    // "." also matches line ends.
    bool DotMatchAll = false;
    bool operator==(const RegExOptions&) const = default;
};

// One successful match: the text and position of each capture group.
class RegExMatch {
public:
    // 1 + the number of the highest capture group that took part.
    int SubExpressionCount() const { return static_cast<int>(mGroups.size()); }
    // Whether group i took part in the match (group 0 always does).
    bool SubExpressionMatched(int i) const;
    // The text of group i as UTF-8 (also for a 32-bit target); "" for a group
    // that took no part or a number out of range.
    std::string SubExpressionString(int i) const;
    // The text of group i as code points (for either kind of target).
    std::u32string SubExpressionString32(int i) const;
    // Code-unit position of group i in the target; -1 when it took no part.
    int64_t SubExpressionStartB(int i) const;
    // Length of group i in code units; 0 when it took no part.
    int64_t SubExpressionLength(int i) const;

private:
    friend class RegEx;
    std::shared_ptr<const std::string> mTarget8;
    std::shared_ptr<const std::u32string> mTarget32;
    std::vector<std::pair<int64_t, int64_t>> mGroups; // start, end; -1 unset
};

// The last match of a Find, read in place: the same questions as RegExMatch
// asks, valid until the expression (or a copy of it) searches again.
class RegExMatchView {
public:
    int SubExpressionCount() const { return mCount; }
    bool SubExpressionMatched(int i) const {
        return i >= 0 && i < mCount && mOffsets[2 * i] != kUnset;
    }
    int64_t SubExpressionStartB(int i) const {
        return SubExpressionMatched(i) ? int64_t(mOffsets[2 * i]) : -1;
    }
    int64_t SubExpressionLength(int i) const {
        if (!SubExpressionMatched(i) || mOffsets[2 * i + 1] < mOffsets[2 * i])
            return 0;
        return int64_t(mOffsets[2 * i + 1] - mOffsets[2 * i]);
    }
    // The text of group i as UTF-8; "" for a group that took no part.
    std::string SubExpressionString(int i) const;

private:
    friend class RegEx;
    static constexpr size_t kUnset = ~size_t(0);
    const size_t* mOffsets = nullptr;
    int mCount = 0;
    const char32_t* mTarget = nullptr;
};

class RegEx {
public:
    RegEx();
    explicit RegEx(std::string pattern, RegExOptions options = RegExOptions());
    ~RegEx();
    RegEx(const RegEx&);
    RegEx& operator=(const RegEx&);
    RegEx(RegEx&&) noexcept;
    RegEx& operator=(RegEx&&) noexcept;

    const std::string& SearchPattern() const { return mPattern; }
    // Keeps the remembered target and SearchStartPosition.
    void SetSearchPattern(const std::string& pattern);

    const RegExOptions& Options() const { return mOptions; }
    void SetOptions(const RegExOptions& options);
    bool CaseSensitive() const { return mOptions.CaseSensitive; }
    void SetCaseSensitive(bool value);
    bool DotMatchAll() const { return mOptions.DotMatchAll; }
    void SetDotMatchAll(bool value);

    // Compiles the pattern with the current options for both kinds of
    // target; raises RegExSearchPatternException when it does not compile.
    void Compile() const;
    // True when the pattern compiles; the engine's message otherwise.
    bool IsValid(std::string* error = nullptr) const;
    // The number of capture groups the engine counts in the pattern.
    int CaptureGroupCount() const;
    // The same for any pattern with these options, compiled for the count
    // only; -1 when it does not compile.
    static int CaptureGroupCount(const std::string& pattern, const RegExOptions& options);

    // Searches the target from its start, or from a code-unit position.
    std::optional<RegExMatch> Search(const std::string& target);
    std::optional<RegExMatch> Search(const std::string& target, int64_t start);
    std::optional<RegExMatch> Search(const std::u32string& target);
    std::optional<RegExMatch> Search(const std::u32string& target, int64_t start);
    // Continues in the target of the last search from SearchStartPosition;
    // none when nothing was searched yet.
    std::optional<RegExMatch> Search();

    // Searches the view from a code-unit position without copying it;
    // false when nothing matches (Match() is then empty).
    bool Find(std::u32string_view target, int64_t start = 0);
    // Continues in the view of the last Find from SearchStartPosition;
    // false when nothing was searched with Find yet.
    bool FindNext();
    // Makes the view the one FindNext searches, from a code-unit position,
    // as a Find would that found nothing, without searching it (for a
    // caller that knows what matches there).
    void SetView(std::u32string_view target, int64_t start = 0);
    const RegExMatchView& Match() const { return mMatch; }

    // The position just after the last match (where Search() goes on).
    int64_t SearchStartPosition() const { return mStart; }
    void SetSearchStartPosition(int64_t position);

private:
    struct Compiled;
    std::shared_ptr<Compiled> GetCompiled(bool wide) const;
    template <typename Target>
    std::optional<RegExMatch> Run(const std::shared_ptr<Target>& target, int64_t start,
                                  bool notEmptyAtStart);
    // Keeps a copy of the target, reusing the last one's memory when no
    // match refers to it any more.
    bool RunView(int64_t start, bool notEmptyAtStart);
    template <typename Target>
    static void Remember(std::shared_ptr<Target>& slot, const Target& target);

    std::string mPattern;
    RegExOptions mOptions;
    // A few compiled forms, most recent first.
    mutable std::vector<std::shared_ptr<Compiled>> mCache;

    // The compiled form in use, until the pattern or the options change.
    mutable std::shared_ptr<Compiled> mCurrent;

    std::shared_ptr<std::string> mTarget8;
    std::shared_ptr<std::u32string> mTarget32;
    // The view of the last Find and its last match.
    std::u32string_view mView;
    RegExMatchView mMatch;
    int64_t mStart = 0;
    // Position of the last match when it was empty (-1 otherwise): a
    // continued search from there may not match empty again.
    int64_t mEmptyMatchAt = -1;
};
