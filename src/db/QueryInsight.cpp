/*
 * Turns SQLite's EXPLAIN QUERY PLAN into a tree that names real tables and marks full scans, and
 * finds indexes that would help a statement. Reader goes over the statement's tokens twice, first
 * for tables and CTE names, then for compared and ordered columns, and leaves both in a Shape,
 * which BuildTree needs to turn the plan's aliases back into tables. Explain works on the user's
 * database, and RowCounts can then add table sizes to its plan. Advise copies the schema and
 * statistics into a Scratch database, creates candidate indexes there and keeps those the planner
 * picks. The user's database is only queried; proposals come back as CREATE INDEX text.
 */
#include "db/QueryInsight.h"

#include "db/DatabaseController.h"
#include "db/PragmaSettings.h"
#include "platform/RecordSet.h"
#include "platform/Variant.h"
#include "sql/SqlQuote.h"
#include "sql/SqlScript.h"
#include "sql/SqlTokens.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>

namespace QueryInsight {

namespace {

using SqlTokens::Kind;
using SqlTokens::Token;

// Names compare as the engine compares them: ASCII letters without regard
// to case.
std::string Fold(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Only a bare word can be a keyword here: a quoted "where" is a name and gives false.
bool Is(const Token& t, const char* keyword) {
    return t.kind == Kind::Word && SqlTokens::IsKeyword(t, keyword);
}

bool IsPunct(const Token& t, const char* text) {
    return t.kind == Kind::Punctuation && t.text == text;
}

// Words that end a table's place in a FROM clause rather than alias it.
bool EndsTableRef(const Token& t) {
    static const char* const words[] = {
        "ON",      "USING",  "WHERE",     "JOIN",    "LEFT",  "RIGHT", "FULL",   "INNER",
        "CROSS",   "OUTER",  "NATURAL",   "GROUP",   "ORDER", "LIMIT", "HAVING", "WINDOW",
        "UNION",   "EXCEPT", "INTERSECT", "INDEXED", "NOT",   "SET",   "VALUES", "RETURNING",
        "DEFAULT", "SELECT", "AS",        "OFFSET",  "DO",    "FROM"};
    // Quoted names give true as well, so callers that accept them have to test for that kind
    // first, or ask this only about words.
    if (t.kind != Kind::Word)
        return true;
    for (const char* w : words)
        if (SqlTokens::IsKeyword(t, w))
            return true;
    return false;
}

bool IsName(const Token& t) {
    return t.kind == Kind::Word || t.kind == Kind::QuotedName;
}

// The index of the token that closes the parenthesis at open, or the end.
size_t Closing(const std::vector<Token>& toks, size_t open) {
    // Counts nested parentheses from the one at open. Callers step one past the result, which can
    // exceed the token count when the parenthesis is never closed, so they test the index before
    // using it.
    int depth = 0;
    for (size_t i = open; i < toks.size(); ++i) {
        if (IsPunct(toks[i], "("))
            ++depth;
        else if (IsPunct(toks[i], ")") && --depth == 0)
            return i;
    }
    return toks.size();
}

enum class Clause { None, From, Where, Order, Group };

// Works by token patterns and not by a full grammar. Tables of subqueries go into the same list as
// those of the outer statement. The tokens and the column lookup are held by reference and must
// outlive the reader.
struct Reader {
    const std::vector<Token>& toks;
    const ColumnsOf& columnsOf;
    Shape shape;
    std::map<std::string, std::vector<std::string>> columnCache;
    // Numbers each ORDER BY or GROUP BY list from 1, so that Advise can keep the columns of
    // different lists apart; columns from conditions carry 0.
    int nextGroup = 0;

    // Each table is looked up once, as the lookup may be a query of its own. An absent lookup or
    // an unknown table gives an empty list. References into a std::map survive later insertions,
    // so the result stays valid while other tables are added.
    const std::vector<std::string>& Columns(const std::string& table) {
        auto it = columnCache.find(Fold(table));
        if (it == columnCache.end())
            it =
                columnCache
                    .emplace(Fold(table), columnsOf ? columnsOf(table) : std::vector<std::string>())
                    .first;
        return it->second;
    }

    // Reads the table named at i (schema.name, then an alias), returns the
    // index after it.
    size_t TableAt(size_t i) {
        // Returning i unchanged tells the caller that no table stands here, as with the SET after
        // ON CONFLICT DO UPDATE.
        if (i >= toks.size() || !IsName(toks[i]) ||
            (toks[i].kind == Kind::Word && EndsTableRef(toks[i])))
            return i;
        std::string name = SqlTokens::NameOf(toks[i]);
        ++i;
        // For "main.orders AS o" the name first read is "main"; the dot replaces it with "orders",
        // and the alias becomes "o". The schema's name is not kept.
        if (i + 1 < toks.size() && IsPunct(toks[i], ".") && IsName(toks[i + 1])) {
            name = SqlTokens::NameOf(toks[i + 1]);
            i += 2;
        }
        // A table-valued function reads no table of the schema.
        if (i < toks.size() && IsPunct(toks[i], "("))
            return i;
        std::string alias;
        if (i + 1 < toks.size() && Is(toks[i], "AS") && IsName(toks[i + 1])) {
            alias = SqlTokens::NameOf(toks[i + 1]);
            i += 2;
        } else if (i < toks.size() && (toks[i].kind == Kind::QuotedName ||
                                       (toks[i].kind == Kind::Word && !EndsTableRef(toks[i])))) {
            alias = SqlTokens::NameOf(toks[i]);
            ++i;
        }
        shape.tables.push_back({name, alias});
        return i;
    }

    // Collects the names only. The caller's position does not move, so the main pass still walks
    // through the CTE bodies and finds the tables they read.
    void ReadCtes(size_t i) {
        if (i < toks.size() && Is(toks[i], "RECURSIVE"))
            ++i;
        while (i < toks.size() && IsName(toks[i])) {
            shape.cteNames.push_back(SqlTokens::NameOf(toks[i]));
            ++i;
            // Skips a column list, as in "c(n) AS (...)". If it is never closed, i lands beyond
            // the tokens and the next test stops the reading.
            if (i < toks.size() && IsPunct(toks[i], "("))
                i = Closing(toks, i) + 1;
            if (i >= toks.size() || !Is(toks[i], "AS"))
                return;
            ++i;
            while (i < toks.size() && (Is(toks[i], "NOT") || Is(toks[i], "MATERIALIZED")))
                ++i;
            if (i >= toks.size() || !IsPunct(toks[i], "("))
                return;
            i = Closing(toks, i) + 1;
            if (i >= toks.size() || !IsPunct(toks[i], ","))
                return;
            ++i;
        }
    }

    // A column reference at i ([schema.]table.column or column): its end,
    // or i when none stands there.
    size_t ColumnRefAt(size_t i, std::string& qualifier, std::string& column) const {
        if (i >= toks.size() || !IsName(toks[i]))
            return i;
        size_t j = i;
        // Takes up to three parts: "main.t.a" gives the column "a" and the qualifier "t", while
        // the schema's name is dropped. A lone "a" leaves the qualifier empty.
        std::vector<std::string> parts{SqlTokens::NameOf(toks[j++])};
        while (j + 1 < toks.size() && IsPunct(toks[j], ".") && IsName(toks[j + 1]) &&
               parts.size() < 3) {
            parts.push_back(SqlTokens::NameOf(toks[j + 1]));
            j += 2;
        }
        // A function call or a keyword is no column.
        if (j < toks.size() && IsPunct(toks[j], "("))
            return i;
        if (parts.size() == 1 && toks[i].kind == Kind::Word && EndsTableRef(toks[i]) &&
            !Columnish(toks[i]))
            return i;
        column = parts.back();
        qualifier = parts.size() >= 2 ? parts[parts.size() - 2] : std::string();
        return j;
    }

    // A word that is a keyword elsewhere but may name a column.
    static bool Columnish(const Token& t) { return !EndsTableRef(t) || Is(t, "DEFAULT"); }

    // The schema table a column belongs to, or empty.
    std::string Resolve(const std::string& qualifier, const std::string& column) {
        // Aliases go first, since an alias may equal the name of another table in the statement.
        // The second loop lets the table's own name serve too. That the column exists is not
        // tested on this path; TableOfColumn and Use do that.
        if (!qualifier.empty()) {
            for (const TableRef& ref : shape.tables)
                if (Fold(ref.alias.empty() ? ref.table : ref.alias) == Fold(qualifier))
                    return ref.table;
            for (const TableRef& ref : shape.tables)
                if (Fold(ref.table) == Fold(qualifier))
                    return ref.table;
            return {};
        }
        // An unqualified column goes to the first table, in order of appearance, that has one of
        // that name.
        for (const TableRef& ref : shape.tables)
            for (const std::string& c : Columns(ref.table))
                if (Fold(c) == Fold(column))
                    return ref.table;
        return {};
    }

    // The schema table whose column the reference names, if any.
    std::string TableOfColumn(const std::string& qualifier, const std::string& column) {
        std::string table = Resolve(qualifier, column);
        if (table.empty())
            return {};
        for (const std::string& c : Columns(table))
            if (Fold(c) == Fold(column))
                return table;
        return {};
    }

    // The table of the column that ends just before the token at i.
    std::string TableOfColumnBefore(size_t i) {
        // Reads backwards from the operator at i: in "t.a = b", with i at "=", the token before
        // gives "a" and the one before the dot gives "t".
        if (i < 1 || !IsName(toks[i - 1]))
            return {};
        const std::string column = SqlTokens::NameOf(toks[i - 1]);
        std::string qualifier;
        if (i >= 3 && IsPunct(toks[i - 2], ".") && IsName(toks[i - 3]))
            qualifier = SqlTokens::NameOf(toks[i - 3]);
        return TableOfColumn(qualifier, column);
    }

    // The table of the column that begins at i.
    std::string TableOfColumnAt(size_t i) {
        std::string qualifier, column;
        if (ColumnRefAt(i, qualifier, column) == i)
            return {};
        return TableOfColumn(qualifier, column);
    }

    void Use(ColumnUse::Kind kind, const std::string& qualifier, const std::string& column,
             int group = 0, const std::string& otherTable = {}) {
        std::string table = Resolve(qualifier, column);
        if (table.empty())
            return;
        // Records the column as the schema spells it and not as the statement does, because Advise
        // later compares column names exactly. A name the table does not have is dropped.
        for (const std::string& c : Columns(table))
            if (Fold(c) == Fold(column)) {
                // True only when the other side is a column of a different table. A comparison
                // with a constant, a parameter or a column of the same table counts as the table's
                // own condition.
                const bool join = !otherTable.empty() && Fold(otherTable) != Fold(table);
                shape.uses.push_back({kind, table, c, group, join});
                return;
            }
    }

    // The flag after tells which side of the token the column stands on: true when the token
    // follows the column. The symbols count from both sides, so "5 < a" is a range on a just as "a
    // > 5" is.
    static std::optional<ColumnUse::Kind> Comparison(const Token& t, bool after) {
        if (t.kind == Kind::Punctuation) {
            if (t.text == "=" || t.text == "==")
                return ColumnUse::Kind::Equality;
            if (t.text == "<" || t.text == ">" || t.text == "<=" || t.text == ">=")
                return ColumnUse::Kind::Range;
            return std::nullopt;
        }
        // Only the column before IS, IN or BETWEEN is compared.
        if (after && (Is(t, "IS") || Is(t, "IN")))
            return ColumnUse::Kind::Equality;
        if (after && Is(t, "BETWEEN"))
            return ColumnUse::Kind::Range;
        return std::nullopt;
    }

    // The plain columns of an ORDER BY or GROUP BY from i, until its end.
    void ReadOrder(size_t i) {
        std::vector<std::pair<std::string, std::string>> columns;
        while (i < toks.size()) {
            std::string qualifier, column;
            size_t end = ColumnRefAt(i, qualifier, column);
            // The first item that is no plain column ends the list, but those before it still
            // count: "ORDER BY a, b + 1, c" yields only a, since an index can deliver no more than
            // a leading part of the order.
            if (end == i)
                break;
            i = end;
            if (i + 1 < toks.size() && Is(toks[i], "COLLATE"))
                i += 2;
            if (i < toks.size() && (Is(toks[i], "ASC") || Is(toks[i], "DESC")))
                ++i;
            if (i + 1 < toks.size() && Is(toks[i], "NULLS"))
                i += 2;
            // Only a whole item that is a column counts.
            if (i < toks.size() && !IsPunct(toks[i], ",") && !IsPunct(toks[i], ")") &&
                !IsPunct(toks[i], ";") && toks[i].kind != Kind::Word)
                break;
            columns.emplace_back(qualifier, column);
            if (i >= toks.size() || !IsPunct(toks[i], ","))
                break;
            ++i;
        }
        const int group = ++nextGroup;
        for (auto& [qualifier, column] : columns)
            Use(ColumnUse::Kind::Order, qualifier, column, group);
    }

    void Read() {
        // First the tables, so that the columns can be placed.
        std::vector<Clause> clause{Clause::None};
        // The stack holds one clause for each open parenthesis, so a subquery's keywords change
        // its own level and the outer clause returns at ")".
        for (size_t i = 0; i < toks.size(); ++i) {
            const Token& t = toks[i];
            if (IsPunct(t, "(")) {
                // Inside a parenthesis in a FROM clause a comma does not start a table until a
                // FROM or JOIN is met there. This keeps the arguments of a table-valued function
                // from being read as tables.
                clause.push_back(clause.back() == Clause::From ? Clause::None : clause.back());
                continue;
            }
            if (IsPunct(t, ")")) {
                if (clause.size() > 1)
                    clause.pop_back();
                // A subquery in a FROM clause may have an alias after it.
                if (clause.back() == Clause::From && i + 1 < toks.size() &&
                    (Is(toks[i + 1], "AS") || toks[i + 1].kind == Kind::QuotedName ||
                     (toks[i + 1].kind == Kind::Word && !EndsTableRef(toks[i + 1]))))
                    i += Is(toks[i + 1], "AS") ? 2 : 1;
                continue;
            }
            if (Is(t, "WITH"))
                ReadCtes(i + 1);
            if (Is(t, "FROM") || Is(t, "JOIN") || Is(t, "UPDATE") || Is(t, "INTO")) {
                clause.back() = Clause::From;
                // In "UPDATE OR IGNORE t" the table comes two tokens later than in "UPDATE t".
                size_t next = i + 1;
                if (Is(t, "UPDATE") && next < toks.size() && Is(toks[next], "OR"))
                    next += 2;
                size_t end = TableAt(next);
                // Stops on the last token of the table's reference, as the loop adds one; the
                // alias is thus not looked at again.
                if (end > next)
                    i = end - 1;
            } else if (IsPunct(t, ",") && clause.back() == Clause::From) {
                size_t end = TableAt(i + 1);
                if (end > i + 1)
                    i = end - 1;
            } else if (Is(t, "WHERE") || Is(t, "ON") || Is(t, "HAVING")) {
                clause.back() = Clause::Where;
            } else if (Is(t, "SELECT") || Is(t, "UNION") || Is(t, "EXCEPT") || Is(t, "ORDER") ||
                       Is(t, "GROUP") || Is(t, "INTERSECT") || Is(t, "LIMIT") || Is(t, "SET") ||
                       Is(t, "VALUES") || Is(t, "WINDOW") || Is(t, "RETURNING")) {
                clause.back() = Clause::None;
            }
        }
        // A table named like a CTE is the CTE's.
        std::erase_if(shape.tables, [&](const TableRef& ref) {
            for (const std::string& cte : shape.cteNames)
                if (Fold(cte) == Fold(ref.table))
                    return true;
            return false;
        });
        // The second pass starts only when the table list is complete, because a SELECT names its
        // columns before its tables and a condition may mention a table that is listed later.
        clause.assign(1, Clause::None);
        for (size_t i = 0; i < toks.size(); ++i) {
            const Token& t = toks[i];
            if (IsPunct(t, "(")) {
                // Unlike in the first pass, a parenthesis takes over the clause around it, so the
                // columns in "WHERE (a = 1 OR b = 2)" are still read as compared ones. A SELECT
                // inside it resets only its own level.
                clause.push_back(clause.back());
                continue;
            }
            if (IsPunct(t, ")")) {
                if (clause.size() > 1)
                    clause.pop_back();
                continue;
            }
            if (Is(t, "WHERE") || Is(t, "ON") || Is(t, "HAVING")) {
                clause.back() = Clause::Where;
                continue;
            }
            if ((Is(t, "ORDER") || Is(t, "GROUP")) && i + 1 < toks.size() &&
                Is(toks[i + 1], "BY")) {
                // ReadOrder reads the list ahead without moving this loop. With the clause at None
                // the same columns are then passed over, so they are not taken for compared ones.
                clause.back() = Clause::None;
                ReadOrder(i + 2);
                ++i;
                continue;
            }
            if (Is(t, "SELECT") || Is(t, "FROM") || Is(t, "JOIN") || Is(t, "UNION") ||
                Is(t, "EXCEPT") || Is(t, "INTERSECT") || Is(t, "LIMIT") || Is(t, "SET") ||
                Is(t, "VALUES") || Is(t, "WINDOW") || Is(t, "RETURNING")) {
                clause.back() = Clause::None;
                continue;
            }
            if (clause.back() != Clause::Where)
                continue;
            std::string qualifier, column;
            size_t end = ColumnRefAt(i, qualifier, column);
            if (end == i)
                continue;
            std::optional<ColumnUse::Kind> kind;
            std::string other;
            // The token after the column is tried first, then the one before. For "t.x = u.y" the
            // first test records t.x with u as the other table; when the loop reaches u.y, the
            // second records it with t.
            if (end < toks.size() && (kind = Comparison(toks[end], true)))
                other = TableOfColumnAt(end + 1);
            if (!kind && i > 0 && (kind = Comparison(toks[i - 1], false)))
                other = TableOfColumnBefore(i - 1);
            // "a IS b" is an equality from either side.
            if (!kind && i > 0 && Is(toks[i - 1], "IS")) {
                kind = ColumnUse::Kind::Equality;
                other = TableOfColumnBefore(i - 1);
            }
            // "IS NOT" and "NOT IN" compare for inequality.
            if (kind && end + 1 < toks.size() && Is(toks[end], "IS") && Is(toks[end + 1], "NOT"))
                kind.reset();
            if (kind)
                Use(*kind, qualifier, column, 0, other);
            // Jumps to the last token of the reference, so that the parts of "t.a" are not read
            // again as columns of their own.
            i = end - 1;
        }
    }
};

// Reader looks at direct neighbours, such as the dot after a name, so a comment left between two
// tokens would hide the pattern.
std::vector<Token> WithoutComments(std::string_view sql) {
    std::vector<Token> toks = SqlTokens::Tokenize(sql).tokens;
    std::erase_if(toks, [](const Token& t) { return t.kind == Kind::Comment; });
    return toks;
}

// The object a SCAN or SEARCH detail names, and the index it uses.
void ReadDetail(PlanNode& node, std::string& object) {
    const std::string& d = node.detail;
    const bool scan = d.rfind("SCAN ", 0) == 0;
    const bool search = d.rfind("SEARCH ", 0) == 0;
    node.tempBTree = d.rfind("USE TEMP B-TREE", 0) == 0;
    if (!scan && !search)
        return;
    // For "SEARCH t USING INDEX i (a=?)" the object is "t" and the index becomes "i", with the
    // terms in parentheses cut off. Without either marker both searches give npos, and the whole
    // rest is the object.
    std::string rest = d.substr(scan ? 5 : 7);
    size_t using_ = rest.find(" USING ");
    size_t virt = rest.find(" VIRTUAL TABLE ");
    object = rest.substr(0, std::min(using_, virt));
    if (using_ != std::string::npos) {
        std::string how = rest.substr(using_ + 7);
        for (const char* prefix : {"COVERING INDEX ", "INDEX "}) {
            // An automatic index exists only while the statement runs and has no name to report. A
            // search by INTEGER PRIMARY KEY contains neither prefix, so its index stays empty as
            // well.
            size_t at = how.find(prefix);
            if (at != std::string::npos && how.find("AUTOMATIC") == std::string::npos) {
                std::string index = how.substr(at + std::char_traits<char>::length(prefix));
                size_t paren = index.rfind(" (");
                node.index = paren == std::string::npos ? index : index.substr(0, paren);
                break;
            }
        }
    }
    // Provisional: BuildTree clears it again when the object turns out to be no table. A scan
    // through a covering index counts as full too, since it still visits the whole index.
    node.fullScan = scan && object != "CONSTANT ROW";
}

// ---- a database in memory, for trying indexes

class Scratch {
public:
    Scratch() {
        if (sqlite3_open_v2(":memory:", &mDB, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            // sqlite3_open_v2 usually hands out a handle even when it fails, and that one has to
            // be closed too. The null left behind is what Open reports, and closing it again in
            // the destructor does nothing.
            sqlite3_close(mDB);
            mDB = nullptr;
            return;
        }
        // The schema's text comes from the file: it may create nothing that
        // reaches outside this database, nor run a function it names.
        sqlite3_db_config(mDB, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(mDB, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(mDB, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    }
    ~Scratch() { sqlite3_close(mDB); }
    // The object owns its connection; a copy would close the same handle a second time.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    bool Open() const { return mDB != nullptr; }

    // Runs one statement with text parameters; false when it fails.
    bool Run(const std::string& sql, const std::vector<std::string>& params = {}) {
        sqlite3_stmt* stmt = Prepare(sql);
        if (!stmt)
            return false;
        // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy each text, so the
        // strings need not outlive the call.
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(stmt, int(i + 1), params[i].data(), int(params[i].size()),
                              SQLITE_TRANSIENT);
        int rc;
        // Rows are discarded, but the statement must be stepped to its end to do all its work;
        // only SQLITE_DONE counts as success.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE;
    }

    std::vector<std::string> Column(const std::string& sql, const std::string& param) {
        std::vector<std::string> out;
        sqlite3_stmt* stmt = Prepare(sql);
        if (!stmt)
            return out;
        sqlite3_bind_text(stmt, 1, param.data(), int(param.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return out;
    }

    // Takes the statement without EXPLAIN. The rows hold id, parent and detail; column 2 of the
    // output carries nothing useful. The error is written only on failure, so a caller can use one
    // string over several calls and test it at the end.
    bool PlanRows(const std::string& statement,
                  std::vector<std::tuple<int, int, std::string>>& rows, std::string& error) {
        rows.clear();
        sqlite3_stmt* stmt = Prepare("EXPLAIN QUERY PLAN " + statement);
        if (!stmt) {
            error = sqlite3_errmsg(mDB);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1),
                              reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            error = sqlite3_errmsg(mDB);
        return rc == SQLITE_DONE;
    }

private:
    // One statement only: text after it is refused.
    sqlite3_stmt* Prepare(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(mDB, sql.c_str(), int(sql.size()), &stmt, &tail) != SQLITE_OK ||
            !stmt)
            return nullptr;
        // The tail points into the same string, just after the first statement. "SELECT 1; SELECT
        // 2" leaves " SELECT 2" and is refused, while a trailing comment is let through.
        std::string_view rest(tail, size_t(sql.data() + sql.size() - tail));
        if (SqlScript::SkipBlanksAndComments(rest, 0) < rest.size() &&
            rest.substr(SqlScript::SkipBlanksAndComments(rest, 0)) != ";") {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        return stmt;
    }

    sqlite3* mDB = nullptr;
};

// The file's tables, indexes and views (in the order they were made) and
// its statistics, copied into the scratch database.
bool CopySchema(DatabaseController& db, Scratch& scratch, std::string& error) {
    // Tables come first because an index cannot be created before its table. The underscore is
    // escaped since LIKE would take it for any character, and names that begin with "sqlite_" are
    // reserved, so creating them again would fail.
    RecordSetPtr rs = db.SQLSelectOne(
        "SELECT type, sql FROM sqlite_schema WHERE sql IS NOT NULL AND type IN "
        "('table', 'index', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY CASE type WHEN 'table' THEN 0 WHEN 'index' THEN 1 ELSE 2 END, rowid");
    if (!rs) {
        error = db.ErrorMessage();
        return false;
    }
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const std::string sql = rs->IdxField(2).StringValue();
        // Only a CREATE: anything else the text might hold never runs.
        // Tables that a virtual table made itself fail here, as do virtual
        // tables of modules this engine lacks: the rest serves.
        if (SqlScript::LeadingKeyword(sql) == "CREATE")
            scratch.Run(sql);
    }
    rs.reset();
    // Statistics are optional: without them the planner falls back on its defaults, and the copy
    // still counts as done.
    RecordSetPtr stat = db.SQLSelectOne("SELECT tbl, idx, stat FROM sqlite_stat1");
    if (!stat)
        return true; // no statistics
    // The table sqlite_stat1 cannot be made with CREATE TABLE, as its name is reserved. ANALYZE
    // makes it, and the DELETE clears whatever it wrote before the file's own figures go in.
    if (!scratch.Run("ANALYZE sqlite_schema") || !scratch.Run("DELETE FROM sqlite_stat1"))
        return true;
    for (; !stat->IsEOF(); stat->MoveNext())
        scratch.Run("INSERT INTO sqlite_stat1 VALUES (?, ?, ?)",
                    {stat->IdxField(1).StringValue(), stat->IdxField(2).StringValue(),
                     stat->IdxField(3).StringValue()});
    // Loads the statistics into the planner.
    scratch.Run("ANALYZE sqlite_schema");
    return true;
}

std::string JoinColumns(const std::vector<std::string>& columns, const char* between) {
    std::string out;
    for (const std::string& c : columns)
        out += (out.empty() ? "" : between) + c;
    return out;
}

} // namespace

Shape ReadShape(std::string_view statement, const ColumnsOf& columnsOf) {
    const std::vector<Token> toks = WithoutComments(statement);
    Reader reader{toks, columnsOf, {}, {}, 0};
    reader.Read();
    // A member of a local variable is not moved on its own by a return, so without std::move the
    // whole shape would be copied.
    return std::move(reader.shape);
}

std::vector<PlanNode> BuildTree(const std::vector<std::tuple<int, int, std::string>>& rows,
                                const Shape& shape, const ColumnsOf& columnsOf) {
    std::vector<PlanNode> nodes;
    std::map<int, int> depthOf;
    std::map<std::string, bool> isTable;
    for (const auto& [id, parent, detail] : rows) {
        PlanNode node;
        node.id = id;
        node.parent = parent;
        // Relies on a parent coming before its children. Parent 0 is no row's id, so top rows get
        // depth 0; a row with id 5 and parent 2 lies one level below row 2.
        auto it = depthOf.find(parent);
        node.depth = it == depthOf.end() ? 0 : it->second + 1;
        depthOf[id] = node.depth;
        node.detail = detail;
        std::string object;
        ReadDetail(node, object);
        if (!object.empty()) {
            // The plan shows a table under its alias where it has one: "FROM orders o" gives "SCAN
            // o", which is mapped back to "orders" here.
            for (const TableRef& ref : shape.tables)
                if (!ref.alias.empty() && Fold(ref.alias) == Fold(object))
                    node.table = ref.table;
            if (node.table.empty()) {
                bool cte = false;
                for (const std::string& name : shape.cteNames)
                    cte = cte || Fold(name) == Fold(object);
                // Remembers for each name whether it is a table, so the lookup runs once per name.
                // A name without columns is no table, and a CTE's name is never looked up, even if
                // a table shares it.
                auto known = isTable.find(Fold(object));
                if (known == isTable.end())
                    known =
                        isTable
                            .emplace(Fold(object), !cte && columnsOf && !columnsOf(object).empty())
                            .first;
                if (known->second)
                    node.table = object;
            }
        }
        // A scan of a CTE, a subquery or a constant row reads no table.
        node.fullScan = node.fullScan && !node.table.empty();
        nodes.push_back(std::move(node));
    }
    return nodes;
}

std::string CostText(const PlanNode& node) {
    if (node.tempBTree) {
        // Keeps the purpose from the plan's own words: "USE TEMP B-TREE FOR ORDER BY" becomes
        // "Temporary B-tree FOR ORDER BY".
        const size_t for_ = node.detail.find(" FOR ");
        return "Temporary B-tree" + (for_ == std::string::npos ? "" : node.detail.substr(for_));
    }
    if (!node.fullScan)
        return {};
    if (!node.rows)
        return "Full scan";
    std::string digits = std::to_string(*node.rows), grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 has six left at i =
        // 1 and three at i = 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return std::string("Full scan of ") + (node.atLeast ? "at least " : "") + grouped +
           (*node.rows == 1 ? " row" : " rows");
}

std::string PlanText(const Plan& plan) {
    std::string out;
    for (const PlanNode& node : plan.nodes)
        out += std::string(size_t(node.depth) * 2, ' ') + node.detail + "\n";
    return out;
}

namespace {

ColumnsOf ColumnsOn(DatabaseController& db) {
    // The function returned holds a reference to the database and must not be kept longer than it.
    // A failed query gives an empty list, which callers read as "no such table".
    return [&db](const std::string& table) {
        std::vector<std::string> names;
        if (RecordSetPtr rs =
                db.SQLSelectBound("SELECT name FROM pragma_table_info(?)", {Variant(table)}))
            for (; !rs->IsEOF(); rs->MoveNext())
                names.push_back(rs->IdxField(1).StringValue());
        return names;
    };
}

ColumnsOf ColumnsOn(Scratch& scratch) {
    return [&scratch](const std::string& table) {
        return scratch.Column("SELECT name FROM pragma_table_info(?)", table);
    };
}

// The text's one statement without the ";" after it, which would make the
// EXPLAIN two statements; empty when the text holds none, or more than one.
std::string OneStatement(const std::string& text) {
    const std::vector<SqlScript::Range> statements = SqlScript::Statements(text);
    if (statements.size() != 1)
        return {};
    std::string sql = text.substr(statements[0].begin, statements[0].end - statements[0].begin);
    while (!sql.empty() && (sql.back() == ';' || SqlTokens::IsBlank(sql.back())))
        sql.pop_back();
    return sql;
}

const char* NoStatement(const std::string& text) {
    return SqlScript::Statements(text).empty() ? "There is no statement to explain."
                                               : "Only one statement can be explained at a time.";
}

} // namespace

Plan Explain(DatabaseController& db, const std::string& statement) {
    Plan plan;
    const std::string sql = OneStatement(statement);
    if (sql.empty()) {
        plan.error = NoStatement(statement);
        return plan;
    }
    RecordSetPtr rs = db.SQLSelectOne("EXPLAIN QUERY PLAN " + sql);
    if (!rs) {
        plan.error = db.ErrorMessage();
        return plan;
    }
    std::vector<std::tuple<int, int, std::string>> rows;
    for (; !rs->IsEOF(); rs->MoveNext())
        rows.emplace_back(int(rs->IdxField(1).Int64Value()), int(rs->IdxField(2).Int64Value()),
                          rs->IdxField(4).StringValue());
    rs.reset();
    const ColumnsOf columns = ColumnsOn(db);
    plan.nodes = BuildTree(rows, ReadShape(sql, columns), columns);
    plan.ok = true;
    return plan;
}

void RowCounts(DatabaseController& db, Plan& plan, int64_t limit) {
    // One entry for each table scanned, with the count and whether it is a lower bound, so a table
    // scanned twice is counted once. A count of -1 stands for a failed attempt, which is not
    // repeated and leaves the node without rows.
    std::map<std::string, std::pair<int64_t, bool>> counted;
    // Asked beforehand because a SELECT from sqlite_stat1 fails in a database that was never
    // analyzed.
    const bool haveStat =
        db.FirstValue("SELECT 1 FROM sqlite_schema WHERE name = 'sqlite_stat1'").has_value();
    for (PlanNode& node : plan.nodes) {
        if (!node.fullScan)
            continue;
        auto it = counted.find(node.table);
        if (it == counted.end()) {
            std::optional<int64_t> rows;
            bool atLeast = false;
            // The first number in a stat text is the row count: "1000 10 1" gives 1000, as strtoll
            // stops at the blank. The figure dates from the last ANALYZE. The ordering prefers the
            // row without an index, since false sorts before true.
            if (haveStat)
                if (RecordSetPtr rs = db.SQLSelectBound(
                        "SELECT stat FROM sqlite_stat1 WHERE tbl = ? ORDER BY idx IS NOT NULL "
                        "LIMIT 1",
                        {Variant(node.table)});
                    rs && !rs->IsEOF())
                    rows = std::strtoll(rs->IdxField(1).StringValue().c_str(), nullptr, 10);
            // The inner LIMIT bounds the work on a big table. With a limit of 1000, a table of
            // 5000 rows counts as 1000 and is marked "at least"; one of 999 rows is counted
            // exactly.
            if (!rows)
                if (std::optional<Variant> n = db.FirstValue(
                        "SELECT count(*) FROM (SELECT 1 FROM " + Sql::Quote(node.table) +
                        " LIMIT " + std::to_string(limit) + ")")) {
                    rows = n->Int64Value();
                    atLeast = *rows >= limit;
                }
            it = counted.emplace(node.table, std::make_pair(rows.value_or(-1), atLeast)).first;
        }
        if (it->second.first >= 0) {
            node.rows = it->second.first;
            node.atLeast = it->second.second;
        }
    }
}

Advice Advise(DatabaseController& db, const std::string& statement) {
    Advice advice;
    const std::string sql = OneStatement(statement);
    if (sql.empty()) {
        advice.error = NoStatement(statement);
        return advice;
    }
    Scratch scratch;
    if (!scratch.Open()) {
        advice.error = "A database in memory could not be opened.";
        return advice;
    }
    // From here on the plans come from the scratch copy, so trying out indexes leaves the file
    // alone. The planner sees the same schema and statistics, as far as they could be copied.
    if (!CopySchema(db, scratch, advice.error))
        return advice;
    const ColumnsOf columns = ColumnsOn(scratch);
    const Shape shape = ReadShape(sql, columns);
    std::vector<std::tuple<int, int, std::string>> rows;
    if (!scratch.PlanRows(sql, rows, advice.error))
        return advice;
    // The starting plan must be taken before any candidate exists, since it is what the result is
    // compared with.
    advice.before.nodes = BuildTree(rows, shape, columns);
    advice.before.ok = true;

    // The candidates of each table: its equality columns, then one range
    // column, or its order columns; once with the columns it is joined by
    // (after its own), which serve when it is read inside the join, and
    // once without, for when it is read first.
    struct Uses {
        std::vector<std::string> local, joined, range;
        std::map<int, std::vector<std::string>> order;
    };
    std::map<std::string, Uses> uses;
    // Keeps the order of first appearance and drops repeats, as an index should name a column
    // once.
    auto add = [](std::vector<std::string>& list, const std::string& c) {
        if (std::find(list.begin(), list.end(), c) == list.end())
            list.push_back(c);
    };
    // The column that is a table's rowid adds nothing to an index: every
    // index entry holds the rowid.
    std::map<std::string, std::string> rowidAlias;
    auto isRowid = [&](const std::string& table, const std::string& column) {
        auto it = rowidAlias.find(table);
        if (it == rowidAlias.end()) {
            // A lone INTEGER primary key is the rowid unless it has an index of its own. The last
            // condition rules out such keys, among them those of WITHOUT ROWID tables. The one
            // bound parameter serves all three uses of ?1.
            std::vector<std::string> pk = scratch.Column(
                "SELECT name FROM pragma_table_info(?1) WHERE pk = 1 AND upper(type) = 'INTEGER' "
                "AND (SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0) = 1 AND NOT EXISTS "
                "(SELECT 1 FROM pragma_index_list(?1) WHERE origin = 'pk')",
                table);
            it = rowidAlias.emplace(table, pk.empty() ? std::string() : pk[0]).first;
        }
        return Fold(column) == "rowid" || (!it->second.empty() && it->second == column);
    };
    // Tables in order of first use, so that candidates are created in the statement's order and
    // not in the alphabetical order of the map.
    std::vector<std::string> tableOrder;
    for (const ColumnUse& use : shape.uses) {
        if (isRowid(use.table, use.column))
            continue;
        add(tableOrder, use.table);
        Uses& u = uses[use.table];
        if (use.kind == ColumnUse::Kind::Equality)
            add(use.join ? u.joined : u.local, use.column);
        else if (use.kind == ColumnUse::Kind::Range)
            add(u.range, use.column);
        else
            add(u.order[use.group], use.column);
    }
    // An index of the table that begins with the candidate's columns (its
    // equality ones in any order) serves as well: no candidate then.
    auto served = [&](const std::string& table, const std::vector<std::string>& cols,
                      size_t equal) {
        for (const std::string& index :
             scratch.Column("SELECT name FROM pragma_index_list(?)", table)) {
            // With the columns (a, b, c), of which two are equalities, an index on (b, a, c, d)
            // serves: the first two match as a set and c stands third. One on (a, c, b) does not.
            // The size test comes first, so the iterators stay within the index's columns.
            const std::vector<std::string> lead =
                scratch.Column("SELECT name FROM pragma_index_info(?) ORDER BY seqno", index);
            if (lead.size() < cols.size())
                continue;
            std::multiset<std::string> a(lead.begin(), lead.begin() + long(equal)),
                b(cols.begin(), cols.begin() + long(equal));
            if (a == b &&
                std::equal(cols.begin() + long(equal), cols.end(), lead.begin() + long(equal)))
                return true;
        }
        return false;
    };
    std::vector<std::pair<std::string, std::vector<std::string>>> candidates;
    auto propose = [&](const std::string& table, const std::vector<std::string>& eq,
                       const std::vector<std::string>& tail) {
        // A tail column that is already an equality is not repeated: equality on a with ORDER BY
        // a, b gives (a, b). With neither equality nor tail there is nothing to propose.
        std::vector<std::string> cols = eq;
        for (const std::string& c : tail)
            add(cols, c);
        if (cols.empty() || served(table, cols, eq.size()))
            return;
        for (auto& [t, c] : candidates)
            if (t == table && c == cols)
                return;
        candidates.emplace_back(table, std::move(cols));
    };
    // For "WHERE a = 1 AND b > 2 ORDER BY c" this proposes (a), (a, b) and (a, c). The two rounds
    // give the same lists when the table is not joined, and propose drops the repeats.
    for (const std::string& table : tableOrder) {
        const Uses& u = uses[table];
        std::vector<std::string> all = u.local;
        for (const std::string& c : u.joined)
            add(all, c);
        for (const std::vector<std::string>* eq :
             {&u.local, static_cast<const std::vector<std::string>*>(&all)}) {
            propose(table, *eq, {});
            for (const std::string& r : u.range)
                propose(table, *eq, {r});
            for (auto& [group, cols] : u.order)
                propose(table, *eq, cols);
        }
        // Each equality column alone, which a MULTI-INDEX OR may use.
        if (all.size() > 1)
            for (const std::string& c : all)
                propose(table, {c}, {});
    }

    // Names no object of the schema has.
    std::set<std::string> taken;
    // Tables, views and indexes share one set of names in SQLite, and case does not matter, so all
    // are gathered in lower case and compared through Fold.
    for (const std::string& name : scratch.Column("SELECT lower(name) FROM sqlite_schema", ""))
        taken.insert(name);
    std::vector<IndexProposal> tried;
    for (auto& [table, cols] : candidates) {
        std::string base = table + "_" + JoinColumns(cols, "_") + "_idx";
        std::string name = base;
        // The first free name wins: t_a_b_idx, then t_a_b_idx2, t_a_b_idx3 and so on.
        for (int n = 2; taken.count(Fold(name)); ++n)
            name = base + std::to_string(n);
        IndexProposal p;
        p.name = name;
        p.table = table;
        p.columns = cols;
        std::vector<IndexSQL::IndexColumn> indexed;
        for (const std::string& c : cols)
            indexed.push_back({c, false});
        p.statement = IndexSQL::Create(name, table, indexed, false, "");
        // A candidate that cannot be created is passed over. This happens with a view, whose
        // columns are listed like a table's but which SQLite does not let anyone index.
        if (scratch.Run(p.statement)) {
            taken.insert(Fold(name));
            tried.push_back(std::move(p));
        }
    }
    // All candidates exist at once, so the planner chooses among them. Those it leaves out are
    // dropped, so that the final plan rests on the proposed indexes and the file's own.
    if (!tried.empty() && scratch.PlanRows(sql, rows, advice.error)) {
        std::vector<PlanNode> after = BuildTree(rows, shape, columns);
        for (IndexProposal& p : tried) {
            bool used = false;
            for (const PlanNode& node : after)
                used = used || node.index == p.name;
            if (used)
                advice.indexes.push_back(p);
            else
                scratch.Run("DROP INDEX " + Sql::Quote(p.name));
        }
    }
    // An error here means that planning with the candidates failed; without this return the result
    // would look like advice that no index helps.
    if (!advice.error.empty())
        return advice;
    // Planned once more, with just the proposed indexes left. When none was kept, the plan after
    // is the same as the one before, and the advice still succeeds with an empty list.
    if (!advice.indexes.empty() && scratch.PlanRows(sql, rows, advice.error))
        advice.after.nodes = BuildTree(rows, shape, columns);
    else
        advice.after.nodes = advice.before.nodes;
    advice.after.ok = advice.error.empty();
    advice.ok = advice.after.ok;
    return advice;
}

} // namespace QueryInsight
