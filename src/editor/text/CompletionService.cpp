/*
 * Works out, from the document's storage, which word touches a caret and what completing it would
 * show and replace. PrefixAt and ReplacedRange both build on WordAt, and TrailingHint relies on
 * the path component that Prepare stored in the options. Positions and lengths count code points,
 * so strings are decoded before they are cut.
 */
#include "editor/text/CompletionService.h"

#include "editor/text/CodePoints.h"
#include "editor/text/EditorHelpers.h"
#include "platform/Regex.h"
#include "platform/Text.h"

#include <algorithm>

const char* const CompletionService::kEllipsis = "\xE2\x80\xA6"; // U+2026

namespace {
// A character of a completable word: \w or a full stop.
bool IsWordCharOrDot(char32_t c) {
    // ASCII is settled by plain comparisons because WordAt asks for each character it passes; the
    // regular expression is built once, on the first other character.
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.';
    static RegEx word("[\\w.]");
    return word.Search(std::u32string(1, c)).has_value();
}

// The last n characters of s.
std::string LastChars(const std::string& s, int64_t n) {
    // For "print" and n = 2 this drops 3 characters and leaves "nt"; an n past the length gives
    // back all of s.
    const int64_t length = int64_t(Text::Length(s));
    return n <= 0 ? std::string() : CompletionService::DropChars(s, length - n);
}

// The text after the last full stop (all of it without one).
std::string LastPathComponent(const std::string& word) {
    const size_t dot = word.rfind('.');
    return dot == std::string::npos ? word : word.substr(dot + 1);
}
} // namespace

std::string CompletionService::DropChars(const std::string& s, int64_t n) {
    if (n <= 0)
        return s;
    const std::u32string u = CodePoints::Decode(s);
    if (size_t(n) >= u.size())
        return {};
    std::string out;
    CodePoints::Encode(u.data() + n, u.size() - size_t(n), out);
    return out;
}

TextSegmentPtr CompletionService::WordAt(int64_t caret) {
    const GapBuffer& storage = *mDocument.Storage();
    const int64_t length = storage.Length();
    caret = std::clamp<int64_t>(caret, 0, length);
    int64_t start = caret;
    while (start > 0 && IsWordCharOrDot(storage.CharAt(start - 1)))
        --start;
    int64_t end = caret;
    while (end < length && IsWordCharOrDot(storage.CharAt(end)))
        ++end;
    return std::make_shared<TextSegment>(start, end - start);
}

std::string CompletionService::PrefixAt(int64_t caret) {
    const TextSegmentPtr word = WordAt(caret);
    // A word that starts at the caret lies wholly after it. Past this test the whole word counts,
    // including characters behind the caret.
    if (word->Length() == 0 || caret == word->Offset())
        return {};
    std::string prefix = mDocument.Storage()->getText(word->Offset(), word->Length());
    const std::string trimmed = Text::Trim(prefix);
    if (trimmed.empty() || trimmed == ".")
        return {};
    return prefix;
}

void CompletionService::Prepare(AutocompleteOptions& options, const std::string& prefix) {
    options.Prefix = prefix;
    options.CurrentPathComponent = LastPathComponent(prefix);
}

CompletionService::Hint CompletionService::TrailingHint(const AutocompleteOptions& options) {
    Hint hint;
    if (options.Options.size() == 1) {
        const std::string& first = options.Options[0];
        // The whole text is the only candidate: nothing to complete. (Only
        // a text of the candidate's length can be equal to it, so a long
        // text is never read out for the test.)
        if (mDocument.Length() == int64_t(Text::Length(first)) &&
            Text::EqualsIgnoreCase(mDocument.Text(), first))
            return hint;
        hint.option = first;
        // With "pr" typed and the candidate "print" the shared prefix is 2, so "int" is shown; a
        // candidate sharing nothing is shown whole.
        hint.text = DropChars(
            first, EditorHelpers::CommonPrefixLength(first, options.CurrentPathComponent));
    } else {
        const std::string& common = options.LongestCommonPrefix;
        // Only lengths count here: "print" against "pr" gives "int" and the ellipsis. A component
        // as long as the common prefix leaves just the ellipsis.
        hint.option = common;
        hint.text = LastChars(common, int64_t(Text::Length(common)) -
                                          int64_t(Text::Length(options.CurrentPathComponent))) +
                    kEllipsis;
    }
    hint.shown = true;
    return hint;
}

void CompletionService::ReplacedRange(const std::string& component, int64_t caret, int64_t& start,
                                      int64_t& end) {
    const int64_t k = int64_t(Text::Length(component));
    const TextSegmentPtr word = WordAt(caret);
    const int64_t wordEnd = word->Offset() + word->Length();
    start = wordEnd - k;
    end = wordEnd;
    // The length test comes first so that no text before the word is read. For "foo.bar" at 10,
    // component "ba" and caret 16, the word ends in "ar", so the range becomes the two characters
    // before the caret, 14 to 16.
    if (k > word->Length() ||
        !Text::EqualsIgnoreCase(mDocument.Storage()->getText(start, k), component)) {
        start = std::clamp<int64_t>(caret - k, word->Offset(), wordEnd);
        end = std::max(start, std::min(caret, wordEnd));
    }
}
