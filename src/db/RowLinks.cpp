#include "db/RowLinks.h"

#include "db/ColumnFilter.h"
#include "db/GlobalHelpers.h"
#include "db/ValueText.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>

namespace RowLinks {

namespace {

// The schema's own name of a table a key names in any case; the name
// itself when there is no such table (the key then finds no rows).
std::string SchemaName(DatabaseController& db, const std::string& table) {
    // The table name is bound twice: once for the match without case, once for the sort, where an
    // exact spelling yields 1 and so comes before any other match.
    RecordSetPtr rs = db.SQLSelectBound("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                        "name = ? COLLATE NOCASE ORDER BY name = ? DESC LIMIT 1",
                                        {Variant(table), Variant(table)});
    return rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() : table;
}

// The primary key's columns of a table, in key order.
std::vector<std::string> PrimaryKey(DatabaseController& db, const std::string& table) {
    std::vector<std::string> columns;
    RecordSetPtr rs = db.SQLSelectBound(
        "SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", {Variant(table)});
    for (; rs && !rs->IsEOF(); rs->MoveNext())
        columns.push_back(rs->IdxField(1).StringValue());
    return columns;
}

// The keys of rows of (child, id, seq, parent, from, to), in that order:
// a key's rows follow each other.
std::vector<Link> ReadKeys(DatabaseController& db, const RecordSetPtr& rs) {
    std::vector<Link> links;
    std::string lastChild;
    int64_t lastId = -1;
    // Runs parallel to links, one entry each; it turns false as soon as one row of the key has a
    // NULL parent column.
    std::vector<bool> named;
    for (; rs && !rs->IsEOF(); rs->MoveNext()) {
        const std::string child = rs->IdxField(1).StringValue();
        const int64_t id = rs->IdxField(2).Int64Value();
        // Both child and id are compared because each table numbers its own keys from 0. Rows
        // (orders, 0), (orders, 0), (orders, 1) give two links, the first with two columns; a
        // following (visits, 1) still starts a third.
        if (links.empty() || child != lastChild || id != lastId) {
            links.push_back({child, {}, rs->IdxField(4).StringValue(), {}, {}});
            named.push_back(true);
            lastChild = child;
            lastId = id;
        }
        links.back().childColumns.push_back(rs->IdxField(5).StringValue());
        if (rs->IdxField(6).IsNull())
            named.back() = false;
        else
            links.back().parentColumns.push_back(rs->IdxField(6).StringValue());
    }
    // The spelling is settled first, since the primary key and collation lookups below use the
    // parent's name.
    for (size_t i = 0; i < links.size(); ++i) {
        links[i].parent = SchemaName(db, links[i].parent);
        // A key that names no columns refers to the parent's primary key.
        if (!named[i])
            links[i].parentColumns = PrimaryKey(db, links[i].parent);
        Link& link = links[i];
        std::vector<std::string> collations(link.childColumns.size());
        bool differ = false;
        // The two lists can differ in length, for instance when the parent has no primary key, so
        // the walk stops at the shorter one.
        for (size_t c = 0; c < link.childColumns.size() && c < link.parentColumns.size(); ++c) {
            const std::optional<std::string> parent =
                db.ColumnCollation(link.parent, link.parentColumns[c]);
            const std::optional<std::string> child =
                db.ColumnCollation(link.child, link.childColumns[c]);
            // A pair counts as different only when both collations are known; otherwise its entry
            // stays empty.
            if (parent && child && !Text::EqualsIgnoreCase(*parent, *child)) {
                collations[c] = *parent;
                differ = true;
            }
        }
        if (differ)
            link.collations = std::move(collations);
    }
    return links;
}

// Doubles each single quote inside the text, so O'Brien becomes 'O''Brien' and the literal does
// not end early.
std::string QuotedText(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

// The conditions and parameters of the target's filters, as the page's
// load has them.
std::string WhereOf(const Target& target, std::vector<Variant>& params) {
    std::string where;
    for (const auto& [column, expression] : target.filters) {
        const ColumnFilter::Condition c = ColumnFilter::Parse(expression, column);
        // A filter that parses to no condition adds neither SQL nor parameters, which keeps the
        // placeholders and params in step. If none yields a condition, the result is empty and the
        // query covers the whole table.
        if (c.sql.empty())
            continue;
        where += (where.empty() ? " WHERE " : " AND ") + c.sql;
        params.insert(params.end(), c.params.begin(), c.params.end());
    }
    return where;
}

// INT is tested before the text names, as SQLite's affinity rules do: VARCHAR(20) counts as text,
// but a declared type of POINTTEXT does not, because it contains INT.
bool HasTextAffinity(const std::string& declared) {
    const std::string type = Text::Uppercase(declared);
    if (type.find("INT") != std::string::npos)
        return false;
    return type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
           type.find("TEXT") != std::string::npos;
}

} // namespace

std::vector<Link> KeysOf(DatabaseController& db, const std::string& table) {
    // The table's own name is selected as a constant to give the six columns ReadKeys expects, and
    // the sort keeps the rows of one key together. The quoted names are SQL keywords.
    return ReadKeys(db, db.SQLSelectBound("SELECT ?, id, seq, \"table\", \"from\", \"to\" FROM "
                                          "pragma_foreign_key_list(?) ORDER BY id, seq",
                                          {Variant(table), Variant(table)}));
}

std::vector<Link> KeysReferencing(DatabaseController& db, const std::string& table) {
    // SQLite matches a key's parent name to a table without regard to the
    // case of ASCII letters, as NOCASE compares.
    std::vector<Link> links = ReadKeys(
        db, db.SQLSelectBound(
                "SELECT m.name, f.id, f.seq, f.\"table\", f.\"from\", f.\"to\" FROM sqlite_master "
                "AS m JOIN pragma_foreign_key_list(m.name) AS f WHERE m.type = 'table' AND "
                "f.\"table\" = ? COLLATE NOCASE ORDER BY m.name, f.id, f.seq",
                {Variant(table)}));
    return links;
}

std::vector<Link> KeysWithColumn(const std::vector<Link>& keys, const std::string& column) {
    std::vector<Link> found;
    for (const Link& link : keys)
        for (const std::string& c : link.childColumns)
            if (Text::EqualsIgnoreCase(c, column)) {
                found.push_back(link);
                // Stops at the first match, so a link is added at most once.
                break;
            }
    return found;
}

std::optional<std::string> FilterFor(const Variant& value) {
    switch (value.GetType()) {
    case Variant::Type::Nil:
    case Variant::Type::Data:
        return std::nullopt;
    case Variant::Type::Int32:
    case Variant::Type::Int64:
        return "=" + std::to_string(value.Int64Value());
    case Variant::Type::Single:
    case Variant::Type::Double: {
        std::string digits;
        ValueText::ExactRealText(value.DoubleValue(), digits);
        return "=" + digits;
    }
    // Text 42 becomes ='42' while the integer becomes =42, so the two stay distinct.
    default:
        // A text between quotes is bound as text, even one that reads as a
        // number.
        return "=" + QuotedText(value.StringValue());
    }
}

std::optional<Target> TargetOf(const std::string& table, const std::vector<std::string>& columns,
                               const std::vector<Variant>& values, std::string& why) {
    // An empty column list would make a target without filters, which matches every row.
    if (columns.empty() || columns.size() != values.size()) {
        why = "the key's columns in " + table + " are not known";
        return std::nullopt;
    }
    Target target{table, {}};
    for (size_t i = 0; i < columns.size(); ++i) {
        // FilterFor returns none for NULL and BLOB alike; testing NULL first leaves BLOB as the
        // only meaning of its failure below.
        if (values[i].IsNil()) {
            why = "the key is NULL: it references no row";
            return std::nullopt;
        }
        std::optional<std::string> filter = FilterFor(values[i]);
        if (!filter) {
            why = "a BLOB key cannot be followed";
            return std::nullopt;
        }
        target.filters.emplace_back(columns[i], *filter);
    }
    return target;
}

std::optional<Target> ParentTarget(const Link& link, const std::vector<Variant>& childValues,
                                   std::string& why) {
    // A key that names no columns takes the parent's whole primary key, so one child column
    // against a two-column primary key ends here.
    if (link.parentColumns.size() != link.childColumns.size()) {
        why = "the key's columns in " + link.parent + " are not known";
        return std::nullopt;
    }
    return TargetOf(link.parent, link.parentColumns, childValues, why);
}

std::optional<Target> ChildTarget(const Link& link, const std::vector<Variant>& parentValues,
                                  std::string& why) {
    // TargetOf sees only the child's columns and the values, so a mismatch with the parent's
    // columns has to be caught here.
    if (link.parentColumns.size() != link.childColumns.size()) {
        why = "the key's columns in " + link.parent + " are not known";
        return std::nullopt;
    }
    std::optional<Target> target = TargetOf(link.child, link.childColumns, parentValues, why);
    // A text compares under the parent column's collation; only a plain
    // name goes into the filter.
    for (size_t i = 0; target && i < link.collations.size() && i < target->filters.size(); ++i) {
        const std::string& collation = link.collations[i];
        // The name is appended to the expression unquoted, hence the limit to letters, digits and
        // underscores. The cast matters because isalnum is undefined for negative char values.
        const bool plain =
            !collation.empty() && std::all_of(collation.begin(), collation.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
            });
        // Collations affect text comparison only, so numbers keep their filter as it is. The index
        // into parentValues is in range because TargetOf succeeds only with one value per column.
        if (plain && parentValues[i].GetType() == Variant::Type::String)
            target->filters[i].second += " COLLATE " + collation;
    }
    return target;
}

std::optional<int64_t> Count(DatabaseController& db, const Target& target) {
    std::vector<Variant> params;
    const std::string where = WhereOf(target, params);
    RecordSetPtr rs = db.SQLSelectBound(
        "SELECT count(*) FROM " + GlobalHelpers::BracketIdentifier(target.table) + where, params);
    // count(*) gives a row even when nothing matches, so zero matches return 0 and stay distinct
    // from a failed query.
    if (!rs || rs->IsEOF() || db.Error())
        return std::nullopt;
    return rs->IdxField(1).Int64Value();
}

std::optional<std::string> RowLabel(DatabaseController& db, const Target& target) {
    std::string column;
    RecordSetPtr rs = db.SQLSelectBound("SELECT name, type FROM pragma_table_info(?) ORDER BY cid",
                                        {Variant(target.table)});
    // Columns come in declared order, and the loop ends once one is chosen.
    for (; rs && !rs->IsEOF() && column.empty(); rs->MoveNext()) {
        const std::string name = rs->IdxField(1).StringValue();
        bool filtered = false;
        for (const auto& f : target.filters)
            filtered = filtered || Text::EqualsIgnoreCase(f.first, name);
        if (!filtered && HasTextAffinity(rs->IdxField(2).StringValue()))
            column = name;
    }
    if (column.empty())
        return std::nullopt;
    std::vector<Variant> params;
    const std::string where = WhereOf(target, params);
    // Without an ORDER BY, SQLite decides which row comes first when several match.
    rs = db.SQLSelectBound("SELECT " + GlobalHelpers::BracketIdentifier(column) + " FROM " +
                               GlobalHelpers::BracketIdentifier(target.table) + where + " LIMIT 1",
                           params);
    if (!rs || rs->IsEOF())
        return std::nullopt;
    return rs->IdxField(1).StringValue();
}

std::string MissingRowText(const Target& target) {
    std::string text = "no row in " + target.table + " with ";
    for (size_t i = 0; i < target.filters.size(); ++i) {
        const auto& [column, expression] = target.filters[i];
        // Drops the leading = of the expression, so =42 on id reads "id = 42". The expression must
        // not be empty, as substr(1) would then throw.
        text += (i ? " and " : "") + column + " = " + expression.substr(1);
    }
    return text;
}

// Joins the columns with commas, as in "orders (region, number)"; an empty list gives "orders ()".
std::string Describe(const std::string& table, const std::vector<std::string>& columns) {
    std::string text = table + " (";
    for (size_t i = 0; i < columns.size(); ++i)
        text += (i ? ", " : "") + columns[i];
    return text + ")";
}

} // namespace RowLinks
