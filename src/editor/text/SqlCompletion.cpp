/*
 * Builds a ranked list of completions from the statement's text and the names loaded beforehand.
 * Candidates cuts the whole statement into simplified tokens, maps its table names and aliases to
 * loaded tables, and then looks at the token before the typed word to decide which groups of names
 * to offer and in what order. Comparisons use case-folded text, while the spelling offered is the
 * one loaded. Tables are referred to by their index in mTables, so the name index and the table
 * list have to be filled together.
 */
#include "editor/text/SqlCompletion.h"

#include "platform/Text.h"
#include "sql/SqlQuote.h"
#include "sql/SqlTokens.h"

#include <algorithm>
#include <set>

namespace {

bool IsPlainIdentifier(const std::string& name) {
    // The casts to unsigned char matter: the character functions are undefined for negative
    // values, which bytes outside ASCII can have. A name starting with a digit is not plain and
    // gets quoted.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

bool StartsWithFolded(const std::string& foldedName, const std::string& foldedPrefix) {
    // Both arguments must be folded already. An empty prefix matches every name, and a name
    // shorter than the prefix matches none.
    return foldedName.compare(0, foldedPrefix.size(), foldedPrefix) == 0;
}

// Words after which a table name stands.
bool TakesTable(const std::string& folded) {
    return folded == "from" || folded == "join" || folded == "into" || folded == "update" ||
           folded == "table";
}

// Words after which an expression (a column, most likely) stands.
bool TakesExpression(const std::string& folded) {
    static const std::set<std::string> words = {
        "select", "where",    "on",   "and",  "or",        "by",     "set",     "having",
        "when",   "then",     "else", "case", "not",       "like",   "between", "in",
        "is",     "distinct", "all",  "glob", "returning", "values", "using"};
    return words.count(folded) > 0;
}

// Words that end a table reference rather than naming its alias.
bool EndsTableReference(const std::string& folded) {
    static const std::set<std::string> words = {
        "where",  "join",    "inner",  "left",      "right",   "full",   "cross",
        "outer",  "natural", "on",     "using",     "group",   "order",  "limit",
        "having", "union",   "except", "intersect", "set",     "values", "select",
        "window", "default", "as",     "returning", "indexed", "not"};
    return words.count(folded) > 0;
}

} // namespace

void SqlCompletion::SetTables(std::vector<Table> tables) {
    // The index is rebuilt from scratch, since old positions mean nothing in the new list. emplace
    // keeps the first of two names that fold alike.
    mTables = std::move(tables);
    mByName.clear();
    mByName.reserve(mTables.size());
    for (size_t i = 0; i < mTables.size(); ++i)
        mByName.emplace(Text::FoldCase(mTables[i].name), i);
}

void SqlCompletion::AddTable(Table table) {
    // The first of two names that fold alike is the one found, as in
    // SetTables.
    mByName.emplace(Text::FoldCase(table.name), mTables.size());
    mTables.push_back(std::move(table));
}

void SqlCompletion::Reserve(size_t tables) {
    mTables.reserve(tables);
    mByName.reserve(tables);
}

void SqlCompletion::SetKeywords(const std::vector<std::string>& keywords) {
    // The list keeps the given spelling for offering; the folded set answers IsKeyword.
    mKeywords = keywords;
    mKeywordSet.clear();
    for (const std::string& k : keywords)
        mKeywordSet.emplace(Text::FoldCase(k), true);
}

// Entries have to be lower case, because Candidates compares them with the folded prefix without
// folding them.
const std::vector<std::string>& SqlCompletion::Functions() {
    static const std::vector<std::string> functions = {
        "abs",           "avg",      "char",   "coalesce",     "count",
        "date",          "datetime", "glob",   "group_concat", "hex",
        "ifnull",        "iif",      "instr",  "julianday",    "last_insert_rowid",
        "length",        "like",     "lower",  "ltrim",        "max",
        "min",           "nullif",   "printf", "quote",        "random",
        "randomblob",    "replace",  "round",  "rtrim",        "sqlite_version",
        "strftime",      "substr",   "sum",    "time",         "total",
        "total_changes", "trim",     "typeof", "unicode",      "upper",
        "zeroblob"};
    return functions;
}

bool SqlCompletion::IsKeyword(const std::string& folded) const {
    return mKeywordSet.count(folded) > 0;
}

std::string SqlCompletion::Quoted(const std::string& name) const {
    // Being a keyword counts whatever the case, so a column named Order is quoted once "order" is
    // among the keywords.
    if (IsPlainIdentifier(name) && !IsKeyword(Text::FoldCase(name)))
        return name;
    return Sql::Quote(name);
}

// The pointer leads into mTables and is good only until the tables are changed.
const SqlCompletion::Table* SqlCompletion::Find(const std::string& folded) const {
    auto it = mByName.find(folded);
    return it == mByName.end() ? nullptr : &mTables[it->second];
}

std::vector<SqlCompletion::Token> SqlCompletion::Tokens(std::string_view sql, size_t end) {
    using Kind = SqlTokens::Kind;
    std::vector<Token> out;
    const std::string_view text = sql.substr(0, std::min(end, sql.size()));
    SqlTokens::Result lexed = SqlTokens::Tokenize(text);
    auto add = [&](std::string name, size_t begin, bool identifier, bool quoted) {
        Token t;
        t.text = std::move(name);
        t.identifier = identifier;
        t.quoted = quoted;
        t.begin = begin;
        t.folded = identifier ? Text::FoldCase(t.text) : t.text;
        out.push_back(std::move(t));
    };
    out.reserve(lexed.tokens.size());
    for (SqlTokens::Token& t : lexed.tokens) {
        switch (t.kind) {
        case Kind::Comment:
            break;
        case Kind::Word:
            add(std::move(t.text), t.begin, true, false);
            break;
        case Kind::QuotedName:
            add(SqlTokens::NameOf(t), t.begin, true, true);
            break;
        // Literals and parameters are values: no names, but tokens all the
        // same, after which no expression begins.
        case Kind::String:
        case Kind::Blob:
            // Strings and blobs all read "'", numbers and parameters all read "0"; Candidates
            // tests for exactly these two texts to see that a value has just ended.
            add("'", t.begin, false, false);
            break;
        case Kind::Number:
        case Kind::Variable:
            add("0", t.begin, false, false);
            break;
        case Kind::Punctuation:
            add(std::move(t.text), t.begin, false, false);
            break;
        }
    }
    // A string or quoted name still open (the word typed may be in it)
    // runs to the end of the text.
    if (!lexed.ok) {
        const size_t at = lexed.errorAt;
        const char c = text[at];
        if (c == '"' || c == '`' || c == '[') {
            // The closing character is added so that NameOf gets a complete quoted name. The token
            // begins at its opening quote, the position Candidates uses to leave it out of the
            // tokens before the word.
            SqlTokens::Token open{Kind::QuotedName, at, text.size(),
                                  std::string(text.substr(at)) + (c == '[' ? ']' : c)};
            add(SqlTokens::NameOf(open), at, true, true);
        } else if (c != '/') {
            add("'", at, false, false);
        }
    }
    return out;
}

// Scans for the words that introduce tables and reads the references behind them. In "FROM
// main.Orders AS o, Items i", both orders and o map to Orders, and items and i to Items. A bracket
// after FROM ends the inner loop at once, but the outer scan goes on token by token and finds a
// FROM inside the subquery.
std::unordered_map<std::string, size_t>
SqlCompletion::Aliases(const std::vector<Token>& tokens) const {
    std::unordered_map<std::string, size_t> aliases;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].quoted || !TakesTable(tokens[i].folded))
            continue;
        // One reference after JOIN, INTO and UPDATE; a list after FROM.
        const bool list = tokens[i].folded == "from";
        size_t j = i + 1;
        while (j < tokens.size() && tokens[j].identifier) {
            // [schema.]name
            size_t nameAt = j;
            // Steps over the schema, so that only the last part is looked up as the table name.
            if (j + 2 < tokens.size() && tokens[j + 1].text == "." && tokens[j + 2].identifier)
                nameAt = j += 2;
            ++j;
            auto table = mByName.find(tokens[nameAt].folded);
            if (j < tokens.size() && !tokens[j].quoted && tokens[j].folded == "as")
                ++j;
            // In "FROM Orders WHERE" the next word is no alias. A quoted word is exempt from that
            // test, since quoting makes it a name.
            const bool hasAlias = j < tokens.size() && tokens[j].identifier &&
                                  (tokens[j].quoted || !EndsTableReference(tokens[j].folded));
            if (table != mByName.end()) {
                // A table's own name never replaces an entry already there, but an alias does:
                // within the statement, an alias wins over a table of the same name.
                aliases.emplace(tokens[nameAt].folded, table->second);
                if (hasAlias)
                    aliases[tokens[j].folded] = table->second;
            }
            // The alias is skipped even when the table is unknown, so that the rest of a FROM list
            // is still read.
            if (hasAlias)
                ++j;
            if (!list || j >= tokens.size() || tokens[j].text != ",")
                break;
            ++j;
        }
    }
    return aliases;
}

std::vector<std::string> SqlCompletion::Candidates(std::string_view statement, size_t wordStart,
                                                   const std::string& prefix) const {
    std::vector<std::string> out;
    wordStart = std::min(wordStart, statement.size());
    // The text after the word is read too: in "SELECT  FROM Orders o" the tables stand behind the
    // place where the column is typed.
    const std::vector<Token> all = Tokens(statement, statement.size());
    const std::unordered_map<std::string, size_t> aliases = Aliases(all);
    // Typed inside an opening quote or bracket: offer the name and its
    // closing character only.
    const char opened = wordStart > 0 ? statement[wordStart - 1] : '\0';
    const bool inQuotes = opened == '"' || opened == '[' || opened == '`';
    // The tokens before the word (its own opening quote is part of it).
    const size_t wordToken = inQuotes ? wordStart - 1 : wordStart;
    size_t before = 0;
    while (before < all.size() && all[before].begin < wordToken)
        ++before;
    auto insertable = [&](const std::string& name) {
        if (!inQuotes)
            return Quoted(name);
        return name + (opened == '[' ? ']' : opened);
    };

    // Splits at the last dot: "main.Orders.Na" gives the qualifier "main.Orders", cut down to
    // "Orders", and the start of a column "Na".
    const size_t dot = prefix.rfind('.');
    if (dot != std::string::npos) {
        // Columns of the table or alias before the dot.
        std::string qualifier = prefix.substr(0, dot);
        const size_t inner = qualifier.rfind('.');
        if (inner != std::string::npos)
            qualifier = qualifier.substr(inner + 1);
        // Quotes are no part of prefix, so after a quoted name prefix starts with the dot and the
        // qualifier comes from the token before it.
        if (qualifier.empty() && before > 0 && all[before - 1].quoted)
            qualifier = all[before - 1].text; // "Order Details".
        const std::string folded = Text::FoldCase(qualifier);
        const Table* table = nullptr;
        // Aliases come first, so that a short name given in this statement hides a loaded table
        // called the same.
        if (auto a = aliases.find(folded); a != aliases.end())
            table = &mTables[a->second];
        else
            table = Find(folded);
        // With an unknown qualifier nothing is offered, rather than names that cannot follow the
        // dot.
        if (!table)
            return out;
        const std::string component = Text::FoldCase(prefix.substr(dot + 1));
        for (const std::string& column : table->columns)
            if (StartsWithFolded(Text::FoldCase(column), component))
                out.push_back(Quoted(column));
        return out;
    }

    const std::string typed = Text::FoldCase(prefix);
    const std::string previous = before > 0 ? all[before - 1].folded : std::string();
    // A quoted name that happens to read "from" is not the keyword, so it must not switch to the
    // list of tables.
    const bool afterQuoted = before > 0 && all[before - 1].quoted;
    std::set<std::string> seen;
    // The first group to offer a text decides its rank; later repeats are dropped. The comparison
    // is exact, so spellings that differ in case both stay.
    auto add = [&](const std::string& candidate) {
        if (seen.insert(candidate).second)
            out.push_back(candidate);
    };
    auto byName = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            const std::string fa = Text::FoldCase(a), fb = Text::FoldCase(b);
            // Names that fold alike are ordered by their exact bytes, so the order does not depend
            // on how they were loaded.
            return fa != fb ? fa < fb : a < b;
        });
        return names;
    };
    auto tables = [&](bool views) {
        std::vector<std::string> names;
        for (const Table& t : mTables)
            if ((views || !t.view) && StartsWithFolded(Text::FoldCase(t.name), typed))
                names.push_back(t.name);
        for (const std::string& n : byName(names))
            add(insertable(n));
    };
    // Here a table name has to follow, so nothing else is mixed in.
    if (!afterQuoted && TakesTable(previous)) {
        tables(true);
        return out;
    }

    // The statement's own tables, then all the others.
    std::vector<size_t> own;
    // A table is usually listed under both its name and its alias; its index is taken once.
    for (const auto& [name, index] : aliases)
        if (std::find(own.begin(), own.end(), index) == own.end())
            own.push_back(index);
    std::sort(own.begin(), own.end());
    // Called twice with opposite arguments, so the columns of tables the statement uses and those
    // of the others form two groups, each sorted by itself.
    auto columns = [&](bool ofOwn) {
        std::vector<std::string> names;
        for (size_t i = 0; i < mTables.size(); ++i) {
            const bool isOwn = std::find(own.begin(), own.end(), i) != own.end();
            if (isOwn != ofOwn)
                continue;
            for (const std::string& c : mTables[i].columns)
                if (StartsWithFolded(Text::FoldCase(c), typed))
                    names.push_back(c);
        }
        for (const std::string& n : byName(names))
            add(insertable(n));
    };
    auto keywords = [&] {
        // Inside quotes the word is a name, so neither keywords nor functions fit.
        if (inQuotes)
            return;
        std::vector<std::string> names;
        for (const std::string& k : mKeywords)
            if (StartsWithFolded(Text::FoldCase(k), typed))
                names.push_back(k);
        for (const std::string& n : byName(names))
            add(n);
    };
    auto functions = [&] {
        if (inQuotes)
            return;
        for (const std::string& f : Functions())
            if (StartsWithFolded(f, typed))
                add(f);
    };
    // An expression begins after words such as WHERE and after punctuation that does not close a
    // value. After "WHERE a =" columns lead; after "WHERE a = 5" the token before reads "0", the
    // value is complete and keywords such as AND lead. At the very start there is no token, so
    // keywords lead too.
    const bool expression =
        before > 0 &&
        (TakesExpression(previous) || (!all[before - 1].identifier && all[before - 1].text != ")" &&
                                       all[before - 1].text != "'" && all[before - 1].text != "0"));
    if (expression) {
        columns(true);
        functions();
        keywords();
        tables(true);
        // Columns of tables the statement does not name come last in both orders, as the least
        // likely match.
        columns(false);
    } else {
        keywords();
        columns(true);
        functions();
        tables(true);
        columns(false);
    }
    return out;
}
