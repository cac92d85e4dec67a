// Feeds arbitrary filter texts (and column names) to the table page's
// column filter. Whatever is typed, the condition must be one expression
// over that one column, the typed values all bound parameters: the engine
// prepares it in a WHERE with nothing left over and as many parameters as
// the condition carries, and its only words, strings and names are the
// filter's own.
#include "db/ColumnFilter.h"
#include "sql/SqlQuote.h"
#include "sql/SqlTokens.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (std::memchr(data, 0, size))
        return 0;
    // The column's name, a line end, the typed expression.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t eol = input.find('\n');
    const std::string column = eol == std::string::npos ? "c" : input.substr(0, eol);
    const std::string typed = eol == std::string::npos ? input : input.substr(eol + 1);

    const ColumnFilter::Condition c = ColumnFilter::Parse(typed, column);
    if (c.sql.empty()) {
        Check(c.params.empty());
        return 0;
    }

    using SqlTokens::Kind;
    const SqlTokens::Result r = SqlTokens::Tokenize(c.sql);
    Check(r.ok && !r.tokens.empty());
    Check(r.tokens[0].kind == Kind::QuotedName && SqlTokens::NameOf(r.tokens[0]) == column);
    static const std::set<std::string> words = {"IS", "NOT", "NULL", "LIKE", "ESCAPE"};
    static const std::set<std::string> operators = {"=", "<>", ">=", "<=", ">", "<"};
    size_t variables = 0;
    for (size_t i = 1; i < r.tokens.size(); ++i) {
        const SqlTokens::Token& t = r.tokens[i];
        if (t.kind == Kind::Word)
            Check(words.count(t.text) > 0);
        else if (t.kind == Kind::Punctuation)
            Check(operators.count(t.text) > 0);
        else if (t.kind == Kind::String)
            Check(t.text == "''" || t.text == "'\\'");
        else if (t.kind == Kind::Variable)
            Check(t.text == "?" && ++variables > 0);
        else
            Check(false);
    }
    Check(variables == c.params.size());

    static sqlite3* db = [] {
        sqlite3* h = nullptr;
        sqlite3_open(":memory:", &h);
        return h;
    }();
    sqlite3_exec(db, "DROP TABLE IF EXISTS t", nullptr, nullptr, nullptr);
    const std::string create = "CREATE TABLE t(" + Sql::Quote(column) + ")";
    if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return 0;
    const std::string select = "SELECT 1 FROM t WHERE " + c.sql;
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    Check(sqlite3_prepare_v2(db, select.c_str(), -1, &stmt, &tail) == SQLITE_OK);
    Check(*tail == '\0');
    Check(size_t(sqlite3_bind_parameter_count(stmt)) == c.params.size());
    sqlite3_finalize(stmt);
    return 0;
}
