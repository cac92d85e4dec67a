// The session extension's API is declared by sqlite3.h only under this
// macro; the library the program links is built with it (Debian's is).
#define SQLITE_ENABLE_SESSION 1
#include "db/DatabaseCompare.h"

#include "db/DataExport.h"
#include "db/TableRebuild.h"
#include "platform/Hex.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/Yield.h"
#include "sql/SqlQuote.h"
#include "sql/SqlScript.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

namespace DatabaseCompare {
namespace {

using Sql::Quote;

// Folds only the ASCII letters A to Z, as SQLite does for names; a letter such as É keeps its
// bytes. The maps and sets of names in this code are keyed by this form, so a lookup has to pass
// its name through here as well.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// A prepared statement of the comparison's connection.
class Stmt {
public:
    // SQL that cannot be prepared leaves mS null: Ok is then false and Step answers SQLITE_ERROR.
    // Message reads the connection's latest error, not one kept by the statement, so it has to be
    // read before further work on that connection replaces it.
    Stmt(sqlite3* db, const std::string& sql) : mDB(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &mS, nullptr) != SQLITE_OK)
            mS = nullptr;
    }
    ~Stmt() { sqlite3_finalize(mS); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool Ok() const { return mS != nullptr; }
    // Parameters count from 1, while the result columns read by Text, Int and Value count from 0.
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the text may go away after the call.
    void Bind(int i, const std::string& text) {
        sqlite3_bind_text(mS, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    void Bind(int i, const Variant& v) { BindValue(mS, i, v); }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return mS ? sqlite3_step(mS) : SQLITE_ERROR; }
    void Reset() { sqlite3_reset(mS); }
    // NULL and the empty text both come back as an empty string; IsNull tells them apart. The
    // length is taken from SQLite, so a text holding a zero byte is not cut short there.
    std::string Text(int i) const {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(mS, i));
        return t ? std::string(t, size_t(sqlite3_column_bytes(mS, i))) : std::string();
    }
    bool IsNull(int i) const { return sqlite3_column_type(mS, i) == SQLITE_NULL; }
    int64_t Int(int i) const { return sqlite3_column_int64(mS, i); }
    Variant Value(int i) const { return FromValue(sqlite3_column_value(mS, i)); }
    std::string Message() const { return sqlite3_errmsg(mDB); }

    // Copies the value into a Variant of the same storage class, so the result outlives the
    // statement or changeset that owns v. A null pointer and SQL NULL both become an empty
    // Variant.
    static Variant FromValue(sqlite3_value* v) {
        if (!v)
            return Variant();
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return Variant(int64_t(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return Variant(sqlite3_value_double(v));
        case SQLITE_TEXT: {
            // The text is asked for before its length: the first call may convert the value to
            // UTF-8, and the byte count has to be that of the converted text.
            auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
            return Variant(std::string(t, size_t(sqlite3_value_bytes(v))));
        }
        case SQLITE_BLOB: {
            // SQLite gives a null pointer for a BLOB of no bytes, which std::string must not be
            // built from. The result is still a Data value, so an empty BLOB does not turn into
            // NULL.
            auto* b = static_cast<const char*>(sqlite3_value_blob(v));
            return Variant::FromData(std::string(b ? b : "", size_t(sqlite3_value_bytes(v))));
        }
        default:
            return Variant();
        }
    }
    // The reverse of FromValue: it keeps integer, real, text and BLOB apart, so that a key read
    // from a changeset finds its row again. A Variant of another type is bound as NULL.
    static void BindValue(sqlite3_stmt* s, int i, const Variant& v) {
        switch (v.GetType()) {
        case Variant::Type::Int32:
        case Variant::Type::Int64:
            sqlite3_bind_int64(s, i, v.Int64Value());
            break;
        case Variant::Type::Double:
            sqlite3_bind_double(s, i, v.DoubleValue());
            break;
        case Variant::Type::String: {
            std::string t = v.StringValue();
            sqlite3_bind_text(s, i, t.data(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case Variant::Type::Data: {
            const std::string& b = v.DataValue();
            sqlite3_bind_blob(s, i, b.data(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            sqlite3_bind_null(s, i);
        }
    }

private:
    sqlite3* mDB;
    sqlite3_stmt* mS = nullptr;
};

// Exactly the same value: the same storage class and the same bytes.
bool Same(const Variant& a, const Variant& b) {
    // Int32 and Int64 share one kind, since SQLite has a single integer class and the width says
    // nothing about the stored value. A Double has its own kind, so 1 and 1.0 are not the same
    // here, although they are equal as numbers.
    auto kind = [](const Variant& v) {
        return v.IsInteger() ? 1 : v.GetType() == Variant::Type::Double ? 2 : int(v.GetType());
    };
    if (kind(a) != kind(b))
        return false;
    switch (a.GetType()) {
    case Variant::Type::Nil:
        return true;
    case Variant::Type::Int32:
    case Variant::Type::Int64:
        return a.Int64Value() == b.Int64Value();
    case Variant::Type::Double: {
        // By the bytes: -0.0 and 0.0 are equal numbers but differ.
        const double x = a.DoubleValue(), y = b.DoubleValue();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case Variant::Type::Data:
        return a.DataValue() == b.DataValue();
    default:
        return a.StringValue() == b.StringValue();
    }
}

// The SQL function exact_differs(a, b): 1 when the two values differ in
// storage class or in their bytes (a real by its eight bytes, so -0.0 is
// not 0.0), else 0. SQL's own IS calls 1 and 1.0, -0.0 and 0.0, and texts
// equal under a collation the same.
void ExactDiffers(sqlite3_context* context, int, sqlite3_value** v) {
    // Values of two storage classes differ without a look at their content, so 1 and 1.0 give 1.
    // Two NULLs reach the default case and give 0, never NULL, which lets callers join the results
    // with OR in a WHERE clause.
    const int type = sqlite3_value_type(v[0]);
    bool differs = type != sqlite3_value_type(v[1]);
    if (!differs) {
        switch (type) {
        case SQLITE_INTEGER:
            differs = sqlite3_value_int64(v[0]) != sqlite3_value_int64(v[1]);
            break;
        case SQLITE_FLOAT: {
            const double x = sqlite3_value_double(v[0]), y = sqlite3_value_double(v[1]);
            differs = std::memcmp(&x, &y, sizeof x) != 0;
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* x = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v[0]))
                                                : sqlite3_value_blob(v[0]);
            const int nx = sqlite3_value_bytes(v[0]);
            const void* y = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v[1]))
                                                : sqlite3_value_blob(v[1]);
            const int ny = sqlite3_value_bytes(v[1]);
            // Lengths are compared first: 'a' and 'a ' have 1 and 2 bytes and differ even where
            // RTRIM calls them equal. The test nx > 0 keeps memcmp away from the null pointers
            // that empty BLOBs give.
            differs = nx != ny || (nx > 0 && std::memcmp(x, y, size_t(nx)) != 0);
            break;
        }
        default:
            break;
        }
    }
    sqlite3_result_int(context, differs ? 1 : 0);
}

// The SQL function exact_bytes(v): a BLOB of the value's storage class and
// bytes, equal for two values only when exact_differs calls them the same;
// a compound SELECT that compares rows compares these exactly.
void ExactBytes(sqlite3_context* context, int, sqlite3_value** v) {
    const int type = sqlite3_value_type(v[0]);
    // The storage class comes first, as one byte, and the content follows. The integer 1 and the
    // real 1.0 both give nine bytes but begin with different ones, and the text 'a' and the BLOB
    // X'61' differ in the first byte alone. NULL gives that one byte and nothing else, so the
    // result itself is never NULL.
    std::string out(1, char(type));
    switch (type) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(v[0]);
        out.append(reinterpret_cast<const char*>(&i), sizeof i);
        break;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v[0]);
        out.append(reinterpret_cast<const char*>(&d), sizeof d);
        break;
    }
    case SQLITE_TEXT:
        out.append(reinterpret_cast<const char*>(sqlite3_value_text(v[0])),
                   size_t(sqlite3_value_bytes(v[0])));
        break;
    case SQLITE_BLOB: {
        const int n = sqlite3_value_bytes(v[0]);
        if (n > 0)
            out.append(static_cast<const char*>(sqlite3_value_blob(v[0])), size_t(n));
        break;
    }
    default:
        break;
    }
    sqlite3_result_blob(context, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// SQLite's order of values: NULL, numbers, texts (bytes), BLOBs.
int Order(const Variant& a, const Variant& b) {
    // Int32, Int64 and Double share a rank because SQLite sorts integers and reals together by
    // their numeric value; between different ranks the rank alone decides.
    auto rank = [](const Variant& v) {
        switch (v.GetType()) {
        case Variant::Type::Nil:
            return 0;
        case Variant::Type::Int32:
        case Variant::Type::Int64:
        case Variant::Type::Double:
            return 1;
        case Variant::Type::Data:
            return 3;
        default:
            return 2;
        }
    };
    int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1) {
        // Two integers are compared as integers, since a double cannot hold each of them:
        // 9007199254740993 and 9007199254740992 become the same double. Only a pair with a real in
        // it is compared as doubles.
        if (a.IsInteger() && b.IsInteger())
            return a.Int64Value() < b.Int64Value() ? -1 : a.Int64Value() > b.Int64Value();
        double x = a.DoubleValue(), y = b.DoubleValue();
        return x < y ? -1 : x > y;
    }
    if (ra == 2)
        return a.StringValue().compare(b.StringValue());
    if (ra == 3)
        return a.DataValue().compare(b.DataValue());
    return 0;
}

struct ColumnInfo {
    std::string Name, Type;
    // The column's place in the primary key, counted from 1; 0 means that it is not part of the
    // key.
    int Pk = 0;
    // Generated columns stay in the list because their names can hide the rowid, but they are left
    // out of the values compared and written: SQLite computes them and refuses an INSERT that
    // names them.
    bool Generated = false;
};

struct ObjectInfo {
    // As in sqlite_schema: Table is the table that an index or trigger belongs to, while for a
    // table or a view it is the object's own name.
    std::string Type, Name, Table, SQL;
};

struct TableInfo {
    std::vector<ColumnInfo> Columns; // every column, generated ones too
    bool WithoutRowid = false;
    bool Virtual = false;
    // Gives the key in the order of its declaration, not that of the columns. For columns a, b
    // with PRIMARY KEY (b, a), b has Pk 1 and a has Pk 2, so the result is b, a. It is empty when
    // no key is declared.
    std::vector<std::string> Key() const {
        std::vector<const ColumnInfo*> pk;
        for (const auto& c : Columns)
            if (c.Pk > 0)
                pk.push_back(&c);
        std::sort(pk.begin(), pk.end(), [](auto* a, auto* b) { return a->Pk < b->Pk; });
        std::vector<std::string> out;
        for (auto* c : pk)
            out.push_back(c->Name);
        return out;
    }
    // The pointer leads into Columns, so it is good only while this TableInfo lives and its list
    // does not change. Null means that there is no such column.
    const ColumnInfo* Column(const std::string& name) const {
        for (const auto& c : Columns)
            if (Lower(c.Name) == Lower(name))
                return &c;
        return nullptr;
    }
    bool HasGenerated() const {
        return std::any_of(Columns.begin(), Columns.end(), [](auto& c) { return c.Generated; });
    }
};

// The comparison's connection: this file read-only, the other attached as
// "aux" (read-only too: an attachment takes its connection's open flags).
struct Connection {
    SQLiteDatabase db;
    std::string error;
    // Must succeed before any other method is used: the comparison's queries name the schema aux
    // and the two functions registered here. On failure the reason is left in error, and the
    // caller copies it into its own result.
    bool Open(const FolderItem& here, const FolderItem& there) {
        db.DatabaseFile = here;
        if (!db.ConnectReadOnly()) {
            error = "This database cannot be read: " + db.ErrorMessage();
            return false;
        }
        if (!there.Exists()) {
            error = "The other database file does not exist";
            return false;
        }
        // The path is bound as a parameter, so a quote in a file name needs no escaping.
        Stmt attach(db.Handle(), "ATTACH ?1 AS aux");
        attach.Bind(1, there.NativePath());
        if (attach.Step() != SQLITE_DONE) {
            error = "The other database cannot be opened: " + attach.Message();
            return false;
        }
        // ATTACH can succeed on a file that is no database, since SQLite reads the content only
        // when it is needed. Counting the schema's rows forces that read, so such a file is
        // reported here and not in the middle of the comparison.
        Stmt probe(db.Handle(), "SELECT count(*) FROM aux.sqlite_schema");
        if (!probe.Ok() || probe.Step() != SQLITE_ROW) {
            error = "The other file is not a database: " + std::string(sqlite3_errmsg(db.Handle()));
            return false;
        }
        const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
        if (sqlite3_create_function(H(), "exact_differs", 2, flags, nullptr, ExactDiffers, nullptr,
                                    nullptr) != SQLITE_OK ||
            sqlite3_create_function(H(), "exact_bytes", 1, flags, nullptr, ExactBytes, nullptr,
                                    nullptr) != SQLITE_OK) {
            error = "The comparison cannot be made: " + std::string(sqlite3_errmsg(H()));
            return false;
        }
        return true;
    }
    sqlite3* H() { return db.Handle(); }

    // The tables a virtual table keeps its data in (an FTS5 table's
    // _content, _data, ...): they belong to it and are never compared or
    // written apart from it.
    std::set<std::string> ShadowTables(const char* schema) {
        std::set<std::string> out;
        // The schema's name is a plain value here and can be bound. The names are folded because
        // Objects looks up both an object's own name and its table's in this set.
        Stmt s(H(), "SELECT name FROM pragma_table_list WHERE schema = ?1 AND type = 'shadow'");
        s.Bind(1, std::string(schema));
        while (s.Step() == SQLITE_ROW)
            out.insert(Lower(s.Text(0)));
        return out;
    }

    std::vector<ObjectInfo> Objects(const char* schema) {
        std::vector<ObjectInfo> out;
        const std::set<std::string> shadows = ShadowTables(schema);
        // Automatic indexes of UNIQUE and PRIMARY KEY have no SQL and are left out: they come with
        // their table. Names beginning with sqlite_ are SQLite's own, such as sqlite_sequence; the
        // underscore is escaped because LIKE would take it for any character. The schema is joined
        // into the text, as an identifier cannot be bound, so callers pass a fixed name.
        Stmt s(H(), std::string("SELECT type, name, tbl_name, sql FROM ") + schema +
                        ".sqlite_schema WHERE type IN ('table', 'view', 'index', 'trigger') "
                        "AND sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        while (s.Step() == SQLITE_ROW)
            if (!shadows.count(Lower(s.Text(1))) && !shadows.count(Lower(s.Text(2))))
                out.push_back({s.Text(0), s.Text(1), s.Text(2), s.Text(3)});
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) {
            return std::tie(a.Type, a.Name) < std::tie(b.Type, b.Name);
        });
        return out;
    }

    // A virtual table is returned with Virtual set and no columns, so callers test that flag
    // before they rely on the list. For other tables table_xinfo is read and not table_info,
    // because the latter leaves generated columns out.
    TableInfo Table(const char* schema, const std::string& name, const std::string& sql) {
        TableInfo t;
        t.Virtual = Lower(sql).rfind("create virtual", 0) == 0;
        if (t.Virtual)
            return t;
        Stmt s(H(), "SELECT name, type, pk, hidden FROM pragma_table_xinfo(?1, ?2) ORDER BY cid");
        s.Bind(1, name);
        s.Bind(2, std::string(schema));
        while (s.Step() == SQLITE_ROW)
            t.Columns.push_back({s.Text(0), s.Text(1), int(s.Int(2)), s.Int(3) != 0});
        Stmt w(H(), "SELECT wr FROM pragma_table_list(?1, ?2)");
        w.Bind(1, name);
        w.Bind(2, std::string(schema));
        t.WithoutRowid = w.Step() == SQLITE_ROW && w.Int(0) != 0;
        return t;
    }
};

// A column whose stored values IS (under its collation) can call equal
// while they differ: one without affinity keeps 1 and 1.0, and -0.0 and
// 0.0, apart, and a collation other than BINARY calls 'a' and 'A' (NOCASE)
// or 'a' and 'a ' (RTRIM) equal. A key column too: rows are matched by
// their key under its collation, so keys that differ only so match.
bool ComparedLoosely(sqlite3* db, const std::string& table, const std::string& column) {
    // Only the schema main is asked. The answer true just costs a further exact comparison,
    // whereas a wrong false would hide a difference; that is why a column whose metadata cannot be
    // read counts as loosely compared.
    const char* type = nullptr;
    const char* coll = nullptr;
    if (sqlite3_table_column_metadata(db, "main", table.c_str(), column.c_str(), &type, &coll,
                                      nullptr, nullptr, nullptr) != SQLITE_OK)
        return true;
    if (coll && Lower(coll) != "binary")
        return true;
    std::string t = Lower(type ? type : "");
    // The tests follow the order of SQLite's affinity rules, in which "int" comes first: a type
    // such as "FLOATING POINT" contains it and has INTEGER affinity. Such a column stores 1.0 as
    // the integer 1, and one with TEXT affinity stores numbers as text, so neither keeps 1 and 1.0
    // apart.
    if (t.find("int") != std::string::npos)
        return false;
    if (t.find("char") != std::string::npos || t.find("clob") != std::string::npos ||
        t.find("text") != std::string::npos)
        return false;
    if (t.empty() || t.find("blob") != std::string::npos || t == "any")
        return true;
    // REAL and NUMERIC affinity store 1 and 1.0 alike, and -0.0 as 0.
    return false;
}

// Whether two definitions of a table are the same to SQLite: read by
// TableDefinition, so that quoting and layout do not count (a column added
// as "phone" TEXT is the column phone TEXT), and with names and collations
// compared without regard to ASCII case, as SQLite compares them. Types,
// defaults and expressions count as written.
bool SameDefinition(TableDefinition a, TableDefinition b) {
    // Rewrites one definition into a common form, which is why both parameters are taken by value.
    // With names folded and both set to the same writing style, the two can be compared through
    // the SQL they produce.
    auto fold = [](TableDefinition& d) {
        auto keys = [](ForeignKeyDef& k) {
            k.ConstraintName = Lower(k.ConstraintName);
            k.ParentTable = Lower(k.ParentTable);
            for (auto& c : k.Columns)
                c = Lower(c);
            for (auto& c : k.ParentColumns)
                c = Lower(c);
        };
        d.Name = Lower(d.Name);
        d.Writing = TableDefinition::Style::Quoted;
        for (auto& c : d.Columns) {
            c.Name = Lower(c.Name);
            c.Origin = c.Name;
            c.Collate = Lower(c.Collate);
            c.PrimaryKeyName = Lower(c.PrimaryKeyName);
            for (auto& check : c.Checks)
                check.ConstraintName = Lower(check.ConstraintName);
            if (c.References)
                keys(*c.References);
        }
        for (auto& t : d.Constraints) {
            t.ConstraintName = Lower(t.ConstraintName);
            for (auto& c : t.Columns) {
                c.Name = Lower(c.Name);
                c.Collate = Lower(c.Collate);
            }
            keys(t.ForeignKey);
        }
    };
    fold(a);
    fold(b);
    return a.WithoutRowid == b.WithoutRowid && a.Strict == b.Strict &&
           a.CreateSQL() == b.CreateSQL();
}

bool SameTableSQL(const std::string& a, const std::string& b) {
    // A text that cannot be parsed makes the answer false, so a table that TableDefinition does
    // not read is reported as changed when its SQL differs, not passed over.
    std::string error;
    auto x = TableDefinition::Parse(a, error);
    auto y = x ? TableDefinition::Parse(b, error) : std::nullopt;
    return x && y && SameDefinition(*x, *y);
}

class Comparer {
public:
    Comparer(Connection& c, Comparison& out, const Progress& progress)
        : mC(c), mOut(out), mProgress(progress) {}

    // Compares the schema first, then each table name found on either side. False means that the
    // run was cancelled or that a table failed; the tables finished before that stay in
    // mOut.Tables. The maps hold pointers into here and there, so those lists must not change
    // while the loop runs.
    bool Run() {
        auto here = mC.Objects("main");
        auto there = mC.Objects("aux");
        CompareSchema(here, there);
        std::map<std::string, const ObjectInfo*> tablesHere, tablesThere;
        for (auto& o : here)
            if (o.Type == "table")
                tablesHere[Lower(o.Name)] = &o;
        for (auto& o : there)
            if (o.Type == "table")
                tablesThere[Lower(o.Name)] = &o;
        // The union of both sides in sorted order, by folded name: Users here and users there are
        // one entry and are compared with each other.
        std::set<std::string> names;
        for (auto& [k, v] : tablesHere)
            names.insert(k);
        for (auto& [k, v] : tablesThere)
            names.insert(k);
        int64_t done = 0;
        for (const std::string& key : names) {
            if (!Ask(done, int64_t(names.size())))
                return false;
            auto h = tablesHere.find(key), t = tablesThere.find(key);
            TableDifference d;
            if (h == tablesHere.end()) {
                if (!OneSide(*t->second, "aux", Method::OnlyThere, d))
                    return false;
            } else if (t == tablesThere.end()) {
                if (!OneSide(*h->second, "main", Method::OnlyHere, d))
                    return false;
            } else if (!Both(*h->second, *t->second, d)) {
                return false;
            }
            mOut.Tables.push_back(std::move(d));
            ++done;
        }
        return Ask(done, int64_t(names.size()));
    }

private:
    // Asks the callback whether to go on; an empty callback means yes. A refusal is recorded as
    // Cancelled, which sets it apart from an error. Row loops call it with 0, 0 just to keep the
    // program responsive, so a callback must not divide by the total.
    bool Ask(int64_t done, int64_t total) {
        Cooperative::YieldPoint();
        if (mProgress && !mProgress(done, total)) {
            mOut.Cancelled = true;
            return false;
        }
        return true;
    }
    // Always answers false, so that callers can return it directly. After a cancellation no error
    // is set: stopping was the user's wish and needs no message.
    bool Fail(const std::string& table, const std::string& why) {
        if (mOut.Cancelled)
            return false;
        mOut.Error = "The table \"" + table + "\" cannot be compared: " + why;
        return false;
    }

    void CompareSchema(const std::vector<ObjectInfo>& here, const std::vector<ObjectInfo>& there) {
        // The type is part of the key, so that an object is compared only with one of its own
        // kind: a view that became a table is one object gone and another added.
        std::map<std::pair<std::string, std::string>, const ObjectInfo*> h, t;
        for (auto& o : here)
            h[{o.Type, Lower(o.Name)}] = &o;
        for (auto& o : there)
            t[{o.Type, Lower(o.Name)}] = &o;
        for (auto& [k, o] : h) {
            auto it = t.find(k);
            if (it == t.end()) {
                // The SQL texts are compared first because that is cheap; only tables whose texts
                // differ are parsed, to pass over changes of quoting and layout. Indexes, views
                // and triggers count as changed at any difference in their text.
                mOut.Schema.push_back({o->Type, o->Name, o->Table, Side::OnlyHere, o->SQL, ""});
            } else if (it->second->SQL != o->SQL &&
                       !(o->Type == "table" && SameTableSQL(o->SQL, it->second->SQL))) {
                SchemaDifference d{o->Type,       it->second->Name, o->Table,
                                   Side::Changed, o->SQL,           it->second->SQL};
                // Counts the bytes that the texts share at the start and at the end, so that the
                // part between them can be shown. For "CREATE TABLE t(a)" and "CREATE TABLE
                // t(a,b)" Prefix is 16 and Suffix 1, which leaves nothing here and ",b" there.
                // Adding Prefix in the second loop keeps the two from overlapping: "aa" and "aaa"
                // give 2 and 0.
                const std::string &a = d.SQLHere, &b = d.SQLThere;
                while (d.Prefix < a.size() && d.Prefix < b.size() && a[d.Prefix] == b[d.Prefix])
                    ++d.Prefix;
                while (d.Suffix + d.Prefix < a.size() && d.Suffix + d.Prefix < b.size() &&
                       a[a.size() - 1 - d.Suffix] == b[b.size() - 1 - d.Suffix])
                    ++d.Suffix;
                if (o->Type == "table")
                    CompareColumns(*o, *it->second, d);
                mOut.Schema.push_back(std::move(d));
            }
        }
        for (auto& [k, o] : t)
            if (!h.count(k))
                mOut.Schema.push_back({o->Type, o->Name, o->Table, Side::OnlyThere, "", o->SQL});
    }

    void CompareColumns(const ObjectInfo& here, const ObjectInfo& there, SchemaDifference& d) {
        // The lists say what turns this file's table into the other's: a column found only there
        // is added, one found only here is dropped. A renamed column therefore appears in both
        // lists. Types are compared as written, so INT and int count as retyped.
        TableInfo a = mC.Table("main", here.Name, here.SQL);
        TableInfo b = mC.Table("aux", there.Name, there.SQL);
        for (auto& c : b.Columns) {
            const ColumnInfo* was = a.Column(c.Name);
            if (!was)
                d.ColumnsAdded.push_back(c.Name);
            else if (was->Type != c.Type)
                d.ColumnsRetyped.push_back(c.Name);
        }
        for (auto& c : a.Columns)
            if (!b.Column(c.Name))
                d.ColumnsDropped.push_back(c.Name);
    }

    // A table on one side only: every row is only on that side, and is
    // listed (by the key, else the rowid, else in the file's order).
    bool OneSide(const ObjectInfo& o, const char* schema, Method how, TableDifference& d) {
        d.Name = o.Name;
        d.How = how;
        TableInfo t = mC.Table(schema, o.Name, o.SQL);
        for (auto& c : t.Columns)
            if (!c.Generated) {
                // Columns and MissingHere grow together and are read by the same index. With a
                // table found only there, every column counts as missing here.
                d.Columns.push_back(c.Name);
                d.MissingHere.push_back(how == Method::OnlyThere);
            }
        if (t.Virtual) {
            d.Note = "a virtual table: its rows are not compared";
            return true;
        }
        const bool here = how == Method::OnlyHere;
        std::string keys;
        d.KeyColumns = t.Key();
        // Without a primary key the rowid tells rows apart. A column may bear one of its names and
        // hide it, so the first of the three that no column uses is taken. When all are taken,
        // RowidName stays empty and the rows are listed without a key.
        if (d.KeyColumns.empty() && !t.WithoutRowid)
            for (const char* r : {"rowid", "_rowid_", "oid"})
                if (!t.Column(r)) {
                    d.RowidName = r;
                    break;
                }
        for (auto& k : d.KeyColumns)
            keys += Quote(k) + ", ";
        if (!d.RowidName.empty())
            keys = d.RowidName + ", ";
        // Tells Collect how many leading result columns are the key: 1 for the rowid, else the
        // number of key columns, which can be 0. Key columns are selected twice, once as the key
        // and once among the row's values.
        const size_t keyCount = d.RowidName.empty() ? d.KeyColumns.size() : 1;
        std::string cols;
        for (size_t i = 0; i < d.Columns.size(); ++i)
            cols += (i ? ", " : "") + Quote(d.Columns[i]);
        if (cols.empty())
            return true;
        Stmt s(mC.H(), "SELECT " + keys + cols + " FROM " + schema + "." + Quote(o.Name));
        return Collect(d, s, here ? Side::OnlyHere : Side::OnlyThere, keyCount, here, !here,
                       here ? d.OnlyHere : d.OnlyThere);
    }

    // Chooses how the rows of a table in both files are matched: by whole rows when the keys do
    // not agree, by the declared key when they do, and by the rowid when neither side declares
    // one.
    bool Both(const ObjectInfo& ho, const ObjectInfo& to, TableDifference& d) {
        d.Name = to.Name;
        TableInfo a = mC.Table("main", ho.Name, ho.SQL);
        TableInfo b = mC.Table("aux", to.Name, to.SQL);
        if (a.Virtual || b.Virtual) {
            d.How = Method::NotCompared;
            d.Note = "a virtual table: its rows are not compared";
            return true;
        }
        // The other file's columns lead, since the script is to make this file like it. A column
        // that only this file has is not listed; the schema comparison reports it. MissingHere
        // marks those that this file lacks.
        for (auto& c : b.Columns)
            if (!c.Generated) {
                d.Columns.push_back(c.Name);
                d.MissingHere.push_back(a.Column(c.Name) == nullptr);
            }
        std::vector<std::string> ka = a.Key(), kb = b.Key();
        // The keys agree only with the same columns in the same order: PRIMARY KEY (a, b) against
        // (b, a) goes to whole rows. Names are compared without regard to case.
        bool sameKey = ka.size() == kb.size() && a.WithoutRowid == b.WithoutRowid;
        for (size_t i = 0; sameKey && i < ka.size(); ++i)
            sameKey = Lower(ka[i]) == Lower(kb[i]);
        if (!sameKey) {
            d.How = Method::FullRows;
            d.Note = a.WithoutRowid != b.WithoutRowid
                         ? "WITHOUT ROWID on one side only: compared by whole rows"
                         : "the primary key changed: compared by whole rows";
            return FullRows(d);
        }
        if (!kb.empty()) {
            d.How = Method::Key;
            d.KeyColumns = kb;
            // The session works by position, so it is used only when both tables have the same
            // column names in the same order and no generated columns, which d.Columns leaves out.
            // Otherwise ByKey does the work by name.
            bool sameColumns = a.Columns.size() == b.Columns.size();
            for (size_t i = 0; sameColumns && i < a.Columns.size(); ++i)
                sameColumns = a.Columns[i].Name == b.Columns[i].Name;
            if (sameColumns && !a.HasGenerated() && !b.HasGenerated())
                return BySession(d, ho.Name);
            return ByKey(d, a);
        }
        d.How = Method::Rowid;
        // One name for the rowid has to work on both sides, because KeyJoin uses it for A and B
        // alike.
        for (const char* r : {"rowid", "_rowid_", "oid"})
            if (!a.Column(r) && !b.Column(r)) {
                d.RowidName = r;
                break;
            }
        if (d.RowidName.empty()) {
            d.How = Method::NotCompared;
            d.Note = "it has no primary key, and its columns hide the rowid";
            return true;
        }
        return ByKey(d, a);
    }

    // The key expressions of a row: the rowid or the key's columns.
    std::vector<std::string> KeyNames(const TableDifference& d) const {
        return d.How == Method::Rowid ? std::vector<std::string>{d.RowidName} : d.KeyColumns;
    }
    std::string KeyJoin(const TableDifference& d) const {
        // A stands for this file and B for the other in all these queries. A rowid name is written
        // without quotes and a key column with them. The "=" is not true for NULL, so in ByKey a
        // row with NULL in its key matches nothing and is listed as only on its own side.
        std::string on;
        for (auto& k : KeyNames(d)) {
            std::string q = d.How == Method::Rowid ? k : Quote(k);
            on += (on.empty() ? "" : " AND ") + ("A." + q + " = B." + q);
        }
        return on;
    }
    std::string KeyList(const TableDifference& d, const char* alias) const {
        // Each name is followed by a comma, also the last, because the list of values comes
        // straight after it.
        std::string out;
        for (auto& k : KeyNames(d))
            out += std::string(alias) + "." + (d.How == Method::Rowid ? k : Quote(k)) + ", ";
        return out;
    }
    std::string ColumnsOf(const TableDifference& d, const char* alias, bool here) const {
        std::string out;
        // A column that this file lacks is selected as NULL on this side, so that both sides yield
        // the same number of values and index i means the same column in Here, There and Differs.
        for (size_t i = 0; i < d.Columns.size(); ++i) {
            if (i)
                out += ", ";
            out += here && d.MissingHere[i] ? std::string("NULL")
                                            : std::string(alias) + "." + Quote(d.Columns[i]);
        }
        return out;
    }
    static std::string Exact(const std::string& a, const std::string& b) {
        return "exact_differs(" + a + ", " + b + ")";
    }

    // Reads rows of a statement into the table's list: key columns first
    // (keys of them), then the values of here and/or there.
    bool Collect(TableDifference& d, Stmt& s, Side side, size_t keys, bool here, bool there,
                 int64_t& count) {
        // The statement must select its columns in the order read here. With one key and two
        // columns on both sides, column 0 is the key, 1 and 2 are Here, and 3 and 4 are There.
        // Further columns are ignored; FullRows relies on that. The count passed in is the counter
        // of d that belongs to side.
        const size_t n = d.Columns.size();
        if (!s.Ok())
            return Fail(d.Name, s.Message());
        int rc;
        int64_t rows = 0;
        while ((rc = s.Step()) == SQLITE_ROW) {
            RowDifference r;
            r.Change = side;
            size_t at = 0;
            for (; at < keys; ++at)
                r.Key.push_back(s.Value(int(at)));
            if (here)
                for (size_t i = 0; i < n; ++i)
                    r.Here.push_back(s.Value(int(at++)));
            if (there)
                for (size_t i = 0; i < n; ++i)
                    r.There.push_back(s.Value(int(at++)));
            if (here && there) {
                // Differs is worked out with Same, by which 1 and 1.0 differ, to agree with the
                // exact_differs that chose the row. It is filled only when both sides were read.
                r.Differs.resize(n);
                for (size_t i = 0; i < n; ++i)
                    r.Differs[i] = !Same(r.Here[i], r.There[i]);
            }
            d.Rows.push_back(std::move(r));
            ++count;
            // The callback is asked after every 256 rows, not at each one, so that a large table
            // can be cancelled without a call per row.
            if (++rows % 256 == 0 && !Ask(0, 0))
                return false;
        }
        // The loop also ends on an error, and only SQLITE_DONE means that all rows were read;
        // without this test a list cut short would pass for a complete one.
        if (rc != SQLITE_DONE)
            return Fail(d.Name, s.Message());
        return true;
    }

    // By the key (the rowid or the key columns), every column exactly.
    bool ByKey(TableDifference& d, const TableInfo& here) {
        (void)here;
        // Three queries share the work: rows with no partner there, rows with no partner here, and
        // pairs whose values differ. A row goes into one of the lists only, since the first two
        // need the join condition to fail and the third needs it to hold.
        const std::string t = Quote(d.Name), on = KeyJoin(d);
        const size_t keys = KeyNames(d).size();
        Stmt onlyHere(mC.H(), "SELECT " + KeyList(d, "A") + ColumnsOf(d, "A", true) +
                                  " FROM main." + t + " A WHERE NOT EXISTS (SELECT 1 FROM aux." +
                                  t + " B WHERE " + on + ")");
        if (!Collect(d, onlyHere, Side::OnlyHere, keys, true, false, d.OnlyHere))
            return false;
        Stmt onlyThere(mC.H(), "SELECT " + KeyList(d, "B") + ColumnsOf(d, "B", false) +
                                   " FROM aux." + t + " B WHERE NOT EXISTS (SELECT 1 FROM main." +
                                   t + " A WHERE " + on + ")");
        if (!Collect(d, onlyThere, Side::OnlyThere, keys, false, true, d.OnlyThere))
            return false;
        // For a column missing here the test is exact_differs(NULL, B.x), which is 1 wherever the
        // other file holds a value. So a pair counts as changed if the new column is filled there,
        // but not if it is NULL.
        std::string differs;
        for (size_t i = 0; i < d.Columns.size(); ++i) {
            std::string a = d.MissingHere[i] ? "NULL" : "A." + Quote(d.Columns[i]);
            differs += (i ? " OR " : "") + Exact(a, "B." + Quote(d.Columns[i]));
        }
        if (differs.empty())
            return true;
        Stmt changed(mC.H(), "SELECT " + KeyList(d, "A") + ColumnsOf(d, "A", true) + ", " +
                                 ColumnsOf(d, "B", false) + " FROM main." + t + " A JOIN aux." + t +
                                 " B ON " + on + " WHERE " + differs);
        return Collect(d, changed, Side::Changed, keys, true, true, d.Changed);
    }

    // The engine's own comparison by the declared key, then an exact look
    // at the columns it compares loosely.
    bool BySession(TableDifference& d, const std::string& nameHere) {
        // Asks the session for the changes that lead from aux to main, reads them into rows, then
        // looks for what it calls equal. The owners free the session and the changeset on every
        // way out.
        sqlite3_session* session = nullptr;
        if (sqlite3session_create(mC.H(), "main", &session) != SQLITE_OK)
            return Fail(d.Name, sqlite3_errmsg(mC.H()));
        std::unique_ptr<sqlite3_session, void (*)(sqlite3_session*)> owner(session,
                                                                           sqlite3session_delete);
        char* err = nullptr;
        int rc = sqlite3session_attach(session, nameHere.c_str());
        if (rc == SQLITE_OK)
            rc = sqlite3session_diff(session, "aux", nameHere.c_str(), &err);
        if (rc != SQLITE_OK) {
            // The message is copied before err is freed. The diff does not always set one, so the
            // text for the result code stands in.
            std::string why = err ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
            return Fail(d.Name, why);
        }
        int size = 0;
        void* data = nullptr;
        if (sqlite3session_changeset(session, &size, &data) != SQLITE_OK)
            return Fail(d.Name, sqlite3_errmsg(mC.H()));
        // SQLite allocated this buffer and leaves it to the caller. ReadChangeset iterates over it
        // in place, so it has to live until that call has returned.
        std::unique_ptr<void, void (*)(void*)> changes(data, sqlite3_free);
        if (!ReadChangeset(d, size, data))
            return false;
        return LooseColumns(d);
    }

    bool ReadChangeset(TableDifference& d, int size, void* data) {
        const size_t n = d.Columns.size();
        // The position of each key column within d.Columns, in the order of the key. For columns
        // a, b, c with the key (b, a) it holds 1, 0, and the condition reads "b" = ?1 AND "a" =
        // ?2. Parameter k + 1 is therefore always bound from column keyAt[k].
        std::vector<int> keyAt;
        for (auto& k : d.KeyColumns)
            for (size_t i = 0; i < n; ++i)
                if (Lower(d.Columns[i]) == Lower(k))
                    keyAt.push_back(int(i));
        std::string where;
        for (size_t i = 0; i < keyAt.size(); ++i)
            where += (i ? " AND " : "") + Quote(d.KeyColumns[i]) + " = ?" + std::to_string(i + 1);
        // A changed row's whole values on both sides: the session names
        // only the columns it calls changed, and calls some equal that
        // differ exactly.
        Stmt rowHere(mC.H(), "SELECT " + ColumnsOf(d, "A", true) + " FROM main." + Quote(d.Name) +
                                 " A WHERE " + where);
        Stmt rowThere(mC.H(), "SELECT " + ColumnsOf(d, "B", false) + " FROM aux." + Quote(d.Name) +
                                  " B WHERE " + where);
        sqlite3_changeset_iter* it = nullptr;
        if (sqlite3changeset_start(&it, size, data) != SQLITE_OK)
            return Fail(d.Name, "its changes cannot be read");
        std::unique_ptr<sqlite3_changeset_iter, int (*)(sqlite3_changeset_iter*)> owner(
            it, sqlite3changeset_finalize);
        int64_t rows = 0;
        while (sqlite3changeset_next(it) == SQLITE_ROW) {
            const char* table = nullptr;
            int columns = 0, op = 0;
            sqlite3changeset_op(it, &table, &columns, &op, nullptr);
            // The values are fetched by index up to n, so a change with another number of columns
            // would put values under the wrong names or read past its end.
            if (size_t(columns) != n)
                return Fail(d.Name, "its changes do not match its columns");
            RowDifference r;
            // The value belongs to the iterator and lasts only until its next step, so each use
            // copies it through FromValue at once. An inserted row has only new values and a
            // deleted one only old values.
            auto value = [&](bool old, int i) {
                sqlite3_value* v = nullptr;
                (old ? sqlite3changeset_old : sqlite3changeset_new)(it, i, &v);
                return v;
            };
            // The session's changes turn there into here: its new values
            // are this file's.
            if (op == SQLITE_INSERT || op == SQLITE_DELETE) {
                bool here = op == SQLITE_INSERT;
                r.Change = here ? Side::OnlyHere : Side::OnlyThere;
                auto& values = here ? r.Here : r.There;
                for (size_t i = 0; i < n; ++i)
                    values.push_back(Stmt::FromValue(value(!here, int(i))));
                ++(here ? d.OnlyHere : d.OnlyThere);
            } else {
                r.Change = Side::Changed;
                // The key is bound from the old values: for an update the changeset carries the
                // key columns there. The same key then reads the whole row from main and from aux.
                for (auto* row : {&rowHere, &rowThere}) {
                    for (size_t k = 0; k < keyAt.size(); ++k)
                        row->Bind(int(k + 1), Stmt::FromValue(value(true, keyAt[k])));
                    if (row->Step() != SQLITE_ROW)
                        return Fail(d.Name, "a changed row cannot be read again");
                    auto& values = row == &rowHere ? r.Here : r.There;
                    for (size_t i = 0; i < n; ++i)
                        values.push_back(row->Value(int(i)));
                    // A statement has to be reset before its parameters can be bound again, so
                    // this must come before the next changed row. The earlier bindings need no
                    // clearing, as all of them are set anew.
                    row->Reset();
                }
                r.Differs.resize(n);
                for (size_t i = 0; i < n; ++i)
                    r.Differs[i] = !Same(r.Here[i], r.There[i]);
                ++d.Changed;
            }
            // The key comes from this file's values where the row has them, otherwise from the
            // other's. The script later finds its rows in this file by these values.
            for (int k : keyAt)
                r.Key.push_back(r.Here.empty() ? r.There[size_t(k)] : r.Here[size_t(k)]);
            d.Rows.push_back(std::move(r));
            if (++rows % 256 == 0 && !Ask(0, 0))
                return false;
        }
        return true;
    }

    // Rows the session called equal whose loosely compared columns differ
    // exactly.
    bool LooseColumns(TableDifference& d) {
        // Finds pairs in which a loosely compared column differs exactly while every column
        // outside the key still passes IS. If v has no type and holds 1 here and 1.0 there, IS
        // calls them equal but exact_differs gives 1, so the row is added. The IS conditions keep
        // out rows that the session has already listed, which would otherwise appear twice.
        std::string loose, equal;
        std::set<std::string> key;
        for (auto& k : d.KeyColumns)
            key.insert(Lower(k));
        for (auto& c : d.Columns) {
            std::string a = "A." + Quote(c), b = "B." + Quote(c);
            // The session matched the rows by their key, and named every
            // row whose other columns IS calls different.
            if (!key.count(Lower(c)))
                equal += " AND " + a + " IS " + b;
            if (ComparedLoosely(mC.H(), d.Name, c))
                loose += (loose.empty() ? "" : " OR ") + Exact(a, b);
        }
        // With no loosely compared column nothing can have been missed, and the second pass over
        // the table is saved.
        if (loose.empty())
            return true;
        const std::string t = Quote(d.Name);
        Stmt s(mC.H(), "SELECT " + KeyList(d, "A") + ColumnsOf(d, "A", true) + ", " +
                           ColumnsOf(d, "B", false) + " FROM main." + t + " A JOIN aux." + t +
                           " B ON " + KeyJoin(d) + " WHERE (" + loose + ")" + equal);
        return Collect(d, s, Side::Changed, d.KeyColumns.size(), true, true, d.Changed);
    }

    // Whole rows on the columns both files have.
    bool FullRows(TableDifference& d) {
        std::vector<std::string> common;
        std::vector<bool> missing;
        // Narrows the lists to the columns this file has as well, as the two sides of EXCEPT must
        // select the same ones. Later steps then see no missing column for this table.
        for (size_t i = 0; i < d.Columns.size(); ++i)
            if (!d.MissingHere[i]) {
                common.push_back(d.Columns[i]);
                missing.push_back(false);
            }
        d.Columns = common;
        d.MissingHere = missing;
        if (common.empty())
            return true;
        // The values, then their exact bytes: the compound SELECT compares
        // the values under their collations, the bytes exactly.
        std::string cols, bytes;
        for (size_t i = 0; i < common.size(); ++i) {
            cols += (i ? ", " : "") + Quote(common[i]);
            bytes += ", exact_bytes(" + Quote(common[i]) + ")";
        }
        cols += bytes;
        const std::string t = Quote(d.Name);
        // Keys is 0 because there is no common key to match rows by. A row with one changed value
        // is therefore listed twice, as its old form only here and its new form only there, and
        // Changed stays 0.
        Stmt onlyHere(mC.H(), "SELECT " + cols + " FROM main." + t + " EXCEPT SELECT " + cols +
                                  " FROM aux." + t);
        if (!Collect(d, onlyHere, Side::OnlyHere, 0, true, false, d.OnlyHere))
            return false;
        Stmt onlyThere(mC.H(), "SELECT " + cols + " FROM aux." + t + " EXCEPT SELECT " + cols +
                                   " FROM main." + t);
        return Collect(d, onlyThere, Side::OnlyThere, 0, false, true, d.OnlyThere);
    }

    Connection& mC;
    Comparison& mOut;
    const Progress& mProgress;
};

void SortRows(TableDifference& d) {
    // Rows are ordered by their key; those without one, as from FullRows, are ordered by their
    // values. The reference returned leads into the row itself, so nothing is copied for a
    // comparison.
    auto key = [](const RowDifference& r) -> const std::vector<Variant>& {
        return r.Key.empty() ? (r.Here.empty() ? r.There : r.Here) : r.Key;
    };
    std::stable_sort(d.Rows.begin(), d.Rows.end(), [&](const auto& a, const auto& b) {
        // Groups the rows by kind of change first, then compares the keys value by value as SQLite
        // orders them. The sort is stable, so rows that compare equal stay in the order in which
        // they were read.
        if (a.Change != b.Change)
            return int(a.Change) < int(b.Change);
        const auto &x = key(a), &y = key(b);
        for (size_t i = 0; i < x.size() && i < y.size(); ++i)
            if (int c = Order(x[i], y[i]))
                return c < 0;
        return x.size() < y.size();
    });
}

} // namespace

bool Comparison::Identical() const {
    // A comparison that failed or was cancelled is never called identical, even though its lists
    // may be empty.
    if (!Ok || !Schema.empty())
        return false;
    return std::none_of(Tables.begin(), Tables.end(), [](auto& t) { return t.Differs(); });
}

namespace {
std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}
} // namespace

// Runs the whole comparison and always returns a result: Ok tells whether it is complete,
// otherwise Error has a message or Cancelled is set. The time and the sizes are taken before the
// files are opened, and a missing file has the size -1.
Comparison Compare(const FolderItem& here, const FolderItem& there, const Progress& progress) {
    Comparison out;
    out.Here = here;
    out.There = there;
    out.ComparedAt = UtcNow();
    out.HereSize = here.Exists() ? here.Length() : -1;
    out.ThereSize = there.Exists() ? there.Length() : -1;
    Connection c;
    if (!c.Open(here, there)) {
        out.Error = c.error;
        return out;
    }
    Comparer comparer(c, out, progress);
    out.Ok = comparer.Run();
    // If the run failed and no step left a message, the connection's last error is used, so that a
    // failure does not go unexplained. A cancelled run keeps its empty Error.
    if (!out.Ok && out.Error.empty() && !out.Cancelled)
        out.Error = sqlite3_errmsg(c.H());
    for (auto& t : out.Tables)
        SortRows(t);
    return out;
}

namespace {

// SQL from a file's schema goes into the script as it stands, so it has to be one statement that
// begins with CREATE; with more than one, the others would run along with it.
bool OneCreate(const std::string& sql) {
    return SqlScript::Statements(sql).size() == 1 && SqlScript::LeadingKeyword(sql) == "CREATE";
}

// Notes become "--" comment lines, and a name may contain a line break. Left in, it would end the
// comment, and the rest of the name would be read as SQL.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}

// Writes the script's parts in the order they run.
class ScriptWriter {
public:
    ScriptWriter(const Comparison& cmp, const Choice* chosen, Script& out)
        : mCmp(cmp), mChosen(chosen), mOut(out) {}

    // Builds the statements in the order they must run: drop triggers and other objects, delete
    // rows under the old key, drop and create tables, change tables, write rows, then create
    // objects. Both files are read again here, so they must still be there. False means that
    // mOut.Error says why.
    bool Run() {
        if (!mC.Open(mCmp.Here, mCmp.There)) {
            mOut.Error = mC.error;
            return false;
        }
        mThere.DatabaseFile = mCmp.There;
        if (!mThere.ConnectReadOnly()) {
            mOut.Error = "The other database cannot be opened: " + mThere.ErrorMessage();
            return false;
        }
        mHereObjects = mC.Objects("main");
        mThereObjects = mC.Objects("aux");
        // The set has to be complete before DropObjects, which takes from it the tables whose
        // triggers must not fire. It covers tables whose rows change as well as those whose schema
        // does.
        for (auto& t : mCmp.Tables)
            if (RowsWanted(t.Name) && t.Differs())
                mTouched.insert(Lower(t.Name));
        for (auto& d : mCmp.Schema)
            if (d.Type == "table" && Wanted(d))
                mTouched.insert(Lower(d.Name));
        DropObjects();
        // These deletes name the columns and values as this file has them now, so they come before
        // ChangeTable alters the table.
        for (auto& t : mCmp.Tables)
            if (RowsWanted(t.Name) && t.How == Method::FullRows)
                FullRowDeletes(t);
        for (auto& d : mCmp.Schema) {
            if (d.Type != "table" || d.Change != Side::OnlyHere)
                continue;
            if (Wanted(d)) {
                Add("DROP TABLE " + Quote(d.Name));
                mGone.insert(Lower(d.Name));
            } else if (RowsWanted(d.Name) && HasRows(d.Name)) {
                // The rows are taken without the table: it stays, empty.
                Add("DELETE FROM " + Quote(d.Name));
            }
        }
        for (auto& d : mCmp.Schema) {
            if (d.Type != "table" || d.Change != Side::OnlyThere)
                continue;
            if (!Wanted(d)) {
                if (RowsWanted(d.Name) && HasRows(d.Name))
                    Note("The rows of \"" + d.Name +
                         "\" are left out: the table is not made, as it is not ticked.");
                // A table that is not made must get no rows, indexes or triggers: Rows and
                // CreateObjects look in this set.
                mSkipped.insert(Lower(d.Name));
            } else if (!NewTable(d)) {
                return false;
            }
        }
        // Tables are changed before Rows runs, because a column added here must exist before an
        // UPDATE or INSERT can name it.
        for (auto& d : mCmp.Schema)
            if (d.Type == "table" && d.Change == Side::Changed && Wanted(d))
                ChangeTable(d);
        for (auto& t : mCmp.Tables)
            if (RowsWanted(t.Name) && !mSkipped.count(Lower(t.Name)))
                Rows(t);
        // Comes last so that the new triggers do not fire on the script's own inserts, updates and
        // deletes.
        CreateObjects();
        return true;
    }

private:
    // The rows of the table, and a schema difference, are taken: all when
    // nothing was chosen, else what the choice names.
    bool RowsWanted(const std::string& table) const {
        // A null choice means that everything is taken, whereas a choice with empty lists takes
        // nothing. Wanted makes the same distinction.
        if (!mChosen)
            return true;
        return std::any_of(mChosen->Rows.begin(), mChosen->Rows.end(),
                           [&](auto& t) { return Lower(t) == Lower(table); });
    }
    bool Wanted(const SchemaDifference& d) const {
        if (!mChosen)
            return true;
        return std::any_of(mChosen->Objects.begin(), mChosen->Objects.end(), [&](auto& o) {
            return o.first == d.Type && Lower(o.second) == Lower(d.Name);
        });
    }
    bool HasRows(const std::string& table) const {
        for (auto& t : mCmp.Tables)
            if (Lower(t.Name) == Lower(table))
                return t.OnlyHere > 0 || t.OnlyThere > 0;
        return false;
    }
    bool Touched(const std::string& table) const { return mTouched.count(Lower(table)) > 0; }
    void Add(std::string sql) { mOut.Statements.push_back(std::move(sql)); }
    void Note(const std::string& text) { mOut.Notes.push_back(OneLine(text)); }
    const SchemaDifference* Difference(const std::string& type, const std::string& name) const {
        for (auto& d : mCmp.Schema)
            if (d.Type == type && Lower(d.Name) == Lower(name))
                return &d;
        return nullptr;
    }
    static std::string Keyword(const std::string& type) {
        std::string k = type;
        // Works only for lower-case ASCII letters, which is what the object types consist of:
        // "view" becomes "VIEW". A space or a digit would be turned into another character.
        for (char& c : k)
            c = char(c - 'a' + 'A');
        return k;
    }

    // Triggers of the tables whose rows or schema change go first, so that
    // none fires on the script's own rows; then the views and indexes that
    // differ and are ticked.
    void DropObjects() {
        for (const char* type : {"trigger", "view", "index"})
            for (auto& o : mHereObjects) {
                if (o.Type != type)
                    continue;
                const SchemaDifference* d = Difference(o.Type, o.Name);
                // An object that differs and is wanted is dropped whether it is only here or
                // changed; in the second case CreateObjects makes the other file's form of it. A
                // trigger goes also when it is the same in both files but its table is touched.
                bool differs = d && d->Change != Side::OnlyThere && Wanted(*d);
                bool drop = differs || (o.Type == "trigger" && Touched(o.Table));
                if (drop) {
                    Add("DROP " + Keyword(o.Type) + " " + Quote(o.Name));
                    mDropped.insert(Lower(o.Name));
                }
            }
    }

    // The other file's objects that differ and are ticked, and those its
    // rebuilt tables and dropped triggers lost; an object that differs but
    // is not ticked and was lost so comes back as this file had it.
    void CreateObjects() {
        // Views are made before triggers because a trigger can be defined on a view.
        for (const char* type : {"index", "view", "trigger"}) {
            for (auto& o : mThereObjects) {
                if (o.Type != type)
                    continue;
                const SchemaDifference* d = Difference(o.Type, o.Name);
                // An object that differs is made only if it is wanted. One that is the same in
                // both files is made only if the script lost it: with the table t rebuilt, an
                // equal index on t has no schema difference, but t is in mRebuilt, so the index is
                // created again.
                bool make = d && d->Change != Side::OnlyHere
                                ? Wanted(*d)
                                : mRebuilt.count(Lower(o.Table)) ||
                                      (o.Type == "trigger" && mDropped.count(Lower(o.Name)));
                if (!make || mSkipped.count(Lower(o.Table)))
                    continue;
                if (!OneCreate(o.SQL)) {
                    Note("The " + o.Type + " \"" + o.Name +
                         "\" of the other file is left out: its SQL is not one CREATE statement.");
                    continue;
                }
                Add(o.SQL);
            }
            for (auto& o : mHereObjects) {
                if (o.Type != type)
                    continue;
                const SchemaDifference* d = Difference(o.Type, o.Name);
                // What remains are differences that the user did not take. If such an object was
                // lost on the way, it is restored from this file's SQL; if its table was dropped,
                // there is nothing left to put it on.
                if (!d || Wanted(*d) || mGone.count(Lower(o.Table)))
                    continue;
                if (mDropped.count(Lower(o.Name)) ||
                    (o.Type != "view" && mRebuilt.count(Lower(o.Table))))
                    Add(o.SQL);
            }
        }
    }

    std::string Where(const TableDifference& t, const RowDifference& r) const {
        std::string w;
        // Finds one row by the key that the comparison stored. Key columns are tested with IS and
        // not "=", since "=" NULL is never true and a row with NULL in its key would not be found.
        if (t.How == Method::Rowid)
            return t.RowidName + " = " + Literal(r.Key[0]);
        for (size_t i = 0; i < t.KeyColumns.size(); ++i)
            w += (i ? " AND " : "") + Quote(t.KeyColumns[i]) + " IS " + Literal(r.Key[i]);
        return w;
    }

    // Whether the script writes the column: one this file lacks only when
    // the script makes the table as the other file has it.
    bool Writes(const TableDifference& t, size_t column) const {
        return !t.MissingHere[column] || mReshaped.count(Lower(t.Name));
    }

    std::string Insert(const TableDifference& t, const RowDifference& r) const {
        std::string cols, values;
        // The rowid is written explicitly, so that the row has the same one as in the other file.
        // Row 7 of a table t with the column a becomes INSERT INTO "t" (rowid, "a") VALUES (7,
        // ...). Without that SQLite would choose a rowid, and the next comparison by rowid would
        // find differences.
        if (t.How == Method::Rowid) {
            cols = t.RowidName;
            values = Literal(r.Key[0]);
        }
        for (size_t i = 0; i < t.Columns.size(); ++i) {
            if (!Writes(t, i))
                continue;
            cols += (cols.empty() ? "" : ", ") + Quote(t.Columns[i]);
            values += (values.empty() ? "" : ", ") + Literal(r.There[i]);
        }
        return "INSERT INTO " + Quote(t.Name) + " (" + cols + ") VALUES (" + values + ")";
    }

    // Rows of a table whose key changed leave before its schema does, by
    // their whole values (one row each where the table has a rowid).
    void FullRowDeletes(const TableDifference& t) {
        const ObjectInfo* here = nullptr;
        for (auto& o : mHereObjects)
            if (o.Type == "table" && Lower(o.Name) == Lower(t.Name))
                here = &o;
        if (!here)
            return;
        // LIMIT 1 makes one listed row delete at most one stored row, even where several hold the
        // same values. A WITHOUT ROWID table has no rowid to pick by, but its primary key already
        // rules out identical rows.
        bool rowid = !mC.Table("main", here->Name, here->SQL).WithoutRowid;
        for (auto& r : t.Rows) {
            if (r.Change != Side::OnlyHere)
                continue;
            std::string w;
            for (size_t i = 0; i < t.Columns.size(); ++i)
                w += (i ? " AND " : "") + Quote(t.Columns[i]) + " IS " + Literal(r.Here[i]);
            if (rowid)
                Add("DELETE FROM " + Quote(here->Name) + " WHERE rowid IN (SELECT rowid FROM " +
                    Quote(here->Name) + " WHERE " + w + " LIMIT 1)");
            else
                Add("DELETE FROM " + Quote(here->Name) + " WHERE " + w);
        }
    }

    // Makes a table that only the other file has and copies its rows straight from there. SQL that
    // cannot be used is noted and the table skipped, which still returns true; false is kept for
    // rows that cannot be read, which ends the whole script.
    bool NewTable(const SchemaDifference& d) {
        std::string error;
        if (!OneCreate(d.SQLThere) || !TableDefinition::Parse(d.SQLThere, error)) {
            Note("The table \"" + d.Name + "\" of the other file is left out: its SQL is not " +
                 "a CREATE TABLE statement this program reads.");
            mSkipped.insert(Lower(d.Name));
            return true;
        }
        Add(d.SQLThere);
        const TableDifference* t = nullptr;
        for (auto& x : mCmp.Tables)
            if (Lower(x.Name) == Lower(d.Name))
                t = &x;
        if (!t || t->Columns.empty())
            return true;
        TableInfo info = mC.Table("aux", d.Name, d.SQLThere);
        // The rowid is copied where a free name for it exists, so that rows keep their identity.
        // It stays empty for a WITHOUT ROWID table or when columns take all three names, and then
        // the values alone are written.
        std::string rowid;
        if (!info.WithoutRowid)
            for (const char* r : {"rowid", "_rowid_", "oid"})
                if (!info.Column(r)) {
                    rowid = r;
                    break;
                }
        std::string cols;
        for (auto& c : t->Columns)
            cols += (cols.empty() ? "" : ", ") + Quote(c);
        Stmt s(mC.H(), "SELECT " + (rowid.empty() ? "" : rowid + ", ") + cols + " FROM aux." +
                           Quote(d.Name));
        int rc;
        // These are the only inserts for the new table: its How is OnlyThere, and Rows returns at
        // once for that.
        while ((rc = s.Step()) == SQLITE_ROW) {
            std::string values;
            const int n = int(t->Columns.size()) + (rowid.empty() ? 0 : 1);
            for (int i = 0; i < n; ++i)
                values += (i ? ", " : "") + Literal(s.Value(i));
            Add("INSERT INTO " + Quote(d.Name) + " (" + (rowid.empty() ? "" : rowid + ", ") + cols +
                ") VALUES (" + values + ")");
            Cooperative::YieldPoint();
        }
        if (rc != SQLITE_DONE) {
            mOut.Error = "The rows of \"" + d.Name + "\" cannot be read: " + s.Message();
            return false;
        }
        return true;
    }

    // A table in both files whose SQL differs: through the designer's
    // rebuild, when the two definitions differ in more than their text.
    void ChangeTable(const SchemaDifference& d) {
        std::string error;
        auto before = TableDefinition::Read(mC.db, d.Name, error);
        std::optional<TableDefinition> after;
        if (before)
            after = TableDefinition::Read(mThere, d.Name, error);
        // If either definition cannot be read, the table is left alone and entered in mSkipped, so
        // that no rows are written for a form it does not get.
        if (!before || !after) {
            Note("The table \"" + d.Name + "\" is left as it is: " + error);
            mSkipped.insert(Lower(d.Name));
            return;
        }
        if (SameDefinition(*before, *after))
            return;
        // Origin names the column of the present table that the new one takes its data from; an
        // empty Origin marks a column that is new. The present table's own spelling is used, as
        // the two may differ in case.
        for (auto& c : after->Columns)
            c.Origin = before->Column(c.Name) ? before->Column(c.Name)->Name : "";
        after->Writing = TableDefinition::Style::Quoted;
        TableRebuild::Plan plan = TableRebuild::MakePlan(mC.db, *before, *after);
        if (!plan.Problem.empty()) {
            Note("The table \"" + d.Name + "\" is left as it is: " + plan.Problem);
            mSkipped.insert(Lower(d.Name));
            return;
        }
        using TableRebuild::Step;
        for (auto& st : plan.Statements) {
            switch (st.step) {
            case Step::ForeignKeysOff:
            case Step::ForeignKeysOn:
            case Step::Begin:
            case Step::Commit:
            case Step::CheckSchema:
            case Step::CheckForeignKeys:
            case Step::CreateIndexes: // the other file's are made at the end
            case Step::CreateTriggers:
                break;
            default:
                Add(st.sql);
            }
        }
        // A table can be changed in place or rebuilt. Only a rebuild loses its indexes and
        // triggers, which CreateObjects then restores; in both cases the other file's columns now
        // exist, and Writes reads that from mReshaped.
        if (plan.Rebuild)
            mRebuilt.insert(Lower(d.Name));
        mReshaped.insert(Lower(d.Name));
    }

    void Rows(const TableDifference& t) {
        // Tables on one side only are dealt with by Run and NewTable, and those not compared have
        // no rows to write.
        if (t.How != Method::Key && t.How != Method::Rowid && t.How != Method::FullRows)
            return;
        const std::string name = Quote(t.Name);
        // The deletes for whole rows were written by FullRowDeletes before the table changed, so
        // only the inserts remain.
        if (t.How == Method::FullRows) {
            for (auto& r : t.Rows)
                if (r.Change == Side::OnlyThere)
                    Add(Insert(t, r));
            return;
        }
        // Deletes come first and inserts last, so that a unique value is free before it is used
        // again: if 'x' moved from a row now gone to a new one, inserting first would break the
        // constraint.
        for (auto& r : t.Rows)
            if (r.Change == Side::OnlyHere)
                Add("DELETE FROM " + name + " WHERE " + Where(t, r));
        for (auto& r : t.Rows) {
            if (r.Change != Side::Changed)
                continue;
            std::string set;
            // Sets only the columns that differ and that the table will have. If the sole
            // difference lies in a column that this file lacks and does not get, set stays empty
            // and no UPDATE is written.
            for (size_t i = 0; i < t.Columns.size(); ++i)
                if (r.Differs[i] && Writes(t, i))
                    set += (set.empty() ? "" : ", ") + Quote(t.Columns[i]) + " = " +
                           Literal(r.There[i]);
            if (!set.empty())
                Add("UPDATE " + name + " SET " + set + " WHERE " + Where(t, r));
        }
        for (auto& r : t.Rows)
            if (r.Change == Side::OnlyThere)
                Add(Insert(t, r));
    }

    const Comparison& mCmp;
    const Choice* mChosen;
    Script& mOut;
    Connection mC;
    SQLiteDatabase mThere;
    std::vector<ObjectInfo> mHereObjects, mThereObjects;
    // Folded names. mTouched holds tables whose rows or schema change, mRebuilt those made anew by
    // a rebuild, mSkipped those left out or left as they are, and mDropped the triggers, views and
    // indexes that DropObjects removed.
    std::set<std::string> mTouched, mRebuilt, mSkipped, mDropped;
    // The tables the script drops.
    std::set<std::string> mGone;
    // The tables whose schema the script makes as the other file has it.
    std::set<std::string> mReshaped;
};

} // namespace

namespace {

Script Write(const Comparison& comparison, const Choice* chosen) {
    Script out;
    // A comparison that failed or was stopped may lack tables, and a script made from it would be
    // taken for the full set of changes.
    if (!comparison.Ok) {
        out.Error = "There is no comparison to write a script from";
        return out;
    }
    out.Target = comparison.Here;
    out.Model = comparison.There;
    out.TargetSize = comparison.HereSize;
    out.ModelSize = comparison.ThereSize;
    out.ComparedAt = comparison.ComparedAt;
    ScriptWriter writer(comparison, chosen, out);
    out.Ok = writer.Run();
    // A script broken off in the middle must not be run, so its statements are discarded; the
    // error and the notes stay.
    if (!out.Ok)
        out.Statements.clear();
    return out;
}

const char kFirstLine[] = "-- Turns one database into the other: run it on the first.";
// ScriptTarget searches for this exact text and takes its length from the array, so writer and
// reader change together. It must remain an array: with a pointer, sizeof would not give the
// length.
const char kRunOn[] = "-- Run on: ";
const char kMakesItLike[] = "-- Makes it like: ";
const char kComparedAt[] = "-- Compared at: ";

std::string Size(int64_t bytes) {
    return bytes < 0 ? std::string("size unknown")
                     : std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace

// Passes no choice, which takes every difference; the form below with an empty Choice takes none.
Script MakeScript(const Comparison& comparison) {
    return Write(comparison, nullptr);
}

Script MakeScript(const Comparison& comparison, const Choice& chosen) {
    return Write(comparison, &chosen);
}

std::string Script::Text() const {
    std::string out = std::string(kFirstLine) + "\n";
    // The header comes before the notes and the SQL because ScriptTarget reads only the leading
    // comment lines. A script without a valid target gets no such lines, and ScriptRefusal then
    // has nothing to object to.
    if (Target.IsValid()) {
        out += kRunOn + QuotedPath(Target.NativePath()) + " (" + Size(TargetSize) +
               " when compared)\n";
        out += kMakesItLike + QuotedPath(Model.NativePath()) + " (" + Size(ModelSize) +
               " when compared)\n";
        out += kComparedAt + ComparedAt + "\n";
    }
    for (auto& n : Notes)
        out += "-- " + n + "\n";
    out += "PRAGMA foreign_keys = OFF;\nBEGIN;\n";
    for (auto& s : Statements) {
        out += s;
        // A "--" comment on the statement's last line would take the ";".
        size_t line = s.rfind('\n');
        // Only the last line of the statement is searched. A "--" inside a string literal also
        // matches, which merely puts the semicolon on a line of its own.
        if (s.find("--", line == std::string::npos ? 0 : line) != std::string::npos)
            out += "\n";
        out += ";\n";
    }
    return out + "COMMIT;\n";
}

std::string QuotedPath(const std::string& path) {
    // Keeps a path on one line and readable by UnquotedPath. A quote becomes \" and a line feed
    // \x0A. Bytes from 0x80 up stay as they are in valid UTF-8; in any other path each is escaped,
    // so a lone byte E9 is written \xE9.
    const bool utf8 = Text::IsValidUtf8(path);
    std::string out = "\"";
    for (unsigned char c : path) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8)) {
            static const char digits[] = "0123456789ABCDEF";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::optional<std::string> UnquotedPath(std::string_view text) {
    // Undoes QuotedPath and is as strict as its output: anything that QuotedPath would not write
    // as an escape gives no result, nor does a missing closing quote.
    if (text.size() < 2 || text.front() != '"')
        return std::nullopt;
    std::string out;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        // The closing quote must end the text or be followed by a space, as the header goes on
        // with the size. From "/a" (5 bytes when compared) the result is /a.
        if (c == '"')
            return i + 1 == text.size() || text[i + 1] == ' ' ? std::optional<std::string>(out)
                                                              : std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size())
            return std::nullopt;
        if (text[i] == '\\' || text[i] == '"') {
            out += text[i];
        } else if (text[i] == 'x' && i + 2 < text.size()) {
            // Accepts only the digits that QuotedPath writes, so lower-case a to f give -1 and the
            // path is refused. For \x0A hi is 0 and lo 10, which makes the byte 10; the index then
            // moves past both digits.
            auto digit = [](char h) {
                return h >= '0' && h <= '9' ? h - '0' : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
            };
            const int hi = digit(text[i + 1]), lo = digit(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ScriptTarget(std::string_view sql) {
    // The comment lines the script begins with.
    size_t at = 0;
    while (at < sql.size()) {
        size_t end = sql.find('\n', at);
        if (end == std::string_view::npos)
            end = sql.size();
        std::string_view line = sql.substr(at, end - at);
        // A script saved with CRLF line ends leaves a carriage return on each line, which is no
        // part of the header.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The first line that is no comment ends the search, so a matching line further down,
        // inside a statement or a stored text, is not taken for the target.
        if (line.rfind("--", 0) != 0)
            break;
        if (line.rfind(kRunOn, 0) == 0) {
            // Takes off the 11 characters of the prefix; sizeof counts the closing zero byte too,
            // hence the 1.
            line.remove_prefix(sizeof kRunOn - 1);
            return UnquotedPath(line);
        }
        at = end + 1;
    }
    return std::nullopt;
}

std::string ScriptRefusal(std::string_view sql, const FolderItem& database) {
    // An empty result means that there is no objection. That includes SQL without a readable
    // target line, such as statements typed by hand.
    const std::optional<std::string> target = ScriptTarget(sql);
    if (!target)
        return std::string();
    namespace fs = std::filesystem;
    std::error_code e1, e2;
    // Both paths are brought to one form, with links and ".." resolved, so that /a/../b/x.db and
    // /b/x.db count as the same file. The weak form also accepts a path that does not exist. If
    // either cannot be resolved, the script is refused.
    const fs::path a = fs::weakly_canonical(fs::path(*target), e1);
    const fs::path b = fs::weakly_canonical(database.Path(), e2);
    if (!e1 && !e2 && a == b)
        return std::string();
    return "This script changes \u201c" + VisibleText::Of(*target) +
           "\u201d, not this database: it was not run.";
}

// Writes a value as SQL that reads back in the same storage class: the text 1 is quoted and the
// integer 1 is not. The script's conditions and inserts rely on this.
std::string Literal(const Variant& v) {
    std::string out;
    switch (v.GetType()) {
    case Variant::Type::Nil:
        return "NULL";
    case Variant::Type::Int32:
    case Variant::Type::Int64:
        // 9223372036854775808 does not read back as an integer.
        return v.Int64Value() == INT64_MIN ? "(-9223372036854775807-1)"
                                           : std::to_string(v.Int64Value());
    case Variant::Type::Double:
        return DataExport::SqlReal(v.DoubleValue());
    case Variant::Type::Data:
        // Two hex digits for each byte: the bytes 0x12 0x34 give X'1234'. An empty BLOB gives X'',
        // which is a BLOB and not NULL.
        out = "X'";
        Hex::Append(out, v.DataValue());
        return out + "'";
    default:
        DataExport::AppendSqlText(out, v.StringValue());
        return out;
    }
}

} // namespace DatabaseCompare
