#pragma once
// SqlCompletion: the candidates for the word being typed in a SQL
// statement, from the names its owner loaded (tables and views with their
// columns, keywords). It reads only the statement's text and the words it
// holds, never a database, so it answers at once while the user types.
//
// - After "name." (or an alias. or "quoted name".), the columns of that
//   table or view, in table order; an alias is found in the statement's
//   FROM, JOIN, UPDATE and INTO clauses ("FROM Orders o", "JOIN x AS y").
// - After FROM, JOIN, INTO, UPDATE and TABLE, the tables and views.
// - Elsewhere keywords, functions, tables and columns, ranked by what fits
//   where the word stands: in an expression (after SELECT, WHERE, ON, a
//   comma, an operator) the columns of the statement's tables first, then
//   functions, keywords, tables, other columns; at the start of a
//   statement keywords first.
// A name that is not a plain identifier, or is a keyword, is offered
// quoted ("Order Details", "select"); after an opening quote or bracket
// typed already, it is offered with its closing one only. Names match the
// typed text at their start without regard to case.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class SqlCompletion {
public:
    struct Table {
        std::string name;
        bool view = false;
        std::vector<std::string> columns;
    };

    void SetTables(std::vector<Table> tables);
    // Adds one table or view after those held, its name folded now: a
    // schema read a slice at a time builds its completion as it goes.
    // Reserve makes room for that many in all.
    void AddTable(Table table);
    void Reserve(size_t tables);
    void SetKeywords(const std::vector<std::string>& keywords);
    const std::vector<Table>& Tables() const { return mTables; }

    // The candidates for the word that starts at wordStart (a byte offset
    // into statement) and reads prefix (letters, digits, "_" and ".").
    std::vector<std::string> Candidates(std::string_view statement, size_t wordStart,
                                        const std::string& prefix) const;

    // The name as the completion inserts it: bare when it is a plain
    // identifier and no keyword, else in double quotes (with its quotes
    // doubled).
    std::string Quoted(const std::string& name) const;
    // The built-in functions offered.
    static const std::vector<std::string>& Functions();

private:
    struct Token {
        std::string text;   // the name without its quotes for identifiers
        std::string folded; // lower case, for comparing
        bool identifier = false;
        bool quoted = false;
        size_t begin = 0;
    };
    static std::vector<Token> Tokens(std::string_view sql, size_t end);
    // Maps the statement's aliases and table names (folded) to tables.
    std::unordered_map<std::string, size_t> Aliases(const std::vector<Token>& tokens) const;
    const Table* Find(const std::string& folded) const;
    bool IsKeyword(const std::string& folded) const;

    std::vector<Table> mTables;
    std::unordered_map<std::string, size_t> mByName; // folded name to index
    std::vector<std::string> mKeywords;
    std::unordered_map<std::string, bool> mKeywordSet; // folded
};
