#include "editor/highlight/HighlightContext.h"

#include "editor/highlight/AsciiPattern.h"
#include "editor/highlight/HighlightStyle.h"
#include "editor/text/LineRuns.h"
#include "platform/Hex.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace HighlightPatterns {

int64_t CountCaptureGroups(std::string_view pattern) {
    int64_t count = 0;
    bool escaped = false, inClass = false, classJustOpened = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (escaped) {
            escaped = false;
            classJustOpened = false;
            continue;
        }
        switch (c) {
        case '\\':
            escaped = true;
            classJustOpened = false;
            break;
        case '(':
            if (!inClass && (i + 1 >= pattern.size() || pattern[i + 1] != '?'))
                ++count;
            classJustOpened = false;
            break;
        case '[':
            if (!inClass) {
                inClass = true;
                classJustOpened = true;
            } else {
                classJustOpened = false;
            }
            break;
        case ']':
            if (!classJustOpened)
                inClass = false;
            classJustOpened = false;
            break;
        default:
            classJustOpened = false;
        }
    }
    return count;
}

std::string RequiredLiteral(std::string_view pattern) {
    // Nothing may stand beside the pattern at its top level: no "|" outside
    // groups and classes, and no quoting, which the scan below does not read.
    int depth = 0;
    bool escaped = false, inClass = false, classJustOpened = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (escaped) {
            if (c == 'Q')
                return std::string();
            escaped = false;
            classJustOpened = false;
            continue;
        }
        if (c == '\\') {
            escaped = true;
        } else if (inClass) {
            if (c == ']' && !classJustOpened)
                inClass = false;
            else if (c == '^' && classJustOpened && i > 0 && pattern[i - 1] == '[')
                continue;
        } else if (c == '[') {
            inClass = true;
            classJustOpened = true;
            continue;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0)
                return std::string();
        } else if (c == '|' && depth == 0) {
            return std::string();
        }
        classJustOpened = false;
    }
    if (escaped || inClass || depth != 0)
        return std::string();
    std::string_view rest = pattern;
    if (rest.substr(0, 4) == "(?i)")
        rest.remove_prefix(4);
    if (rest.substr(0, 2) == "\\b")
        rest.remove_prefix(2);
    std::string literal;
    size_t n = 0;
    while (n < rest.size()) {
        // ASCII only, whatever the locale: in a Turkish one "I" does not
        // lower to "i", and the check below must still see it.
        const unsigned char c = static_cast<unsigned char>(rest[n]);
        const bool upper = c >= 'A' && c <= 'Z';
        if (!upper && !(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9') && c != '_')
            break;
        const char lower = upper ? char(c - 'A' + 'a') : char(c);
        if (lower == 'i' || lower == 'k' || lower == 's')
            break;
        literal += lower;
        ++n;
    }
    // A quantifier after the literal makes its last character optional.
    if (n < rest.size() && n == literal.size() && !literal.empty()) {
        const char next = rest[n];
        if (next == '?' || next == '*' || next == '+' || next == '{')
            literal.pop_back();
    }
    return literal;
}

namespace {
bool gWhitespaceShortcut = true;
} // namespace

void SetWhitespaceShortcutForTesting(bool on) {
    gWhitespaceShortcut = on;
}

namespace {
bool gNativeMatching = true;
} // namespace

void SetNativeMatchingForTesting(bool on) {
    gNativeMatching = on;
}

bool NativeMatching() {
    return gNativeMatching;
}

bool WhitespaceComesFirst(const std::vector<HighlightContextPtr>& contexts,
                          const std::vector<int64_t>& index) {
    if (!gWhitespaceShortcut || contexts.empty() || index.empty() || index[0] != 1)
        return false;
    HighlightContext& first = *contexts[0];
    return !first.isPlaceholder && first.IsOneRun() &&
           first.ContextSearchPattern() == kWhitespacePattern;
}

namespace {
// Bit k set where (chars[k] | fold) == first, for k 0 to 7.
inline unsigned FirstCharacterHits(const char32_t* chars, char32_t first, char32_t fold) {
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi32(int(first));
    const __m128i lower = _mm_set1_epi32(int(fold));
    const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chars)), lower);
    const __m128i b =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 4)), lower);
    const int low = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, want)));
    const int high = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(b, want)));
    return unsigned(low) | (unsigned(high) << 4);
#else
    unsigned hits = 0;
    for (unsigned k = 0; k < 8; ++k)
        hits |= unsigned((chars[k] | fold) == first) << k;
    return hits;
#endif
}
} // namespace

bool ContainsLiteral(std::u32string_view text, std::string_view literal) {
    if (literal.empty())
        return true;
    const size_t m = literal.size();
    if (text.size() < m)
        return false;
    const char32_t first = char32_t(static_cast<unsigned char>(literal[0]));
    // A letter is compared in lower case: setting the 0x20 bit lowers an
    // ASCII capital and leaves the lower-case letter as it is.
    const char32_t fold = first >= U'a' && first <= U'z' ? 0x20 : 0;
    const char32_t last = char32_t(static_cast<unsigned char>(literal[m - 1]));
    const char32_t lastFold = last >= U'a' && last <= U'z' ? 0x20 : 0;
    const char32_t* chars = text.data();
    const size_t places = text.size() - m + 1;
    for (size_t i = 0; i < places; ++i) {
        // Most lines hold no literal at all: eight places are looked at
        // at a time, without a branch per character, until one may start
        // it: its first character there and its last where it would end.
        while (i + 8 <= places) {
            const unsigned hits = FirstCharacterHits(chars + i, first, fold) &
                                  FirstCharacterHits(chars + i + m - 1, last, lastFold);
            if (hits != 0) {
                i += size_t(__builtin_ctz(hits));
                break;
            }
            i += 8;
        }
        if (i >= places)
            break;
        if ((chars[i] | fold) != first)
            continue;
        size_t k = 1;
        for (; k < m; ++k) {
            const char32_t want = char32_t(static_cast<unsigned char>(literal[k]));
            const char32_t got = want >= U'a' && want <= U'z' ? (text[i + k] | 0x20) : text[i + k];
            if (got != want)
                break;
        }
        if (k == m)
            return true;
    }
    return false;
}

Color ParseColor(std::string_view text) {
    return Color::FromRGB(Hex::LeadingNumber(text) & 0xFFFFFF);
}

std::string ColorToText(Color colour) {
    return Hex::OfNumber(colour.RGB(), 6);
}

namespace {

bool IsPlainWord(const std::string& s) {
    for (const unsigned char c : s)
        if (!std::isalnum(c) && c != '_')
            return false;
    return !s.empty();
}

// Appends the alternation of words (all sharing the first `depth`
// characters) as a prefix tree: one branch per next character.
void AppendTree(std::string& out, std::vector<std::string>::const_iterator first,
                std::vector<std::string>::const_iterator last, size_t depth) {
    bool endsHere = false;
    std::vector<std::pair<char, std::vector<std::string>::const_iterator>> branches;
    for (auto it = first; it != last; ++it) {
        if (it->size() == depth)
            endsHere = true;
        else if (branches.empty() || branches.back().first != (*it)[depth])
            branches.emplace_back((*it)[depth], it);
    }
    if (branches.empty())
        return;
    const bool group = branches.size() > 1 || endsHere;
    if (group)
        out += "(?:";
    for (size_t b = 0; b < branches.size(); ++b) {
        if (b > 0)
            out += '|';
        const auto begin = branches[b].second;
        const auto end = b + 1 < branches.size() ? branches[b + 1].second : last;
        out += branches[b].first;
        AppendTree(out, begin, end, depth + 1);
    }
    if (group)
        out += endsHere ? ")?" : ")";
}

} // namespace

std::string KeywordAlternation(const std::vector<std::string>& keywords) {
    // Whole plain words between word boundaries match the same whichever
    // order they are tried in, so they are joined as a prefix tree, which
    // the engine walks in one pass instead of trying every word in turn.
    // Anything else (a keyword that acts as an expression) is joined as it
    // stands, in order.
    bool plain = true;
    for (const auto& k : keywords)
        plain = plain && IsPlainWord(k);
    if (!plain || keywords.size() < 2) {
        std::string p;
        for (const auto& k : keywords) {
            if (!p.empty())
                p += '|';
            p += k;
        }
        return p;
    }
    std::vector<std::string> sorted = keywords;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::string out;
    AppendTree(out, sorted.begin(), sorted.end(), 0);
    return out;
}

} // namespace HighlightPatterns

int64_t FindGroupIndex(const std::vector<int64_t>& index, int64_t group) {
    for (size_t i = 0; i < index.size(); ++i)
        if (index[i] == group)
            return int64_t(i);
    return -1;
}

namespace {

template <typename Match> int64_t WrappingGroupOf(const Match& match) {
    const int64_t start = match.SubExpressionStartB(0);
    const int64_t length = match.SubExpressionLength(0);
    std::string whole;
    for (int i = 1; i < match.SubExpressionCount(); ++i) {
        if (!match.SubExpressionMatched(i) || match.SubExpressionLength(i) != length)
            continue;
        // A group of the match's length at its place holds its text; one
        // elsewhere (inside a look-around) must hold equal text.
        if (match.SubExpressionStartB(i) == start)
            return i;
        if (whole.empty())
            whole = match.SubExpressionString(0);
        if (Text::EqualsIgnoreCase(match.SubExpressionString(i), whole))
            return i;
    }
    // An empty match has only empty groups: the first that took part.
    if (length == 0)
        for (int i = 1; i < match.SubExpressionCount(); ++i)
            if (match.SubExpressionMatched(i))
                return i;
    return -1;
}

template <typename Match>
int64_t WrappingGroupIndexOf(const Match& match, const std::vector<int64_t>& index) {
    // Only the wrapping groups are looked at: the groups of the alternatives
    // before the one that matched took no part, and those inside it are
    // numbered after its wrapping group, so the first group WrappingGroup
    // would find is a wrapping group, or none is.
    const int count = match.SubExpressionCount();
    const int64_t start = match.SubExpressionStartB(0);
    const int64_t length = match.SubExpressionLength(0);
    std::string whole;
    int64_t firstTakingPart = -1;
    for (size_t k = 0; k < index.size(); ++k) {
        const int64_t g = index[k];
        if (g <= 0 || g >= count)
            continue;
        const int i = int(g);
        if (!match.SubExpressionMatched(i))
            continue;
        if (firstTakingPart < 0)
            firstTakingPart = int64_t(k);
        if (match.SubExpressionLength(i) != length)
            continue;
        if (match.SubExpressionStartB(i) == start)
            return int64_t(k);
        if (whole.empty())
            whole = match.SubExpressionString(0);
        if (Text::EqualsIgnoreCase(match.SubExpressionString(i), whole))
            return int64_t(k);
    }
    return length == 0 ? firstTakingPart : -1;
}

} // namespace

int64_t WrappingGroup(const RegExMatch& match) {
    return WrappingGroupOf(match);
}

int64_t WrappingGroup(const RegExMatchView& match) {
    return WrappingGroupOf(match);
}

int64_t WrappingGroupIndex(const RegExMatch& match, const std::vector<int64_t>& index) {
    return WrappingGroupIndexOf(match, index);
}

int64_t WrappingGroupIndex(const RegExMatchView& match, const std::vector<int64_t>& index) {
    return WrappingGroupIndexOf(match, index);
}

void WrappingGroups::Build(const std::vector<std::string>& patterns,
                           const std::vector<int64_t>& index, const RegExOptions& options) {
    mByTopGroup.clear();
    std::vector<int32_t> table(1, -1);
    int64_t next = 1;
    for (size_t k = 0; k < patterns.size() && k < index.size(); ++k) {
        if (index[k] <= 0)
            continue;
        const int groups = RegEx::CaptureGroupCount(patterns[k], options);
        if (groups < 0 || index[k] != next)
            return;
        table.resize(size_t(next + 1 + groups), int32_t(k));
        next += 1 + groups;
    }
    mByTopGroup = std::move(table);
}

int64_t WrappingGroups::Search(const RegExMatchView& match, const std::vector<int64_t>& index) {
    return WrappingGroupIndex(match, index);
}

HighlightContext::HighlightContext(bool caseSensitive, bool addWhitespaceContext) {
    mScanner.SetOptions(RegExOptions{caseSensitive, true});
    mEnabled = true;
    if (addWhitespaceContext) {
        auto ws = Create(false, false);
        ws->SetEntryRegEx(HighlightPatterns::kWhitespacePattern);
        ws->SetName(HighlightPatterns::kWhitespaceName);
        addSubContext(ws);
    }
}

HighlightContext::~HighlightContext() = default;

void HighlightContext::addKeyword(const std::string& keyword) {
    if (!keyword.empty())
        keywords.push_back(keyword);
}

void HighlightContext::addRegEx(const std::string& expression) {
    if (!expression.empty())
        regexes.push_back(expression);
}

void HighlightContext::addSubContext(const HighlightContextPtr& context) {
    if (!context)
        return;
    subContexts.push_back(context);
    ++subExpressionCount;
    subExpressionIndex.push_back(subExpressionCount);
    _subContextPattern.clear();
    _contextPattern.clear();
    mWrapping.Clear();
    mWhitespaceFirst = false;
    const std::string pattern = context->ContextSearchPattern();
    if (!mSearchPattern.empty())
        mSearchPattern += '|';
    mSearchPattern += '(';
    mSearchPattern += pattern;
    mSearchPattern += ')';
    // The scanner always holds the pattern (a block search that borrows it
    // gives it back), so the tokenizer need not compare them.
    mScanner.SetSearchPattern(mSearchPattern);
    fixSubExpressionCount(pattern);
}

void HighlightContext::fixSubExpressionCount(const std::string& pattern) {
    subExpressionCount += HighlightPatterns::CountCaptureGroups(pattern);
}

std::vector<HighlightContextPtr> HighlightContext::Contexts() const {
    std::vector<HighlightContextPtr> out;
    for (const auto& c : subContexts)
        if (c->Enabled() && !Text::EqualsIgnoreCase(c->Name(), HighlightPatterns::kWhitespaceName))
            out.push_back(c);
    return out;
}

void HighlightContext::SetBackgroundColor(Color colour) {
    mBackgroundcolor = colour;
    mStyleKey = 0;
    if (!subContexts.empty() &&
        Text::EqualsIgnoreCase(subContexts[0]->Name(), HighlightPatterns::kWhitespaceName))
        subContexts[0]->SetBackgroundColor(colour);
    mHasbackgroundcolor = colour.RGB() != 0;
}

std::string HighlightContext::EndRegEx() const {
    return mEndRegex ? mEndRegex->SearchPattern() : std::string();
}

void HighlightContext::SetEndRegEx(const std::string& text) {
    mEndSearch.reset();
    if (text.empty())
        mEndRegex.reset();
    else
        mEndRegex = std::make_unique<RegEx>(text, RegExOptions{true, true});
    mIsBlock = mEndRegex && !Text::Trim(mStartRegex).empty();
}

void HighlightContext::SetStartRegEx(const std::string& text) {
    mStartRegex = text;
    mIsBlock = mEndRegex && !Text::Trim(mStartRegex).empty();
}

void HighlightContext::SetPlaceholderContextDef(const HighlightContextPtr& context) {
    if (mPlaceholderContextDef)
        return;
    mPlaceholderContextDef = context;
    addSubContext(context);
    for (size_t i = 0; i < subContexts.size(); ++i) {
        // Copied: the child may add the placeholder to itself, not to us.
        const HighlightContextPtr child = subContexts[i];
        if (child != context)
            child->SetPlaceholderContextDef(context);
    }
}

std::string HighlightContext::ContextSearchPattern() {
    if (!mStartRegex.empty())
        return mStartRegex;
    if (!mEntryRegex.empty())
        return mEntryRegex;
    if (!_contextPattern.empty())
        return _contextPattern;
    if (!keywords.empty()) {
        _contextPattern = "\\b(" + HighlightPatterns::KeywordAlternation(keywords) + ")\\b";
        return _contextPattern;
    }
    if (!regexes.empty()) {
        std::string p = "(";
        for (const auto& r : regexes) {
            p += r;
            p += '|';
        }
        p.pop_back();
        p += ')';
        _contextPattern = p;
        return p;
    }
    _contextPattern = subContextPattern();
    return _contextPattern;
}

std::string HighlightContext::subContextPattern() {
    if (!_subContextPattern.empty())
        return _subContextPattern;
    if (subContexts.empty())
        return std::string();
    std::string p = "(";
    for (const auto& c : subContexts) {
        p += c->ContextSearchPattern();
        p += '|';
    }
    p.pop_back();
    p += ')';
    _subContextPattern = p;
    return p;
}

void HighlightContext::ListKeywords(std::vector<std::string>& list) const {
    list.insert(list.end(), keywords.begin(), keywords.end());
    for (const auto& c : subContexts)
        c->ListKeywords(list);
}

void HighlightContext::CompileAll() {
    if (!mSearchPattern.empty()) {
        mScanner.SetSearchPattern(mSearchPattern);
        mScanner.Compile();
    }
    if (mEndRegex)
        mEndRegex->Compile();
    for (const auto& c : subContexts)
        c->CompileAll();
    std::vector<std::string> patterns;
    for (const auto& c : subContexts)
        patterns.push_back(c->ContextSearchPattern());
    mWrapping.Build(patterns, subExpressionIndex, mScanner.Options());
    mWhitespaceFirst = HighlightPatterns::WhitespaceComesFirst(subContexts, subExpressionIndex);
}

int64_t HighlightContext::SubContextForMatch(const RegExMatchView& match) const {
    return mWrapping.IndexFor(match, subExpressionIndex);
}

void HighlightContext::MakeRun(HighlightSink& sink, int64_t offset, const std::u32string_view& text,
                               bool leaf) const {
    if (mStyleKey == 0)
        mStyleKey = HighlightStyle::NewKey();
    if (LineRuns* runs = sink.PackedRuns()) {
        // Straight into the packed runs, as the sink would put them.
        if (!mPackedKinds.Holds(mStyleKey)) [[unlikely]]
            mPackedKinds.Take(
                RunStyle{mForeColor, mBackgroundcolor, mBold, mItalic, mUnderline, mStyleKey});
        const uint32_t* index = mPackedKinds.Index();
        const size_t n = text.size();
        if (n == 0)
            return;
        // Most tokens end in no line end: one run, of a lone space or tab
        // for a leaf's, else of text (as SplitLeaf and SplitText make it).
        const char32_t last = text[n - 1];
        if (last != U'\r' && last != U'\n') {
            int kind = HighlightRunKind::kTypeText;
            if (leaf && n == 1)
                kind = last == U' '    ? HighlightRunKind::kTypeSpace
                       : last == U'\t' ? HighlightRunKind::kTypeTab
                                       : HighlightRunKind::kTypeText;
            runs->AddStyled(offset, int64_t(n), index[kind]);
            return;
        }
        auto add = [&](int64_t at, int64_t length, int kind) {
            runs->AddStyled(at, length, index[kind]);
        };
        if (leaf)
            HighlightStyle::SplitLeaf(offset, text, add);
        else
            HighlightStyle::SplitText(offset, text, add);
        return;
    }
    const RunStyle style{mForeColor, mBackgroundcolor, mBold, mItalic, mUnderline, mStyleKey};
    if (leaf)
        HighlightStyle::EmitLeaf(sink, offset, text, style);
    else
        HighlightStyle::EmitText(sink, offset, text, style);
}

namespace {

// Gives a searcher its own pattern back however the block search ends. The
// kept pattern goes into a buffer of the thread's that keeps its room (a
// definition's combined pattern runs to kilobytes, and every line that
// starts inside a block comes here). Only one search runs while a guard
// lives, and nothing yields then, so one buffer serves.
class PatternGuard {
public:
    PatternGuard(RegEx& re, const std::string& pattern) : mRe(re), mKept(Kept()) {
        mKept.assign(re.SearchPattern());
        mRe.SetSearchPattern(pattern);
    }
    ~PatternGuard() { mRe.SetSearchPattern(mKept); }
    PatternGuard(const PatternGuard&) = delete;
    PatternGuard& operator=(const PatternGuard&) = delete;

private:
    static std::string& Kept() {
        thread_local std::string kept;
        return kept;
    }

    RegEx& mRe;
    std::string& mKept;
};

} // namespace

bool HighlightContext::Highlight(std::u32string_view text, int64_t position, int64_t matchLength,
                                 int64_t runBase, RegEx& searcher, HighlightSink& sink) {
    bool open = false;
    std::u32string_view own = text.substr(size_t(position), size_t(matchLength));
    if (IsBlock()) {
        // The end is looked for with the searcher's options by an
        // expression of its own; the searcher goes on after the end as if
        // it had found it. Left to the searcher itself: a block open from
        // the line above (at 0, with nothing matched, the searcher has not
        // searched this text yet) and an empty end match (the searcher then
        // also knows not to match empty there again).
        const bool searched = position > 0 || matchLength > 0;
        if (!mEndSearch)
            mEndSearch = std::make_unique<RegEx>(mEndRegex->SearchPattern(), searcher.Options());
        mEndSearch->SetOptions(searcher.Options());
        const int64_t from = position + matchLength;
        bool found = false;
        int64_t stop = 0;
        if (searched && mEndSearch->Find(text, from)) {
            found = true;
            const RegExMatchView& end = mEndSearch->Match();
            stop = end.SubExpressionStartB(0) + end.SubExpressionLength(0);
        }
        if (!searched || (found && mEndSearch->Match().SubExpressionLength(0) == 0)) {
            PatternGuard guard(searcher, mEndRegex->SearchPattern());
            found = searcher.Find(text, from);
            if (found)
                stop = searcher.Match().SubExpressionStartB(0) +
                       searcher.Match().SubExpressionLength(0);
        } else if (found) {
            searcher.SetSearchStartPosition(stop);
        }
        if (!found) {
            own = text.substr(size_t(position));
            searcher.SetSearchStartPosition(int64_t(text.size()));
            open = true;
        } else {
            own = text.substr(size_t(position), size_t(stop - position));
        }
    }
    const int64_t base = runBase + position;
    if (mSearchPattern.empty()) {
        MakeRun(sink, base, own, true);
        return open;
    }
    // The scanner searches the context's own text in place: as the subject
    // of its search it starts and ends where the text does, as a copy would.
    // A context is never its own descendant, so no deeper level uses this
    // scanner while its match is read.
    int64_t done = 0;
    // White space where the scanner goes on is its first alternative's
    // match (WhitespaceComesFirst), taken without a search.
    int64_t blank = 0;
    auto next = [&] {
        return HighlightPatterns::NextMatchOrBlank(mScanner, mWhitespaceFirst, own, blank);
    };
    mScanner.SetView(own);
    for (bool found = next(); found; found = next()) {
        if (blank > 0) {
            const int64_t c = mScanner.SearchStartPosition() - blank;
            if (c > done)
                MakeRun(sink, base + done, own.substr(size_t(done), size_t(c - done)), false);
            subContexts[0]->HighlightMatch(own, c, blank, base, mScanner, sink);
            blank = 0;
            done = std::max(done, mScanner.SearchStartPosition());
            continue;
        }
        const RegExMatchView& m = mScanner.Match();
        const int64_t k = SubContextForMatch(m);
        if (k < 0)
            break;
        const int64_t c = m.SubExpressionStartB(0);
        if (c > done)
            MakeRun(sink, base + done, own.substr(size_t(done), size_t(c - done)), false);
        const HighlightContext& sub = *subContexts[size_t(k)];
        if (!sub.isPlaceholder)
            subContexts[size_t(k)]->HighlightMatch(own, c, m.SubExpressionLength(0), base, mScanner,
                                                   sink);
        else
            HighlightStyle::EmitPlaceholder(sink, base, m, sub);
        done = std::max(done, mScanner.SearchStartPosition());
    }
    if (int64_t(own.size()) > done)
        MakeRun(sink, base + done, own.substr(size_t(done)), false);
    return open;
}

bool HighlightContext::BuildNative() {
    mNativeReady = false;
    mNativeScanner.reset();
    mNativeEnd[0].reset();
    mNativeEnd[1].reset();
    // A context of a kind of its own may tokenise as it likes.
    if (typeid(*this) != typeid(HighlightContext))
        return false;
    if (IsBlock()) {
        for (int caseless = 0; caseless < 2; ++caseless) {
            auto end = std::make_unique<AsciiPattern>();
            if (!end->Compile(mEndRegex->SearchPattern(), caseless == 1, false))
                return false;
            mNativeEnd[caseless] = std::move(end);
        }
    }
    if (!mSearchPattern.empty()) {
        // The alternatives as the scanner's pattern holds them.
        std::vector<std::string> patterns;
        std::vector<bool> captures;
        std::string joined;
        for (const auto& c : subContexts) {
            patterns.push_back(c->ContextSearchPattern());
            captures.push_back(c->isPlaceholder);
            if (!joined.empty())
                joined += '|';
            joined += '(' + patterns.back() + ')';
        }
        if (joined != mSearchPattern)
            return false;
        auto scanner = std::make_unique<AsciiAlternation>();
        if (!scanner->Build(patterns, captures, !mScanner.CaseSensitive()))
            return false;
        mNativeScanner = std::move(scanner);
        for (const auto& c : subContexts)
            if (c.get() != this && !c->isPlaceholder && !c->BuildNative())
                return false;
    }
    mNativeReady = true;
    return true;
}

namespace {

// The placeholder of a native match: its label is the highest group that
// took part, or the whole match.
void EmitNativePlaceholder(HighlightSink& sink, int64_t base, int64_t start, int64_t end,
                           const std::vector<AsciiPattern::Span>& groups,
                           const HighlightContext& placeholder) {
    int64_t labelStart = start, labelEnd = end;
    for (size_t g = groups.size(); g-- > 0;)
        if (groups[g].Start >= 0) {
            labelStart = groups[g].Start;
            labelEnd = groups[g].End;
            break;
        }
    HighlightStyle::EmitPlaceholderAt(sink, base, start, end - start, labelStart,
                                      labelEnd - labelStart, placeholder);
}

} // namespace

bool HighlightContext::HighlightNative(std::u32string_view text, int64_t position,
                                       int64_t matchLength, int64_t runBase, bool callerCaseless,
                                       int64_t& resume, HighlightSink& sink) {
    if (IsOneRun()) {
        MakeRun(sink, runBase + position, text.substr(size_t(position), size_t(matchLength)), true);
        return false;
    }
    bool open = false;
    std::u32string_view own = text.substr(size_t(position), size_t(matchLength));
    if (IsBlock()) {
        // The first match of the end after the start (none is empty), as
        // the engine's search for it finds it.
        const AsciiPattern& end = *mNativeEnd[callerCaseless ? 1 : 0];
        const char32_t* s = text.data();
        const int64_t n = int64_t(text.size());
        int64_t stop = -1;
        for (int64_t p = position + matchLength; p < n && stop < 0; ++p) {
            if (end.MayStartAt(s, p))
                stop = end.MatchAt(s, n, p);
        }
        if (stop < 0) {
            own = text.substr(size_t(position));
            resume = n;
            open = true;
        } else {
            own = text.substr(size_t(position), size_t(stop - position));
            resume = stop;
        }
    }
    const int64_t base = runBase + position;
    if (mSearchPattern.empty()) {
        MakeRun(sink, base, own, true);
        return open;
    }
    // The context's own text is the subject, as the engine's scanner sees it.
    thread_local std::vector<AsciiPattern::Span> groups;
    const bool caseless = !mScanner.CaseSensitive();
    const char32_t* s = own.data();
    const int64_t n = int64_t(own.size());
    int64_t done = 0, from = 0;
    int k = 0;
    int64_t c = 0, e = 0;
    while (mNativeScanner->Find(s, n, from, k, c, e, &groups)) {
        if (c > done)
            MakeRun(sink, base + done, own.substr(size_t(done), size_t(c - done)), false);
        HighlightContext& sub = *subContexts[size_t(k)];
        int64_t next = e;
        if (!sub.isPlaceholder)
            sub.HighlightNative(own, c, e - c, base, caseless, next, sink);
        else
            EmitNativePlaceholder(sink, base, c, e, groups, sub);
        done = std::max(done, next);
        from = next;
    }
    if (n > done)
        MakeRun(sink, base + done, own.substr(size_t(done)), false);
    return open;
}
