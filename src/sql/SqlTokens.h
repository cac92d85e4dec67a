#pragma once
// The program's one tokenizer of SQLite's SQL: the table reader
// (TableDefinition) reads CREATE TABLE statements with it, the view editor
// a view's query, completion the statement's words and the SQL page the
// token an error names; the statement splitter (SqlScript) and the
// connection skip strings, names and comments with its QuotedEnd. It also
// checks that a piece of text typed for an expression slot (a CHECK, a
// DEFAULT, a generated column) is one self-contained expression: its
// strings, quoted names and comments end, and its parentheses balance.
//
// Tokens keep their place in the text, so a span of tokens gives back the
// text exactly as written; between two tokens there are only blanks.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace SqlTokens {

enum class Kind {
    Word,        // a bare name or keyword
    QuotedName,  // "..." [...] `...`
    String,      // '...'
    Number,      // 12, 1.5e3, 0x1F
    Blob,        // x'00ff'
    Variable,    // ?, ?1, :name, @name, $name
    Punctuation, // ( ) , ; . and the operators
    Comment,     // -- ... and /* ... */
};

struct Token {
    Kind kind;
    size_t begin; // offset of the first byte in the text
    size_t end;   // offset after the last byte
    std::string text;
};

struct Result {
    std::vector<Token> tokens; // comments included
    bool ok = true;            // false: an unterminated string, name or comment
    size_t errorAt = 0;
};

Result Tokenize(std::string_view sql);

// The blanks between tokens, as the engine reads them: space, tab, LF, CR,
// form feed and vertical tab.
bool IsBlank(char c);

// Where the string, quoted name or comment that begins at offset at ends:
// the offset just past it (a "--" comment ends before its line end, or at
// the text's end); at itself when none begins there; npos when it does not
// end. Inside '...', "..." and `...` a doubled quote stands for itself;
// brackets have no escape.
size_t QuotedEnd(std::string_view sql, size_t at);

// The name a Word, QuotedName or String token stands for: quotes removed
// and doubled quotes made single.
std::string NameOf(const Token& token);

// True when the word is the keyword, compared without regard to case.
bool IsKeyword(const Token& token, const char* keyword);

// Checks text typed for an expression slot that the statement writer puts
// between parentheses: not empty, every string, name and comment ended,
// parentheses balanced and never closed before they open, no ";". Empty
// text when it is fine, else what is wrong with it.
std::string CheckExpression(const std::string& text);

// True when the text holds a "--" comment, which would swallow whatever
// follows it on its line.
bool HasLineComment(const std::string& text);

} // namespace SqlTokens
