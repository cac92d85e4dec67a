#include "sql/SqlFormat.h"

#include "sql/SqlTokens.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace SqlFormat {

namespace {

using SqlTokens::Kind;
using SqlTokens::Token;

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The word, compared without regard to case (word in upper case); the
// sizes first, as most words are no keyword.
bool Is(const Token& t, std::string_view word) {
    if (t.kind != Kind::Word || t.text.size() != word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (AsciiUpper(t.text[i]) != word[i])
            return false;
    return true;
}
bool IsPunct(const Token& t, char c) {
    return t.kind == Kind::Punctuation && t.text.size() == 1 && t.text[0] == c;
}
bool IsComparison(const Token& t) {
    if (t.kind != Kind::Punctuation)
        return false;
    if (t.text.size() > 2)
        return false;
    using namespace std::string_view_literals;
    static constexpr std::string_view kOperators[] = {"="sv, "=="sv, "!="sv, "<>"sv,
                                                      "<"sv, ">"sv,  "<="sv, ">="sv};
    for (std::string_view op : kOperators)
        if (t.text == op)
            return true;
    return false;
}

// Clause keywords that begin a line of their own at the statement's depth.
bool StartsClause(const Token& t) {
    for (const char* k :
         {"SELECT", "FROM",      "WHERE",  "GROUP",  "HAVING", "ORDER",     "LIMIT",
          "UNION",  "INTERSECT", "EXCEPT", "VALUES", "SET",    "RETURNING", "WINDOW",
          "JOIN",   "LEFT",      "RIGHT",  "FULL",   "INNER",  "CROSS",     "NATURAL"})
        if (Is(t, k))
            return true;
    return false;
}
// Words after which a clause keyword stays on the line (LEFT JOIN, UNION
// ALL SELECT would break only once; DELETE FROM stays together).
bool JoinsNextClause(const Token& t) {
    if (t.kind != Kind::Word)
        return false;
    using namespace std::string_view_literals;
    static constexpr std::string_view kJoining[] = {"LEFT"sv,  "RIGHT"sv,   "FULL"sv,  "INNER"sv,
                                                    "CROSS"sv, "NATURAL"sv, "OUTER"sv, "DELETE"sv};
    for (std::string_view k : kJoining)
        if (Is(t, k))
            return true;
    return false;
}

struct Frame {
    enum Type { Paren, Subquery, Case, Block } type;
};

class Formatter {
public:
    Formatter(std::string_view sql, const Options& options) : mSQL(sql), mOptions(options) {}

    std::string Run(const std::vector<Token>& tokens) {
        mOut.reserve(mSQL.size() + mSQL.size() / 4);
        for (size_t i = 0; i < tokens.size(); ++i)
            Emit(tokens, i);
        TrimPad();
        // Text after the last token (only blanks) ends in one line end
        // when it had one.
        if (!tokens.empty() && mSQL.find('\n', tokens.back().end) != std::string_view::npos &&
            (mOut.empty() || mOut.back() != '\n'))
            mOut += '\n';
        return std::move(mOut);
    }

private:
    int Level() const {
        int level = 0;
        for (const Frame& f : mFrames)
            level += f.type == Frame::Paren ? 0 : 1;
        return level;
    }
    bool InParen() const { return !mFrames.empty() && mFrames.back().type == Frame::Paren; }

    // Spaces this formatter put at the end of the text (a separator or an
    // indentation), which a line break takes back; a "--" comment's own
    // trailing blanks are never touched.
    void TrimPad() {
        mOut.resize(mOut.size() - mPad);
        mPad = 0;
    }
    void Spaces(size_t n) {
        mOut.append(n, ' ');
        mPad += n;
        mColumn += int(n);
    }
    void NewLine(int level) {
        TrimPad();
        if (!mOut.empty() && mOut.back() != '\n')
            mOut += '\n';
        mColumn = 0;
        Spaces(size_t(std::max(0, level * mOptions.indent)));
        mLineStart = true;
    }
    void BlankLine() {
        NewLine(0);
        if (mOut.size() >= 2 && mOut[mOut.size() - 2] != '\n')
            mOut += '\n';
    }
    void Put(std::string_view text) {
        mOut.append(text);
        mPad = 0;
        // Characters, not bytes; a text with line ends (a comment, a
        // string) counts from its last one.
        const size_t eol = text.rfind('\n');
        if (eol != std::string_view::npos)
            mColumn = 0, text = text.substr(eol + 1);
        for (char c : text)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                ++mColumn;
        mLineStart = false;
    }
    static int Width(std::string_view text) {
        int n = 0;
        for (char c : text)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                ++n;
        return n;
    }

    // The token's text as it is put out: a keyword in the case asked for.
    std::string_view Cased(const Token& t, const Token* prev) {
        if (t.kind != Kind::Word || mOptions.keywordCase == KeywordCase::AsTyped ||
            !IsEngineKeyword(t.text))
            return t.text;
        // A keyword used as a name keeps its case where the name is seen:
        // an alias, a qualified name, the name a CREATE gives.
        if (prev && (Is(*prev, "AS") || IsPunct(*prev, '.') || mNameNext))
            return t.text;
        mCased.assign(t.text);
        for (char& c : mCased)
            c = mOptions.keywordCase == KeywordCase::Upper ? AsciiUpper(c) : AsciiLower(c);
        return mCased;
    }

    // The next token that is no comment, or none.
    static const Token* Following(const std::vector<Token>& tokens, size_t i) {
        for (size_t j = i + 1; j < tokens.size(); ++j)
            if (tokens[j].kind != Kind::Comment)
                return &tokens[j];
        return nullptr;
    }

    void Emit(const std::vector<Token>& tokens, size_t i) {
        const Token& t = tokens[i];
        const Token* prev = mPrev;
        const size_t gapBegin = i > 0 ? tokens[i - 1].end : 0;
        const std::string_view gap = mSQL.substr(gapBegin, t.begin - gapBegin);
        const bool hadBlank = !gap.empty();
        const size_t lineEnds = size_t(std::count(gap.begin(), gap.end(), '\n'));

        if (t.kind == Kind::Comment) {
            // A comment that began a line begins one; one blank line before
            // it is kept between statements.
            if (mStatementStart && !mOut.empty() && lineEnds >= 2)
                BlankLine();
            else if (!mLineStart && lineEnds > 0)
                NewLine(Level());
            else if (!mLineStart)
                Spaces(1);
            Put(t.text);
            // Inside a statement what follows goes on as a continuation (a
            // clause that follows takes its own line).
            if (t.text.starts_with("--"))
                NewLine(Level() + (mStatementStart ? 0 : 1));
            return;
        }
        // A statement's first token: a line of its own, one blank line kept.
        mFirstInStatement = mStatementStart;
        if (mStatementStart) {
            if (!mOut.empty()) {
                if (lineEnds >= 2)
                    BlankLine();
                else
                    NewLine(Level());
            }
            mStatementStart = false;
            mCreate = Is(t, "CREATE");
        }

        // Closing constructs come out at the level they opened at.
        if (IsPunct(t, ')') && !mFrames.empty() &&
            (mFrames.back().type == Frame::Paren || mFrames.back().type == Frame::Subquery)) {
            const bool subquery = mFrames.back().type == Frame::Subquery;
            mFrames.pop_back();
            if (subquery)
                NewLine(Level());
        } else if (Is(t, "END") && !mFrames.empty() &&
                   (mFrames.back().type == Frame::Case || mFrames.back().type == Frame::Block)) {
            mFrames.pop_back();
            NewLine(Level());
        } else if ((Is(t, "WHEN") || Is(t, "ELSE")) && !mFrames.empty() &&
                   mFrames.back().type == Frame::Case) {
            NewLine(Level());
        } else if (!mFirstInStatement && !InParen() && StartsClause(t) &&
                   !(prev && (JoinsNextClause(*prev) || IsPunct(*prev, '(')))) {
            NewLine(Level());
        }

        const std::string_view text = Cased(t, prev);
        // The space before the token.
        if (!mLineStart) {
            bool space = hadBlank || IsComparison(t) || (prev && IsComparison(*prev)) ||
                         (prev && IsPunct(*prev, ','));
            if (IsPunct(t, ',') || IsPunct(t, ';') || IsPunct(t, ')') ||
                (prev && IsPunct(*prev, '(')))
                space = false;
            if ((IsPunct(t, '.') || (prev && IsPunct(*prev, '.'))) && !hadBlank)
                space = false;
            // A list that would pass the width breaks after its comma, a
            // condition before its AND or OR.
            const bool breakable = (prev && IsPunct(*prev, ',')) || Is(t, "AND") || Is(t, "OR");
            if (breakable && mColumn + (space ? 1 : 0) + Width(text) > mOptions.width &&
                mColumn > Level() * mOptions.indent) {
                NewLine(Level() + 1);
                space = false;
            }
            if (space)
                Spaces(1);
        }
        Put(text);

        // What the token opens.
        if (IsPunct(t, '(')) {
            const Token* next = Following(tokens, i);
            if (next && (Is(*next, "SELECT") || Is(*next, "WITH") || Is(*next, "VALUES"))) {
                mFrames.push_back({Frame::Subquery});
                NewLine(Level());
            } else {
                mFrames.push_back({Frame::Paren});
            }
        } else if (Is(t, "CASE")) {
            mFrames.push_back({Frame::Case});
        } else if (Is(t, "BEGIN") && !mFirstInStatement && mCreate) {
            mFrames.push_back({Frame::Block});
            NewLine(Level());
        } else if (IsPunct(t, ';')) {
            if (!mFrames.empty() && mFrames.back().type == Frame::Block) {
                // A statement of a trigger's body.
                while (!mFrames.empty() && mFrames.back().type != Frame::Block)
                    mFrames.pop_back();
                NewLine(Level());
            } else {
                mFrames.clear();
                mStatementStart = true;
                mCreate = false;
            }
        }
        // A keyword the engine takes as a name keeps its case where a name
        // stands: a table's after FROM, INTO, UPDATE, JOIN, and the name a
        // CREATE gives or refers to.
        mNameNext = Is(t, "FROM") || Is(t, "INTO") || Is(t, "UPDATE") || Is(t, "JOIN") ||
                    (mCreate && (Is(t, "TABLE") || Is(t, "VIEW") || Is(t, "INDEX") ||
                                 Is(t, "TRIGGER") || Is(t, "EXISTS") || Is(t, "ON")));
        // So does a column's name in CREATE TABLE's list.
        if (mCreate && mFrames.size() == 1 && mFrames.back().type == Frame::Paren &&
            (IsPunct(t, '(') || IsPunct(t, ',')))
            mNameNext = true;
        mPrev = &t;
    }

    std::string_view mSQL;
    const Options& mOptions;
    std::string mOut;
    int mColumn = 0;
    bool mLineStart = true;
    bool mStatementStart = true;
    bool mFirstInStatement = false;
    bool mCreate = false;
    bool mNameNext = false;
    size_t mPad = 0;
    std::string mCased;
    std::vector<Frame> mFrames;
    const Token* mPrev = nullptr;
};

} // namespace

bool IsEngineKeyword(std::string_view word) {
    return !word.empty() && sqlite3_keyword_check(word.data(), int(word.size())) != 0;
}

Result Format(std::string_view sql, const Options& options) {
    SqlTokens::Result tokens = SqlTokens::Tokenize(sql);
    if (!tokens.ok)
        return {std::string(sql), false};
    Formatter formatter(sql, options);
    return {formatter.Run(tokens.tokens), true};
}

} // namespace SqlFormat
