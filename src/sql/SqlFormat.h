#pragma once
// SqlFormat: lays SQL text out for reading without changing what the engine
// runs. Only the blanks between tokens change, and the case of keywords:
// the tokens (SqlTokens) of the result are those of the text, in order,
// strings, quoted names, numbers and comments byte for byte.
//
// The layout: each statement starts on a line of its own (one blank line
// kept where the text had one or more); each clause (SELECT, FROM, WHERE,
// GROUP BY, HAVING, ORDER BY, LIMIT, the joins, SET, VALUES, UNION, ...)
// starts a line at the statement's depth; a subquery in parentheses, a
// CASE's WHEN and ELSE and a trigger's body are indented one level; a line
// that would pass the width breaks after a comma (or before AND / OR), the
// rest indented one level more. One space between tokens, except after
// "(" and before ")", "," and ";", and none added where the text had none
// around ".". A "--" comment always ends its line; a comment that began a
// line in the text begins one here too.
#include <string>
#include <string_view>

namespace SqlFormat {

enum class KeywordCase { Upper, Lower, AsTyped };

struct Options {
    KeywordCase keywordCase = KeywordCase::Upper;
    // The width lines are broken at, in characters.
    int width = 80;
    int indent = 4;
};

struct Result {
    std::string text;
    // False when the text holds an unterminated string, name or comment:
    // then text is the input, unchanged.
    bool ok = true;
};

Result Format(std::string_view sql, const Options& options = {});

// True when the word is one of the engine's keywords (sqlite3_keyword_check),
// compared without regard to case.
bool IsEngineKeyword(std::string_view word);

} // namespace SqlFormat
