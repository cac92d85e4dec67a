#include "db/PragmaSettings.h"

#include "db/TableDefinition.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Text.h"
#include "sql/SqlQuote.h"
#include "sql/SqlTokens.h"

#include <map>

namespace PragmaSettings {

const std::vector<Setting>& All() {
    // Built on the first call and never changed afterwards, so the pointers Find returns stay
    // valid. The order of the choices is part of the data: Read uses the number SQLite answers as
    // an index, so a synchronous of 2 shows as "FULL".
    static const std::vector<Setting> all = {
        {"foreign_keys", Kind::Switch, {}, true},
        {"journal_mode", Kind::Choice, {"DELETE", "TRUNCATE", "PERSIST", "MEMORY", "WAL", "OFF"}},
        {"synchronous", Kind::Choice, {"OFF", "NORMAL", "FULL", "EXTRA"}, true},
        {"user_version", Kind::Number, {}},
        {"application_id", Kind::Number, {}},
        {"auto_vacuum", Kind::Choice, {"NONE", "FULL", "INCREMENTAL"}},
        {"page_size", Kind::Number, {}},
        {"cache_size", Kind::Number, {}, true},
        {"busy_timeout", Kind::Number, {}, true},
        {"secure_delete", Kind::Choice, {"OFF", "ON", "FAST"}, true},
        {"case_sensitive_like", Kind::Switch, {}, true},
        {"recursive_triggers", Kind::Switch, {}, true},
    };
    return all;
}

// The name may come in any case. Statements are built with the Name of the entry found, not with
// the caller's spelling; an unknown name gives null.
const Setting* Find(const std::string& name) {
    for (const Setting& s : All())
        if (Text::EqualsIgnoreCase(s.Name, name))
            return &s;
    return nullptr;
}

namespace {

// A failed statement and an empty result both give none, so the caller cannot tell them apart by
// the value. Field numbers start at 1 here, and the value is taken before the record set is
// closed.
std::optional<Variant> First(SQLiteDatabase& db, const std::string& sql) {
    auto rs = db.SQLSelectOne(sql);
    if (!rs || rs->IsEOF())
        return std::nullopt;
    Variant v = rs->IdxField(1).Value();
    rs->Close();
    return v;
}

// The value as the statement writes it; none when it is not one the
// setting takes.
std::optional<std::string> Checked(const Setting& s, const std::string& value) {
    // The choices in the list are all upper case, so after this an exact comparison is enough: "
    // wal " becomes "WAL".
    std::string v = Text::Uppercase(Text::Trim(value));
    switch (s.SettingKind) {
    // Four spellings fold into each of the two words that Read returns, which lets Apply compare
    // the wish with the value read back: "yes" becomes "ON".
    case Kind::Switch:
        if (v == "ON" || v == "1" || v == "TRUE" || v == "YES")
            return std::string("ON");
        if (v == "OFF" || v == "0" || v == "FALSE" || v == "NO")
            return std::string("OFF");
        return std::nullopt;
    case Kind::Choice:
        for (const std::string& c : s.Choices)
            if (v == c)
                return c;
        return std::nullopt;
    case Kind::Number: {
        // The place of the first digit: 1 for "-2000", 0 for "42". An empty value and a lone sign
        // both make it equal to the size and are refused next.
        size_t i = (!v.empty() && (v[0] == '-' || v[0] == '+')) ? 1 : 0;
        if (i == v.size() || v.size() > 20)
            return std::nullopt;
        for (size_t k = i; k < v.size(); ++k)
            if (v[k] < '0' || v[k] > '9')
                return std::nullopt;
        return v;
    }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> Read(SQLiteDatabase& db, const std::string& name) {
    const Setting* s = Find(name);
    if (!s)
        return std::nullopt;
    std::optional<Variant> v;
    // case_sensitive_like can be set but not asked: LIKE itself tells.
    if (s->Name == "case_sensitive_like")
        v = First(db, "SELECT 'a' NOT LIKE 'A'");
    else
        v = First(db, "PRAGMA main." + s->Name);
    if (!v)
        return std::nullopt;
    switch (s->SettingKind) {
    case Kind::Switch:
        return std::string(v->Int64Value() ? "ON" : "OFF");
    case Kind::Choice: {
        if (v->GetType() == Variant::Type::String)
            return Text::Uppercase(v->StringValue());
        int64_t n = v->Int64Value();
        if (n >= 0 && n < int64_t(s->Choices.size()))
            return s->Choices[size_t(n)];
        // A number beyond the known choices is shown as it is, so it never indexes past the list.
        return std::to_string(n);
    }
    case Kind::Number:
        return std::to_string(v->Int64Value());
    }
    return std::nullopt;
}

Result Apply(SQLiteDatabase& db, const std::string& name, const std::string& value) {
    Result r;
    const Setting* s = Find(name);
    if (!s) {
        r.Message = "\"" + name + "\" is not a setting that can be changed here.";
        return r;
    }
    auto checked = Checked(*s, value);
    if (!checked) {
        std::string expected = s->SettingKind == Kind::Number   ? "a whole number"
                               : s->SettingKind == Kind::Switch ? "ON or OFF"
                                                                : "one of ";
        if (s->SettingKind == Kind::Choice)
            for (size_t i = 0; i < s->Choices.size(); ++i)
                expected += (i ? ", " : "") + s->Choices[i];
        r.Message = "The value of " + s->Name + " must be " + expected + ".";
        return r;
    }
    // VACUUM fails inside a transaction, and SQLite silently ignores a change of foreign_keys
    // there, so nothing is started while one is open.
    if (db.InTransaction()) {
        r.Message = "Commit or roll back the pending changes first: " + s->Name +
                    " is changed outside any transaction.";
        return r;
    }
    if (db.IsBusy()) {
        r.Message = "The database is busy: a statement is still running";
        return r;
    }
    std::optional<std::string> before = Read(db, s->Name);
    std::string statement = "PRAGMA main." + s->Name + " = " + *checked;
    if (s->Name == "case_sensitive_like" || s->Name == "busy_timeout" ||
        s->Name == "foreign_keys" || s->Name == "recursive_triggers")
        statement = "PRAGMA " + s->Name + " = " + *checked; // no schema for these
    if (!db.SQLExecuteOne(statement)) {
        r.Message = db.ErrorMessage();
        return r;
    }
    if (s->Name == "busy_timeout") {
        // The connection sets its own wait again after each commit.
        db.BusyTimeoutMs = int(std::max<int64_t>(0, std::stoll(*checked)));
    }
    // Going from NONE to FULL needs a rebuild of the file, while FULL to INCREMENTAL does not, as
    // neither is NONE. When the old auto_vacuum value could not be read, no VACUUM runs.
    bool vacuum = s->Name == "page_size" || (s->Name == "auto_vacuum" && before &&
                                             (*before == "NONE") != (*checked == "NONE"));
    if (vacuum && !db.SQLExecuteOne("VACUUM")) {
        r.Message = "VACUUM, which the new " + s->Name + " needs, failed: " + db.ErrorMessage();
        r.Value = Read(db, s->Name).value_or("");
        return r;
    }
    auto after = Read(db, s->Name);
    if (!after) {
        r.Message = db.ErrorMessage();
        return r;
    }
    r.Ok = true;
    r.Value = *after;
    std::string wanted = *checked;
    // SQLite answers without a plus sign, so "+5" is compared as "5"; otherwise the note below
    // would appear for a value that was taken.
    if (s->SettingKind == Kind::Number && wanted[0] == '+')
        wanted.erase(0, 1);
    // A value SQLite did not take is a note and not a failure: Ok stays true. WAL asked of an
    // in-memory database, for example, reads back as "MEMORY".
    if (r.Value != wanted)
        r.Message = "SQLite kept " + s->Name + " at " + r.Value + ".";
    return r;
}

} // namespace PragmaSettings

namespace ForeignKeyCheck {

std::optional<std::vector<Violation>> Run(SQLiteDatabase& db) {
    auto rs = db.SQLSelectOne("PRAGMA main.foreign_key_check");
    if (!rs)
        return std::nullopt;
    std::vector<Violation> out;
    // The columns of each key already looked up, by table and key number, so that many violations
    // of one key cost a single foreign_key_list query.
    std::map<std::pair<std::string, int64_t>, std::vector<std::string>> keys;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        Violation v;
        v.Table = rs->IdxField(1).StringValue();
        if (!rs->IdxField(2).IsNull())
            v.Rowid = rs->IdxField(2).Int64Value();
        v.Parent = rs->IdxField(3).StringValue();
        int64_t fk = rs->IdxField(4).Int64Value();
        auto at = keys.find({v.Table, fk});
        if (at == keys.end()) {
            std::vector<std::string> cols;
            auto list =
                db.SQLSelectOne("PRAGMA main.foreign_key_list(" + Sql::Quote(v.Table) + ")");
            // The list has one row per column of a key, all with the same id, so a key over (a, b)
            // adds two names. If the list cannot be read, the violation is still reported, with no
            // columns.
            for (; list && !list->IsEOF(); list->MoveNext())
                if (list->Field("id").Int64Value() == fk)
                    cols.push_back(list->Field("from").StringValue());
            at = keys.emplace(std::make_pair(v.Table, fk), cols).first;
        }
        v.Columns = at->second;
        out.push_back(v);
    }
    // Asked after the loop, so that rows gathered before an error are not returned as if they were
    // the full list.
    if (db.Error())
        return std::nullopt;
    return out;
}

std::string Describe(const Violation& v) {
    std::string cols;
    for (size_t i = 0; i < v.Columns.size(); ++i)
        cols += (i ? ", " : "") + v.Columns[i];
    std::string row = v.Rowid ? "the row " + std::to_string(*v.Rowid) : std::string("a row");
    return row + " of \"" + v.Table + "\": (" + cols + ") has no match in \"" + v.Parent + "\"";
}

} // namespace ForeignKeyCheck

namespace IndexSQL {

std::string Create(const std::string& name, const std::string& table,
                   const std::vector<IndexColumn>& columns, bool unique, const std::string& where) {
    // SQLite takes the schema before the index's name and allows none before the table in the ON
    // part.
    std::string out = std::string(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + "main." +
                      Sql::Quote(name) + " ON " + Sql::Quote(table) + " (";
    for (size_t i = 0; i < columns.size(); ++i)
        out += (i ? ", " : "") + Sql::Quote(columns[i].Name) + (columns[i].Desc ? " DESC" : "");
    out += ")";
    // The line break ends a "--" comment in the condition, so text put after this statement is not
    // swallowed by it. A blank condition is left out altogether.
    if (!Text::Trim(where).empty())
        out += " WHERE " + where + (SqlTokens::HasLineComment(where) ? "\n" : "");
    return out;
}

// Reports the first problem found and looks at the arguments alone. A name already taken or a
// column the table lacks shows only when the statement runs.
std::string Problem(const std::string& name, const std::vector<IndexColumn>& columns,
                    const std::string& where) {
    if (name.empty())
        return "The index has no name.";
    if (columns.empty())
        return "The index has no columns.";
    if (!Text::Trim(where).empty())
        if (auto why = SqlTokens::CheckExpression(where); !why.empty())
            return "The WHERE condition is not one expression: " + why + ".";
    return {};
}

std::string DropIndex(const std::string& name) {
    return "DROP INDEX main." + Sql::Quote(name);
}

std::string DropTrigger(const std::string& name) {
    return "DROP TRIGGER main." + Sql::Quote(name);
}

} // namespace IndexSQL
