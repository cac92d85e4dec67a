#include "db/TableDefinition.h"

#include "db/GlobalHelpers.h"
#include "platform/RecordSet.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Text.h"
#include "sql/SqlQuote.h"
#include "sql/SqlScript.h"
#include "sql/SqlTokens.h"

#include <algorithm>
#include <set>

using SqlTokens::Kind;
using SqlTokens::Token;

namespace TableSQL {

namespace {

// One literal token (or a sign and a number) that DEFAULT takes without
// parentheses.
bool IsPlainDefault(const std::string& value) {
    // "-5" is two tokens, a sign and a number, and passes; "'a' || 'b'" is three and needs
    // parentheses.
    auto r = SqlTokens::Tokenize(value);
    if (!r.ok)
        return false;
    std::vector<Token> t;
    // A comment disqualifies the value, so DefaultSQL puts it in parentheses, where a line comment
    // can be ended by a line end.
    for (auto& tok : r.tokens)
        if (tok.kind != Kind::Comment)
            t.push_back(tok);
        else
            return false;
    if (t.size() == 2 && t[0].kind == Kind::Punctuation && (t[0].text == "-" || t[0].text == "+"))
        return t[1].kind == Kind::Number;
    if (t.size() != 1)
        return false;
    switch (t[0].kind) {
    case Kind::String:
    case Kind::Number:
    case Kind::Blob:
        return true;
    case Kind::Word: {
        static const char* const words[] = {"NULL",         "TRUE",         "FALSE",
                                            "CURRENT_TIME", "CURRENT_DATE", "CURRENT_TIMESTAMP"};
        for (const char* w : words)
            if (SqlTokens::IsKeyword(t[0], w))
                return true;
        return false;
    }
    default:
        return false;
    }
}

// The text between one pair of parentheses that encloses all of it, else
// the text itself.
std::string StripOuterParentheses(const std::string& text) {
    // Peels one pair per round: "((1))" becomes "(1)", then "1". In "(1)+(2)" the depth reaches 0
    // at the third token although more follow, so the outer characters are not a pair and the text
    // stays. Text that does not tokenize is returned trimmed.
    std::string t = Text::Trim(text);
    for (;;) {
        if (t.size() < 2 || t.front() != '(' || t.back() != ')')
            return t;
        auto r = SqlTokens::Tokenize(t);
        if (!r.ok)
            return t;
        int depth = 0;
        bool enclosing = true;
        for (size_t i = 0; i < r.tokens.size(); ++i) {
            const Token& tok = r.tokens[i];
            if (tok.kind != Kind::Punctuation)
                continue;
            if (tok.text == "(")
                ++depth;
            else if (tok.text == ")" && --depth == 0 && i + 1 != r.tokens.size()) {
                enclosing = false;
                break;
            }
        }
        if (!enclosing)
            return t;
        t = Text::Trim(t.substr(1, t.size() - 2));
    }
}

std::string NormalizeWords(const std::string& text) {
    // Collapses each run of blanks and uppercases: "set   null" gives "SET NULL". A blank is
    // written only when another character follows.
    std::string out;
    bool blank = false;
    for (char c : Text::Trim(text)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out += c;
    }
    return Text::Uppercase(out);
}

} // namespace

// Existing outer parentheses are removed before one pair is added, so "(1 + 2)" stays as it is
// however often it is read and written.
std::string DefaultSQL(const std::string& value) {
    if (IsPlainDefault(value))
        return value;
    std::string inner = StripOuterParentheses(value);
    return "(" + inner + (SqlTokens::HasLineComment(inner) ? "\n" : "") + ")";
}

// The empty string is accepted because it stands for no ON CONFLICT clause.
bool IsConflictAlgorithm(const std::string& text) {
    static const char* const all[] = {"", "ROLLBACK", "ABORT", "FAIL", "IGNORE", "REPLACE"};
    for (const char* a : all)
        if (Text::EqualsIgnoreCase(text, a))
            return true;
    return false;
}

// Blanks and case do not matter here, and the empty string means that no action is given.
bool IsForeignKeyAction(const std::string& text) {
    static const char* const all[] = {"",         "CASCADE",  "SET NULL", "SET DEFAULT",
                                      "RESTRICT", "NO ACTION"};
    std::string t = NormalizeWords(text);
    for (const char* a : all)
        if (t == a)
            return true;
    return false;
}

bool IsTypeName(const std::string& type) {
    // An empty type is valid, as SQLite columns need none. The type's text goes into the statement
    // unquoted, so this check is what keeps other clauses out of it.
    auto r = SqlTokens::Tokenize(type);
    if (!r.ok)
        return false;
    // SQLite reads a type up to the first word that starts or continues a
    // column constraint; such a word would add a key, a default, a check or
    // a collation that the definition's own fields do not hold.
    static const char* const constraintWords[] = {
        "CONSTRAINT", "PRIMARY",       "KEY",        "ASC",        "DESC",     "ON",
        "CONFLICT",   "AUTOINCREMENT", "NOT",        "NULL",       "UNIQUE",   "CHECK",
        "DEFAULT",    "COLLATE",       "REFERENCES", "GENERATED",  "ALWAYS",   "AS",
        "STORED",     "VIRTUAL",       "FOREIGN",    "DEFERRABLE", "INITIALLY"};
    const auto& t = r.tokens;
    size_t i = 0;
    for (; i < t.size(); ++i) {
        // A quoted word cannot start a constraint, so it is not compared with the list.
        if (t[i].kind == Kind::QuotedName || t[i].kind == Kind::String)
            continue;
        if (t[i].kind != Kind::Word)
            break;
        for (const char* w : constraintWords)
            if (SqlTokens::IsKeyword(t[i], w))
                return false;
    }
    if (i == t.size())
        return true;
    // Numbers in parentheses need a type name before them.
    if (i == 0 || t[i].text != "(")
        return false;
    ++i;
    // Accepts one or two signed numbers. In "DECIMAL(10,-2)" the first round takes 10 and the
    // comma, the second the sign and 2, and the last line requires the ")" to be the final token.
    // "X(1,2,3)" fails there, because a comma stands where ")" must be.
    for (int n = 0; n < 2; ++n) {
        if (i < t.size() && (t[i].text == "+" || t[i].text == "-"))
            ++i;
        if (i >= t.size() || t[i].kind != Kind::Number)
            return false;
        ++i;
        if (i < t.size() && t[i].text == "," && n == 0) {
            ++i;
            continue;
        }
        break;
    }
    return i + 1 == t.size() && t[i].text == ")";
}

// For the cross-check of Read.
std::string NormalizedType(const std::string& type) {
    // For comparing, not for writing: quotes, brackets and blanks are dropped, so "varchar (10)"
    // and "VARCHAR(10)" are equal.
    std::string t = Text::ReplaceAll(Text::ReplaceAll(type, "\"", ""), "`", "");
    t = Text::ReplaceAll(Text::ReplaceAll(t, "[", ""), "]", "");
    std::string out;
    for (char c : t)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            out += c;
    return Text::Uppercase(out);
}
std::string NormalizedDefault(const std::string& value) {
    // A default declared as "(1+2)" and one reported as "1+2" compare equal this way; case is
    // kept, since it counts inside a string.
    return StripOuterParentheses(value);
}
std::string NormalizedAction(const std::string& action) {
    // SQLite reports NO ACTION for a foreign key without the clause, so an empty action is read as
    // that.
    std::string t = NormalizeWords(action);
    return t.empty() ? "NO ACTION" : t;
}

} // namespace TableSQL

// ---------------------------------------------------------------- parsing

namespace {

// A cursor over the comment-free tokens of one statement. The Is... methods look without moving,
// the Accept... ones move past a match, and the Expect... ones also record an error when there is
// none. The SQL text is held by reference and must outlive the parser. Token positions refer to
// that full text, so spans cut from it keep the comments written between their tokens.
class Parser {
public:
    Parser(const std::string& sql, std::vector<Token> tokens)
        : mSQL(sql), mTokens(std::move(tokens)) {}

    bool AtEnd() const { return mAt >= mTokens.size(); }
    // Null past the last token, so IsKw and IsPunct are simply false at the end of the statement.
    const Token* Peek(size_t ahead = 0) const {
        return mAt + ahead < mTokens.size() ? &mTokens[mAt + ahead] : nullptr;
    }
    bool IsKw(const char* kw, size_t ahead = 0) const {
        const Token* t = Peek(ahead);
        return t && SqlTokens::IsKeyword(*t, kw);
    }
    bool IsPunct(const char* p, size_t ahead = 0) const {
        const Token* t = Peek(ahead);
        return t && t->kind == Kind::Punctuation && t->text == p;
    }
    bool Accept(const char* kw) {
        if (!IsKw(kw))
            return false;
        ++mAt;
        return true;
    }
    bool AcceptPunct(const char* p) {
        if (!IsPunct(p))
            return false;
        ++mAt;
        return true;
    }
    bool Expect(const char* kw) {
        if (Accept(kw))
            return true;
        return Fail(std::string("expected ") + kw);
    }
    bool ExpectPunct(const char* p) {
        if (AcceptPunct(p))
            return true;
        return Fail(std::string("expected \"") + p + "\"");
    }
    // A string is accepted as a name too, as SQLite does for 'id' in such a place.
    bool Name(std::string& out) {
        const Token* t = Peek();
        if (!t || (t->kind != Kind::Word && t->kind != Kind::QuotedName && t->kind != Kind::String))
            return Fail("expected a name");
        out = SqlTokens::NameOf(*t);
        ++mAt;
        return true;
    }
    // The text between the parenthesis at the current token and its match,
    // as written; moves past the closing one.
    bool Parenthesized(std::string& inner) {
        if (!IsPunct("("))
            return Fail("expected \"(\"");
        size_t open = mAt;
        int depth = 0;
        // Counts nested pairs: for "(a + (b))" the depth goes 1, 2, 1, 0, and the inner text is "a
        // + (b)".
        for (; mAt < mTokens.size(); ++mAt) {
            const Token& t = mTokens[mAt];
            if (t.kind != Kind::Punctuation)
                continue;
            if (t.text == "(")
                ++depth;
            else if (t.text == ")" && --depth == 0) {
                size_t b = mTokens[open].end, e = t.begin;
                inner = Text::Trim(mSQL.substr(b, e - b));
                ++mAt;
                return true;
            }
        }
        return Fail("a parenthesis is not closed");
    }
    // The text from the token at from up to, not including, the one at to, exactly as written;
    // empty when the range is empty.
    std::string Span(size_t from, size_t to) const {
        if (from >= to)
            return {};
        size_t b = mTokens[from].begin, e = mTokens[to - 1].end;
        return mSQL.substr(b, e - b);
    }
    size_t At() const { return mAt; }
    void Skip() { ++mAt; }
    bool Fail(const std::string& what) {
        // The first error is kept, because it lies nearest the cause; callers further up may fail
        // again on their way out. The result is false in both cases, so a parse function can
        // return the call directly.
        if (mError.empty()) {
            const Token* t = Peek();
            mError = what + (t ? " at \"" + t->text + "\"" : " at the end");
        }
        return false;
    }
    const std::string& Error() const { return mError; }

private:
    const std::string& mSQL;
    std::vector<Token> mTokens;
    size_t mAt = 0;
    std::string mError;
};

// Tells ParseColumn where the type ends. A quoted word is not a keyword, so it remains part of the
// type.
bool IsConstraintStart(const Parser& p) {
    static const char* const words[] = {"CONSTRAINT", "PRIMARY",   "NOT",     "NULL",
                                        "UNIQUE",     "CHECK",     "DEFAULT", "COLLATE",
                                        "REFERENCES", "GENERATED", "AS"};
    for (const char* w : words)
        if (p.IsKw(w))
            return true;
    return false;
}

bool ParseConflict(Parser& p, std::string& out) {
    // A missing clause is success and leaves out unchanged. Both words are tested before moving,
    // because ON alone may begin another clause.
    if (!p.IsKw("ON") || !p.IsKw("CONFLICT", 1))
        return true;
    p.Skip();
    p.Skip();
    const Token* t = p.Peek();
    if (!t || t->kind != Kind::Word || !TableSQL::IsConflictAlgorithm(t->text))
        return p.Fail("expected a conflict algorithm");
    out = Text::Uppercase(t->text);
    p.Skip();
    return true;
}

bool ParseNameList(Parser& p, std::vector<std::string>& out) {
    if (!p.ExpectPunct("("))
        return false;
    do {
        std::string n;
        if (!p.Name(n))
            return false;
        out.push_back(n);
    } while (p.AcceptPunct(","));
    return p.ExpectPunct(")");
}

// Fills in the parent's side only. The child columns come from ParseTableConstraint, or from
// ForeignKeys for a column's own REFERENCES.
bool ParseForeignKeyClause(Parser& p, ForeignKeyDef& fk) {
    if (!p.Name(fk.ParentTable))
        return false;
    if (p.IsPunct("(") && !ParseNameList(p, fk.ParentColumns))
        return false;
    // The clauses may come in any order, and a repeated one replaces the earlier value. The first
    // token that starts none of them ends the loop and is left for the caller.
    for (;;) {
        if (p.IsKw("ON")) {
            p.Skip();
            std::string* target = nullptr;
            if (p.Accept("DELETE"))
                target = &fk.OnDelete;
            else if (p.Accept("UPDATE"))
                target = &fk.OnUpdate;
            else
                return p.Fail("expected DELETE or UPDATE");
            if (p.Accept("SET")) {
                if (p.Accept("NULL"))
                    *target = "SET NULL";
                else if (p.Accept("DEFAULT"))
                    *target = "SET DEFAULT";
                else
                    return p.Fail("expected NULL or DEFAULT");
            } else if (p.Accept("CASCADE")) {
                *target = "CASCADE";
            } else if (p.Accept("RESTRICT")) {
                *target = "RESTRICT";
            } else if (p.Accept("NO")) {
                if (!p.Expect("ACTION"))
                    return false;
                *target = "NO ACTION";
            } else {
                return p.Fail("expected a foreign key action");
            }
        } else if (p.Accept("MATCH")) {
            // NOT needs the second word: in "REFERENCES p NOT NULL" it belongs to the column, not
            // to the foreign key.
            if (!p.Name(fk.Match))
                return false;
        } else if (p.IsKw("DEFERRABLE") || (p.IsKw("NOT") && p.IsKw("DEFERRABLE", 1))) {
            size_t from = p.At();
            p.Accept("NOT");
            p.Skip();
            if (p.Accept("INITIALLY") && !p.Accept("DEFERRED") && !p.Accept("IMMEDIATE"))
                return p.Fail("expected DEFERRED or IMMEDIATE");
            // Kept as written, for example "NOT DEFERRABLE INITIALLY DEFERRED"; IsDeferrableText
            // checks this text before it is used again.
            fk.Deferrable = p.Span(from, p.At());
        } else {
            return true;
        }
    }
}

bool ParseColumn(Parser& p, ColumnDef& col) {
    if (!p.Name(col.Name))
        return false;
    size_t typeFrom = p.At();
    // The type is the run of words and quoted names up to the first constraint word, with an
    // optional parenthesized part that ends it. In "price DECIMAL(10,2) NOT NULL" it is
    // "DECIMAL(10,2)"; in "id PRIMARY KEY" the run is empty and so is the type.
    while (const Token* t = p.Peek()) {
        if ((t->kind == Kind::Word && !IsConstraintStart(p)) || t->kind == Kind::QuotedName ||
            t->kind == Kind::String) {
            p.Skip();
            continue;
        }
        // Parentheses count only after at least one type word.
        if (p.IsPunct("(") && p.At() > typeFrom) {
            std::string args;
            if (!p.Parenthesized(args))
                return false;
        }
        break;
    }
    col.Type = p.Span(typeFrom, p.At());
    // Holds a name from CONSTRAINT until the constraint it precedes. The continue after reading it
    // skips the clear at the loop's end, which otherwise keeps the name from passing to a later
    // constraint.
    std::string name;
    // A comma or ")" met here belongs to the table's list, since those inside a type, CHECK or
    // default are consumed by Parenthesized.
    while (!p.AtEnd() && !p.IsPunct(",") && !p.IsPunct(")")) {
        if (p.Accept("CONSTRAINT")) {
            if (!p.Name(name))
                return false;
            continue;
        }
        if (p.Accept("PRIMARY")) {
            if (!p.Expect("KEY"))
                return false;
            col.PrimaryKey = true;
            col.PrimaryKeyName = name;
            if (p.Accept("DESC"))
                col.PrimaryKeyDesc = true;
            else
                p.Accept("ASC");
            if (!ParseConflict(p, col.PrimaryKeyConflict))
                return false;
            if (p.Accept("AUTOINCREMENT"))
                col.AutoIncrement = true;
        } else if (p.Accept("NOT")) {
            if (!p.Expect("NULL"))
                return false;
            col.NotNull = true;
            if (!ParseConflict(p, col.NotNullConflict))
                return false;
        } else if (p.Accept("NULL")) {
            std::string ignored;
            if (!ParseConflict(p, ignored))
                return false;
        } else if (p.Accept("UNIQUE")) {
            col.Unique = true;
            if (!ParseConflict(p, col.UniqueConflict))
                return false;
        } else if (p.Accept("CHECK")) {
            CheckDef c;
            c.ConstraintName = name;
            if (!p.Parenthesized(c.Expression))
                return false;
            col.Checks.push_back(c);
        } else if (p.Accept("DEFAULT")) {
            size_t from = p.At();
            if (p.IsPunct("(")) {
                std::string inner;
                if (!p.Parenthesized(inner))
                    return false;
            } else if (p.IsPunct("-") || p.IsPunct("+")) {
                p.Skip();
                p.Skip();
            } else if (p.AtEnd()) {
                return p.Fail("expected a default value");
            } else {
                p.Skip();
            }
            // Outer parentheses stay in the stored text; DefaultSQL removes and rewrites them.
            col.Default = p.Span(from, p.At());
        } else if (p.Accept("COLLATE")) {
            if (!p.Name(col.Collate))
                return false;
        } else if (p.Accept("REFERENCES")) {
            ForeignKeyDef fk;
            fk.ConstraintName = name;
            if (!ParseForeignKeyClause(p, fk))
                return false;
            col.References = fk;
        } else if (p.IsKw("GENERATED") || p.IsKw("AS")) {
            // Both "GENERATED ALWAYS AS (...)" and the short "AS (...)" are accepted. Without
            // STORED the column is virtual, which is SQLite's default.
            if (p.Accept("GENERATED") && !p.Expect("ALWAYS"))
                return false;
            if (!p.Expect("AS") || !p.Parenthesized(col.Generated))
                return false;
            if (p.Accept("STORED"))
                col.GeneratedStored = true;
            else
                p.Accept("VIRTUAL");
        } else {
            return p.Fail("expected a column constraint");
        }
        name.clear();
    }
    return true;
}

bool ParseIndexedColumns(Parser& p, std::vector<IndexedColumnDef>& out) {
    if (!p.ExpectPunct("("))
        return false;
    do {
        IndexedColumnDef c;
        // Only names are taken. An expression such as "lower(a)" fails at its "(", where a comma
        // or the closing parenthesis is expected.
        if (!p.Name(c.Name))
            return false;
        if (p.Accept("COLLATE") && !p.Name(c.Collate))
            return false;
        if (p.Accept("DESC"))
            c.Desc = true;
        else
            p.Accept("ASC");
        out.push_back(c);
    } while (p.AcceptPunct(","));
    return p.ExpectPunct(")");
}

bool ParseTableConstraint(Parser& p, TableConstraintDef& c) {
    if (p.Accept("CONSTRAINT") && !p.Name(c.ConstraintName))
        return false;
    if (p.Accept("PRIMARY")) {
        c.ConstraintKind = TableConstraintDef::Kind::PrimaryKey;
        if (!p.Expect("KEY") || !ParseIndexedColumns(p, c.Columns))
            return false;
        // AUTOINCREMENT inside the list ("PRIMARY KEY (id AUTOINCREMENT)")
        // is not SQLite's grammar; after it, neither.
        return ParseConflict(p, c.Conflict);
    }
    if (p.Accept("UNIQUE")) {
        c.ConstraintKind = TableConstraintDef::Kind::Unique;
        return ParseIndexedColumns(p, c.Columns) && ParseConflict(p, c.Conflict);
    }
    if (p.Accept("CHECK")) {
        c.ConstraintKind = TableConstraintDef::Kind::Check;
        return p.Parenthesized(c.Expression);
    }
    if (p.Accept("FOREIGN")) {
        c.ConstraintKind = TableConstraintDef::Kind::ForeignKey;
        // Copied so that the entry ForeignKeys returns carries its name; ConstraintSQL writes the
        // name from the constraint itself, hence once.
        c.ForeignKey.ConstraintName = c.ConstraintName;
        return p.Expect("KEY") && ParseNameList(p, c.ForeignKey.Columns) &&
               p.Expect("REFERENCES") && ParseForeignKeyClause(p, c.ForeignKey);
    }
    return p.Fail("expected a table constraint");
}

// These are reserved words in SQLite, so an unquoted one cannot be a column's name. A column
// called "check" has to be quoted, and a quoted token is not a keyword.
bool IsTableConstraintStart(const Parser& p) {
    return p.IsKw("CONSTRAINT") || p.IsKw("PRIMARY") || p.IsKw("UNIQUE") || p.IsKw("CHECK") ||
           p.IsKw("FOREIGN");
}

// Required of collations because they are written without quotes: NOCASE passes, while "my coll"
// is two tokens and fails.
bool IsPlainName(const std::string& name) {
    auto r = SqlTokens::Tokenize(name);
    return r.ok && r.tokens.size() == 1 && r.tokens[0].kind == Kind::Word;
}

bool IsDeferrableText(const std::string& text) {
    // ForeignKeyClauseSQL writes this text unquoted, so nothing but the exact clause may pass. For
    // "NOT DEFERRABLE INITIALLY DEFERRED" i is 2 after the first two words, and exactly two of the
    // four tokens must remain.
    if (text.empty())
        return true;
    auto r = SqlTokens::Tokenize(text);
    if (!r.ok)
        return false;
    const auto& t = r.tokens;
    size_t i = 0;
    if (i < t.size() && SqlTokens::IsKeyword(t[i], "NOT"))
        ++i;
    if (i >= t.size() || !SqlTokens::IsKeyword(t[i], "DEFERRABLE"))
        return false;
    ++i;
    if (i == t.size())
        return true;
    return i + 2 == t.size() && SqlTokens::IsKeyword(t[i], "INITIALLY") &&
           (SqlTokens::IsKeyword(t[i + 1], "DEFERRED") ||
            SqlTokens::IsKeyword(t[i + 1], "IMMEDIATE"));
}

// The line end keeps a trailing "--" comment from swallowing the closing parenthesis.
std::string Expression(const std::string& e) {
    return "(" + e + (SqlTokens::HasLineComment(e) ? "\n" : "") + ")";
}

std::string QuotedList(const std::vector<std::string>& names) {
    std::string out = "(";
    for (size_t i = 0; i < names.size(); ++i)
        out += (i ? ", " : "") + Sql::Quote(names[i]);
    return out + ")";
}

// Without parent columns no list is written, and the key then refers to the parent's primary key.
// The actions and the DEFERRABLE text go in unquoted, so they must have passed ForeignKeyProblem.
std::string ForeignKeyClauseSQL(const ForeignKeyDef& fk) {
    std::string out = "REFERENCES " + Sql::Quote(fk.ParentTable);
    if (!fk.ParentColumns.empty())
        out += " " + QuotedList(fk.ParentColumns);
    if (!fk.OnDelete.empty())
        out += " ON DELETE " + Text::Uppercase(fk.OnDelete);
    if (!fk.OnUpdate.empty())
        out += " ON UPDATE " + Text::Uppercase(fk.OnUpdate);
    if (!fk.Match.empty())
        out += " MATCH " + Sql::Quote(fk.Match);
    if (!fk.Deferrable.empty())
        out += " " + fk.Deferrable;
    return out;
}

// Ends in a blank, as Conflict below starts with one; either is empty when there is nothing to
// write, so callers can join the pieces without testing.
std::string ConstraintName(const std::string& name) {
    return name.empty() ? std::string() : "CONSTRAINT " + Sql::Quote(name) + " ";
}

std::string Conflict(const std::string& algorithm) {
    return algorithm.empty() ? std::string() : " ON CONFLICT " + Text::Uppercase(algorithm);
}

// childCount is the number of columns on the child's side, which is 1 for a column's own
// REFERENCES. An empty parent list is allowed with any count. The result is a full sentence, or
// empty when nothing is wrong.
std::string ForeignKeyProblem(const ForeignKeyDef& fk, size_t childCount) {
    if (fk.ParentTable.empty())
        return "A foreign key names no table.";
    if (!TableSQL::IsForeignKeyAction(fk.OnDelete) || !TableSQL::IsForeignKeyAction(fk.OnUpdate))
        return "The foreign key to \"" + fk.ParentTable + "\" has an unknown action.";
    if (!fk.ParentColumns.empty() && fk.ParentColumns.size() != childCount)
        return "The foreign key to \"" + fk.ParentTable +
               "\" names a different number of columns in each table.";
    if (!fk.Match.empty() && !IsPlainName(fk.Match))
        return "The foreign key to \"" + fk.ParentTable + "\" has an unknown MATCH.";
    if (!IsDeferrableText(fk.Deferrable))
        return "The foreign key to \"" + fk.ParentTable + "\" has an unknown DEFERRABLE clause.";
    for (const auto& c : fk.ParentColumns)
        if (c.empty())
            return "The foreign key to \"" + fk.ParentTable + "\" names a column without a name.";
    return {};
}

} // namespace

// Compares the SQL after the name, so two columns that differ just in name count as the same. The
// type is compared as written: "int" and "INT" differ.
bool ColumnDef::SameDefinition(const ColumnDef& o) const {
    return TableDefinition::ColumnBodySQL(*this) == TableDefinition::ColumnBodySQL(o);
}

// Fills error and returns no value on failure; on success error is left untouched. Only the form
// with a column list is read.
std::optional<TableDefinition> TableDefinition::Parse(const std::string& sql, std::string& error) {
    auto r = SqlTokens::Tokenize(sql);
    if (!r.ok) {
        error = "a string, name or comment in it does not end";
        return std::nullopt;
    }
    // The grammar functions expect no comment tokens, so these are dropped here; Parser still cuts
    // its spans from the full text.
    std::vector<Token> tokens;
    for (auto& t : r.tokens)
        if (t.kind != Kind::Comment)
            tokens.push_back(t);
    Parser p(sql, std::move(tokens));
    TableDefinition def;
    auto fail = [&]() -> std::optional<TableDefinition> {
        error = p.Error().empty() ? "it is not a CREATE TABLE statement" : p.Error();
        return std::nullopt;
    };
    if (!p.Expect("CREATE"))
        return fail();
    if (!p.Accept("TEMP"))
        p.Accept("TEMPORARY");
    if (!p.Expect("TABLE"))
        return fail();
    if (p.IsKw("IF")) {
        p.Skip();
        if (!p.Expect("NOT") || !p.Expect("EXISTS"))
            return fail();
    }
    if (!p.Name(def.Name))
        return fail();
    // In "main.t" the second name overwrites the first, so the schema is not kept.
    if (p.AcceptPunct(".") && !p.Name(def.Name))
        return fail();
    // Such a statement lists no column definitions that could be read.
    if (p.IsKw("AS")) {
        p.Fail("a table made from a SELECT");
        return fail();
    }
    if (!p.ExpectPunct("("))
        return fail();
    do {
        // Tested before a column is tried, since ParseColumn would take the word PRIMARY or CHECK
        // as the column's name.
        if (IsTableConstraintStart(p)) {
            TableConstraintDef c;
            if (!ParseTableConstraint(p, c))
                return fail();
            def.Constraints.push_back(c);
        } else {
            ColumnDef col;
            if (!ParseColumn(p, col))
                return fail();
            col.Origin = col.Name;
            def.Columns.push_back(col);
        }
    } while (p.AcceptPunct(","));
    if (!p.ExpectPunct(")"))
        return fail();
    // The options are optional, so the first round may match nothing, provided that the text ends
    // there or a ";" follows.
    do {
        if (p.Accept("WITHOUT")) {
            if (!p.Expect("ROWID"))
                return fail();
            def.WithoutRowid = true;
        } else if (p.Accept("STRICT")) {
            def.Strict = true;
        } else if (!p.AtEnd() && !p.IsPunct(";")) {
            p.Fail("expected a table option");
            return fail();
        }
    } while (p.AcceptPunct(","));
    p.AcceptPunct(";");
    // Refuses text after the statement, so a second statement cannot go unnoticed.
    if (!p.AtEnd()) {
        p.Fail("expected the end of the statement");
        return fail();
    }
    return def;
}

std::optional<TableDefinition> TableDefinition::Read(SQLiteDatabase& db, const std::string& table,
                                                     std::string& error) {
    // The name is bound as a parameter and compared without regard to case. The stored spelling is
    // taken from the row and used from here on.
    auto rs = db.SQLSelectBound("SELECT name, sql FROM main.sqlite_master WHERE type = 'table' AND "
                                "name = ?1 COLLATE NOCASE",
                                {Variant(table)});
    if (!rs || rs->IsEOF()) {
        // No row can mean a failed query or a missing table; the error flag decides which message
        // is given.
        error = db.Error() ? db.ErrorMessage() : "There is no table \"" + table + "\".";
        return std::nullopt;
    }
    std::string name = rs->IdxField(1).StringValue();
    std::string sql = rs->IdxField(2).StringValue();
    rs->Close();
    if (Text::Lowercase(name).rfind("sqlite_", 0) == 0) {
        error = "\"" + name + "\" is one of SQLite's own tables.";
        return std::nullopt;
    }
    std::string why;
    auto def = Parse(sql, why);
    if (!def) {
        error = "The definition of \"" + name + "\" cannot be read: " + why + ".";
        // Changes only the message; the table is refused either way.
        if (SqlScript::LeadingKeyword(sql) == "CREATE" &&
            Text::Uppercase(sql).find("VIRTUAL") != std::string::npos)
            error = "\"" + name + "\" is a virtual table; its definition cannot be changed.";
        return std::nullopt;
    }
    // The name in sqlite_master takes precedence over the one parsed from the SQL.
    def->Name = name;
    auto disagree = [&](const std::string& what) -> std::optional<TableDefinition> {
        error = "The definition of \"" + name + "\" cannot be read: " + what +
                " in its SQL differs from what SQLite reports.";
        return std::nullopt;
    };

    // table_xinfo is used because table_info leaves out generated columns, which the parsed
    // definition includes.
    auto cols = db.SQLSelectOne("PRAGMA main.table_xinfo(" + Sql::Quote(name) + ")");
    if (!cols) {
        error = db.ErrorMessage();
        return std::nullopt;
    }
    std::vector<std::pair<int64_t, std::string>> pk;
    size_t i = 0;
    // Reported and parsed columns are compared by position, both being in declaration order. The
    // test inside catches a surplus reported column, the one after the loop a missing one.
    for (; !cols->IsEOF(); cols->MoveNext(), ++i) {
        if (i >= def->Columns.size())
            return disagree("the number of columns");
        ColumnDef& c = def->Columns[i];
        if (cols->Field("name").StringValue() != c.Name)
            return disagree("the column \"" + c.Name + "\"");
        // A difference in type is tolerated for a generated column.
        if (TableSQL::NormalizedType(cols->Field("type").StringValue()) !=
            TableSQL::NormalizedType(c.Type))
            if (c.Generated.empty())
                return disagree("the type of \"" + c.Name + "\"");
        // The key columns of a table without rowid are NOT NULL whether
        // declared so or not.
        bool keyOfWithoutRowid = false;
        if (def->WithoutRowid)
            for (const auto& k : def->PrimaryKeyColumns())
                keyOfWithoutRowid = keyOfWithoutRowid || Text::EqualsIgnoreCase(k, c.Name);
        if (cols->Field("notnull").BooleanValue() != c.NotNull && !keyOfWithoutRowid)
            return disagree("NOT NULL of \"" + c.Name + "\"");
        // A null means that no default is declared, which the parsed column holds as an empty
        // string.
        auto dflt = cols->Field("dflt_value");
        std::string d = dflt.IsNull() ? std::string() : dflt.StringValue();
        if (TableSQL::NormalizedDefault(d) != TableSQL::NormalizedDefault(c.Default))
            return disagree("the default of \"" + c.Name + "\"");
        // SQLite reports 2 for a virtual generated column, 3 for a stored one and 1 for a hidden
        // column of a virtual table. A parsed STORED column must therefore show 3, and an ordinary
        // column neither 2 nor 3.
        int64_t hidden = cols->Field("hidden").Int64Value();
        if ((hidden == 2 || hidden == 3) != !c.Generated.empty() ||
            (hidden == 3) != (c.GeneratedStored && !c.Generated.empty()))
            return disagree("the generated column \"" + c.Name + "\"");
        if (hidden == 1)
            return disagree("the hidden column \"" + c.Name + "\"");
        // pk is the column's place in the key, counted from 1, and 0 outside it. For PRIMARY KEY
        // (b, a) on columns a, b the rows give a = 2 and b = 1, and the sort below restores the
        // order b, a.
        if (int64_t k = cols->Field("pk").Int64Value(); k > 0)
            pk.emplace_back(k, c.Name);
    }
    // A read error also ends the loop, so it is checked before a low count is blamed on the
    // definition.
    if (db.Error()) {
        error = db.ErrorMessage();
        return std::nullopt;
    }
    if (i != def->Columns.size())
        return disagree("the number of columns");
    std::sort(pk.begin(), pk.end());
    std::vector<std::string> pkNames;
    for (auto& k : pk)
        pkNames.push_back(k.second);
    auto declared = def->PrimaryKeyColumns();
    if (declared.size() != pkNames.size())
        return disagree("the primary key");
    for (size_t k = 0; k < declared.size(); ++k)
        if (!Text::EqualsIgnoreCase(declared[k], pkNames[k]))
            return disagree("the primary key");

    // Foreign keys: the pragma lists them last one first.
    struct Reported {
        std::string table;
        std::vector<std::string> from, to;
        std::string onUpdate, onDelete;
    };
    // A key over several columns comes as several rows with one id, which are gathered here. The
    // map's ascending order of ids is what the comparison below relies on.
    std::map<int64_t, Reported> reported;
    auto fks = db.SQLSelectOne("PRAGMA main.foreign_key_list(" + Sql::Quote(name) + ")");
    if (!fks) {
        error = db.ErrorMessage();
        return std::nullopt;
    }
    for (; !fks->IsEOF(); fks->MoveNext()) {
        Reported& r = reported[fks->Field("id").Int64Value()];
        r.table = fks->Field("table").StringValue();
        r.from.push_back(fks->Field("from").StringValue());
        auto to = fks->Field("to");
        // SQLite gives null when the parent columns were not named. Skipping it leaves the list
        // empty, like the parsed one.
        if (!to.IsNull())
            r.to.push_back(to.StringValue());
        r.onUpdate = fks->Field("on_update").StringValue();
        r.onDelete = fks->Field("on_delete").StringValue();
    }
    auto declaredFks = def->ForeignKeys();
    if (declaredFks.size() != reported.size())
        return disagree("the foreign keys");
    // Walks the declared keys backwards: with two of them, id 0 is compared with declaredFks[1]
    // and id 1 with declaredFks[0]. The equal sizes checked above keep k from passing below 0.
    size_t k = declaredFks.size();
    for (auto& [id, r] : reported) {
        const ForeignKeyDef& fk = declaredFks[--k];
        auto sameNames = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
            if (a.size() != b.size())
                return false;
            for (size_t j = 0; j < a.size(); ++j)
                if (!Text::EqualsIgnoreCase(a[j], b[j]))
                    return false;
            return true;
        };
        // Names are compared without regard to case, actions after normalizing. MATCH and
        // DEFERRABLE do not take part.
        if (!Text::EqualsIgnoreCase(fk.ParentTable, r.table) || !sameNames(fk.Columns, r.from) ||
            !sameNames(fk.ParentColumns, r.to) ||
            TableSQL::NormalizedAction(fk.OnDelete) != Text::Uppercase(r.onDelete) ||
            TableSQL::NormalizedAction(fk.OnUpdate) != Text::Uppercase(r.onUpdate))
            return disagree("the foreign key to \"" + fk.ParentTable + "\"");
    }
    return def;
}

// Returns the first problem as a sentence for the user, or an empty string. In the bracketed style
// the tests for a missing table name, missing columns, and empty or repeated column names are
// skipped; the others still apply.
std::string TableDefinition::Problem() const {
    const bool names = Writing != Style::Bracketed;
    if (names && Name.empty())
        return "The table has no name.";
    if (names && Columns.empty())
        return "The table has no columns.";
    std::set<std::string> seen;
    int primaryKeys = 0;
    for (const ColumnDef& c : Columns) {
        if (names && c.Name.empty())
            return "A column has no name.";
        // The insertion comes first in the condition so that it happens in both styles. Names are
        // lowercased because SQLite takes "id" and "ID" for the same column.
        if (!seen.insert(Text::Lowercase(c.Name)).second && names)
            return "Two columns are named \"" + c.Name + "\".";
        std::string col = "The column \"" + c.Name + "\"";
        if (!TableSQL::IsTypeName(c.Type))
            return col + " has a type that is not a type name: " + c.Type;
        // ColumnBodySQL writes the collation without quotes, so it has to be a single word.
        if (!c.Collate.empty() && !IsPlainName(c.Collate))
            return col + " has a collation that is not a name: " + c.Collate;
        if (!TableSQL::IsConflictAlgorithm(c.PrimaryKeyConflict) ||
            !TableSQL::IsConflictAlgorithm(c.NotNullConflict) ||
            !TableSQL::IsConflictAlgorithm(c.UniqueConflict))
            return col + " has an unknown ON CONFLICT algorithm.";
        // Each expression is later placed between parentheses. CheckExpression makes sure that it
        // neither closes them early nor holds a ";".
        for (const CheckDef& ch : c.Checks)
            if (auto why = SqlTokens::CheckExpression(ch.Expression); !why.empty())
                return col + " has a CHECK that is not one expression: " + why + ".";
        if (!c.Default.empty())
            if (auto why = SqlTokens::CheckExpression(c.Default); !why.empty())
                return col + " has a default that is not one expression: " + why + ".";
        if (!c.Generated.empty()) {
            if (auto why = SqlTokens::CheckExpression(c.Generated); !why.empty())
                return col + " is generated by text that is not one expression: " + why + ".";
            if (!c.Default.empty())
                return col + " is generated and cannot have a default.";
        }
        if (c.AutoIncrement && !c.PrimaryKey)
            return col + " has AUTOINCREMENT but is not the primary key.";
        // Counted together with the table's constraints below, so a key declared in both places is
        // found as well.
        if (c.PrimaryKey)
            ++primaryKeys;
        if (c.References)
            if (auto why = ForeignKeyProblem(*c.References, 1); !why.empty())
                return why;
    }
    for (const TableConstraintDef& t : Constraints) {
        using K = TableConstraintDef::Kind;
        if (t.ConstraintKind == K::PrimaryKey)
            ++primaryKeys;
        if (!TableSQL::IsConflictAlgorithm(t.Conflict))
            return "A table constraint has an unknown ON CONFLICT algorithm.";
        if (t.ConstraintKind == K::PrimaryKey || t.ConstraintKind == K::Unique) {
            if (t.Columns.empty())
                return std::string(t.ConstraintKind == K::Unique ? "A UNIQUE" : "The PRIMARY KEY") +
                       " constraint names no column.";
            for (const auto& ic : t.Columns) {
                // The lookup ignores case, as SQLite does for column names.
                if (!Column(ic.Name))
                    return "A constraint names the column \"" + ic.Name +
                           "\", which the table lacks.";
                if (!ic.Collate.empty() && !IsPlainName(ic.Collate))
                    return "A constraint has a collation that is not a name: " + ic.Collate;
            }
        } else if (t.ConstraintKind == K::Check) {
            if (auto why = SqlTokens::CheckExpression(t.Expression); !why.empty())
                return "A CHECK of the table is not one expression: " + why + ".";
        } else {
            const ForeignKeyDef& fk = t.ForeignKey;
            if (fk.Columns.empty())
                return "The foreign key to \"" + fk.ParentTable + "\" names no column.";
            for (const auto& c : fk.Columns)
                if (!Column(c))
                    return "The foreign key to \"" + fk.ParentTable + "\" names the column \"" + c +
                           "\", which the table lacks.";
            if (auto why = ForeignKeyProblem(fk, fk.Columns.size()); !why.empty())
                return why;
        }
    }
    if (primaryKeys > 1)
        return "The table has more than one primary key.";
    return {};
}

// Writes what follows the column's name. Type, collation and the DEFERRABLE text go in as they
// are, so the definition should have passed Problem.
std::string TableDefinition::ColumnBodySQL(const ColumnDef& c) {
    std::string out = c.Type;
    // Puts a blank before each part except at the very start, so a column without a type gives
    // "NOT NULL", not " NOT NULL".
    auto add = [&out](const std::string& part) {
        if (!out.empty())
            out += ' ';
        out += part;
    };
    // SQLite's grammar fixes this order: DESC, then ON CONFLICT, then AUTOINCREMENT.
    if (c.PrimaryKey)
        add(ConstraintName(c.PrimaryKeyName) + "PRIMARY KEY" + (c.PrimaryKeyDesc ? " DESC" : "") +
            Conflict(c.PrimaryKeyConflict) + (c.AutoIncrement ? " AUTOINCREMENT" : ""));
    if (c.NotNull)
        add("NOT NULL" + Conflict(c.NotNullConflict));
    if (c.Unique)
        add("UNIQUE" + Conflict(c.UniqueConflict));
    for (const CheckDef& ch : c.Checks)
        add(ConstraintName(ch.ConstraintName) + "CHECK " + Expression(ch.Expression));
    if (!c.Default.empty())
        add("DEFAULT " + TableSQL::DefaultSQL(c.Default));
    if (!c.Collate.empty())
        add("COLLATE " + c.Collate);
    if (c.References)
        add(ConstraintName(c.References->ConstraintName) + ForeignKeyClauseSQL(*c.References));
    // VIRTUAL is spelled out even if the source left it out, so both spellings compare equal in
    // SameDefinition.
    if (!c.Generated.empty())
        add("GENERATED ALWAYS AS " + Expression(c.Generated) +
            (c.GeneratedStored ? " STORED" : " VIRTUAL"));
    return out;
}

std::string TableDefinition::ColumnSQL(const ColumnDef& c, Style style) {
    if (style == Style::Bracketed) {
        // The type is cleared in a copy because this style writes it separately, with the blank
        // after the name always present. An untyped column a with NOT NULL thus comes out as
        // "[a]", two blanks and "NOT NULL".
        ColumnDef rest = c;
        rest.Type.clear();
        std::string body = ColumnBodySQL(rest);
        return GlobalHelpers::BracketIdentifier(c.Name) + " " + c.Type +
               (body.empty() ? "" : " " + body);
    }
    std::string body = ColumnBodySQL(c);
    return Sql::Quote(c.Name) + (body.empty() ? "" : " " + body);
}

std::string TableDefinition::ConstraintSQL(const TableConstraintDef& t,
                                           const std::map<std::string, std::string>& rename,
                                           Style style) {
    // The map goes from old name to new. It is searched entry by entry because its own lookup
    // would respect case. A name not found is kept. Only this table's listed columns pass through
    // here; CHECK text and parent columns are written as they stand.
    auto mapped = [&rename](const std::string& n) {
        for (const auto& [from, to] : rename)
            if (Text::EqualsIgnoreCase(from, n))
                return to;
        return n;
    };
    std::string out = ConstraintName(t.ConstraintName);
    using K = TableConstraintDef::Kind;
    if (t.ConstraintKind == K::PrimaryKey || t.ConstraintKind == K::Unique) {
        out += t.ConstraintKind == K::PrimaryKey ? "PRIMARY KEY (" : "UNIQUE (";
        const bool bracketed = style == Style::Bracketed;
        for (size_t i = 0; i < t.Columns.size(); ++i) {
            const auto& ic = t.Columns[i];
            out += (i ? (bracketed ? "," : ", ") : "") +
                   (bracketed ? GlobalHelpers::BracketIdentifier(mapped(ic.Name))
                              : Sql::Quote(mapped(ic.Name)));
            if (!ic.Collate.empty())
                out += " COLLATE " + ic.Collate;
            if (ic.Desc)
                out += " DESC";
        }
        out += ")" + Conflict(t.Conflict);
    } else if (t.ConstraintKind == K::Check) {
        out += "CHECK " + Expression(t.Expression);
    } else {
        std::vector<std::string> cols;
        for (const auto& c : t.ForeignKey.Columns)
            cols.push_back(mapped(c));
        ForeignKeyDef fk = t.ForeignKey;
        out += "FOREIGN KEY " + QuotedList(cols) + " " + ForeignKeyClauseSQL(fk);
    }
    return out;
}

// The table name is a parameter, so the same definition can be written under another name; the
// member Name is not used. The result has no closing ";".
std::string TableDefinition::CreateSQL(const std::string& name) const {
    std::string out;
    if (Writing == Style::Bracketed) {
        // The designer's statement: "," ends a column's line, ", " and a
        // line end come before each table constraint, and a line end after
        // the last one.
        out = "CREATE TABLE " + GlobalHelpers::BracketIdentifier(name) + " (";
        for (size_t i = 0; i < Columns.size(); ++i)
            out += (i ? ",\n  " : "\n  ") + ColumnSQL(Columns[i], Writing);
        for (const TableConstraintDef& t : Constraints)
            out += ", \n  " + ConstraintSQL(t, {}, Writing);
        out += Constraints.empty() ? ")" : "\n)";
    } else {
        out = "CREATE TABLE " + Sql::Quote(name) + " (";
        // The first item gets just a line end and the following ones a comma before it; sep
        // carries over from the columns to the constraints, so one list results.
        const char* sep = "\n  ";
        for (const ColumnDef& c : Columns) {
            out += sep + ColumnSQL(c, Writing);
            sep = ",\n  ";
        }
        for (const TableConstraintDef& t : Constraints) {
            out += sep + ConstraintSQL(t);
            sep = ",\n  ";
        }
        out += "\n)";
    }
    // The options are separated by a comma, so a table with both ends in ") WITHOUT ROWID,
    // STRICT".
    if (WithoutRowid)
        out += " WITHOUT ROWID";
    if (Strict)
        out += WithoutRowid ? ", STRICT" : " STRICT";
    return out;
}

// Ignores case and returns null when there is no such column. The pointer leads into Columns and
// is invalid once that vector changes.
const ColumnDef* TableDefinition::Column(const std::string& name) const {
    for (const ColumnDef& c : Columns)
        if (Text::EqualsIgnoreCase(c.Name, name))
            return &c;
    return nullptr;
}

// A key declared on a column is looked for first, then a table constraint, whose columns keep the
// order of the key, not of the table. Empty when the table declares none.
std::vector<std::string> TableDefinition::PrimaryKeyColumns() const {
    for (const ColumnDef& c : Columns)
        if (c.PrimaryKey)
            return {c.Name};
    for (const TableConstraintDef& t : Constraints)
        if (t.ConstraintKind == TableConstraintDef::Kind::PrimaryKey) {
            std::vector<std::string> out;
            for (const auto& ic : t.Columns)
                out.push_back(ic.Name);
            return out;
        }
    return {};
}

// The columns' own keys come first, then those of the constraints. That is the order of
// declaration, as table constraints follow the columns, and Read depends on it to pair them with
// SQLite's ids.
std::vector<ForeignKeyDef> TableDefinition::ForeignKeys() const {
    std::vector<ForeignKeyDef> out;
    for (const ColumnDef& c : Columns)
        if (c.References) {
            ForeignKeyDef fk = *c.References;
            // A column's REFERENCES does not name its child column, so it is filled in here, in
            // the copy.
            fk.Columns = {c.Name};
            out.push_back(fk);
        }
    for (const TableConstraintDef& t : Constraints)
        if (t.ConstraintKind == TableConstraintDef::Kind::ForeignKey)
            out.push_back(t.ForeignKey);
    return out;
}
