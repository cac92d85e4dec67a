/*
 * Searches and replaces by two routes. Text given as a view goes through RegEx, with literal text
 * escaped by Pattern, while a document searched for literal text goes through LiteralSearch on its
 * gap buffer, without a contiguous copy. A document searched by regular expression is first turned
 * into a view by View. Both routes have to agree on results: offsets and lengths count code
 * points, and a length of -1 from Next means no match.
 */
#include "editor/text/FindService.h"

#include "editor/text/CodePoints.h"
#include "editor/text/GapBuffer.h"
#include "editor/text/LiteralSearch.h"

#include <algorithm>
#include <cctype>

namespace {

// A pattern that matches text literally (\Q...\E cannot hold "\E").
std::string LiteralPattern(const std::string& text) {
    std::string pattern;
    pattern.reserve(text.size() * 2);
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // "a.b" becomes "a\.b". Bytes from 0x80 on are parts of UTF-8 sequences and must not be
        // split by a backslash, and a NUL is spelled \x00.
        if (u < 0x80 && !std::isalnum(u) && c != ' ')
            pattern += '\\';
        if (c == '\0')
            pattern += "x00";
        else
            pattern += c;
    }
    return pattern;
}

// The replacement with $1, ${1} and $$ put in from the match.
std::string Expand(const RegExMatchView& m, const std::string& replacement) {
    std::string out;
    for (size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        const char n = i + 1 < replacement.size() ? replacement[i + 1] : '\0';
        if (c == '$' && n == '$') {
            out += '$';
            ++i;
            continue;
        }
        size_t digits = i + 1;
        const bool braced = c == '$' && n == '{';
        if (braced)
            ++digits;
        size_t j = digits;
        int group = 0;
        // The limit keeps group from overflowing: "$12345" stops at group 1234 and leaves the 5 as
        // ordinary text.
        while (j < replacement.size() && std::isdigit(static_cast<unsigned char>(replacement[j])) &&
               group < 1000)
            group = group * 10 + (replacement[j++] - '0');
        const bool closed = !braced || (j < replacement.size() && replacement[j] == '}');
        // At least one digit is required, and a brace must be closed; otherwise the dollar sign is
        // copied as it stands, as in "$x" or "${1".
        if (c == '$' && j > digits && closed) {
            out += m.SubExpressionString(group);
            // Leaves i on the last character used, because the loop adds one. For "${2}x" that is
            // index 3, the closing brace, so x comes next.
            i = braced ? j : j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

GapBufferPtr StorageOf(const TextDocument& document) {
    return const_cast<TextDocument&>(document).Storage();
}

RegEx Compiled(const FindOptions& options) {
    RegExOptions o;
    o.CaseSensitive = options.matchCase;
    return RegEx(FindService::Pattern(options), o);
}

} // namespace

std::string FindService::Pattern(const FindOptions& options) {
    std::string p = options.regex ? options.text : LiteralPattern(options.text);
    // The group makes the word tests apply to a whole alternation such as cat|dog. It does not
    // capture, so $1 in a replacement keeps its meaning.
    if (options.wholeWord)
        p = "(?<!\\w)(?:" + p + ")(?!\\w)";
    return p;
}

bool FindService::IsValid(const FindOptions& options, std::string* error) {
    // An empty search text is refused with an empty message, so the searches that check validity
    // first return no matches for it.
    if (options.text.empty()) {
        if (error)
            *error = "";
        return false;
    }
    return Compiled(options).IsValid(error);
}

std::vector<FindService::Match> FindService::FindAll(std::u32string_view text,
                                                     const FindOptions& options, size_t limit) {
    std::vector<Match> out;
    if (!IsValid(options))
        return out;
    RegEx re = Compiled(options);
    for (bool found = re.Find(text, 0); found && out.size() < limit; found = re.FindNext()) {
        const RegExMatchView& m = re.Match();
        const int64_t length = m.SubExpressionLength(0);
        // Empty matches, as x* can produce, are passed over and do not count toward the limit.
        if (length > 0)
            out.push_back({m.SubExpressionStartB(0), length});
    }
    return out;
}

std::vector<FindService::Match> FindService::FindAll(const TextDocument& document,
                                                     const FindOptions& options, size_t limit) {
    if (options.regex) {
        std::u32string scratch;
        return FindAll(View(document, scratch), options, limit);
    }
    std::vector<Match> out;
    // A limit of 0 has to be caught here, since the callback below stores a match before it
    // compares the count.
    if (!IsValid(options) || limit == 0)
        return out;
    LiteralSearch search(CodePoints::Decode(options.text), options.matchCase, options.wholeWord);
    search.Find(*StorageOf(document), 0, [&](int64_t at) {
        out.push_back({at, search.Length()});
        return out.size() < limit;
    });
    return out;
}

FindService::Match FindService::Next(std::u32string_view text, const FindOptions& options,
                                     int64_t from, bool backwards) {
    const Match none{0, -1};
    if (!IsValid(options))
        return none;
    RegEx re = Compiled(options);
    if (!backwards) {
        // A second round from 0 wraps the search: with matches at 2 and 8 and from = 9, the first
        // round finds nothing and the second returns 2. Starting at 0 needs one round.
        for (int64_t start : {from, int64_t(0)}) {
            for (bool f = re.Find(text, std::max<int64_t>(0, start)); f; f = re.FindNext())
                if (re.Match().SubExpressionLength(0) > 0)
                    return {re.Match().SubExpressionStartB(0), re.Match().SubExpressionLength(0)};
            if (start == 0)
                break;
        }
        return none;
    }
    // Backwards: the last match ending at or before from, else the last one.
    Match best = none, last = none;
    // Matches come in forward order, so going backwards means scanning the whole text. With
    // matches 2 to 5 and 8 to 11, from = 9 gives the first, while from = 4 has none before it and
    // wraps to the last.
    for (bool f = re.Find(text, 0); f; f = re.FindNext()) {
        const Match m{re.Match().SubExpressionStartB(0), re.Match().SubExpressionLength(0)};
        if (m.length <= 0)
            continue;
        if (m.offset + m.length <= from)
            best = m;
        last = m;
    }
    return best.length > 0 ? best : last;
}

FindService::Match FindService::Next(const TextDocument& document, const FindOptions& options,
                                     int64_t from, bool backwards) {
    if (options.regex) {
        std::u32string scratch;
        return Next(View(document, scratch), options, from, backwards);
    }
    const Match none{0, -1};
    if (!IsValid(options))
        return none;
    const GapBuffer& storage = *StorageOf(document);
    LiteralSearch search(CodePoints::Decode(options.text), options.matchCase, options.wholeWord);
    const int64_t length = search.Length();
    Match best = none, last = none;
    if (!backwards) {
        for (int64_t start : {std::max<int64_t>(0, from), int64_t(0)}) {
            // Returning false stops the search at the first match; the backward scan below returns
            // true to see them all.
            search.Find(storage, start, [&](int64_t at) {
                best = {at, length};
                return false;
            });
            if (best.length > 0 || start == 0)
                break;
        }
        return best;
    }
    // Backwards: the last match ending at or before from, else the last one.
    search.Find(storage, 0, [&](int64_t at) {
        if (at + length <= from)
            best = {at, length};
        last = {at, length};
        return true;
    });
    return best.length > 0 ? best : last;
}

std::string FindService::Replacement(std::u32string_view text, const FindOptions& options,
                                     const Match& match, const std::string& replacement) {
    if (!options.regex)
        return replacement;
    RegEx re = Compiled(options);
    // A Match holds no groups, so the pattern is run again at its offset to recover them. If no
    // match begins exactly there, the replacement is returned with its $ references unexpanded.
    if (!re.Find(text, match.offset) || re.Match().SubExpressionStartB(0) != match.offset)
        return replacement;
    return Expand(re.Match(), replacement);
}

std::vector<FindService::Edit> FindService::Replacements(std::u32string_view text,
                                                         const FindOptions& options,
                                                         const std::string& replacement) {
    std::vector<Edit> out;
    if (!IsValid(options))
        return out;
    RegEx re = Compiled(options);
    // The edits refer to offsets in the unchanged text, in ascending order; applying them front to
    // back must allow for the shift each one causes.
    for (bool f = re.Find(text, 0); f; f = re.FindNext()) {
        const RegExMatchView& m = re.Match();
        const int64_t length = m.SubExpressionLength(0);
        if (length > 0)
            out.push_back({{m.SubExpressionStartB(0), length},
                           options.regex ? Expand(m, replacement) : replacement});
    }
    return out;
}

std::vector<FindService::Edit> FindService::Replacements(const TextDocument& document,
                                                         const FindOptions& options,
                                                         const std::string& replacement) {
    if (options.regex) {
        std::u32string scratch;
        return Replacements(View(document, scratch), options, replacement);
    }
    std::vector<Edit> out;
    for (const Match& m : FindAll(document, options))
        out.push_back({m, replacement});
    return out;
}

// Returns just the new text for span, which runs from the first match to the end of the last.
// Replacing "-" by "+" in "a-b-c" gives "+b+", span {1, 3} and a count of 2; without a match the
// result and span are empty.
std::string FindService::ReplaceAll(std::u32string_view text, const FindOptions& options,
                                    const std::string& replacement, Match& span, size_t& count) {
    span = {0, 0};
    count = 0;
    std::string out;
    if (!IsValid(options))
        return out;
    RegEx re = Compiled(options);
    int64_t at = -1; // the end of the last match copied
    for (bool f = re.Find(text, 0); f; f = re.FindNext()) {
        const RegExMatchView& m = re.Match();
        const int64_t start = m.SubExpressionStartB(0), length = m.SubExpressionLength(0);
        if (length <= 0)
            continue;
        // Starting at the first match makes the first copied gap empty, so the text before it
        // stays out of the result.
        if (at < 0) {
            span.offset = start;
            at = start;
        }
        CodePoints::Encode(text.data() + at, size_t(start - at), out);
        out += options.regex ? Expand(m, replacement) : replacement;
        at = start + length;
        ++count;
    }
    if (count > 0)
        span.length = at - span.offset;
    return out;
}

std::u32string FindService::Text(const TextDocument& document) {
    std::u32string scratch;
    const std::u32string_view view = View(document, scratch);
    // When the characters already sit in scratch, returning it avoids a second copy; otherwise the
    // view points elsewhere and has to be copied.
    if (view.data() == scratch.data())
        return scratch;
    return std::u32string(view);
}

// The view may point into scratch or into the document's storage, so it holds only while scratch
// lives and neither is changed.
std::u32string_view FindService::View(const TextDocument& document, std::u32string& scratch) {
    const GapBufferPtr storage = const_cast<TextDocument&>(document).Storage();
    int64_t count = 0;
    const char32_t* chars = storage->Chars(0, storage->Length(), scratch, count);
    return std::u32string_view(chars, size_t(count));
}
