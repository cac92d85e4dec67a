/*
 * Cuts a line into styled runs and finds its symbols by searching it with one joined expression,
 * in which each enabled context (or each symbol) has a capture group of its own, so that the group
 * that matched tells which one it was. Adding or toggling a context renumbers the groups and drops
 * everything derived from them; CompileAll then builds the group table and, where possible, the
 * native matcher for ASCII lines. Highlight returns the block still open at the line's end, which
 * the caller passes in with the next line. The searchers are members that hold the current text
 * and position, so one definition handles one line at a time.
 */
#include "editor/highlight/HighlightDefinition.h"

#include "editor/highlight/AsciiPattern.h"
#include "editor/highlight/HighlightStyle.h"
#include "editor/text/DocumentSymbol.h"
#include "platform/Text.h"
#include "platform/Yield.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsWhitespaceName(const std::string& name) {
    return Text::EqualsIgnoreCase(name, HighlightPatterns::kWhitespaceName);
}

// Gives a pointer to the value of the first pair whose key equals the condition without regard to
// case, or null. Later pairs with an equal key are not reached, and the pointer holds only while
// the list is unchanged.
template <typename List> const auto* FindCondition(const List& list, const std::string& condition) {
    for (const auto& entry : list)
        if (Text::EqualsIgnoreCase(entry.first, condition))
            return &entry.second;
    // The cast gives both returns the same pointer type, as the deduced return type demands.
    // decltype does not evaluate front(), so an empty list is fine here.
    return static_cast<decltype(&list.front().second)>(nullptr);
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2; NaN and the infinities give 0. The clamp
// keeps the value inside the range of int64_t, since converting a double beyond it is undefined:
// 1e30 gives 9000000000000000000.
int64_t ToInteger(double value) {
    if (!std::isfinite(value))
        return 0;
    return int64_t(std::clamp(std::trunc(value), -9.0e18, 9.0e18));
}

} // namespace

HighlightDefinition::HighlightDefinition() {
    mContextRegex.SetDotMatchAll(true);
    // Added before other contexts, so that its wrapping group is number 1, which the white space
    // shortcut of the tokenizer depends on.
    auto ws = HighlightContext::Create(false, false);
    ws->SetEntryRegEx(HighlightPatterns::kWhitespacePattern);
    ws->SetName(HighlightPatterns::kWhitespaceName);
    addContext(ws);
}

HighlightDefinition::~HighlightDefinition() = default;

void HighlightDefinition::addContext(const HighlightContextPtr& context) {
    if (!context)
        return;
    subContexts.push_back(context);
    // Keeps both lists the same length; the real group number is filled in by refreshSearchString
    // below. The group table and the native matcher stay dropped until CompileAll, and until then
    // matches are traced by a plain search of the groups.
    subExpressionIndex.push_back(-1);
    // Skipped for the placeholder context itself, which would otherwise be handed a pointer to
    // itself.
    if (context != mPlaceholderContextDef)
        context->SetPlaceholderContextDef(mPlaceholderContextDef);
    refreshSearchString();
}

// Numbers the groups as the engine does, by their opening brackets from the left. If the first
// pattern holds one group, its wrapper is 1 and the inner group 2, so the next wrapper is 3; if
// that pattern holds two groups, the one after gets 6.
void HighlightDefinition::refreshSearchString() {
    // These all rest on the old numbering and would trace a match to the wrong context if they
    // outlived it.
    mNative.reset();
    mNativeContexts.clear();
    mWrapping.Clear();
    mWhitespaceFirst = false;
    subExpressionCount = 0;
    std::string pattern;
    for (size_t i = 0; i < subContexts.size(); ++i) {
        const auto& c = subContexts[i];
        if (!c->Enabled()) {
            // A disabled context takes no group number but keeps its slot, so that an entry of
            // subExpressionIndex still names the sub-context at the same position.
            subExpressionIndex[i] = -1;
            continue;
        }
        ++subExpressionCount;
        subExpressionIndex[i] = subExpressionCount;
        const std::string p = c->ContextSearchPattern();
        fixSubExpressionCount(p);
        if (!pattern.empty())
            pattern += '|';
        pattern += '(';
        pattern += p;
        pattern += ')';
    }
    mContextRegex.SetSearchPattern(pattern);
}

// Must run after refreshSearchString, which sets the numbers and clears the table. A disabled
// context contributes an empty pattern to keep the lists aligned, and the options are those of the
// joined expression so that the engine counts groups under the same rules.
void HighlightDefinition::BuildWrappingGroups() {
    std::vector<std::string> patterns;
    for (const auto& c : subContexts)
        patterns.push_back(c->Enabled() ? c->ContextSearchPattern() : std::string());
    mWrapping.Build(patterns, subExpressionIndex, mContextRegex.Options());
    mWhitespaceFirst = HighlightPatterns::WhitespaceComesFirst(subContexts, subExpressionIndex);
}

void HighlightDefinition::fixSubExpressionCount(const std::string& pattern) {
    subExpressionCount += HighlightPatterns::CountCaptureGroups(pattern);
}

void HighlightDefinition::fixSymbolCount(const std::string& pattern) {
    symbolCount += HighlightPatterns::CountCaptureGroups(pattern);
}

// Disabled contexts are asked too. The sort compares bytes, so capitals come before small ASCII
// letters, and a keyword listed twice stays twice.
std::vector<std::string> HighlightDefinition::Keywords() const {
    std::vector<std::string> list;
    for (const auto& c : subContexts)
        c->ListKeywords(list);
    std::sort(list.begin(), list.end());
    return list;
}

// Answers for the first context of that name; false also means that there is none.
bool HighlightDefinition::ContextEnabled(const std::string& name) const {
    for (const auto& c : subContexts)
        if (Text::EqualsIgnoreCase(c->Name(), name))
            return c->Enabled();
    return false;
}

// Changes only the first context with the name, and rebuilds nothing when the value is already
// set.
void HighlightDefinition::SetContextEnabled(const std::string& name, bool value) {
    for (const auto& c : subContexts) {
        if (!Text::EqualsIgnoreCase(c->Name(), name))
            continue;
        if (c->Enabled() != value) {
            c->SetEnabled(value);
            // The order matters: the new pattern and group numbers come first, then the table made
            // from the numbers, then the native matcher, which is checked against the new pattern.
            refreshSearchString();
            BuildWrappingGroups();
            BuildNative();
        }
        return;
    }
}

std::vector<HighlightContextPtr> HighlightDefinition::Contexts() const {
    std::vector<HighlightContextPtr> out;
    for (const auto& c : subContexts)
        if (c->Enabled() && !IsWhitespaceName(c->Name()))
            out.push_back(c);
    return out;
}

void HighlightDefinition::SetCaseSensitive(bool value) {
    _caseSensitive = value;
    // The native matcher takes its case rule when it is built, so a change reaches it only with
    // the next BuildNative.
    mContextRegex.SetCaseSensitive(value);
}

// Call it after the last addContext, as each of those drops the group table and the native
// matcher. BuildNative comes at the end, once every expression has been through the engine.
void HighlightDefinition::CompileAll() {
    mContextRegex.Compile();
    BuildWrappingGroups();
    for (const auto& c : subContexts)
        c->CompileAll();
    if (mPlaceholderContextDef)
        mPlaceholderContextDef->CompileAll();
    if (!symbolPattern.empty())
        mSymbolRegex.Compile();
    for (const auto& [condition, list] : blockStartDef)
        for (const auto& m : list)
            m.expression->Expression.Compile();
    for (const auto& [condition, list] : blockEndDef)
        for (const auto& m : list)
            m.expression->Expression.Compile();
    for (const auto& [expression, indent] : lineContinuationDef)
        expression->Expression.Compile();
    BuildNative();
}

// All or nothing: if one expression has no native form, mNative stays null and the engine matches
// each line. mNativeContexts holds plain pointers into the objects owned by subContexts, so
// refreshSearchString empties it whenever the list changes.
void HighlightDefinition::BuildNative() {
    mNative.reset();
    mNativeContexts.clear();
    std::vector<std::string> patterns;
    std::vector<bool> captures;
    std::vector<HighlightContext*> contexts;
    std::string joined;
    for (size_t i = 0; i < subContexts.size(); ++i) {
        HighlightContext& c = *subContexts[i];
        // Skipping disabled contexts gives the native alternatives their own numbering: with the
        // second of three contexts disabled, native alternative 1 is sub-context 2.
        if (subExpressionIndex[i] <= 0)
            continue;
        // A placeholder's match is emitted by the definition and not by the context, so it needs
        // no native form of its own. Its inner groups are captured instead, because they locate
        // the label.
        if (!c.isPlaceholder && !c.BuildNative())
            return;
        patterns.push_back(c.ContextSearchPattern());
        captures.push_back(c.isPlaceholder);
        contexts.push_back(&c);
        // Joined exactly as in refreshSearchString, since the two strings are compared below; a
        // context whose pattern has changed since then makes them differ.
        if (!joined.empty())
            joined += '|';
        joined += '(' + patterns.back() + ')';
    }
    // Only for the alternation the engine holds.
    if (joined != mContextRegex.SearchPattern())
        return;
    auto native = std::make_unique<AsciiAlternation>();
    if (!native->Build(patterns, captures, !mContextRegex.CaseSensitive()))
        return;
    // Both members are set together and only after success, so an alternative's number is valid in
    // mNativeContexts whenever mNative is set.
    mNative = std::move(native);
    mNativeContexts = std::move(contexts);
}

// ---- The line tokenizer ----

HighlightContextPtr HighlightDefinition::Highlight(const std::string& lineText, HighlightSink& sink,
                                                   const HighlightContextPtr& startContext) {
    // Offsets of the runs therefore count code points, not UTF-8 bytes.
    return Highlight(Text::Utf8ToUtf32(lineText), sink, startContext);
}

HighlightContextPtr HighlightDefinition::Highlight(const std::u32string& lineText,
                                                   HighlightSink& sink,
                                                   const HighlightContextPtr& startContext) {
    // Zero means no key was taken yet. HighlightNative relies on this step having been done before
    // it is called.
    if (mPlainKey == 0)
        mPlainKey = HighlightStyle::NewKey();
    const RunStyle plain{_defaultColor, Color(), false, false, false, mPlainKey};
    // Plain text goes straight into the sink's packed runs where it has them.
    LineRuns* const packed = sink.PackedRuns();
    // One ready style index for each kind of text; null without packed runs, in which case
    // plainText does not read it.
    const uint32_t* plainIndex = packed ? mPlainKinds.For(plain) : nullptr;
    auto plainText = [&](int64_t offset, std::u32string_view piece) {
        if (packed)
            HighlightStyle::SplitText(offset, piece, [&](int64_t at, int64_t length, int kind) {
                packed->AddStyled(at, length, plainIndex[kind]);
            });
        else
            HighlightStyle::EmitText(sink, offset, piece, plain);
    };
    const std::u32string_view text(lineText);
    if (mNative && HighlightPatterns::NativeMatching() && IsAsciiText(text))
        return HighlightNative(text, sink, startContext);
    // Holds the position between steps: a context that runs beyond its match moves it, and the
    // loop goes on from there.
    RegEx& searcher = mContextRegex;
    // Only a block can be open at a line's start; anything else is ignored,
    // so the search always starts on this line's text.
    const HighlightContextPtr* pending =
        startContext && startContext->IsBlock() ? &startContext : nullptr;
    // White space where the search goes on is the whitespace context's
    // match (WhitespaceComesFirst), taken without a search.
    int64_t blank = 0;
    auto next = [&] {
        return HighlightPatterns::NextMatchOrBlank(searcher, mWhitespaceFirst, text, blank);
    };
    bool found = false;
    // With an open block there is no search yet. The block's own Highlight has to leave the
    // searcher on this text, behind the block, for next() to go on from.
    if (!pending) {
        searcher.SetView(text);
        found = next();
    }
    HighlightContextPtr result;
    int64_t done = 0;
    while (found || pending) {
        // Points at the caller's or the list's own shared pointer, which saves a reference count
        // change per match; neither is altered during the loop.
        const HighlightContextPtr* context;
        int64_t position = 0, length = 0;
        if (pending) {
            context = pending;
            // Taken once, with position and length 0, because the block's start lies on an earlier
            // line.
            pending = nullptr;
        } else if (blank > 0) {
            context = &subContexts[0];
            // The searcher was already moved past the white space, so the start is found by going
            // back: CR LF at 3 sets blank to 2 and the searcher to 5, and 5 - 2 gives 3.
            position = searcher.SearchStartPosition() - blank;
            length = blank;
            // At the end of the text NextMatchOrBlank leaves blank as it is, so an old length
            // would be taken for another match.
            blank = 0;
        } else {
            const RegExMatchView& match = searcher.Match();
            // No context for the match ends the loop, and the rest of the line is emitted as plain
            // text below.
            const int64_t k = mWrapping.IndexFor(match, subExpressionIndex);
            if (k < 0)
                break;
            context = &subContexts[size_t(k)];
            position = match.SubExpressionStartB(0);
            length = match.SubExpressionLength(0);
        }
        // Text between the last covered position and this match belongs to no context; touching
        // matches leave no gap.
        if (position > done)
            plainText(done, text.substr(size_t(done), size_t(position - done)));
        if (!(*context)->isPlaceholder) {
            // True means a block whose end is not on this line; it becomes the state for the next
            // line.
            if ((*context)->HighlightMatch(text, position, length, 0, searcher, sink))
                result = *context;
        } else {
            HighlightStyle::EmitPlaceholder(sink, 0, searcher.Match(), **context);
        }
        // Where the searcher stands, not the match's end, marks what is covered, as a block
        // reaches beyond its start match. The maximum keeps covered text from being emitted twice.
        done = std::max(done, searcher.SearchStartPosition());
        found = next();
    }
    if (int64_t(text.size()) > done)
        plainText(done, text.substr(size_t(done)));
    return result;
}

HighlightContextPtr HighlightDefinition::HighlightNative(std::u32string_view text,
                                                         HighlightSink& sink,
                                                         const HighlightContextPtr& startContext) {
    // The steps of Highlight above, with the native matches.
    const RunStyle plain{_defaultColor, Color(), false, false, false, mPlainKey};
    LineRuns* const packed = sink.PackedRuns();
    const uint32_t* plainIndex = packed ? mPlainKinds.For(plain) : nullptr;
    auto plainText = [&](int64_t offset, std::u32string_view piece) {
        if (packed)
            HighlightStyle::SplitText(offset, piece, [&](int64_t at, int64_t length, int kind) {
                packed->AddStyled(at, length, plainIndex[kind]);
            });
        else
            HighlightStyle::EmitText(sink, offset, piece, plain);
    };
    // Handed down because a block's end follows the case rule of the caller's search, and contexts
    // keep a native end expression for each rule.
    const bool caseless = !mContextRegex.CaseSensitive();
    HighlightContextPtr result;
    int64_t done = 0, from = 0;
    // An open block takes the text from the line's start and moves `from` past its end; setting
    // done to it keeps that part from being emitted again as plain text.
    if (startContext && startContext->IsBlock()) {
        if (startContext->HighlightNative(text, 0, 0, 0, caseless, from, sink))
            result = startContext;
        done = from;
    }
    // Kept per thread so that its storage is reused from line to line; it is read only for
    // placeholders.
    thread_local std::vector<AsciiPattern::Span> groups;
    const char32_t* s = text.data();
    const int64_t n = int64_t(text.size());
    int k = 0;
    int64_t start = 0, end = 0;
    // An empty or used-up line is not searched, and k counts the enabled contexts in
    // mNativeContexts, not subContexts.
    while (from < n && mNative->Find(s, n, from, k, start, end, &groups)) {
        HighlightContext& context = *mNativeContexts[size_t(k)];
        if (start > done)
            plainText(done, text.substr(size_t(done), size_t(start - done)));
        // Starts at the match's end; a block moves it on past its own end, and the search resumes
        // there.
        int64_t next = end;
        if (!context.isPlaceholder) {
            if (context.HighlightNative(text, start, end - start, 0, caseless, next, sink))
                result = context.shared_from_this();
        } else {
            // The label is the highest-numbered group that took part, or the whole match if none
            // did. With groups {4, 9} and {-1, -1} the second is passed over and the label runs
            // from 4 to 9, a length of 5.
            int64_t labelStart = start, labelEnd = end;
            for (size_t g = groups.size(); g-- > 0;)
                if (groups[g].Start >= 0) {
                    labelStart = groups[g].Start;
                    labelEnd = groups[g].End;
                    break;
                }
            HighlightStyle::EmitPlaceholderAt(sink, 0, start, end - start, labelStart,
                                              labelEnd - labelStart, context);
        }
        done = std::max(done, next);
        from = next;
    }
    if (n > done)
        plainText(done, text.substr(size_t(done)));
    return result;
}

namespace {

// Hands the runs to the line model as its segment objects.
class SegmentSink : public HighlightSink {
public:
    // Keeps references only, so both lists must outlive the sink; runs are appended to whatever
    // they already hold.
    SegmentSink(std::vector<TextSegmentPtr>& segments,
                std::vector<TextPlaceholderPtr>& placeholders)
        : mSegments(segments), mPlaceholders(placeholders) {}
    void AddSegment(const HighlightRun& r) override {
        mSegments.push_back(std::make_shared<TextSegment>(
            r.Offset, r.Length, r.Type, r.TextColor, r.BackColor, r.Bold, r.Italic, r.Underline));
    }
    void AddPlaceholder(const HighlightRun& r) override {
        auto p = std::make_shared<TextPlaceholder>(r.Offset, r.Length, r.LabelOffset, r.LabelLength,
                                                   r.TextColor, r.BackColor, r.Bold, r.Italic,
                                                   r.Underline);
        // One shared object goes into both lists, so a change made through one shows in the other.
        mSegments.push_back(p);
        mPlaceholders.push_back(p);
    }

private:
    std::vector<TextSegmentPtr>& mSegments;
    std::vector<TextPlaceholderPtr>& mPlaceholders;
};

// Hands the runs to the line model as plain runs with shared styles.
class RunsSink : public HighlightSink {
public:
    // Offering the runs here lets the tokenizer write plain text to them directly instead of
    // calling the sink for each piece.
    explicit RunsSink(LineRuns& runs) : mRuns(runs) { mPackedRuns = &runs; }
    void AddSegment(const HighlightRun& r) override { mRuns.Add(r.Offset, r.Length, Style(r)); }
    // A keyed style's index is kept for good in a small table of the
    // thread's (a key never names other values).
    void AddKeyedSegment(const HighlightRun& r, uint64_t key) override {
        // Zero stands for a style without a key and must not reach the table, where an unused slot
        // also has key 0 and would pass for a hit with index 0.
        if (key == 0) {
            AddSegment(r);
            return;
        }
        Slot& slot = SlotOf(key);
        // Keys that share a slot push each other out. That costs another Intern but gives no wrong
        // style, since the full key is compared.
        if (slot.key != key) {
            slot.index = SegmentStyles::Intern(Style(r));
            slot.key = key;
        }
        mRuns.AddStyled(r.Offset, r.Length, slot.index);
    }
    // The tokenizer's runs go straight into the packed runs (it packs them
    // itself through PackedRuns): only a style not met before on this
    // thread is made into its record.
    void AddStyledRun(int64_t offset, int64_t length, int kind, const RunStyle& style) override {
        if (style.Key == 0) {
            HighlightSink::AddStyledRun(offset, length, kind, style);
            return;
        }
        mRuns.AddStyled(offset, length, HighlightStyle::PackedStyle(style, kind));
    }
    void AddPlaceholder(const HighlightRun& r) override {
        mRuns.AddPlaceholder(std::make_shared<TextPlaceholder>(
            r.Offset, r.Length, r.LabelOffset, r.LabelLength, r.TextColor, r.BackColor, r.Bold,
            r.Italic, r.Underline));
    }

private:
    struct Slot {
        uint64_t key = 0;
        uint32_t index = 0;
    };
    // The product's top six bits pick one of the 64 slots, spreading neighbouring keys: key 1 goes
    // to slot 39, key 2 to slot 15. The shift and the table size must change together.
    static Slot& SlotOf(uint64_t key) {
        thread_local Slot slots[64];
        return slots[(key * 0x9E3779B97F4A7C15ull) >> 58];
    }
    static SegmentStyle Style(const HighlightRun& r) {
        return SegmentStyle{r.Type, r.TextColor, r.BackColor, r.Bold, r.Italic, r.Underline};
    }
    LineRuns& mRuns;
};

} // namespace

HighlightContextPtr HighlightDefinition::HighlightCodePoints(const std::u32string& lineText,
                                                             LineRuns& runs,
                                                             const HighlightContextPtr& start) {
    // Replaces earlier content, unlike the overload that fills segment lists, which appends.
    runs.Clear();
    RunsSink sink(runs);
    return Highlight(lineText, sink, start);
}

DictionaryPtr HighlightDefinition::ScanSymbolsInCodePoints(const std::u32string& lineText) {
    return MakeSymbols(FindSymbols(lineText));
}

HighlightContextPtr HighlightDefinition::Highlight(const std::string& lineText,
                                                   std::vector<TextSegmentPtr>& segments,
                                                   std::vector<TextPlaceholderPtr>& placeholders,
                                                   const HighlightContextPtr& startContext) {
    SegmentSink sink(segments, placeholders);
    return Highlight(Text::Utf8ToUtf32(lineText), sink, startContext);
}

// ---- Symbols ----

void HighlightDefinition::addSymbol(const SymbolsDefinitionPtr& symbol) {
    if (!symbol)
        return;
    // Symbols are numbered like contexts: the wrapper takes the next number, then fixSymbolCount
    // adds the groups inside. If the first expression has one group, its index is 1 and the next
    // symbol's is 3.
    mSymbols.push_back(symbol);
    ++symbolCount;
    symbolIndex.push_back(symbolCount);
    if (!symbolPattern.empty())
        symbolPattern += '|';
    symbolPattern += '(';
    symbolPattern += symbol->EntryRegex();
    symbolPattern += ')';
    fixSymbolCount(symbol->EntryRegex());
    mSymbolRegex.SetSearchPattern(symbolPattern);
    const std::string literal = HighlightPatterns::RequiredLiteral(symbol->EntryRegex());
    // One symbol without a required text makes the quick test useless, because any line could hold
    // it. The flag then stays false and the collected texts are dropped.
    if (literal.empty()) {
        mEverySymbolHasLiteral = false;
        mSymbolLiterals.clear();
    } else if (mEverySymbolHasLiteral && std::find(mSymbolLiterals.begin(), mSymbolLiterals.end(),
                                                   literal) == mSymbolLiterals.end()) {
        mSymbolLiterals.push_back(literal);
    }
}

// False means no symbol can match the line; true only means that the search is worth doing.
bool HighlightDefinition::MayHoldSymbol(std::u32string_view text) const {
    if (!mEverySymbolHasLiteral)
        return true;
    for (const std::string& literal : mSymbolLiterals)
        if (HighlightPatterns::ContainsLiteral(text, literal))
            return true;
    return false;
}

DictionaryPtr HighlightDefinition::ScanSymbols(const std::string& lineText) {
    return MakeSymbols(FindSymbols(Text::Utf8ToUtf32(lineText)));
}

DictionaryPtr HighlightDefinition::MakeSymbols(std::vector<FoundSymbol>&& found) {
    // A line without symbols gives null, not an empty dictionary.
    if (found.empty())
        return nullptr;
    DictionaryPtr symbols = Dictionary::Create();
    for (FoundSymbol& s : found) {
        // The key is made in a statement of its own because the name is moved away in the next
        // one, where the order of evaluating arguments is not fixed.
        Variant key(s.Name);
        symbols->SetValue(std::move(key), Variant(std::make_shared<DocumentSymbol>(
                                              std::move(s.Name), s.Offset, std::move(s.Type))));
    }
    return symbols;
}

namespace {
bool IsTrimmed(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n';
}
} // namespace

// Names are unique without regard to case. A repeated name overwrites the earlier entry in place,
// so it keeps the first one's position in the list but has the last one's spelling, offset and
// type.
std::vector<FoundSymbol> HighlightDefinition::FindSymbols(const std::u32string& text) {
    std::vector<FoundSymbol> found;
    if (mSymbols.empty() || !MayHoldSymbol(text))
        return found;
    // No yield point here: a line's colouring and symbols are made in one
    // piece under the lines lock, so a stop never leaves a line half done.
    for (bool hit = mSymbolRegex.Find(text); hit; hit = mSymbolRegex.FindNext()) {
        const RegExMatchView& m = mSymbolRegex.Match();
        const int64_t group = WrappingGroup(m);
        const int64_t k = group < 0 ? -1 : FindGroupIndex(symbolIndex, group);
        // A match that belongs to no symbol ends the scan; what was found so far is still
        // returned.
        if (k < 0 || k >= int64_t(mSymbols.size()))
            break;
        // The match without the white space at its ends, made UTF-8 once.
        std::u32string_view whole(text.data() + m.SubExpressionStartB(0),
                                  size_t(m.SubExpressionLength(0)));
        while (!whole.empty() && IsTrimmed(whole.front()))
            whole.remove_prefix(1);
        while (!whole.empty() && IsTrimmed(whole.back()))
            whole.remove_suffix(1);
        // A match of nothing but white space gives no symbol, and the scan goes on.
        if (whole.empty())
            continue;
        std::string name = Text::Utf32ToUtf8(whole);
        auto same = std::find_if(found.begin(), found.end(), [&](const FoundSymbol& s) {
            return Text::EqualsIgnoreCase(s.Name, name);
        });
        // The name is moved only after the comparison above has used it. The offset is that of the
        // untrimmed match: two spaces and Foo matched at 4 give the name Foo with offset 4.
        FoundSymbol symbol{std::move(name), m.SubExpressionStartB(0), mSymbols[size_t(k)]->Type()};
        if (same != found.end())
            *same = std::move(symbol);
        else
            found.push_back(std::move(symbol));
    }
    return found;
}

// ---- Block and continuation queries ----

int64_t HighlightDefinition::IsBlockStart(const std::string& lineText, const std::string& state,
                                          std::string& newState, BlockRulePtr& rule) {
    // The line model may pass one string as both states.
    const std::string given = state;
    // The state passes through unchanged unless a marker that sets one matches; rule is written
    // only on a match, so the caller can tell a block start with indent 0 from no block start.
    newState = given;
    const auto* list = FindCondition(blockStartDef, given);
    if (!list)
        return 0;
    // Markers are tried in list order and the first that matches decides, so their order is part
    // of the definition.
    for (const auto& marker : *list) {
        if (!marker.expression->Expression.Search(lineText))
            continue;
        if (marker.newStateGiven)
            newState = marker.newState;
        rule = marker.expression;
        return ToInteger(marker.indent);
    }
    return 0;
}

bool HighlightDefinition::IsBlockEnd(const std::string& lineText, const std::string& state,
                                     std::string& newState, BlockRulePtr& rule) {
    const std::string given = state;
    newState = given;
    const auto* list = FindCondition(blockEndDef, given);
    if (!list)
        return false;
    for (const auto& marker : *list) {
        if (!marker.expression->Expression.Search(lineText))
            continue;
        if (marker.newStateGiven)
            newState = marker.newState;
        // Hands back the rule of the block's start, not the end expression, so that the caller can
        // pair it with what IsBlockStart gave.
        rule = marker.startRule;
        return true;
    }
    return false;
}

int64_t HighlightDefinition::IsLineContinuation(const std::string& lineText) const {
    if (lineContinuationDef.empty())
        return 0;
    // Only the first entry is consulted. The result is its indent cut to an integer, so 0 can also
    // come from a match with an indent below 1.
    const auto& [expression, indent] = lineContinuationDef.front();
    return expression->Expression.Search(lineText) ? ToInteger(indent) : 0;
}

int64_t HighlightDefinition::LineContinuationIndent() const {
    // The indent comes from the first block start marker listed under the empty state, not from
    // the continuation entry.
    const auto* list = FindCondition(blockStartDef, std::string());
    if (!list || list->empty())
        return 0;
    return ToInteger(list->front().indent);
}

bool HighlightDefinition::SupportsCodeBlocks() const {
    return !blockStartDef.empty() && !blockEndDef.empty();
}
