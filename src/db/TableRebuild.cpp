#include "db/TableRebuild.h"

#include "db/GlobalHelpers.h"
#include "platform/Text.h"
#include "sql/SqlQuote.h"
#include "sql/SqlTokens.h"

#include <sqlite3.h>

#include <map>
#include <set>
#include <tuple>

using Sql::Quote;

namespace TableRebuild {

std::string Plan::Text() const {
    std::string out;
    for (const Statement& s : Statements)
        out += s.sql + (s.sql.rfind("--", 0) == 0 ? "\n" : ";\n");
    return out;
}

namespace {

constexpr const char* kNotChanged = "The table was not changed: ";

// The ALTER TABLE statements of both the plan and the change.
std::string RenameTableSQL(const std::string& table, const std::string& to) {
    return "ALTER TABLE main." + Quote(table) + " RENAME TO " + Quote(to);
}
std::string RenameColumnSQL(const std::string& table, const std::string& from,
                            const std::string& to) {
    return "ALTER TABLE main." + Quote(table) + " RENAME COLUMN " + Quote(from) + " TO " +
           Quote(to);
}
std::string AddColumnSQL(const std::string& table, const ColumnDef& c,
                         TableDefinition::Style style) {
    return "ALTER TABLE main." + Quote(table) + " ADD COLUMN " +
           TableDefinition::ColumnSQL(c, style);
}

bool Same(const std::string& a, const std::string& b) {
    return Text::EqualsIgnoreCase(a, b);
}

// The column renames (old name, new name) that the change makes: every
// column of after that keeps the values of a column of before under
// another name.
std::vector<std::pair<std::string, std::string>> Renames(const TableDefinition& after) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const ColumnDef& c : after.Columns)
        if (!c.Origin.empty() && c.Origin != c.Name)
            out.emplace_back(c.Origin, c.Name);
    return out;
}

// Renames can run first (on the old table) when no new name is the name
// of a column the old table has: a swap or a rename onto a dropped
// column's name is left to the copy by origin.
bool RenamesFirst(const TableDefinition& before, const TableDefinition& after) {
    auto renames = Renames(after);
    for (const auto& r : renames)
        for (const ColumnDef& c : before.Columns)
            if (Same(c.Name, r.second) && !Same(r.first, r.second))
                return false;
    return true;
}

bool IsPlainLiteral(const std::string& value) {
    auto r = SqlTokens::Tokenize(value);
    if (!r.ok)
        return false;
    std::vector<SqlTokens::Token> t;
    for (auto& tok : r.tokens)
        if (tok.kind == SqlTokens::Kind::Comment)
            return false;
        else
            t.push_back(tok);
    using SqlTokens::Kind;
    if (t.size() == 2 && (t[0].text == "-" || t[0].text == "+"))
        return t[1].kind == Kind::Number;
    if (t.size() != 1)
        return false;
    return t[0].kind == Kind::String || t[0].kind == Kind::Number || t[0].kind == Kind::Blob ||
           SqlTokens::IsKeyword(t[0], "NULL") || SqlTokens::IsKeyword(t[0], "TRUE") ||
           SqlTokens::IsKeyword(t[0], "FALSE");
}

// What ALTER TABLE ADD COLUMN takes as it is.
bool Addable(const ColumnDef& c) {
    if (!c.Origin.empty() || c.PrimaryKey || c.Unique ||
        (!c.Generated.empty() && c.GeneratedStored))
        return false;
    if (!c.Default.empty() && !IsPlainLiteral(c.Default))
        return false;
    bool nullDefault = c.Default.empty() || Same(c.Default, "NULL");
    if (c.NotNull && nullDefault)
        return false;
    if (c.References && !nullDefault)
        return false;
    return true;
}

bool NeedsRebuild(const TableDefinition& before, const TableDefinition& after) {
    if (before.WithoutRowid != after.WithoutRowid || before.Strict != after.Strict)
        return true;
    if (after.Columns.size() < before.Columns.size())
        return true;
    std::map<std::string, std::string> rename;
    for (size_t i = 0; i < before.Columns.size(); ++i) {
        const ColumnDef& a = after.Columns[i];
        if (!Same(a.Origin, before.Columns[i].Name) || !a.SameDefinition(before.Columns[i]))
            return true;
        if (a.Name != a.Origin)
            rename[a.Origin] = a.Name;
    }
    for (size_t i = before.Columns.size(); i < after.Columns.size(); ++i)
        if (!Addable(after.Columns[i]))
            return true;
    if (before.Constraints.size() != after.Constraints.size())
        return true;
    for (size_t i = 0; i < before.Constraints.size(); ++i)
        if (TableDefinition::ConstraintSQL(before.Constraints[i], rename) !=
            TableDefinition::ConstraintSQL(after.Constraints[i]))
            return true;
    return false;
}

std::string CheckOrigins(const TableDefinition& before, const TableDefinition& after) {
    std::set<std::string> used;
    for (const ColumnDef& c : after.Columns) {
        if (c.Origin.empty())
            continue;
        if (!before.Column(c.Origin))
            return "The column \"" + c.Name + "\" takes its values from \"" + c.Origin +
                   "\", which the table lacks.";
        if (!used.insert(Text::Lowercase(c.Origin)).second)
            return "Two columns take their values from \"" + c.Origin + "\".";
    }
    return {};
}

// Reads one integer pragma; -1 when it cannot be read.
int64_t PragmaValue(SQLiteDatabase& db, const std::string& pragma) {
    auto rs = db.SQLSelectOne("PRAGMA " + pragma);
    if (!rs || rs->IsEOF())
        return -1;
    int64_t v = rs->IdxField(1).Int64Value();
    rs->Close();
    return v;
}

bool NameTaken(SQLiteDatabase& db, const std::string& name) {
    auto rs = db.SQLSelectBound("SELECT 1 FROM main.sqlite_master WHERE name = ?1 COLLATE NOCASE",
                                {Variant(name)});
    bool taken = rs && !rs->IsEOF();
    if (rs)
        rs->Close();
    return taken;
}

std::string FreeTableName(SQLiteDatabase& db, const std::string& name) {
    std::string candidate = "new_" + name;
    for (int n = 2; NameTaken(db, candidate); ++n)
        candidate = "new_" + name + "_" + std::to_string(n);
    return candidate;
}

// A name under which the table's rowid can be read: one of rowid, _rowid_
// and oid that no column takes; empty when every one is taken.
std::string RowidName(const TableDefinition& def) {
    for (const char* n : {"rowid", "_rowid_", "oid"})
        if (!def.Column(n))
            return n;
    return {};
}

// The schema objects that belong to the table: its indexes with SQL (the
// ones constraints make come back with the table) and its triggers.
std::vector<std::pair<std::string, std::string>>
ObjectsOf(SQLiteDatabase& db, const std::string& table, const char* type) {
    std::vector<std::pair<std::string, std::string>> out;
    auto rs = db.SQLSelectBound("SELECT name, sql FROM main.sqlite_master WHERE type = ?1 AND "
                                "tbl_name = ?2 COLLATE NOCASE AND sql IS NOT NULL ORDER BY rowid",
                                {Variant(std::string(type)), Variant(table)});
    for (; rs && !rs->IsEOF(); rs->MoveNext())
        out.emplace_back(rs->IdxField(1).StringValue(), rs->IdxField(2).StringValue());
    return out;
}

// The columns of before whose values no column of after takes.
std::vector<std::string> DroppedColumns(const TableDefinition& before,
                                        const TableDefinition& after) {
    std::vector<std::string> out;
    for (const ColumnDef& c : before.Columns) {
        bool kept = false;
        for (const ColumnDef& a : after.Columns)
            kept = kept || Same(a.Origin, c.Name);
        if (!kept)
            out.push_back(c.Name);
    }
    return out;
}

// True when the index has one of the columns among its keys: it goes with
// the dropped column, as the column's own data does.
bool IndexUsesAny(SQLiteDatabase& db, const std::string& index,
                  const std::vector<std::string>& columns) {
    auto rs = db.SQLSelectOne("PRAGMA main.index_xinfo(" + Quote(index) + ")");
    bool uses = false;
    for (; rs && !rs->IsEOF(); rs->MoveNext()) {
        if (!rs->Field("key").BooleanValue() || rs->Field("cid").Int64Value() < 0)
            continue;
        std::string name = rs->Field("name").StringValue();
        for (const std::string& c : columns)
            uses = uses || Same(c, name);
    }
    return uses;
}

std::string DroppedIndexNote(const std::string& index) {
    return "-- the index " + Quote(index) + " is dropped with the column it uses";
}

std::vector<std::string> Views(SQLiteDatabase& db) {
    std::vector<std::string> out;
    auto rs =
        db.SQLSelectOne("SELECT name FROM main.sqlite_master WHERE type = 'view' ORDER BY rowid");
    for (; rs && !rs->IsEOF(); rs->MoveNext())
        out.push_back(rs->IdxField(1).StringValue());
    return out;
}

std::string ViewCheckSQL(const std::string& view) {
    return "SELECT * FROM main." + Quote(view) + " LIMIT 0";
}

// Compiles the statement without running it: the engine's message when it
// cannot, else empty. Compiling a statement resolves every name in it, in
// the views it reads and in the trigger programs it would fire (the bodies
// of the triggers, their WHEN clauses, and the triggers those fire in
// turn), which is what a later statement will meet.
std::string CompileError(SQLiteDatabase& db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db.Handle(), sql.c_str(), int(sql.size()), &st, nullptr);
    std::string why = rc == SQLITE_OK ? "" : sqlite3_errmsg(db.Handle());
    sqlite3_finalize(st);
    if (rc != SQLITE_OK && why.empty())
        why = sqlite3_errstr(rc);
    return why;
}

// The statement that fires the trigger: an INSERT, DELETE or UPDATE of its
// table or view (for UPDATE OF, setting those columns). Empty when the
// trigger cannot fire at all (an UPDATE OF only generated columns) or its
// text is not read.
std::string FiringSQL(SQLiteDatabase& db, const std::string& table, const std::string& sql) {
    auto r = SqlTokens::Tokenize(sql);
    if (!r.ok)
        return {};
    std::vector<SqlTokens::Token> t;
    for (auto& tok : r.tokens)
        if (tok.kind != SqlTokens::Kind::Comment)
            t.push_back(tok);
    using SqlTokens::IsKeyword;
    size_t i = 0;
    auto at = [&](const char* word) { return i < t.size() && IsKeyword(t[i], word); };
    // CREATE [TEMP] TRIGGER [IF NOT EXISTS] [schema.]name
    // [BEFORE | AFTER | INSTEAD OF] event [OF column, ...] ON ...
    if (!at("CREATE"))
        return {};
    ++i;
    if (at("TEMP") || at("TEMPORARY"))
        ++i;
    if (!at("TRIGGER"))
        return {};
    ++i;
    if (at("IF"))
        i += 3;
    i += 1;
    if (i < t.size() && t[i].text == ".")
        i += 2;
    if (at("BEFORE") || at("AFTER"))
        ++i;
    else if (at("INSTEAD"))
        i += 2;
    const std::string target = "main." + Quote(table);
    if (at("INSERT"))
        return "INSERT INTO " + target + " DEFAULT VALUES";
    if (at("DELETE"))
        return "DELETE FROM " + target;
    if (!at("UPDATE"))
        return {};
    ++i;
    // The columns an UPDATE may set: generated ones cannot be set (a
    // trigger on them alone never fires); a column the table lacks is set
    // all the same, so that the compile names it.
    std::map<std::string, bool> generated; // lower-case name -> generated
    std::string first;
    auto rs = db.SQLSelectBound("SELECT name, hidden FROM pragma_table_xinfo(?1, 'main')",
                                {Variant(table)});
    for (; rs && !rs->IsEOF(); rs->MoveNext()) {
        std::string name = rs->IdxField(1).StringValue();
        bool gen = rs->IdxField(2).Int64Value() >= 2;
        generated[Text::Lowercase(name)] = gen;
        if (!gen && first.empty())
            first = name;
    }
    std::vector<std::string> set;
    if (at("OF")) {
        for (++i; i < t.size() && !IsKeyword(t[i], "ON"); ++i) {
            if (t[i].text == ",")
                continue;
            std::string name = SqlTokens::NameOf(t[i]);
            auto g = generated.find(Text::Lowercase(name));
            if (g == generated.end() || !g->second)
                set.push_back(name);
        }
    } else if (!first.empty()) {
        set.push_back(first);
    }
    if (set.empty())
        return {};
    std::string out = "UPDATE " + target + " SET ";
    for (size_t k = 0; k < set.size(); ++k)
        out += (k ? ", " : "") + Quote(set[k]) + " = " + Quote(set[k]);
    return out;
}

// A view or trigger of the main schema that the engine cannot compile.
struct Unresolved {
    std::string type, name, why;
};

std::vector<std::string> TriggerNames(SQLiteDatabase& db, const std::string& schema) {
    std::vector<std::string> out;
    auto rs = db.SQLSelectOne("SELECT name FROM " + schema +
                              ".sqlite_master WHERE type = 'trigger' ORDER BY rowid");
    for (; rs && !rs->IsEOF(); rs->MoveNext())
        out.push_back(rs->IdxField(1).StringValue());
    return out;
}

// Every view and trigger of the main schema that does not compile: a view
// as a SELECT of it, a trigger by the statement that fires it. Statements
// that fire several triggers are compiled once; only when one fails is
// each of its triggers compiled alone (the others dropped for the moment,
// inside a savepoint that is rolled back), so that the one to blame is
// named.
std::vector<Unresolved> UnresolvedObjects(SQLiteDatabase& db) {
    std::vector<Unresolved> out;
    for (const std::string& v : Views(db))
        if (std::string why = CompileError(db, ViewCheckSQL(v)); !why.empty())
            out.push_back({"view", v, why});
    struct Trigger {
        std::string name, firing;
    };
    std::vector<Trigger> triggers;
    {
        auto rs = db.SQLSelectOne("SELECT name, tbl_name, sql FROM main.sqlite_master WHERE type = "
                                  "'trigger' ORDER BY rowid");
        std::vector<std::tuple<std::string, std::string, std::string>> rows;
        for (; rs && !rs->IsEOF(); rs->MoveNext())
            rows.emplace_back(rs->IdxField(1).StringValue(), rs->IdxField(2).StringValue(),
                              rs->IdxField(3).StringValue());
        for (const auto& [name, table, sql] : rows)
            triggers.push_back({name, FiringSQL(db, table, sql)});
    }
    std::map<std::string, std::string> compiled; // firing statement -> its error
    for (const Trigger& tr : triggers) {
        if (tr.firing.empty())
            continue;
        auto known = compiled.find(tr.firing);
        if (known == compiled.end())
            known = compiled.emplace(tr.firing, CompileError(db, tr.firing)).first;
        if (known->second.empty())
            continue;
        SQLiteSavepoint alone(db);
        if (!alone.IsActive())
            continue;
        for (const char* schema : {"main", "temp"})
            for (const std::string& other : TriggerNames(db, schema))
                if (!(Same(schema, "main") && other == tr.name))
                    db.SQLExecuteOne("DROP TRIGGER " + std::string(schema) + "." + Quote(other));
        std::string why = CompileError(db, tr.firing);
        alone.Undo();
        if (!why.empty())
            out.push_back({"trigger", tr.name, why});
    }
    return out;
}

// SQLite's own check of the whole schema, the one its ALTER TABLE makes
// before and after it changes anything: a rename of the table (with
// legacy_alter_table off, which makes the engine parse and resolve every
// view and trigger), inside a savepoint that is rolled back. The engine's
// message when the check fails ("error in trigger t_ins: ..."), else empty.
std::string AlterCheck(SQLiteDatabase& db, const std::string& table) {
    SQLiteSavepoint probe(db);
    if (!probe.IsActive())
        return {};
    int64_t legacy = PragmaValue(db, "legacy_alter_table");
    if (legacy == 1)
        db.SQLExecuteOne("PRAGMA legacy_alter_table = OFF");
    bool ok = db.SQLExecuteOne("ALTER TABLE main." + Quote(table) + " RENAME TO " +
                               Quote(FreeTableName(db, table)));
    std::string why = ok ? "" : db.ErrorMessage();
    probe.Undo();
    if (legacy == 1)
        db.SQLExecuteOne("PRAGMA legacy_alter_table = ON");
    return why;
}

// What the schema is like now, to compare before and after a change.
struct SchemaState {
    std::vector<Unresolved> unresolved;
    std::string alterCheck;
};

SchemaState ReadSchemaState(SQLiteDatabase& db, const std::string& table) {
    return {UnresolvedObjects(db), AlterCheck(db, table)};
}

// Why the change breaks a view or trigger that worked before it: the first
// such object named, with the engine's reason; empty when none. Objects
// that did not compile before are left alone (the change did not break
// them), and SQLite's own check counts only when it passed before.
std::string NewlyBroken(const SchemaState& before, const SchemaState& after) {
    std::vector<const Unresolved*> broken;
    for (const Unresolved& u : after.unresolved) {
        bool was = false;
        for (const Unresolved& b : before.unresolved)
            was = was || (b.type == u.type && Same(b.name, u.name));
        if (!was)
            broken.push_back(&u);
    }
    if (!broken.empty()) {
        std::string out = "the " + broken[0]->type + " \"" + broken[0]->name +
                          "\" no longer runs: " + broken[0]->why;
        for (size_t k = 1; k < broken.size(); ++k)
            out += std::string(k == 1 ? " (nor does " : ", ") + "the " + broken[k]->type + " \"" +
                   broken[k]->name + "\"" + (k + 1 == broken.size() ? ")" : "");
        return out;
    }
    if (before.alterCheck.empty() && !after.alterCheck.empty())
        return "the schema would no longer pass SQLite's own check: " + after.alterCheck;
    return {};
}

// The tables whose foreign keys this change can break: the table itself
// and every table with a foreign key to it.
std::vector<std::string> KeyedTables(SQLiteDatabase& db, const std::string& table) {
    std::vector<std::string> out{table};
    auto rs = db.SQLSelectBound(
        "SELECT DISTINCT m.name FROM main.sqlite_master AS m, pragma_foreign_key_list(m.name) AS f "
        "WHERE m.type = 'table' AND f.\"table\" = ?1 COLLATE NOCASE AND m.name <> ?1 COLLATE "
        "NOCASE",
        {Variant(table)});
    for (; rs && !rs->IsEOF(); rs->MoveNext())
        out.push_back(rs->IdxField(1).StringValue());
    return out;
}

std::string ForeignKeyCheckSQL(const std::string& table) {
    return "PRAGMA main.foreign_key_check(" + Quote(table) + ")";
}

using Violation = std::tuple<std::string, std::string, std::string>; // table, rowid, parent

bool Violations(SQLiteDatabase& db, const std::vector<std::string>& tables,
                std::multiset<Violation>& out) {
    for (const std::string& t : tables) {
        auto rs = db.SQLSelectOne(ForeignKeyCheckSQL(t));
        if (!rs)
            return false;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            auto rowid = rs->IdxField(2);
            out.emplace(rs->IdxField(1).StringValue(), rowid.IsNull() ? "" : rowid.StringValue(),
                        rs->IdxField(3).StringValue());
        }
        if (db.Error())
            return false;
    }
    return true;
}

struct Copy {
    std::vector<std::string> into, from;
};

Copy CopyColumns(const TableDefinition& after, bool renamedFirst) {
    Copy copy;
    for (const ColumnDef& c : after.Columns) {
        if (c.Origin.empty() || !c.Generated.empty())
            continue;
        copy.into.push_back(c.Name);
        copy.from.push_back(renamedFirst ? c.Name : c.Origin);
    }
    return copy;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i ? ", " : "") + Quote(names[i]);
    return out;
}

// The rowid survives the copy when both tables have one and the new table
// has no column that aliases it (whose copied values set it already).
bool KeepsRowid(const TableDefinition& before, const TableDefinition& after) {
    if (before.WithoutRowid || after.WithoutRowid || RowidName(before).empty() ||
        RowidName(after).empty())
        return false;
    auto pk = after.PrimaryKeyColumns();
    if (pk.size() == 1) {
        const ColumnDef* c = after.Column(pk[0]);
        if (c && Same(Text::Trim(c->Type), "INTEGER") && !(c->PrimaryKey && c->PrimaryKeyDesc))
            return false;
    }
    return true;
}

std::string CopySQL(const TableDefinition& before, const TableDefinition& after,
                    const std::string& table, const std::string& temp, bool renamedFirst,
                    const std::string& where = {}) {
    Copy copy = CopyColumns(after, renamedFirst);
    std::vector<std::string> into = copy.into, from = copy.from;
    std::string intoList = Joined(into), fromList = Joined(from);
    if (KeepsRowid(before, after)) {
        std::string r = Quote(RowidName(after)), s = Quote(RowidName(before));
        intoList = into.empty() ? r : r + ", " + intoList;
        fromList = from.empty() ? s : s + ", " + fromList;
    }
    if (intoList.empty())
        return {};
    return "INSERT OR ABORT INTO main." + Quote(temp) + " (" + intoList + ") SELECT " + fromList +
           " FROM main." + Quote(table) + where;
}

// The columns that name a row of the old table in a message: its rowid,
// or the primary key of a table without one.
std::vector<std::string> RowKey(const TableDefinition& before, bool renamedFirst,
                                const TableDefinition& after) {
    if (!before.WithoutRowid && !RowidName(before).empty())
        return {RowidName(before)};
    std::vector<std::string> key = before.PrimaryKeyColumns();
    if (renamedFirst)
        for (auto& k : key)
            for (const ColumnDef& c : after.Columns)
                if (Same(c.Origin, k))
                    k = c.Name;
    return key;
}

// The new definition with the expressions that name columns (generated
// columns, CHECK constraints) as SQLite rewrote them when the columns were
// renamed on the old table: now is the old table read after the renames.
// An expression the user changed is kept as it is.
TableDefinition FollowRenames(const TableDefinition& before, const TableDefinition& now,
                              const TableDefinition& after) {
    TableDefinition out = after;
    for (ColumnDef& c : out.Columns) {
        const ColumnDef* was = c.Origin.empty() ? nullptr : before.Column(c.Origin);
        const ColumnDef* is = was ? now.Column(c.Name) : nullptr;
        if (!is)
            continue;
        if (c.Generated == was->Generated)
            c.Generated = is->Generated;
        if (c.Checks == was->Checks)
            c.Checks = is->Checks;
    }
    if (now.Constraints.size() != before.Constraints.size())
        return out;
    for (TableConstraintDef& t : out.Constraints) {
        if (t.ConstraintKind != TableConstraintDef::Kind::Check)
            continue;
        for (size_t j = 0; j < before.Constraints.size(); ++j)
            if (before.Constraints[j].ConstraintKind == TableConstraintDef::Kind::Check &&
                before.Constraints[j].ConstraintName == t.ConstraintName &&
                before.Constraints[j].Expression == t.Expression) {
                t.Expression = now.Constraints[j].Expression;
                break;
            }
    }
    return out;
}

// The same for the plan, which runs nothing: the renames are made inside a
// savepoint that is rolled back, and the old table read in between.
TableDefinition FollowRenamesUndone(SQLiteDatabase& db, const TableDefinition& before,
                                    const TableDefinition& after,
                                    const std::vector<std::string>& renames) {
    // A statement of another user of the connection in mid-step: the plan
    // runs nothing then.
    if (renames.empty() || db.IsBusy())
        return after;
    SQLiteSavepoint probe(db);
    if (!probe.IsActive())
        return after;
    int64_t legacy = PragmaValue(db, "legacy_alter_table");
    if (legacy == 1)
        db.SQLExecuteOne("PRAGMA legacy_alter_table = OFF");
    bool ok = true;
    for (const std::string& sql : renames)
        ok = ok && db.SQLExecuteOne(sql);
    std::string error;
    std::optional<TableDefinition> now;
    if (ok)
        now = TableDefinition::Read(db, after.Name, error);
    probe.Undo();
    if (legacy == 1)
        db.SQLExecuteOne("PRAGMA legacy_alter_table = ON");
    return now ? FollowRenames(before, *now, after) : after;
}

// True when the expression names the column (a name token of it).
bool NamesColumn(const std::string& expression, const std::string& column) {
    auto r = SqlTokens::Tokenize(expression);
    for (const auto& t : r.tokens)
        if ((t.kind == SqlTokens::Kind::Word || t.kind == SqlTokens::Kind::QuotedName) &&
            Same(SqlTokens::NameOf(t), column))
            return true;
    return false;
}

// Why the new table cannot be made when a generated column or a CHECK
// constraint still uses a column the change drops, in the user's words;
// empty when none does.
std::string UsesDroppedColumn(const TableDefinition& before, const TableDefinition& after) {
    for (const std::string& gone : DroppedColumns(before, after)) {
        for (const ColumnDef& c : after.Columns) {
            if (!c.Generated.empty() && NamesColumn(c.Generated, gone))
                return "the generated column \"" + c.Name + "\" is computed from \"" + gone +
                       "\", which is dropped: change its expression or drop it too.";
            for (const CheckDef& k : c.Checks)
                if (NamesColumn(k.Expression, gone))
                    return "a CHECK constraint of the column \"" + c.Name + "\" uses \"" + gone +
                           "\", which is dropped: change the constraint first.";
        }
        for (const TableConstraintDef& t : after.Constraints)
            if (t.ConstraintKind == TableConstraintDef::Kind::Check &&
                NamesColumn(t.Expression, gone))
                return "a CHECK constraint of the table uses \"" + gone +
                       "\", which is dropped: change the constraint first.";
    }
    return {};
}

struct Engine {
    SQLiteDatabase& db;
    const TableDefinition& before;
    const TableDefinition& after;
    std::string table; // the table's name as the steps go
    std::string temp;
    std::string message;
    std::string engineMessage; // of the statement that failed

    bool Hook(Step step) {
        if (BeforeStepForTesting && !BeforeStepForTesting(step)) {
            message = "a step failed (injected)";
            return false;
        }
        return true;
    }
    std::string Clean(const std::string& engineMessage) const {
        if (temp.empty())
            return engineMessage;
        return Text::ReplaceAll(engineMessage, temp, table);
    }
    bool Run(Step step, const std::string& sql, const std::string& what) {
        if (!Hook(step))
            return false;
        if (db.SQLExecuteOne(sql))
            return true;
        engineMessage = Clean(db.ErrorMessage());
        message = what + engineMessage;
        return false;
    }

    // After the bulk copy failed on a constraint: finds the first row that
    // breaks it by copying the rows one at a time (they are all undone).
    std::string FailingRow(bool renamedFirst) {
        auto key = RowKey(before, renamedFirst, after);
        if (key.empty())
            return {};
        std::string where = " WHERE ";
        for (size_t i = 0; i < key.size(); ++i)
            where += (i ? " AND " : "") + Quote(key[i]) + " IS ?" + std::to_string(i + 1);
        std::string insert = CopySQL(before, after, table, temp, renamedFirst, where);
        auto rows = db.SQLSelectOne("SELECT " + Joined(key) + " FROM main." + Quote(table) +
                                    " ORDER BY " + Joined(key));
        for (; rows && !rows->IsEOF(); rows->MoveNext()) {
            std::vector<Variant> values;
            for (int i = 1; i <= int(key.size()); ++i)
                values.push_back(rows->IdxField(i).Value());
            if (db.SQLExecuteBound(insert, values))
                continue;
            std::string why = Clean(db.ErrorMessage());
            std::string row;
            for (size_t i = 0; i < key.size(); ++i) {
                std::string v = GlobalHelpers::FormatValueForDisplay(values[i]);
                if (values[i].GetType() == Variant::Type::String)
                    v = "'" + GlobalHelpers::EscapeSingleQuotes(v) + "'";
                row += (i ? ", " : "") + key[i] + " " + v;
            }
            rows->Close();
            return "the row with " + row + " of \"" + before.Name +
                   "\" breaks a constraint of the new table: " + why;
        }
        return {};
    }
};

} // namespace

Plan MakePlan(SQLiteDatabase& db, const TableDefinition& before, const TableDefinition& after) {
    Plan plan;
    plan.Problem = after.Problem();
    if (plan.Problem.empty())
        plan.Problem = CheckOrigins(before, after);
    if (!plan.Problem.empty())
        return plan;
    plan.Rebuild = NeedsRebuild(before, after);
    auto& out = plan.Statements;
    bool fkOn = PragmaValue(db, "foreign_keys") == 1;
    std::string table = before.Name;
    bool renamed = !Same(before.Name, after.Name);
    bool renamesFirst = !plan.Rebuild || RenamesFirst(before, after);
    if (plan.Rebuild && fkOn)
        out.push_back({Step::ForeignKeysOff, "PRAGMA foreign_keys = OFF"});
    if (plan.Rebuild)
        out.push_back({Step::Begin, "BEGIN"});
    if (renamed) {
        out.push_back({Step::RenameTable, RenameTableSQL(table, after.Name)});
        table = after.Name;
    }
    std::vector<std::string> renames;
    for (const Statement& st : out)
        if (st.step == Step::RenameTable)
            renames.push_back(st.sql);
    if (renamesFirst)
        for (const auto& r : Renames(after)) {
            out.push_back({Step::RenameColumns, RenameColumnSQL(table, r.first, r.second)});
            renames.push_back(out.back().sql);
        }
    if (!plan.Rebuild) {
        for (size_t i = before.Columns.size(); i < after.Columns.size(); ++i)
            out.push_back({Step::AddColumns, AddColumnSQL(table, after.Columns[i], after.Writing)});
        return plan;
    }
    std::string temp = FreeTableName(db, table);
    const TableDefinition made = renamesFirst && !Renames(after).empty()
                                     ? FollowRenamesUndone(db, before, after, renames)
                                     : after;
    out.push_back({Step::CreateTable, made.CreateSQL(temp)});
    if (auto copy = CopySQL(before, after, table, temp, renamesFirst); !copy.empty())
        out.push_back({Step::CopyRows, copy});
    out.push_back({Step::DropTable, "DROP TABLE main." + Quote(table)});
    out.push_back({Step::RenameNewTable, "PRAGMA legacy_alter_table = ON"});
    out.push_back({Step::RenameNewTable, RenameTableSQL(temp, table)});
    out.push_back({Step::RenameNewTable, "PRAGMA legacy_alter_table = OFF"});
    auto dropped = DroppedColumns(before, after);
    for (const auto& [name, sql] : ObjectsOf(db, before.Name, "index"))
        out.push_back(
            {Step::CreateIndexes, IndexUsesAny(db, name, dropped) ? DroppedIndexNote(name) : sql});
    for (const auto& [name, sql] : ObjectsOf(db, before.Name, "trigger"))
        out.push_back({Step::CreateTriggers, sql});
    // The schema check compiles (runs nothing of) every view and the
    // statements that fire each trigger, then makes SQLite's own check in
    // a savepoint of the unit's name (SQLiteSavepoint's) that is undone.
    for (const std::string& v : Views(db))
        out.push_back({Step::CheckSchema, ViewCheckSQL(v)});
    out.push_back(
        {Step::CheckSchema, "-- every trigger is compiled by the statement that fires it"});
    out.push_back({Step::CheckSchema, "SAVEPOINT orvane_unit"});
    out.push_back({Step::CheckSchema, "ALTER TABLE main." + Quote(table) + " RENAME TO " +
                                          Quote(FreeTableName(db, table))});
    out.push_back({Step::CheckSchema, "ROLLBACK TO orvane_unit"});
    out.push_back({Step::CheckSchema, "RELEASE orvane_unit"});
    if (fkOn) {
        for (const std::string& t : KeyedTables(db, before.Name))
            out.push_back(
                {Step::CheckForeignKeys, ForeignKeyCheckSQL(Same(t, before.Name) ? table : t)});
        out.push_back({Step::Commit, "COMMIT"});
        out.push_back({Step::ForeignKeysOn, "PRAGMA foreign_keys = ON"});
    }
    return plan;
}

Outcome Apply(SQLiteDatabase& db, const TableDefinition& before, const TableDefinition& after) {
    Outcome outcome;
    auto refuse = [&](const std::string& why) {
        outcome.Message = why;
        return outcome;
    };
    if (auto why = after.Problem(); !why.empty())
        return refuse(kNotChanged + why);
    if (auto why = CheckOrigins(before, after); !why.empty())
        return refuse(kNotChanged + why);
    if (db.IsBusy())
        return refuse("The database is busy: a statement is still running");
    const bool rebuild = NeedsRebuild(before, after);
    outcome.Rebuilt = rebuild;
    const bool fkOn = PragmaValue(db, "foreign_keys") == 1;
    if (rebuild && fkOn && db.InTransaction())
        return refuse("The table cannot be rebuilt while changes are pending: commit or roll "
                      "them back first (foreign key enforcement can only be switched off "
                      "outside a transaction).");

    Engine e{db, before, after, before.Name, {}, {}, {}};
    // Foreign key enforcement, when it was on, is switched on again however
    // this ends.
    struct Enforcement {
        SQLiteDatabase& db;
        bool restore = false;
        ~Enforcement() {
            if (restore)
                db.SQLExecuteOne("PRAGMA foreign_keys = ON");
        }
    } enforcement{db};
    if (rebuild && fkOn) {
        if (!e.Hook(Step::ForeignKeysOff))
            return refuse(kNotChanged + e.message);
        enforcement.restore = true;
        if (!db.SQLExecuteOne("PRAGMA foreign_keys = OFF") || PragmaValue(db, "foreign_keys") != 0)
            return refuse(kNotChanged + std::string("foreign key enforcement could not be "
                                                    "switched off"));
    }
    if (!e.Hook(Step::Begin))
        return refuse(kNotChanged + e.message);
    const bool ownTransaction = !db.InTransaction();
    SQLiteSavepoint unit(db);
    auto fail = [&]() {
        std::string why = e.message;
        outcome.EngineMessage = e.engineMessage;
        unit.Undo();
        if (ownTransaction && db.InTransaction())
            db.Rollback();
        return refuse(kNotChanged + why);
    };

    const bool renamed = !Same(before.Name, after.Name);
    const bool renamesFirst = !rebuild || RenamesFirst(before, after);
    if (renamed) {
        if (!e.Run(Step::RenameTable, RenameTableSQL(e.table, after.Name), "renaming it failed: "))
            return fail();
        e.table = after.Name;
    }
    if (renamesFirst)
        for (const auto& r : Renames(after))
            if (!e.Run(Step::RenameColumns, RenameColumnSQL(e.table, r.first, r.second),
                       "renaming the column \"" + r.first + "\" failed: "))
                return fail();

    if (!rebuild) {
        for (size_t i = before.Columns.size(); i < after.Columns.size(); ++i) {
            const ColumnDef& c = after.Columns[i];
            if (!e.Run(Step::AddColumns, AddColumnSQL(e.table, c, after.Writing),
                       "adding the column \"" + c.Name + "\" failed: ")) {
                outcome.FailedColumn = c.Name;
                return fail();
            }
        }
        unit.Keep();
        outcome.Ok = true;
        return outcome;
    }

    // What must still hold afterwards: the views and triggers that compile
    // now, SQLite's own check of the schema when it passes now, the foreign
    // key breaks there are now (only new ones stop the change).
    const SchemaState schemaBefore = ReadSchemaState(db, e.table);
    std::multiset<Violation> violationsBefore;
    if (fkOn)
        Violations(db, KeyedTables(db, e.table), violationsBefore);
    auto indexes = ObjectsOf(db, e.table, "index");
    std::erase_if(indexes, [&](const auto& index) {
        return IndexUsesAny(db, index.first, DroppedColumns(before, after));
    });
    auto triggers = ObjectsOf(db, e.table, "trigger");
    int64_t sequence = -1;
    if (NameTaken(db, "sqlite_sequence")) {
        auto rs = db.SQLSelectBound("SELECT seq FROM main.sqlite_sequence WHERE name = ?1",
                                    {Variant(e.table)});
        if (rs && !rs->IsEOF())
            sequence = rs->IdxField(1).Int64Value();
    }

    e.temp = FreeTableName(db, e.table);
    // Renamed columns are renamed in the old table's expressions too.
    TableDefinition made = after;
    if (renamesFirst && !Renames(after).empty()) {
        std::string error;
        if (auto now = TableDefinition::Read(db, e.table, error))
            made = FollowRenames(before, *now, after);
    }
    if (!e.Run(Step::CreateTable, made.CreateSQL(e.temp), "the new table cannot be made: ")) {
        if (e.message.rfind("the new table cannot be made: no such column", 0) == 0)
            if (std::string why = UsesDroppedColumn(before, made); !why.empty())
                e.message = why;
        return fail();
    }
    if (std::string copy = CopySQL(before, after, e.table, e.temp, renamesFirst); !copy.empty()) {
        if (!e.Hook(Step::CopyRows))
            return fail();
        if (!db.SQLExecuteOne(copy)) {
            std::string why = e.Clean(db.ErrorMessage());
            std::string row;
            constexpr int kConstraint = 19; // SQLITE_CONSTRAINT
            if (db.ErrorCode() == kConstraint)
                row = e.FailingRow(renamesFirst);
            e.message = row.empty() ? "the rows cannot be copied: " + why : row;
            return fail();
        }
    }
    if (!e.Run(Step::DropTable, "DROP TABLE main." + Quote(e.table),
               "the old table cannot be dropped: "))
        return fail();
    {
        if (!e.Hook(Step::RenameNewTable))
            return fail();
        int64_t legacy = PragmaValue(db, "legacy_alter_table");
        db.SQLExecuteOne("PRAGMA legacy_alter_table = ON");
        bool ok = db.SQLExecuteOne(RenameTableSQL(e.temp, e.table));
        std::string why = e.Clean(db.ErrorMessage());
        db.SQLExecuteOne(std::string("PRAGMA legacy_alter_table = ") +
                         (legacy == 1 ? "ON" : "OFF"));
        if (!ok) {
            e.message = "the new table cannot be renamed: " + why;
            return fail();
        }
    }
    e.temp.clear();
    bool autoincrement = false;
    for (const ColumnDef& c : after.Columns)
        autoincrement = autoincrement || c.AutoIncrement;
    if (sequence >= 0 && autoincrement) {
        if (!e.Hook(Step::KeepSequence))
            return fail();
        bool ok =
            db.SQLExecuteBound("UPDATE main.sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1",
                               {Variant(e.table), Variant(sequence)});
        if (ok)
            ok = db.SQLExecuteBound("INSERT INTO main.sqlite_sequence (name, seq) SELECT ?1, ?2 "
                                    "WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_sequence WHERE "
                                    "name = ?1)",
                                    {Variant(e.table), Variant(sequence)});
        if (!ok) {
            e.message = "its AUTOINCREMENT counter cannot be kept: " + db.ErrorMessage();
            return fail();
        }
    }
    for (const auto& [name, sql] : indexes)
        if (!e.Run(Step::CreateIndexes, sql, "the index \"" + name + "\" cannot be made again: "))
            return fail();
    for (const auto& [name, sql] : triggers)
        if (!e.Run(Step::CreateTriggers, sql,
                   "the trigger \"" + name + "\" cannot be made again: "))
            return fail();
    if (!e.Hook(Step::CheckSchema))
        return fail();
    if (std::string why = NewlyBroken(schemaBefore, ReadSchemaState(db, e.table)); !why.empty()) {
        e.message = why;
        return fail();
    }
    if (fkOn) {
        if (!e.Hook(Step::CheckForeignKeys))
            return fail();
        std::multiset<Violation> now;
        if (!Violations(db, KeyedTables(db, e.table), now)) {
            e.message = "checking its foreign keys failed: " + db.ErrorMessage();
            return fail();
        }
        for (const auto& v : violationsBefore) {
            auto at = now.find(v);
            if (at != now.end())
                now.erase(at);
        }
        if (!now.empty()) {
            const auto& [child, rowid, parent] = *now.begin();
            e.message = (rowid.empty() ? "a row" : "the row with rowid " + rowid) + " of \"" +
                        child + "\" breaks its foreign key to \"" + parent + "\".";
            return fail();
        }
    }
    unit.Keep();
    if (fkOn) {
        if (!e.Hook(Step::Commit)) {
            db.Rollback();
            return refuse(kNotChanged + e.message);
        }
        db.Commit();
        if (db.Error()) {
            std::string why = db.ErrorCode() == 5 || db.ErrorCode() == 6
                                  ? std::string("The database is locked by another program")
                                  : db.ErrorMessage();
            db.Rollback();
            return refuse(std::string(kNotChanged) + "committing it failed: " + why);
        }
        outcome.Committed = true;
    }
    outcome.Ok = true;
    return outcome;
}

} // namespace TableRebuild
