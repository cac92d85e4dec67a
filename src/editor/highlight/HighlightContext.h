#pragma once
// One rule of a syntax definition: a kind of text the tokenizer recognises
// in a line and the style it gives the runs made from that text.
//
// A context recognises its text by the first of: a start expression (a block
// that runs to the first match of its end expression, possibly over several
// lines), an entry expression, a keyword list (whole words), a list of
// regular expressions, or else the union of its sub-contexts. Sub-contexts
// are searched inside the context's text with the context's own scanner.
//
// Group bookkeeping. The scanner's pattern (mSearchPattern) is the
// alternation of the sub-contexts' patterns, each wrapped in a capture group
// of its own; subExpressionIndex[i] is the number of the group that wraps
// sub-context i, counted as the engine numbers groups (CountCaptureGroups).
// A match is traced back to its sub-context by the lowest group whose text
// equals the whole match.
//
// Invariants: subContexts and subExpressionIndex have the same length, the
// index rises strictly; mSearchPattern is empty exactly when there are no
// sub-contexts; with the whitespace context it is sub-context 0. A context is
// never its own descendant. Contexts are built completely, then only read
// (the tokenizer only lends its scanner to a block search, which gives the
// pattern back).
#include "editor/highlight/HighlightRun.h"
#include "editor/highlight/HighlightStyle.h"
#include "platform/Regex.h"
#include "platform/Variant.h"
#include "platform/Xml.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AsciiAlternation;
class AsciiPattern;
class HighlightContext;
using HighlightContextPtr = std::shared_ptr<HighlightContext>;

namespace HighlightPatterns {
// The built-in whitespace context's expression and name.
inline constexpr const char* kWhitespacePattern = "([ ]|\\t|\\x0A|(?:\\x0D\\x0A?))";
inline constexpr const char* kWhitespaceName = "fieldwhitespace";
// The length of the whitespace context's match at position i of text: a
// space, a tab or an LF is 1, CR LF 2, a lone CR 1; 0 when the character is
// none of these.
inline int64_t WhitespaceAt(std::u32string_view text, size_t i) {
    const char32_t c = text[i];
    if (c == U' ' || c == U'\t' || c == U'\n')
        return 1;
    if (c == U'\r')
        return i + 1 < text.size() && text[i + 1] == U'\n' ? 2 : 1;
    return 0;
}
// Whether the alternatives' first is the built-in whitespace context, a
// single run in the first group (index[0] == 1): a search of the
// alternation from a position that holds white space then always finds
// that context's match there (WhitespaceAt), so the tokenizer takes it
// without searching.
bool WhitespaceComesFirst(const std::vector<HighlightContextPtr>& contexts,
                          const std::vector<int64_t>& index);
// The searcher's next match from where it goes on in text. With
// whitespaceFirst (WhitespaceComesFirst), white space there is the match:
// it is stepped over without a search and its length left in blank, which
// is 0 for a match the searcher found.
inline bool NextMatchOrBlank(RegEx& searcher, bool whitespaceFirst, std::u32string_view text,
                             int64_t& blank) {
    const int64_t at = searcher.SearchStartPosition();
    if (whitespaceFirst && at < int64_t(text.size())) {
        blank = WhitespaceAt(text, size_t(at));
        if (blank > 0) {
            searcher.SetSearchStartPosition(at + blank);
            return true;
        }
    }
    return searcher.FindNext();
}
// Test seam: off, WhitespaceComesFirst answers false for expressions
// compiled from then on, so every match is searched for.
void SetWhitespaceShortcutForTesting(bool on);
// Test seam: off, every line is matched by the engine, also where the
// definition has native forms of its expressions (AsciiPattern).
void SetNativeMatchingForTesting(bool on);
bool NativeMatching();
// Capture groups in a pattern: every "(" that is neither escaped nor inside
// a character class and is not followed by "?".
int64_t CountCaptureGroups(std::string_view pattern);
// The keywords of a keyword pattern joined as alternatives (inside the
// pattern's one group; adds no group of its own).
std::string KeywordAlternation(const std::vector<std::string>& keywords);
// Text that every match of the pattern contains, in ASCII lower case, for a
// cheap test before a search: the plain letters, digits and underscores the
// pattern starts with (after a leading "(?i)" and "\b"), cut before the
// first i, k or s (which match other characters without regard to case) and
// before a character a quantifier makes optional. Empty when there is none
// or the pattern's form is not plain enough to be sure (an alternation at
// its top level, a quoted part).
std::string RequiredLiteral(std::string_view pattern);
// Whether text holds literal (ASCII lower case) without regard to ASCII case.
bool ContainsLiteral(std::u32string_view text, std::string_view literal);
// Colours as definition files write them: six hexadecimal digits.
Color ParseColor(std::string_view text);
std::string ColorToText(Color colour);
} // namespace HighlightPatterns

// The entry of the wrapping group of the alternative that took part in a
// match, straight from the highest group that took part: the groups of the
// alternatives before it took no part in the match and those after it were
// not tried, so the highest group lies in that alternative. This holds only
// where every wrapping group's number is the engine's, which Build checks by
// counting each alternative's groups with the engine.
class WrappingGroups {
public:
    // For the alternatives' patterns (empty for a disabled one, whose
    // entry in `index` is not positive) and the alternation's options.
    void Build(const std::vector<std::string>& patterns, const std::vector<int64_t>& index,
               const RegExOptions& options);
    void Clear() { mByTopGroup.clear(); }
    // WrappingGroupIndex(match, index), found quickly where it can be.
    int64_t IndexFor(const RegExMatchView& match, const std::vector<int64_t>& index) const {
        const int top = match.SubExpressionCount() - 1;
        if (top > 0 && size_t(top) < mByTopGroup.size()) {
            const int32_t k = mByTopGroup[size_t(top)];
            const int g = int(index[size_t(k)]);
            // Its group holds the whole match (\K can move the match's start).
            if (match.SubExpressionMatched(g) &&
                match.SubExpressionStartB(g) == match.SubExpressionStartB(0) &&
                match.SubExpressionLength(g) == match.SubExpressionLength(0))
                return k;
        }
        return Search(match, index);
    }

private:
    static int64_t Search(const RegExMatchView& match, const std::vector<int64_t>& index);
    // By the highest group that took part: the entry of the last wrapping
    // group at or below it, or -1. Empty when the numbers are not known.
    std::vector<int32_t> mByTopGroup;
};

class HighlightContext : public std::enable_shared_from_this<HighlightContext> {
public:
    HighlightContext(bool caseSensitive, bool addWhitespaceContext);
    virtual ~HighlightContext();
    HighlightContext(const HighlightContext&) = delete;
    HighlightContext& operator=(const HighlightContext&) = delete;

    static HighlightContextPtr Create(bool caseSensitive, bool addWhitespaceContext) {
        return std::make_shared<HighlightContext>(caseSensitive, addWhitespaceContext);
    }

    bool isPlaceholder = false;

    virtual void addKeyword(const std::string& keyword);
    void addRegEx(const std::string& expression);
    void addSubContext(const HighlightContextPtr& context);
    // The enabled sub-contexts other than the whitespace context.
    virtual std::vector<HighlightContextPtr> Contexts() const;

    // The context's search pattern (cached where it is built).
    virtual std::string ContextSearchPattern();
    virtual void ListKeywords(std::vector<std::string>& list) const;

    // Tokenises the context's match. `text` is what the caller searched,
    // `matchLength` the length of the match at `position` in it (0 when a
    // block continues from an earlier line); runs are placed at
    // `runBase` + position. A block looks for its end inside `text` after
    // the match; `searcher` is the caller's expression, which is left after
    // the context's text. True when the context is a block whose end was not
    // found.
    virtual bool Highlight(std::u32string_view text, int64_t position, int64_t matchLength,
                           int64_t runBase, RegEx& searcher, HighlightSink& sink);
    // Highlight, with a context that is one run (no block, no sub-contexts)
    // made in place: most matches of a line are such tokens.
    bool HighlightMatch(std::u32string_view text, int64_t position, int64_t matchLength,
                        int64_t runBase, RegEx& searcher, HighlightSink& sink) {
        if (IsOneRun()) {
            MakeRun(sink, runBase + position, text.substr(size_t(position), size_t(matchLength)),
                    true);
            return false;
        }
        return Highlight(text, position, matchLength, runBase, searcher, sink);
    }

    // The native path (AsciiPattern) of Highlight, for text of ASCII
    // characters: the same runs. The caller's search goes on at `resume`
    // (set to the match's end by the caller, moved past a block's end
    // here); callerCaseless is the case rule of the caller's search, which
    // a block's end is looked for with. Only once BuildNative answered true.
    bool HighlightNative(std::u32string_view text, int64_t position, int64_t matchLength,
                         int64_t runBase, bool callerCaseless, int64_t& resume,
                         HighlightSink& sink);
    // Makes the native forms of the context's expressions and of its
    // descendants'; false when one is not taken (the engine then matches).
    bool BuildNative();

    // Reading and writing definition files.
    virtual void LoadFromXmlNode(const XmlNode& node, int depth = 0);
    virtual void appendToXMLNode(XmlNode& parent, int64_t depth) const;

    // Compiles every expression of the context and its descendants; raises
    // the engine's error for the first that does not compile.
    void CompileAll();

    // Properties.
    Color BackgroundColor() const { return mBackgroundcolor; }
    void SetBackgroundColor(Color colour);
    bool Bold() const { return mBold; }
    void SetBold(bool v) {
        mBold = v;
        mStyleKey = 0;
    }
    bool Enabled() const { return mEnabled; }
    void SetEnabled(bool v) { mEnabled = v; }
    std::string EndRegEx() const;
    void SetEndRegEx(const std::string& text);
    const std::string& EntryRegEx() const { return mEntryRegex; }
    void SetEntryRegEx(const std::string& text) { mEntryRegex = text; }
    bool HasBackgroundColor() const { return mHasbackgroundcolor; }
    Color HighlightColor() const { return mForeColor; }
    void SetHighlightColor(Color colour) {
        mForeColor = colour;
        mStyleKey = 0;
    }
    bool Italic() const { return mItalic; }
    void SetItalic(bool v) {
        mItalic = v;
        mStyleKey = 0;
    }
    const std::string& Name() const { return _name; }
    void SetName(const std::string& name) { _name = name; }
    HighlightContextPtr PlaceholderContextDef() const { return mPlaceholderContextDef; }
    void SetPlaceholderContextDef(const HighlightContextPtr& context);
    const std::string& StartRegEx() const { return mStartRegex; }
    void SetStartRegEx(const std::string& text);
    bool Underline() const { return mUnderline; }
    void SetUnderline(bool v) {
        mUnderline = v;
        mStyleKey = 0;
    }

    // Read access for the definition, the writer and tests.
    const std::vector<std::string>& Keywords() const { return keywords; }
    const std::vector<std::string>& RegExes() const { return regexes; }
    const std::vector<HighlightContextPtr>& SubContexts() const { return subContexts; }
    const std::vector<int64_t>& SubExpressionIndex() const { return subExpressionIndex; }
    int64_t SubExpressionCount() const { return subExpressionCount; }
    const std::string& SearchPattern() const { return mSearchPattern; }
    const RegEx& Scanner() const { return mScanner; }
    // A block: a start expression (not only white space) and an end expression.
    bool IsBlock() const { return mIsBlock; }
    // Neither a block nor a context with sub-contexts: its match is one run.
    bool IsOneRun() const { return !mIsBlock && mSearchPattern.empty(); }

private:
    void fixSubExpressionCount(const std::string& pattern);
    std::string subContextPattern();
    // The sub-context whose wrapping group took part in the match, or -1.
    int64_t SubContextForMatch(const RegExMatchView& match) const;
    void MakeRun(HighlightSink& sink, int64_t offset, const std::u32string_view& text,
                 bool leaf) const;
    friend class HighlightDefinition;

    std::vector<std::string> keywords;
    Color mBackgroundcolor;
    bool mBold = false;
    bool mEnabled = true;
    std::unique_ptr<RegEx> mEndRegex;
    // IsBlock, kept up to date by the start and end setters.
    bool mIsBlock = false;
    // The end expression as the searcher of a block search sees it (its
    // options), kept so the searcher's own pattern is not swapped out.
    std::unique_ptr<RegEx> mEndSearch;
    std::string mEntryRegex;
    Color mForeColor;
    bool mHasbackgroundcolor = false;
    bool mItalic = false;
    HighlightContextPtr mPlaceholderContextDef;
    RegEx mScanner;
    std::string mSearchPattern;
    std::string mStartRegex;
    bool mUnderline = false;
    // The key of the style's current values (RunStyle::Key), taken anew
    // when first needed after a change.
    mutable uint64_t mStyleKey = 0;
    // The packed style indices of that key (see MakeRun).
    mutable HighlightStyle::PackedKinds mPackedKinds;
    std::vector<std::string> regexes;
    std::vector<HighlightContextPtr> subContexts;
    int64_t subExpressionCount = 0;
    std::vector<int64_t> subExpressionIndex;
    WrappingGroups mWrapping;
    // WhitespaceComesFirst for the sub-contexts (set with mWrapping).
    bool mWhitespaceFirst = false;
    std::string _contextPattern;
    std::string _name;
    std::string _subContextPattern;
    // The native forms (BuildNative): the sub-contexts' alternation, and the
    // end expression under a case-sensitive [0] and a caseless [1] search.
    std::unique_ptr<AsciiAlternation> mNativeScanner;
    std::unique_ptr<AsciiPattern> mNativeEnd[2];
    bool mNativeReady = false;
};

// Shared by the tokenizer of contexts and of the definition: the number of
// the entry in `index` holding `group`, or -1.
int64_t FindGroupIndex(const std::vector<int64_t>& index, int64_t group);
// The lowest group (from 1) whose text equals the whole match, or -1.
int64_t WrappingGroup(const RegExMatch& match);
int64_t WrappingGroup(const RegExMatchView& match);
// FindGroupIndex(index, WrappingGroup(match)) for a match of an alternation
// whose alternatives are each wrapped in the groups index names (in
// increasing order), found by looking at those groups only; -1 for none.
int64_t WrappingGroupIndex(const RegExMatch& match, const std::vector<int64_t>& index);
int64_t WrappingGroupIndex(const RegExMatchView& match, const std::vector<int64_t>& index);
