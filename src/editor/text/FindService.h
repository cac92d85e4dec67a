#pragma once
// FindService: the matches of a search in a document's text, and what
// Replace and Replace All put in their place. It works on the code points
// the document keeps, so positions need no conversion, through the same
// PCRE2 engine (RegEx) as the editor's Find: a plain search is its text
// taken literally, "whole word" wants no word character (\w) right before
// or after a match, and a regular expression is PCRE2's own syntax, its
// replacement text naming groups as $1 or ${1} ($$ for a dollar).
//
// Over a document, a plain search runs where the storage holds the text
// (LiteralSearch: no copy of the text, the same matches as the engine's);
// a regular expression searches the text as one run of code points.
//
// A search that matches the empty string finds nothing: it would match
// between every two characters.
#include "editor/text/TextDocument.h"
#include "platform/Regex.h"

#include <cstdint>
#include <string>
#include <vector>

struct FindOptions {
    std::string text;
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;
    bool operator==(const FindOptions&) const = default;
};

class FindService {
public:
    struct Match {
        int64_t offset = 0;
        int64_t length = 0;
        bool operator==(const Match&) const = default;
    };

    // The pattern the options search for (a plain text escaped).
    static std::string Pattern(const FindOptions& options);
    // True when the options can search (a text is given and, for a regular
    // expression, it compiles); the engine's message otherwise.
    static bool IsValid(const FindOptions& options, std::string* error = nullptr);

    // Every match in the text, in order, at most limit of them.
    static std::vector<Match> FindAll(std::u32string_view text, const FindOptions& options,
                                      size_t limit = SIZE_MAX);
    static std::vector<Match> FindAll(const TextDocument& document, const FindOptions& options,
                                      size_t limit = SIZE_MAX);
    // The first match at or after from (wrapping to the start when none is),
    // or, backwards, the last one that ends at or before from (wrapping to
    // the end); length -1 when there is none.
    static Match Next(std::u32string_view text, const FindOptions& options, int64_t from,
                      bool backwards);
    static Match Next(const TextDocument& document, const FindOptions& options, int64_t from,
                      bool backwards);

    // What the match at offset is replaced by: the replacement itself, or
    // for a regular expression with its groups put in.
    static std::string Replacement(std::u32string_view text, const FindOptions& options,
                                   const Match& match, const std::string& replacement);
    // Every match with what replaces it, in order, for Replace All's edits.
    struct Edit {
        Match match;
        std::string text;
    };
    static std::vector<Edit> Replacements(std::u32string_view text, const FindOptions& options,
                                          const std::string& replacement);
    static std::vector<Edit> Replacements(const TextDocument& document, const FindOptions& options,
                                          const std::string& replacement);
    // The text from the first match's start to the last match's end with
    // every match replaced, for Replace All's one edit; empty range (length
    // 0 in span) when nothing matches.
    static std::string ReplaceAll(std::u32string_view text, const FindOptions& options,
                                  const std::string& replacement, Match& span, size_t& count);

    // The document's text as code points.
    static std::u32string Text(const TextDocument& document);
    // The same, read in place where the storage holds it in one piece, else
    // copied into scratch (whose room a caller keeps from one search to the
    // next, so a long text is not allocated and zeroed afresh each time).
    // Valid until the document changes or scratch is touched.
    static std::u32string_view View(const TextDocument& document, std::u32string& scratch);
};
