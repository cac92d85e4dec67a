/*
 * Runs PCRE2 searches over UTF-8 strings or UTF-32 text, compiling the pattern when first needed
 * and keeping recent compiled forms. Search copies its target and returns matches that share the
 * copy, while Find and FindNext work on the caller's text and fill one reused match view without
 * copying. Both ways go through GetCompiled and record where the next search starts in mStart, and
 * in mEmptyMatchAt whether the last match was empty. As they share these two fields, mixing them
 * on one object moves each other's position.
 */
#include "platform/Regex.h"

#include "platform/Text.h"

// With width 0 the header's unsuffixed names cannot be used, so each call here must name its _8 or
// _32 function.
#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

#include <algorithm>

namespace {

// Bounds of one search. The match limit caps the engine's steps (about a
// second of work on a pathological pattern), the depth limit its backtracking
// depth and the heap limit (in KiB) the memory of its backtracking frames.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 250'000;
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
// The JIT stack's first and largest size, in bytes. A match that needs more ends with an error,
// which the callers treat as no match.
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 1024 * 1024;
// The most compiled forms mCache keeps. The 8-bit and 32-bit forms of one pattern are two entries.
constexpr size_t kCacheSize = 4;

constexpr uint32_t CompileFlags(const RegExOptions& options) {
    // UCP makes classes such as \w and \d follow Unicode properties. MATCH_INVALID_UTF lets a
    // search run over a target with malformed text, which then matches nothing at the bad places,
    // instead of failing as a whole.
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (!options.CaseSensitive)
        flags |= PCRE2_CASELESS;
    if (options.DotMatchAll)
        flags |= PCRE2_DOTALL;
    return flags;
}

// Left undefined for other widths, so only 8 and 32 compile.
template <int Width> struct Pcre;

template <> struct Pcre<8> {
    using Code = pcre2_code_8;
    using MatchData = pcre2_match_data_8;
    using MatchContext = pcre2_match_context_8;
    using JitStack = pcre2_jit_stack_8;
    using Unit = PCRE2_UCHAR8;
    static Code* Compile(const std::string& p, uint32_t flags, int* err, PCRE2_SIZE* off) {
        return pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(p.data()), p.size(), flags, err, off,
                               nullptr);
    }
    // The result is not needed: without JIT code pcre2_match runs its interpreter on the same
    // compiled pattern.
    static void Jit(Code* c) { pcre2_jit_compile_8(c, PCRE2_JIT_COMPLETE); }
    static void Free(Code* c) { pcre2_code_free_8(c); }
    static MatchData* NewData(Code* c) {
        // Sized from the pattern, so the offsets have room for each group and a successful match
        // does not return 0, PCRE2's sign for too few pairs.
        return pcre2_match_data_create_from_pattern_8(c, nullptr);
    }
    static void FreeData(MatchData* d) { pcre2_match_data_free_8(d); }
    static PCRE2_SIZE* Ovector(MatchData* d) { return pcre2_get_ovector_pointer_8(d); }
    static int Match(Code* c, const Unit* s, size_t n, size_t start, uint32_t o, MatchData* d,
                     MatchContext* m) {
        return pcre2_match_8(c, reinterpret_cast<PCRE2_SPTR8>(s), n, start, o, d, m);
    }
    static uint32_t CaptureCount(Code* c) {
        uint32_t n = 0;
        pcre2_pattern_info_8(c, PCRE2_INFO_CAPTURECOUNT, &n);
        return n;
    }
    static void ErrorText(int err, std::string& out) {
        PCRE2_UCHAR8 buf[256];
        int n = pcre2_get_error_message_8(err, buf, sizeof buf);
        // A negative length means the message did not fit, and gives the empty text.
        out.assign(reinterpret_cast<const char*>(buf), n > 0 ? size_t(n) : 0);
    }
    // One context per thread, made at its first match and freed when the thread ends. A JIT stack
    // cannot serve two matches at once, so threads must not share it.
    static MatchContext* Context() {
        struct Holder {
            MatchContext* ctx = pcre2_match_context_create_8(nullptr);
            JitStack* stack = pcre2_jit_stack_create_8(kJitStackStart, kJitStackMax, nullptr);
            Holder() {
                pcre2_set_match_limit_8(ctx, kMatchLimit);
                pcre2_set_depth_limit_8(ctx, kDepthLimit);
                pcre2_set_heap_limit_8(ctx, kHeapLimitKiB);
                // Without a stack of its own, JIT code falls back to a small block of the machine
                // stack.
                if (stack)
                    pcre2_jit_stack_assign_8(ctx, nullptr, stack);
            }
            ~Holder() {
                pcre2_match_context_free_8(ctx);
                pcre2_jit_stack_free_8(stack);
            }
        };
        thread_local Holder holder;
        return holder.ctx;
    }
};

template <> struct Pcre<32> {
    using Code = pcre2_code_32;
    using MatchData = pcre2_match_data_32;
    using MatchContext = pcre2_match_context_32;
    using JitStack = pcre2_jit_stack_32;
    using Unit = PCRE2_UCHAR32;
    static Code* Compile(const std::string& p, uint32_t flags, int* err, PCRE2_SIZE* off) {
        // The pattern arrives as UTF-8 and is converted first, so an error offset from this
        // compile counts characters and not bytes.
        const std::u32string wide = Text::Utf8ToUtf32(p);
        return pcre2_compile_32(reinterpret_cast<PCRE2_SPTR32>(wide.data()), wide.size(), flags,
                                err, off, nullptr);
    }
    static void Jit(Code* c) { pcre2_jit_compile_32(c, PCRE2_JIT_COMPLETE); }
    static void Free(Code* c) { pcre2_code_free_32(c); }
    static MatchData* NewData(Code* c) {
        return pcre2_match_data_create_from_pattern_32(c, nullptr);
    }
    static void FreeData(MatchData* d) { pcre2_match_data_free_32(d); }
    static PCRE2_SIZE* Ovector(MatchData* d) { return pcre2_get_ovector_pointer_32(d); }
    static int Match(Code* c, const char32_t* s, size_t n, size_t start, uint32_t o, MatchData* d,
                     MatchContext* m) {
        return pcre2_match_32(c, reinterpret_cast<PCRE2_SPTR32>(s), n, start, o, d, m);
    }
    static uint32_t CaptureCount(Code* c) {
        uint32_t n = 0;
        pcre2_pattern_info_32(c, PCRE2_INFO_CAPTURECOUNT, &n);
        return n;
    }
    static MatchContext* Context() {
        struct Holder {
            MatchContext* ctx = pcre2_match_context_create_32(nullptr);
            JitStack* stack = pcre2_jit_stack_create_32(kJitStackStart, kJitStackMax, nullptr);
            Holder() {
                pcre2_set_match_limit_32(ctx, kMatchLimit);
                pcre2_set_depth_limit_32(ctx, kDepthLimit);
                pcre2_set_heap_limit_32(ctx, kHeapLimitKiB);
                if (stack)
                    pcre2_jit_stack_assign_32(ctx, nullptr, stack);
            }
            ~Holder() {
                pcre2_match_context_free_32(ctx);
                pcre2_jit_stack_free_32(stack);
            }
        };
        thread_local Holder holder;
        return holder.ctx;
    }
};

// Compiles the pattern for one code unit width, JIT-compiles it and makes its
// match data; `code` stays null when the pattern does not compile.
template <int Width>
void CompileInto(const std::string& pattern, uint32_t flags, int* err, PCRE2_SIZE* offset,
                 typename Pcre<Width>::Code*& code, typename Pcre<Width>::MatchData*& data) {
    code = Pcre<Width>::Compile(pattern, flags, err, offset);
    if (code) {
        Pcre<Width>::Jit(code);
        // Null when memory runs out; GetCompiled turns that into an exception.
        data = Pcre<Width>::NewData(code);
    }
}

} // namespace

// One compiled pattern with the match data its searches write into. The pattern, options and width
// are the key GetCompiled looks it up by. It owns the PCRE2 handles and frees them once, hence no
// copying. Each match overwrites the match data, so users of the same form must not search at the
// same time.
struct RegEx::Compiled {
    std::string pattern;
    RegExOptions options;
    bool wide = false;
    pcre2_code_8* code8 = nullptr;
    pcre2_match_data_8* data8 = nullptr;
    pcre2_code_32* code32 = nullptr;
    pcre2_match_data_32* data32 = nullptr;
    // The offsets of data32's matches (fixed for the match data's life).
    const PCRE2_SIZE* ovector32 = nullptr;
    // The engine's lower bound of a match's length in code units: a
    // shorter rest of the target cannot match (the engine itself checks
    // the same before it searches).
    size_t minLength32 = 0;

    Compiled() = default;
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
    ~Compiled() {
        if (data8)
            Pcre<8>::FreeData(data8);
        if (code8)
            Pcre<8>::Free(code8);
        if (data32)
            Pcre<32>::FreeData(data32);
        if (code32)
            Pcre<32>::Free(code32);
    }
};

// ---- RegExMatch ----

bool RegExMatch::SubExpressionMatched(int i) const {
    return i >= 0 && i < SubExpressionCount() && mGroups[i].first >= 0;
}

std::string RegExMatch::SubExpressionString(int i) const {
    if (!SubExpressionMatched(i))
        return std::string();
    // The offsets count units of the target that was searched, bytes or UTF-32 characters, so the
    // cut is made there and only the piece is converted.
    const auto [start, end] = mGroups[i];
    if (mTarget8)
        return mTarget8->substr(size_t(start), size_t(end - start));
    return Text::Utf32ToUtf8(
        std::u32string_view(*mTarget32).substr(size_t(start), size_t(end - start)));
}

std::u32string RegExMatch::SubExpressionString32(int i) const {
    if (!SubExpressionMatched(i))
        return std::u32string();
    const auto [start, end] = mGroups[i];
    if (mTarget32)
        return mTarget32->substr(size_t(start), size_t(end - start));
    return Text::Utf8ToUtf32(
        std::string_view(*mTarget8).substr(size_t(start), size_t(end - start)));
}

int64_t RegExMatch::SubExpressionStartB(int i) const {
    // The unit depends on the target: in "éb" the "b" starts at 2 in a UTF-8 target and at 1 in a
    // UTF-32 one.
    return SubExpressionMatched(i) ? mGroups[i].first : -1;
}

int64_t RegExMatch::SubExpressionLength(int i) const {
    // A group that matched empty text gives 0 as well; only SubExpressionMatched tells the two
    // apart.
    return SubExpressionMatched(i) ? mGroups[i].second - mGroups[i].first : 0;
}

std::string RegExMatchView::SubExpressionString(int i) const {
    if (!SubExpressionMatched(i))
        return std::string();
    // The offsets come in pairs, so group i starts at entry 2 * i. They and the target belong to
    // others, so this must be called before the next search and while the searched text still
    // exists.
    return Text::Utf32ToUtf8(
        std::u32string_view(mTarget + mOffsets[2 * i], size_t(SubExpressionLength(i))));
}

// ---- RegEx ----

RegEx::RegEx() = default;
// Nothing is compiled here; a bad pattern raises its exception at the first search or Compile.
RegEx::RegEx(std::string pattern, RegExOptions options)
    : mPattern(std::move(pattern)), mOptions(options) {}
RegEx::~RegEx() = default;
RegEx::RegEx(const RegEx&) = default;
RegEx& RegEx::operator=(const RegEx&) = default;
RegEx::RegEx(RegEx&&) noexcept = default;
RegEx& RegEx::operator=(RegEx&&) noexcept = default;

void RegEx::SetSearchPattern(const std::string& pattern) {
    if (pattern == mPattern)
        return;
    mPattern = pattern;
    // GetCompiled takes mCurrent without comparing patterns, so it must be dropped here. The old
    // form stays in mCache, and going back to it soon costs no new compile.
    mCurrent.reset();
}

void RegEx::SetOptions(const RegExOptions& options) {
    if (options == mOptions)
        return;
    mOptions = options;
    mCurrent.reset();
}

void RegEx::SetCaseSensitive(bool value) {
    RegExOptions o = mOptions;
    o.CaseSensitive = value;
    // Goes through SetOptions so that setting the value it already has keeps the compiled form.
    SetOptions(o);
}

void RegEx::SetDotMatchAll(bool value) {
    RegExOptions o = mOptions;
    o.DotMatchAll = value;
    SetOptions(o);
}

void RegEx::SetSearchStartPosition(int64_t position) {
    mStart = position;
    // Forgotten so that an empty match at the new position can be found. The range is checked only
    // when a search runs.
    mEmptyMatchAt = -1;
}

// Tries the form in use, then the cache, then compiles. The form returned is at the front of
// mCache and in mCurrent, which keeps it alive for RunView's plain pointer. A pattern that does
// not compile throws and is not remembered, so the next call compiles it and throws again.
std::shared_ptr<RegEx::Compiled> RegEx::GetCompiled(bool wide) const {
    if (mCurrent && mCurrent->wide == wide)
        return mCurrent;
    for (size_t i = 0; i < mCache.size(); ++i) {
        const auto& c = mCache[i];
        if (c->wide == wide && c->options == mOptions && c->pattern == mPattern) {
            // Moves the entry to the front and keeps the others in order: with i = 2, A B C D
            // becomes C A B D.
            if (i != 0)
                std::rotate(mCache.begin(), mCache.begin() + i, mCache.begin() + i + 1);
            mCurrent = mCache.front();
            return mCurrent;
        }
    }
    auto compiled = std::make_shared<Compiled>();
    compiled->pattern = mPattern;
    compiled->options = mOptions;
    compiled->wide = wide;
    int err = 0;
    PCRE2_SIZE offset = 0;
    const uint32_t flags = CompileFlags(mOptions);
    if (wide)
        CompileInto<32>(mPattern, flags, &err, &offset, compiled->code32, compiled->data32);
    // When the 32-bit compile fails the pattern is compiled again at width 8, so the error thrown
    // below comes from that compile and its offset counts bytes of the pattern.
    if (compiled->code32) {
        if (compiled->data32)
            compiled->ovector32 = Pcre<32>::Ovector(compiled->data32);
        uint32_t minLength = 0;
        if (pcre2_pattern_info_32(compiled->code32, PCRE2_INFO_MINLENGTH, &minLength) == 0)
            compiled->minLength32 = minLength;
    } else
        CompileInto<8>(mPattern, flags, &err, &offset, compiled->code8, compiled->data8);
    if (!compiled->code8 && !compiled->code32) {
        std::string message;
        Pcre<8>::ErrorText(err, message);
        throw RegExSearchPatternException(message, int64_t(offset));
    }
    if (!compiled->data8 && !compiled->data32)
        throw RuntimeException("Out of memory for a regular expression");
    mCache.insert(mCache.begin(), compiled);
    // The last entry is the one least recently used. A caller still holding its shared pointer
    // keeps it alive.
    if (mCache.size() > kCacheSize)
        mCache.pop_back();
    mCurrent = compiled;
    return compiled;
}

void RegEx::Compile() const {
    // Prepares the 32-bit form, which Find, FindNext and UTF-32 searches use; a search of a UTF-8
    // string still compiles its own.
    GetCompiled(true);
}

bool RegEx::IsValid(std::string* error) const {
    try {
        // A valid pattern stays compiled for the search that follows. Only pattern errors are
        // caught; running out of memory still throws.
        GetCompiled(true);
        return true;
    } catch (const RegExSearchPatternException& e) {
        if (error)
            *error = e.Message;
        return false;
    }
}

int RegEx::CaptureGroupCount() const {
    // The whole match, group 0, is not counted: "(a)(b)" gives 2.
    return static_cast<int>(Pcre<32>::CaptureCount(GetCompiled(true)->code32));
}

int RegEx::CaptureGroupCount(const std::string& pattern, const RegExOptions& options) {
    int err = 0;
    PCRE2_SIZE offset = 0;
    // Compiled for this one question, without JIT, match data or the cache, and freed before
    // returning. A pattern that does not compile gives -1 instead of an exception.
    Pcre<32>::Code* code = Pcre<32>::Compile(pattern, CompileFlags(options), &err, &offset);
    if (!code)
        return -1;
    const int count = static_cast<int>(Pcre<32>::CaptureCount(code));
    Pcre<32>::Free(code);
    return count;
}

template <typename Target>
void RegEx::Remember(std::shared_ptr<Target>& slot, const Target& target) {
    // The string is overwritten only when no earlier RegExMatch shares it; otherwise that match's
    // groups would be cut from the new text. A sole owner reuses its buffer.
    if (slot && slot.use_count() == 1)
        slot->assign(target);
    else
        slot = std::make_shared<Target>(target);
}

template <typename Target>
std::optional<RegExMatch> RegEx::Run(const std::shared_ptr<Target>& target, int64_t start,
                                     bool notEmptyAtStart) {
    constexpr bool wide = std::is_same_v<Target, std::u32string>;
    // A start equal to the size is allowed, since "$" or an empty pattern can match at the very
    // end.
    if (start < 0 || start > int64_t(target->size()))
        return std::nullopt;
    // Held as a shared pointer, so the match data read below lives until the groups are copied
    // out.
    const auto compiled = GetCompiled(wide);
    const uint32_t options = notEmptyAtStart ? PCRE2_NOTEMPTY_ATSTART : 0;
    int rc;
    PCRE2_SIZE* ov;
    if constexpr (wide) {
        rc = Pcre<32>::Match(compiled->code32, target->data(), target->size(), size_t(start),
                             options, compiled->data32, Pcre<32>::Context());
        ov = Pcre<32>::Ovector(compiled->data32);
    } else {
        rc = Pcre<8>::Match(compiled->code8, reinterpret_cast<const PCRE2_UCHAR8*>(target->data()),
                            target->size(), size_t(start), options, compiled->data8,
                            Pcre<8>::Context());
        ov = Pcre<8>::Ovector(compiled->data8);
    }
    // No match, a limit reached or a bad offset: all end as no match.
    if (rc <= 0)
        return std::nullopt;
    RegExMatch match;
    if constexpr (wide)
        match.mTarget32 = target;
    else
        match.mTarget8 = target;
    // rc is one more than the highest group that matched. For "(a)|(b)", the text "a" gives 2, so
    // group 2 has no entry, while "b" gives 3 with group 1 stored as -1, -1.
    match.mGroups.reserve(size_t(rc));
    for (int i = 0; i < rc; ++i) {
        // The larger of the two is taken as the end so that a length is never negative, even when
        // \K has moved the start past the end.
        const PCRE2_SIZE s = ov[2 * i], e = ov[2 * i + 1];
        if (s == PCRE2_UNSET)
            match.mGroups.emplace_back(-1, -1);
        else
            match.mGroups.emplace_back(int64_t(s), int64_t(std::max(s, e)));
    }
    // \K can put the reported start after the end; the search goes on after
    // the end, and never before where this search started.
    const int64_t end = std::max<int64_t>(int64_t(ov[1]), start);
    mStart = end;
    // A match from 0 to 2 has its start before its end and stores -1; one from 2 to 2 stores 2,
    // which makes the next search refuse an empty match there.
    mEmptyMatchAt = int64_t(ov[0]) >= end ? end : -1;
    return match;
}

// Inlined into Find and FindNext: the highlighter calls them for every token.
[[gnu::always_inline]] inline bool RegEx::RunView(int64_t start, bool notEmptyAtStart) {
    // Cleared first, so a search that fails leaves no groups of the previous match. Its mStart
    // stays where it was.
    mMatch.mCount = 0;
    if (start < 0 || start > int64_t(mView.size()))
        return false;
    // The compiled form in use is held by mCurrent and the cache, so a plain
    // pointer to it serves, without a reference count per match.
    Compiled* compiled = mCurrent && mCurrent->wide ? mCurrent.get() : GetCompiled(true).get();
    // With a minimum of 3, a five-character text searched from 3 has 2 left and returns without
    // calling the engine. The range check above keeps the subtraction from wrapping.
    if (mView.size() - size_t(start) < compiled->minLength32)
        return false;
    const char32_t* data = mView.data();
    const int rc = Pcre<32>::Match(compiled->code32, data, mView.size(), size_t(start),
                                   notEmptyAtStart ? PCRE2_NOTEMPTY_ATSTART : 0, compiled->data32,
                                   Pcre<32>::Context());
    if (rc <= 0)
        return false;
    const PCRE2_SIZE* ov = compiled->ovector32;
    // The offsets are handed to the view as they are, which relies on their being plain size_t
    // values with all bits set for an unmatched group.
    static_assert(sizeof(PCRE2_SIZE) == sizeof(size_t) && PCRE2_UNSET == ~size_t(0));
    // Points into the compiled form's own match data, so the next match with that form changes
    // what the view shows.
    mMatch.mOffsets = ov;
    mMatch.mCount = rc;
    mMatch.mTarget = data;
    // As in Run: the search goes on after the end, never before its start.
    const int64_t end = std::max<int64_t>(int64_t(ov[1]), start);
    mStart = end;
    mEmptyMatchAt = int64_t(ov[0]) >= end ? end : -1;
    return true;
}

// The text is not copied: it must stay in place and unchanged through later FindNext calls and for
// as long as the match is read.
bool RegEx::Find(std::u32string_view target, int64_t start) {
    // FindNext takes a null pointer to mean that no text was set, so an empty target gets a
    // non-null one.
    mView = target.data() ? target : std::u32string_view(U"", 0);
    mEmptyMatchAt = -1;
    return RunView(start, false);
}

// Sets the text and position without searching; the first FindNext then searches from start and
// may match empty text there.
void RegEx::SetView(std::u32string_view target, int64_t start) {
    mView = target.data() ? target : std::u32string_view(U"", 0);
    mMatch.mCount = 0;
    mStart = start;
    mEmptyMatchAt = -1;
}

bool RegEx::FindNext() {
    if (!mView.data()) {
        mMatch.mCount = 0;
        return false;
    }
    // The position alone would find the same empty match again and a loop over FindNext would not
    // end.
    return RunView(mStart, mEmptyMatchAt >= 0 && mEmptyMatchAt == mStart);
}

std::optional<RegExMatch> RegEx::Search(const std::string& target) {
    return Search(target, 0);
}

std::optional<RegExMatch> RegEx::Search(const std::string& target, int64_t start) {
    Remember(mTarget8, target);
    // Search() looks at mTarget32 first, so an older UTF-32 target left here would be searched
    // instead of this one.
    mTarget32.reset();
    mEmptyMatchAt = -1;
    return Run(mTarget8, start, false);
}

std::optional<RegExMatch> RegEx::Search(const std::u32string& target) {
    return Search(target, 0);
}

std::optional<RegExMatch> RegEx::Search(const std::u32string& target, int64_t start) {
    Remember(mTarget32, target);
    mTarget8.reset();
    mEmptyMatchAt = -1;
    return Run(mTarget32, start, false);
}

std::optional<RegExMatch> RegEx::Search() {
    // For "x*" on "ab" the first search matches empty text at 0. This one starts at 0 but refuses
    // an empty match there and finds the one at 1, the next finds the one at 2, and the one after
    // that finds nothing, which ends the loop.
    const bool notEmpty = mEmptyMatchAt >= 0 && mEmptyMatchAt == mStart;
    if (mTarget32)
        return Run(mTarget32, mStart, notEmpty);
    if (mTarget8)
        return Run(mTarget8, mStart, notEmpty);
    return std::nullopt;
}
