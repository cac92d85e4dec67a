// The engine declares its session and pre-update interfaces only when asked;
// this file is compiled on its own (not in a unity unit) so that the engine's
// header is read here with them.
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "db/ChangeHistory.h"

#include "platform/Date.h"
#include "platform/Hex.h"
#include "platform/SQLiteDatabase.h"
#include "sql/SqlQuote.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace {

// ---- the changeset format: values, records, varints

enum : unsigned char {
    kUndefined = 0,
    kInteger = 1,
    kFloat = 2,
    kText = 3,
    kBlob = 4,
    kNull = 5,
};

void PutVarint(std::string& out, uint64_t v) {
    unsigned char buf[10];
    int n = 0;
    do {
        buf[n++] = static_cast<unsigned char>(v & 0x7F);
        v >>= 7;
    } while (v && n < 9);
    for (int i = n - 1; i >= 0; --i)
        out.push_back(static_cast<char>(buf[i] | (i ? 0x80 : 0)));
}

size_t GetVarint(const char* p, uint64_t& v) {
    v = 0;
    size_t i = 0;
    while (true) {
        const auto b = static_cast<unsigned char>(p[i++]);
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80) || i == 9)
            return i;
    }
}

void PutBigEndian(std::string& out, uint64_t v) {
    for (int i = 7; i >= 0; --i)
        out.push_back(static_cast<char>((v >> (i * 8)) & 0xFF));
}

void PutValue(std::string& out, sqlite3_value* v) {
    if (!v) {
        out.push_back(char(kUndefined));
        return;
    }
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out.push_back(char(kInteger));
        PutBigEndian(out, static_cast<uint64_t>(sqlite3_value_int64(v)));
        break;
    case SQLITE_FLOAT: {
        out.push_back(char(kFloat));
        const double d = sqlite3_value_double(v);
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        PutBigEndian(out, bits);
        break;
    }
    case SQLITE_TEXT: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        out.push_back(char(kText));
        PutVarint(out, uint64_t(n));
        out.append(t ? t : "", size_t(n));
        break;
    }
    case SQLITE_BLOB: {
        const auto* b = static_cast<const char*>(sqlite3_value_blob(v));
        const int n = sqlite3_value_bytes(v);
        out.push_back(char(kBlob));
        PutVarint(out, uint64_t(n));
        if (n)
            out.append(b, size_t(n));
        break;
    }
    default:
        out.push_back(char(kNull));
    }
}

void PutInteger(std::string& out, int64_t v) {
    out.push_back(char(kInteger));
    PutBigEndian(out, static_cast<uint64_t>(v));
}

// The length of the encoded value at p.
size_t ValueSize(const char* p) {
    switch (static_cast<unsigned char>(*p)) {
    case kInteger:
    case kFloat:
        return 9;
    case kText:
    case kBlob: {
        uint64_t n;
        const size_t v = GetVarint(p + 1, n);
        return 1 + v + size_t(n);
    }
    default:
        return 1;
    }
}

// The spans of a record's values.
std::vector<std::string_view> SplitRecord(std::string_view rec, size_t count) {
    std::vector<std::string_view> values;
    values.reserve(count);
    size_t at = 0;
    for (size_t i = 0; i < count && at < rec.size(); ++i) {
        const size_t n = ValueSize(rec.data() + at);
        values.push_back(rec.substr(at, n));
        at += n;
    }
    return values;
}

// A value as a SQL literal, exactly (a real with every digit).
std::string Literal(sqlite3_value* v) {
    if (!v)
        return "NULL";
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", sqlite3_value_double(v));
        std::string s = buf;
        if (s.find_first_of(".eEn") == std::string::npos)
            s += ".0";
        return s;
    }
    case SQLITE_TEXT: {
        std::string out = "'";
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        for (const char* c = t; c && *c; ++c) {
            if (*c == '\'')
                out += '\'';
            out += *c;
        }
        return out + "'";
    }
    case SQLITE_BLOB: {
        const auto* b = static_cast<const unsigned char*>(sqlite3_value_blob(v));
        const int n = sqlite3_value_bytes(v);
        return "X'" + Hex::Of(std::string_view(reinterpret_cast<const char*>(b), size_t(n))) + "'";
    }
    default:
        return "NULL";
    }
}

// Whether two values are the same value of the same storage class, byte
// for byte.
bool SameValue(sqlite3_value* a, sqlite3_value* b) {
    const int ta = a ? sqlite3_value_type(a) : SQLITE_NULL;
    const int tb = b ? sqlite3_value_type(b) : SQLITE_NULL;
    if (ta != tb)
        return false;
    switch (ta) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
        return std::memcmp(&x, &y, 8) == 0;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* pa = ta == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(a))
                                           : sqlite3_value_blob(a);
        const int na = sqlite3_value_bytes(a);
        const void* pb = ta == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(b))
                                           : sqlite3_value_blob(b);
        const int nb = sqlite3_value_bytes(b);
        return na == nb && (na == 0 || std::memcmp(pa, pb, size_t(na)) == 0);
    }
    default:
        return true;
    }
}

struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const std::string& sql) {
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
};

struct Iter {
    sqlite3_changeset_iter* it = nullptr;
    // inverted: the changes as their inverse (the module inverts each as it
    // reads it, without a copy of the whole).
    explicit Iter(const std::string& cs, bool inverted = false) {
        if (sqlite3changeset_start_v2(&it, int(cs.size()), const_cast<char*>(cs.data()),
                                      inverted ? SQLITE_CHANGESETSTART_INVERT : 0) != SQLITE_OK)
            it = nullptr;
    }
    ~Iter() {
        if (it)
            sqlite3changeset_finalize(it);
    }
    Iter(const Iter&) = delete;
    Iter& operator=(const Iter&) = delete;
    bool Next() { return it && sqlite3changeset_next(it) == SQLITE_ROW; }
};

} // namespace

const char* ChangeKindName(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::CellEdit:
        return "Cell edit";
    case ChangeKind::NewRow:
        return "New row";
    case ChangeKind::DeleteRows:
        return "Delete Rows";
    case ChangeKind::Import:
        return "Import";
    case ChangeKind::Paste:
        return "Paste";
    case ChangeKind::SqlRun:
        return "SQL";
    case ChangeKind::Pragma:
        return "Setting";
    case ChangeKind::Revert:
        return "Revert";
    case ChangeKind::Other:
        break;
    }
    return "Change";
}

int64_t ChangeEntry::RowCount() const {
    int64_t n = 0;
    for (const ChangeTableCount& t : tables)
        n += t.inserted + t.updated + t.deleted;
    return n;
}

std::string ChangeEntry::TablesText() const {
    std::string out;
    for (const ChangeTableCount& t : tables) {
        std::string counts;
        auto add = [&](int64_t n, const char* what) {
            if (!n)
                return;
            if (!counts.empty())
                counts += ", ";
            counts += std::to_string(n) + " " + what;
        };
        add(t.inserted, "inserted");
        add(t.updated, "updated");
        add(t.deleted, "deleted");
        if (!out.empty())
            out += ", ";
        out += t.table + " (" + counts + ")";
    }
    return out;
}

std::string ChangeConflict::Text() const {
    std::string out = table + " " + key + ": ";
    if (column.empty())
        return out + "expected " + expected + ", found " + found;
    return out + column + " expected " + expected + ", found " + found;
}

// ---------------------------------------------------------------- recording

struct ChangeHistory::Impl {
    ChangeHistory& owner;
    std::shared_ptr<SQLiteDatabase> db;
    sqlite3* h = nullptr;

    struct Table {
        std::string name;
        bool rowid = true;
        std::vector<std::string> columns;
        // Each column's place in the PRIMARY KEY (1-based), 0 when not in it.
        std::vector<int> pk;
        // The columns of REAL affinity: the file keeps their whole numbers
        // as integers, which the hook hands over unconverted.
        std::vector<bool> real;
        // Why the table's changes cannot be taken back exactly; empty when
        // they can. clears: they cannot be recorded at all (a virtual
        // table's data), which ends the history.
        std::string notExact;
        bool clears = false;
    };
    std::vector<Table> tables;
    std::unordered_map<std::string, int> tableIndex;
    // The table the hook heard last, and its count (-1: none).
    int lastTable = -1;
    int lastCount = -1;

    // One change as the hook heard it: op, table, key, the record before
    // (U, D) and after (I, U), in the arena.
    struct Change {
        int table;
        int op;
        int64_t rowid;
        uint64_t keyAt, oldAt, newAt;
        uint32_t keyLen, oldLen, newLen;
    };
    std::vector<Change> log;
    std::string arena;
    // The entry being recorded.
    int depth = 0;
    ChangeKind kind = ChangeKind::Other;
    std::string what;
    bool overflow = false;
    std::string notUndoable;
    std::string clearReason;
    std::vector<ChangeTableCount> rawCounts;
    int64_t failuresAtBegin = 0;
    std::optional<int64_t> schemaAtBegin;
    // The schema version the entries were recorded at.
    std::optional<int64_t> schemaVersion;
    // Set while an apply of Undo or Redo runs: nothing is recorded.
    bool applying = false;

    std::vector<std::shared_ptr<ChangeEntry>> undo, redo;
    // The lists as they were when nothing was pending.
    std::vector<std::shared_ptr<ChangeEntry>> savedUndo, savedRedo;
    int64_t nextID = 1;

    Impl(ChangeHistory& o, std::shared_ptr<SQLiteDatabase> d) : owner(o), db(std::move(d)) {
        h = db ? db->Handle() : nullptr;
        if (!h)
            return;
        sqlite3_preupdate_hook(h, &Impl::Hook, this);
        sqlite3_rollback_hook(h, &Impl::RollbackHook, this);
        db->SetOutsideTransactionHandler([this] { SaveIfCommitted(); });
        schemaVersion = db->SchemaVersion();
    }
    ~Impl() {
        if (h) {
            sqlite3_preupdate_hook(h, nullptr, nullptr);
            sqlite3_rollback_hook(h, nullptr, nullptr);
            db->SetOutsideTransactionHandler(nullptr);
        }
    }

    bool Pending() const { return h && !sqlite3_get_autocommit(h); }

    const Table& TableNamed(const char* name) {
        auto found = tableIndex.find(name);
        if (found != tableIndex.end())
            return tables[size_t(found->second)];
        Table t;
        t.name = name;
        {
            Stmt s(h, "SELECT type, wr FROM pragma_table_list(?1) WHERE schema = 'main'");
            sqlite3_bind_text(s.s, 1, name, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s.s) == SQLITE_ROW) {
                const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0));
                t.rowid = sqlite3_column_int(s.s, 1) == 0;
                if (type == "shadow" || type == "virtual") {
                    t.notExact = "the virtual table data in " + t.name;
                    t.clears = true;
                }
            }
        }
        {
            Stmt s(h, "SELECT name, pk, hidden, upper(type) FROM pragma_table_xinfo(?1, 'main')");
            sqlite3_bind_text(s.s, 1, name, -1, SQLITE_TRANSIENT);
            while (sqlite3_step(s.s) == SQLITE_ROW) {
                t.columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0)));
                t.pk.push_back(sqlite3_column_int(s.s, 1));
                // The engine's affinity rule: INT, then CHAR, CLOB, TEXT, then
                // BLOB, then REAL, FLOA, DOUB.
                const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s.s, 3));
                auto has = [&](const char* w) { return type.find(w) != std::string::npos; };
                t.real.push_back(!has("INT") && !has("CHAR") && !has("CLOB") && !has("TEXT") &&
                                 !has("BLOB") && (has("REAL") || has("FLOA") || has("DOUB")));
                if (sqlite3_column_int(s.s, 2) != 0 && t.notExact.empty())
                    t.notExact = "a table with generated columns (" + t.name + ")";
            }
        }
        tables.push_back(std::move(t));
        tableIndex[name] = int(tables.size() - 1);
        return tables.back();
    }

    ChangeTableCount& RawCount(const std::string& table) {
        for (ChangeTableCount& c : rawCounts)
            if (c.table == table)
                return c;
        rawCounts.push_back({table});
        return rawCounts.back();
    }

    // Appends the row's values (old or new) to the arena; its place.
    std::pair<uint64_t, uint32_t> PutRow(const Table& t, bool old) {
        const uint64_t at = arena.size();
        for (int i = 0; i < int(t.columns.size()); ++i) {
            sqlite3_value* v = nullptr;
            if (old)
                sqlite3_preupdate_old(h, i, &v);
            else
                sqlite3_preupdate_new(h, i, &v);
            if (v && t.real[size_t(i)] && sqlite3_value_type(v) == SQLITE_INTEGER) {
                const double d = double(sqlite3_value_int64(v));
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                arena.push_back(char(kFloat));
                PutBigEndian(arena, bits);
                continue;
            }
            PutValue(arena, v);
        }
        return {at, uint32_t(arena.size() - at)};
    }

    std::pair<uint64_t, uint32_t> PutKey(const Table& t, uint64_t rowAt) {
        const uint64_t at = arena.size();
        std::vector<std::string_view> values =
            SplitRecord(std::string_view(arena).substr(rowAt), t.columns.size());
        for (size_t k = 1; k <= t.pk.size(); ++k)
            for (size_t i = 0; i < t.pk.size() && i < values.size(); ++i)
                if (size_t(t.pk[i]) == k)
                    arena.append(values[i]);
        return {at, uint32_t(arena.size() - at)};
    }

    void Note(int tableIndex, int op, int64_t rowid, bool withOld, bool withNew) {
        const Table& t = tables[size_t(tableIndex)];
        Change c{tableIndex, op, rowid, 0, 0, 0, 0, 0, 0};
        if (withOld)
            std::tie(c.oldAt, c.oldLen) = PutRow(t, true);
        if (withNew)
            std::tie(c.newAt, c.newLen) = PutRow(t, false);
        if (!t.rowid)
            std::tie(c.keyAt, c.keyLen) = PutKey(t, withOld ? c.oldAt : c.newAt);
        log.push_back(c);
    }

    static void Hook(void* self, sqlite3*, int op, const char* zDb, const char* zName,
                     sqlite3_int64 key1, sqlite3_int64 key2) {
        static_cast<Impl*>(self)->OnChange(op, zDb, zName, key1, key2);
    }

    void OnChange(int op, const char* zDb, const char* zName, int64_t key1, int64_t key2) {
        if (applying || !owner.Recording)
            return;
        if (std::strcmp(zDb, "main") != 0) {
            if (notUndoable.empty())
                notUndoable = "It changed an attached or temporary database.";
            return;
        }
        const int index = [&] {
            auto found = tableIndex.find(zName);
            return found != tableIndex.end() ? found->second
                                             : (TableNamed(zName), int(tables.size() - 1));
        }();
        const Table& t = tables[size_t(index)];
        ChangeTableCount& count = RawCount(t.name);
        (op == SQLITE_INSERT   ? count.inserted
         : op == SQLITE_DELETE ? count.deleted
                               : count.updated)++;
        if (t.clears) {
            clearReason = "A virtual table changed (" + t.name +
                          "): data changes made before it can no longer be undone.";
            return;
        }
        if (!t.notExact.empty()) {
            if (notUndoable.empty())
                notUndoable = "It changed " + t.notExact + ".";
            return;
        }
        if (overflow)
            return;
        if (op == SQLITE_UPDATE && t.rowid && key1 != key2) {
            Note(index, SQLITE_DELETE, key1, true, false);
            Note(index, SQLITE_INSERT, key2, false, true);
        } else if (op == SQLITE_UPDATE && !t.rowid) {
            Note(index, SQLITE_UPDATE, 0, true, true);
            // A changed key: the row with the old key went, one with the
            // new key came.
            Change& c = log.back();
            auto [at, len] = PutKey(t, c.newAt);
            if (std::string_view(arena).substr(at, len) !=
                std::string_view(arena).substr(c.keyAt, c.keyLen)) {
                Change ins = c;
                ins.op = SQLITE_INSERT;
                ins.keyAt = at;
                ins.keyLen = len;
                ins.oldLen = 0;
                c.op = SQLITE_DELETE;
                c.newLen = 0;
                log.push_back(ins);
            } else {
                arena.resize(at);
            }
        } else {
            Note(index, op, op == SQLITE_INSERT ? key2 : key1, op != SQLITE_INSERT,
                 op != SQLITE_DELETE);
        }
        if (arena.size() + log.size() * sizeof(Change) > owner.LimitBytes) {
            overflow = true;
            log.clear();
            log.shrink_to_fit();
            arena.clear();
            arena.shrink_to_fit();
            if (owner.OnNote)
                owner.OnNote(OverflowText());
        }
    }

    std::string OverflowText() const {
        return "This change is too large to be undone (its record would pass " +
               std::to_string(owner.LimitBytes >> 20) + " MB).";
    }

    static void RollbackHook(void* self) { static_cast<Impl*>(self)->OnRollback(); }

    void OnRollback() {
        if (applying)
            return;
        // What the transaction held is gone: its entries and what the entry
        // being recorded heard.
        log.clear();
        arena.clear();
        rawCounts.clear();
        undo = savedUndo;
        redo = savedRedo;
    }

    void SaveIfCommitted() {
        if (Pending())
            return;
        for (auto& e : undo)
            e->pending = false;
        for (auto& e : redo)
            e->pending = false;
        savedUndo = undo;
        savedRedo = redo;
    }

    // The current values of a row (by rowid or key), encoded; false when
    // there is none.
    bool ReadRow(const Table& t, int64_t rowid, std::string_view key, std::string& out) {
        std::string sql = "SELECT ";
        for (size_t i = 0; i < t.columns.size(); ++i)
            sql += (i ? ", " : "") + Sql::Quote(t.columns[i]);
        sql += " FROM main." + Sql::Quote(t.name) + " WHERE " + KeyCondition(t);
        Stmt s(h, sql);
        if (!s.s)
            return false;
        if (t.rowid) {
            sqlite3_bind_int64(s.s, 1, rowid);
        } else {
            // The key's values, in key order, as a record to bind.
            size_t at = 0, k = 1;
            while (at < key.size()) {
                const size_t n = ValueSize(key.data() + at);
                BindEncoded(s.s, int(k++), key.substr(at, n));
                at += n;
            }
        }
        if (sqlite3_step(s.s) != SQLITE_ROW)
            return false;
        out.clear();
        for (int i = 0; i < int(t.columns.size()); ++i)
            PutValue(out, sqlite3_column_value(s.s, i));
        return true;
    }

    static void BindEncoded(sqlite3_stmt* s, int i, std::string_view v) {
        const auto type = static_cast<unsigned char>(v[0]);
        auto bigEndian = [&] {
            uint64_t x = 0;
            for (int b = 1; b <= 8; ++b)
                x = (x << 8) | static_cast<unsigned char>(v[size_t(b)]);
            return x;
        };
        switch (type) {
        case kInteger:
            sqlite3_bind_int64(s, i, static_cast<int64_t>(bigEndian()));
            break;
        case kFloat: {
            const uint64_t bits = bigEndian();
            double d;
            std::memcpy(&d, &bits, 8);
            sqlite3_bind_double(s, i, d);
            break;
        }
        case kText:
        case kBlob: {
            uint64_t n;
            const size_t at = 1 + GetVarint(v.data() + 1, n);
            if (type == kText)
                sqlite3_bind_text(s, i, v.data() + at, int(n), SQLITE_TRANSIENT);
            else
                sqlite3_bind_blob(s, i, v.data() + at, int(n), SQLITE_TRANSIENT);
            break;
        }
        default:
            sqlite3_bind_null(s, i);
        }
    }

    // A name for the rowid that no column of the table takes.
    static std::string RowIDName(const Table& t) {
        for (const char* name : {"rowid", "_rowid_", "oid"}) {
            bool taken = false;
            for (const std::string& c : t.columns)
                taken = taken || sqlite3_stricmp(c.c_str(), name) == 0;
            if (!taken)
                return name;
        }
        return "rowid";
    }

    // "rowid = ?1", or the key's columns in key order.
    static std::string KeyCondition(const Table& t) {
        if (t.rowid)
            return RowIDName(t) + " = ?1";
        std::string out;
        int n = 0;
        for (size_t k = 1; k <= t.pk.size(); ++k)
            for (size_t i = 0; i < t.pk.size(); ++i)
                if (size_t(t.pk[i]) == k) {
                    out += (n ? " AND " : "") + Sql::Quote(t.columns[i]) + " IS ?";
                    out += std::to_string(++n);
                }
        return out;
    }

    // The entry that was recorded, or none when it changed nothing.
    std::shared_ptr<ChangeEntry> Seal() {
        auto entry = std::make_shared<ChangeEntry>();
        entry->kind = kind;
        entry->what = what;
        entry->time = int64_t(Date::Now().UnixSeconds());
        entry->notUndoable = notUndoable;
        const bool reread = db->FailureCount() != failuresAtBegin;
        if (overflow) {
            entry->notUndoable = OverflowText();
            entry->tables = rawCounts;
        } else {
            BuildChangeset(*entry, reread);
        }
        log.clear();
        arena.clear();
        overflow = false;
        notUndoable.clear();
        const bool changed = !rawCounts.empty();
        rawCounts.clear();
        if (!changed || (entry->tables.empty() && entry->notUndoable.empty()))
            return nullptr;
        entry->id = nextID++;
        return entry;
    }

    void BuildChangeset(ChangeEntry& entry, bool reread) {
        // The changes by table, each table's in the order heard, grouped by
        // row: the first change's before and the last one's after.
        std::vector<std::vector<size_t>> byTable(tables.size());
        for (size_t i = 0; i < log.size(); ++i)
            byTable[size_t(log[i].table)].push_back(i);
        std::string& out = entry.changeset;
        for (size_t ti = 0; ti < tables.size(); ++ti) {
            std::vector<size_t>& changes = byTable[ti];
            if (changes.empty())
                continue;
            const Table& t = tables[ti];
            auto keyOf = [&](const Change& c) {
                return std::string_view(arena).substr(c.keyAt, c.keyLen);
            };
            auto less = [&](size_t a, size_t b) {
                const Change &x = log[a], &y = log[b];
                if (t.rowid)
                    return x.rowid < y.rowid;
                return keyOf(x) < keyOf(y);
            };
            if (!std::is_sorted(changes.begin(), changes.end(), less))
                std::stable_sort(changes.begin(), changes.end(), less);
            ChangeTableCount count{t.name};
            // The table's header, then its changes straight after it; a
            // table whose changes all cancel out leaves none.
            const size_t tableAt = out.size();
            const size_t nCol = t.columns.size() + (t.rowid ? 1 : 0);
            out.push_back('T');
            PutVarint(out, nCol);
            if (t.rowid)
                out.push_back(1);
            for (size_t i = 0; i < t.columns.size(); ++i)
                out.push_back(char(t.rowid ? 0 : t.pk[i]));
            out += t.name;
            out.push_back('\0');
            const size_t bodyAt = out.size();
            std::string& body = out;
            std::string current;
            for (size_t g = 0; g < changes.size();) {
                size_t e = g + 1;
                while (e < changes.size() && !less(changes[g], changes[e]))
                    ++e;
                const Change& first = log[changes[g]];
                const Change& last = log[changes[e - 1]];
                const bool existedBefore = first.op != SQLITE_INSERT;
                std::string_view before = std::string_view(arena).substr(first.oldAt, first.oldLen);
                bool existsAfter = last.op != SQLITE_DELETE;
                std::string_view after = std::string_view(arena).substr(last.newAt, last.newLen);
                if (reread) {
                    existsAfter = ReadRow(t, first.rowid, keyOf(first), current);
                    after = current;
                }
                g = e;
                auto putKey = [&](std::string& to) {
                    if (t.rowid)
                        PutInteger(to, first.rowid);
                };
                if (!existedBefore && existsAfter) {
                    body.push_back(char(SQLITE_INSERT));
                    body.push_back(0);
                    putKey(body);
                    body.append(after);
                    ++count.inserted;
                } else if (existedBefore && !existsAfter) {
                    body.push_back(char(SQLITE_DELETE));
                    body.push_back(0);
                    putKey(body);
                    body.append(before);
                    ++count.deleted;
                } else if (existedBefore && existsAfter && before != after) {
                    body.push_back(char(SQLITE_UPDATE));
                    body.push_back(0);
                    // The old record: the key and the values that changed;
                    // then the new one: the values that changed.
                    for (int pass = 0; pass < 2; ++pass) {
                        const bool oldPass = pass == 0;
                        if (t.rowid) {
                            if (oldPass)
                                putKey(body);
                            else
                                body.push_back(char(kUndefined));
                        }
                        size_t ab = 0, aa = 0;
                        for (size_t i = 0; i < t.columns.size(); ++i) {
                            if (ab >= before.size() || aa >= after.size())
                                break;
                            const size_t nb = ValueSize(before.data() + ab);
                            const size_t na = ValueSize(after.data() + aa);
                            const std::string_view vb = before.substr(ab, nb);
                            const std::string_view va = after.substr(aa, na);
                            ab += nb;
                            aa += na;
                            const bool key = !t.rowid && t.pk[i] > 0;
                            const bool differs = vb != va;
                            if (oldPass && (key || differs))
                                body.append(vb);
                            else if (!oldPass && differs && !key)
                                body.append(va);
                            else
                                body.push_back(char(kUndefined));
                        }
                    }
                    ++count.updated;
                }
            }
            if (out.size() == bodyAt) {
                out.resize(tableAt);
                continue;
            }
            entry.tables.push_back(count);
            entry.columns.push_back({t.name, t.columns});
        }
    }

    void Add(std::shared_ptr<ChangeEntry> entry) {
        if (!entry)
            return;
        entry->pending = Pending();
        undo.push_back(std::move(entry));
        redo.clear();
        // The oldest entries go when the history would pass its bound.
        size_t total = 0;
        for (const auto& e : undo)
            total += e->changeset.size();
        size_t dropped = 0;
        while (total > owner.TotalLimitBytes && undo.size() - dropped > 1)
            total -= undo[dropped++]->changeset.size();
        if (dropped) {
            undo.erase(undo.begin(), undo.begin() + std::ptrdiff_t(dropped));
            owner.mNote = "The oldest changes were dropped from the history to keep it under " +
                          std::to_string(owner.TotalLimitBytes >> 20) + " MB.";
            if (owner.OnNote)
                owner.OnNote(owner.mNote);
        }
        SaveIfCommitted();
    }

    // A cleared history, a change of the schema seen since the entries were
    // recorded.
    bool SchemaChangedSince() {
        const std::optional<int64_t> now = db->SchemaVersion();
        // Not known now (a statement stands in its step): not a change.
        if (!now || now == schemaVersion)
            return false;
        schemaVersion = now;
        tables.clear();
        tableIndex.clear();
        lastTable = -1;
        return true;
    }

    void ClearAll(const std::string& why) {
        const bool had = !undo.empty() || !redo.empty();
        undo.clear();
        redo.clear();
        savedUndo.clear();
        savedRedo.clear();
        owner.mNote = why;
        if (owner.OnNote && had && !why.empty())
            owner.OnNote(why);
    }

    // Keeps what was recorded outside any Begin; clears the history on a
    // change it cannot follow.
    void SealLoose() {
        if (depth > 0)
            return;
        if (!clearReason.empty()) {
            log.clear();
            arena.clear();
            rawCounts.clear();
            ClearAll(clearReason);
            clearReason.clear();
        }
        if (!log.empty() || !rawCounts.empty()) {
            kind = ChangeKind::Other;
            what = "Changes";
            Add(Seal());
        }
        if (SchemaChangedSince() && (!undo.empty() || !redo.empty()))
            ClearAll("The schema changed: data changes made before it can no longer be undone.");
        SaveIfCommitted();
    }

    // ---- applying

    // A write a constraint refused, to be tried again: its statement and
    // its values, encoded.
    struct Retry {
        std::string sql;
        std::vector<std::string> values;
    };
    // The apply's statements by their text, prepared once each.
    struct Cache {
        std::unordered_map<std::string, sqlite3_stmt*> statements;
        ~Cache() { clear(); }
        void clear() {
            for (auto& [sql, s] : statements)
                sqlite3_finalize(s);
            statements.clear();
        }
        sqlite3_stmt* Get(sqlite3* h, const std::string& sql) {
            auto found = statements.find(sql);
            if (found != statements.end()) {
                sqlite3_reset(found->second);
                sqlite3_clear_bindings(found->second);
                return found->second;
            }
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
                return nullptr;
            statements[sql] = s;
            return s;
        }
    };
    Cache cache;

    Outcome Apply(const std::string& changeset, bool inverted, bool skip) {
        Outcome outcome;
        SQLiteSavepoint unit(*db, SQLiteSavepoint::Begin::Immediate);
        if (!unit.IsActive()) {
            outcome.error = db->ErrorMessage();
            return outcome;
        }
        int triggers = 1;
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggers);
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        std::vector<Retry> retries;
        applyTables.clear();
        lastApply = nullptr;
        lastApplyName = nullptr;
        cache.clear();
        {
            Iter it(changeset, inverted);
            if (!it.it)
                outcome.error = "The change's record cannot be read.";
            while (outcome.error.empty() && it.Next())
                ApplyOne(it.it, outcome, retries);
        }
        // Writes a constraint refused (another row still in the way) are
        // tried again once the rest are in, until none goes in any more.
        while (outcome.error.empty() && !retries.empty()) {
            std::vector<Retry> left;
            std::string why;
            for (Retry& r : retries) {
                Stmt s(h, r.sql);
                for (size_t i = 0; i < r.values.size(); ++i)
                    BindEncoded(s.s, int(i + 1), r.values[i]);
                if (sqlite3_step(s.s) != SQLITE_DONE) {
                    why = sqlite3_errmsg(h);

                    left.push_back(std::move(r));
                }
            }
            if (left.size() == retries.size())
                outcome.error = why;
            retries = std::move(left);
        }
        applyTables.clear();
        lastApply = nullptr;
        cache.clear();
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, triggers, nullptr);
        if (!outcome.error.empty() || (!outcome.conflicts.empty() && !skip)) {
            applying = true;
            unit.Undo();
            applying = false;
            return outcome;
        }
        outcome.skipped = int64_t(outcome.conflicts.size());
        unit.Keep();
        outcome.applied = true;
        return outcome;
    }

    // What an apply needs of a table, made once per apply: its row query
    // and statements (owned by the cache), the last UPDATE's columns.
    struct ApplyTable {
        const Table* table = nullptr;
        std::string keyCondition, rowidName;
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* remove = nullptr;
        sqlite3_stmt* insert = nullptr;
        std::string insertSQL, removeSQL;
        std::vector<bool> updated;
        std::string updateSQL;
        sqlite3_stmt* update = nullptr;
        // The writes that check the row in their WHERE (it holds exactly
        // the values the change expects): one statement per row when the
        // row is as expected, which most are.
        sqlite3_stmt* checkedRemove = nullptr;
        std::vector<bool> checkedColumns;
        sqlite3_stmt* checkedUpdate = nullptr;
    };

    // " AND +c IS ?n COLLATE BINARY AND typeof(+c) = typeof(?n)": the column
    // holds exactly the value bound as ?n (its storage class too).
    static std::string Holds(const std::string& column, size_t n) {
        const std::string p = "?" + std::to_string(n);
        const std::string c = "+" + Sql::Quote(column);
        return " AND " + c + " IS " + p + " COLLATE BINARY AND typeof(" + c + ") = typeof(" + p +
               ")";
    }

    // Tries the write checked against the row; true when it wrote the row.
    template <class Old, class New>
    bool CheckedWrite(ApplyTable& a, int op, sqlite3_value* const* keys, size_t nKeys,
                      const Old& oldValue, const New& newValue) {
        const Table& t = *a.table;
        const size_t cols = t.columns.size();
        const int off = t.rowid ? 1 : 0;
        sqlite3_stmt* s = nullptr;
        if (op == SQLITE_DELETE) {
            if (!a.checkedRemove) {
                std::string sql = a.removeSQL;
                for (size_t i = 0; i < cols; ++i)
                    sql += Holds(t.columns[i], nKeys + i + 1);
                a.checkedRemove = cache.Get(h, sql);
            }
            s = a.checkedRemove;
            if (!s)
                return false;
            sqlite3_reset(s);
            for (size_t i = 0; i < cols; ++i)
                sqlite3_bind_value(s, int(nKeys + i + 1), oldValue(int(i) + off));
        } else if (op == SQLITE_UPDATE) {
            bool same = a.checkedUpdate && a.checkedColumns.size() == cols;
            for (size_t i = 0; i < cols && same; ++i)
                same = a.checkedColumns[i] == (newValue(int(i) + off) != nullptr);
            if (!same) {
                a.checkedColumns.assign(cols, false);
                size_t m = 0;
                for (size_t i = 0; i < cols; ++i)
                    if (newValue(int(i) + off)) {
                        a.checkedColumns[i] = true;
                        ++m;
                    }
                std::string set, check;
                size_t n = 0;
                for (size_t i = 0; i < cols; ++i)
                    if (a.checkedColumns[i]) {
                        ++n;
                        set += (n > 1 ? ", " : "") + Sql::Quote(t.columns[i]) + " = ?" +
                               std::to_string(nKeys + n);
                        check += Holds(t.columns[i], nKeys + m + n);
                    }
                a.checkedUpdate = cache.Get(h, "UPDATE main." + Sql::Quote(t.name) + " SET " + set +
                                                   " WHERE " + a.keyCondition + check);
            }
            s = a.checkedUpdate;
            if (!s)
                return false;
            sqlite3_reset(s);
            size_t m = 0;
            for (size_t i = 0; i < cols; ++i)
                m += a.checkedColumns[i] ? 1 : 0;
            size_t n = 0;
            for (size_t i = 0; i < cols; ++i)
                if (a.checkedColumns[i]) {
                    ++n;
                    sqlite3_bind_value(s, int(nKeys + n), newValue(int(i) + off));
                    sqlite3_bind_value(s, int(nKeys + m + n), oldValue(int(i) + off));
                }
        } else {
            return false;
        }
        for (size_t i = 0; i < nKeys; ++i)
            sqlite3_bind_value(s, int(i + 1), keys[i]);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE && sqlite3_changes(h) == 1;
    }
    std::unordered_map<std::string, ApplyTable> applyTables;
    const char* lastApplyName = nullptr;
    ApplyTable* lastApply = nullptr;

    ApplyTable* ApplyTableNamed(const char* name, Outcome& outcome) {
        if (name == lastApplyName && lastApply)
            return lastApply;
        ApplyTable& a = applyTables[name];
        if (!a.table) {
            const Table& t = TableNamed(name);
            a.table = &t;
            a.keyCondition = KeyCondition(t);
            a.rowidName = RowIDName(t);
            std::string select = "SELECT ";
            for (size_t i = 0; i < t.columns.size(); ++i)
                select += (i ? ", " : "") + Sql::Quote(t.columns[i]);
            select += " FROM main." + Sql::Quote(t.name) + " WHERE " + a.keyCondition;
            a.select = cache.Get(h, select);
            a.removeSQL = "DELETE FROM main." + Sql::Quote(t.name) + " WHERE " + a.keyCondition;
            a.insertSQL = "INSERT INTO main." + Sql::Quote(t.name) + "(";
            std::string marks;
            if (t.rowid) {
                a.insertSQL += a.rowidName;
                marks = "?";
            }
            for (size_t i = 0; i < t.columns.size(); ++i) {
                a.insertSQL += (marks.empty() ? "" : ", ") + Sql::Quote(t.columns[i]);
                marks += marks.empty() ? "?" : ", ?";
            }
            a.insertSQL += ") VALUES(" + marks + ")";
            a.remove = cache.Get(h, a.removeSQL);
            a.insert = cache.Get(h, a.insertSQL);
            if (!a.select || !a.remove || !a.insert) {
                outcome.error = sqlite3_errmsg(h);
                return nullptr;
            }
        }
        lastApplyName = name;
        lastApply = &a;
        return &a;
    }

    void ApplyOne(sqlite3_changeset_iter* it, Outcome& outcome, std::vector<Retry>& retries) {
        const char* name = nullptr;
        int nCol = 0, op = 0;
        sqlite3changeset_op(it, &name, &nCol, &op, nullptr);
        ApplyTable* a = ApplyTableNamed(name, outcome);
        if (!a)
            return;
        const Table& t = *a->table;
        const size_t cols = t.columns.size();
        if (size_t(nCol) != cols + (t.rowid ? 1 : 0)) {
            outcome.error = "The table " + std::string(name) + " is not as it was.";
            return;
        }
        const int off = t.rowid ? 1 : 0;
        auto oldValue = [&](int i) {
            sqlite3_value* v = nullptr;
            sqlite3changeset_old(it, i, &v);
            return v;
        };
        auto newValue = [&](int i) {
            sqlite3_value* v = nullptr;
            sqlite3changeset_new(it, i, &v);
            return v;
        };
        // The key's values, in key order.
        sqlite3_value* keys[2000];
        size_t nKeys = 0;
        auto value = [&](int i) { return op == SQLITE_INSERT ? newValue(i) : oldValue(i); };
        if (t.rowid) {
            keys[nKeys++] = value(0);
        } else {
            for (size_t k = 1; k <= cols; ++k)
                for (size_t i = 0; i < cols; ++i)
                    if (size_t(t.pk[i]) == k)
                        keys[nKeys++] = value(int(i));
        }
        auto keyText = [&] {
            if (t.rowid)
                return "rowid " + Literal(keys[0]);
            std::string text;
            size_t n = 0;
            for (size_t k = 1; k <= cols; ++k)
                for (size_t i = 0; i < cols; ++i)
                    if (size_t(t.pk[i]) == k)
                        text +=
                            (text.empty() ? "" : ", ") + t.columns[i] + " = " + Literal(keys[n++]);
            return text;
        };
        if (op != SQLITE_INSERT && CheckedWrite(*a, op, keys, nKeys, oldValue, newValue))
            return;
        // The row as the file holds it now.
        sqlite3_stmt* row = a->select;
        sqlite3_reset(row);
        for (size_t i = 0; i < nKeys; ++i)
            sqlite3_bind_value(row, int(i + 1), keys[i]);
        const bool exists = sqlite3_step(row) == SQLITE_ROW;
        auto found = [&](size_t i) { return sqlite3_column_value(row, int(i)); };
        auto conflict = [&](const std::string& column, const std::string& expected,
                            const std::string& seen) {
            outcome.conflicts.push_back({t.name, keyText(), column, expected, seen});
        };
        sqlite3_stmt* write = nullptr;
        const std::string* sql = nullptr;
        sqlite3_value* values[2100];
        size_t nValues = 0;
        if (op == SQLITE_DELETE) {
            if (!exists)
                return; // as the apply would leave it
            bool same = true;
            for (size_t i = 0; i < cols; ++i)
                if (!SameValue(oldValue(int(i) + off), found(i))) {
                    same = false;
                    conflict(t.columns[i], Literal(oldValue(int(i) + off)), Literal(found(i)));
                }
            if (!same)
                return;
            write = a->remove;
            sql = &a->removeSQL;
            for (size_t i = 0; i < nKeys; ++i)
                values[nValues++] = keys[i];
        } else if (op == SQLITE_INSERT) {
            if (exists) {
                bool same = true;
                for (size_t i = 0; i < cols && same; ++i)
                    same = SameValue(newValue(int(i) + off), found(i));
                if (!same)
                    conflict("", "no row", "a row with this key");
                return;
            }
            write = a->insert;
            sql = &a->insertSQL;
            for (int i = 0; i < nCol; ++i)
                values[nValues++] = newValue(i);
        } else {
            if (!exists) {
                conflict("", "a row", "no row");
                return;
            }
            bool atTarget = true, atStart = true;
            for (size_t i = 0; i < cols; ++i) {
                sqlite3_value* n = newValue(int(i) + off);
                if (n)
                    atTarget = atTarget && SameValue(n, found(i));
                if (sqlite3_value* o = oldValue(int(i) + off); o && n)
                    atStart = atStart && SameValue(o, found(i));
            }
            if (atTarget)
                return;
            if (!atStart) {
                for (size_t i = 0; i < cols; ++i) {
                    sqlite3_value* o = oldValue(int(i) + off);
                    if (o && newValue(int(i) + off) && !SameValue(o, found(i)))
                        conflict(t.columns[i], Literal(o), Literal(found(i)));
                }
                return;
            }
            // The statement for this set of columns: the last one's, mostly.
            bool sameColumns = a->update && a->updated.size() == cols;
            for (size_t i = 0; i < cols && sameColumns; ++i)
                sameColumns = a->updated[i] == (newValue(int(i) + off) != nullptr);
            if (!sameColumns) {
                a->updated.assign(cols, false);
                std::string set;
                for (size_t i = 0; i < cols; ++i)
                    if (newValue(int(i) + off)) {
                        a->updated[i] = true;
                        set += (set.empty() ? "" : ", ") + Sql::Quote(t.columns[i]) + " = ?";
                    }
                // The key's parameters follow the new values.
                std::string where;
                const std::string condition = a->keyCondition;
                size_t n = 0;
                for (size_t i = 0; i < cols; ++i)
                    n += a->updated[i] ? 1 : 0;
                for (size_t at = 0; at < condition.size(); ++at) {
                    if (condition[at] == '?' && at + 1 < condition.size() &&
                        std::isdigit(static_cast<unsigned char>(condition[at + 1]))) {
                        size_t end = at + 1;
                        while (end < condition.size() &&
                               std::isdigit(static_cast<unsigned char>(condition[end])))
                            ++end;
                        where += "?" + std::to_string(
                                           n + std::stoul(condition.substr(at + 1, end - at - 1)));
                        at = end - 1;
                    } else {
                        where += condition[at];
                    }
                }
                a->updateSQL =
                    "UPDATE main." + Sql::Quote(t.name) + " SET " + set + " WHERE " + where;
                a->update = cache.Get(h, a->updateSQL);
                if (!a->update) {
                    outcome.error = sqlite3_errmsg(h);
                    return;
                }
            }
            write = a->update;
            sql = &a->updateSQL;
            for (size_t i = 0; i < cols; ++i)
                if (sqlite3_value* v = newValue(int(i) + off))
                    values[nValues++] = v;
            for (size_t i = 0; i < nKeys; ++i)
                values[nValues++] = keys[i];
        }
        sqlite3_reset(row);
        sqlite3_reset(write);
        for (size_t i = 0; i < nValues; ++i)
            sqlite3_bind_value(write, int(i + 1), values[i]);
        const int rc = sqlite3_step(write);
        sqlite3_reset(write);
        if (rc == SQLITE_DONE)
            return;
        if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
            Retry r;
            r.sql = *sql;
            for (size_t i = 0; i < nValues; ++i) {
                std::string enc;
                PutValue(enc, values[i]);
                r.values.push_back(enc);
            }
            retries.push_back(std::move(r));
            return;
        }
        outcome.error = sqlite3_errmsg(h);
    }

    // ---- describing

    const std::vector<std::string>* ColumnsOf(const ChangeEntry& entry, const char* table) const {
        for (const auto& [name, cols] : entry.columns)
            if (name == table)
                return &cols;
        return nullptr;
    }

    // One statement per change, or one line per row.
    std::string Statements(const ChangeEntry& entry, const std::string& cs, bool lines,
                           size_t maxRows, std::vector<std::string>* rows) const {
        std::string out;
        Iter it(cs);
        size_t count = 0;
        while (it.Next()) {
            if (rows && ++count > maxRows) {
                rows->push_back("…");
                break;
            }
            const char* name = nullptr;
            int nCol = 0, op = 0;
            sqlite3changeset_op(it.it, &name, &nCol, &op, nullptr);
            unsigned char* pk = nullptr;
            sqlite3changeset_pk(it.it, &pk, nullptr);
            const std::vector<std::string>* cols = ColumnsOf(entry, name);
            const bool rowid = cols && size_t(nCol) == cols->size() + 1;
            auto colName = [&](int i) {
                if (rowid)
                    return i == 0 ? std::string("rowid") : (*cols)[size_t(i - 1)];
                return cols && size_t(i) < cols->size() ? (*cols)[size_t(i)] : std::to_string(i);
            };
            auto value = [&](bool old, int i) {
                sqlite3_value* v = nullptr;
                if (old)
                    sqlite3changeset_old(it.it, i, &v);
                else
                    sqlite3changeset_new(it.it, i, &v);
                return v;
            };
            std::string where, keyText;
            for (int i = 0; i < nCol; ++i)
                if (pk[i]) {
                    sqlite3_value* v = value(op != SQLITE_INSERT, i);
                    where += (where.empty() ? "" : " AND ") +
                             (rowid && i == 0 ? std::string("rowid") : Sql::Quote(colName(i))) +
                             " = " + Literal(v);
                    keyText += (keyText.empty() ? "" : ", ") + colName(i) + " " + Literal(v);
                }
            const std::string table = Sql::Quote(name);
            if (lines) {
                std::string line = std::string(op == SQLITE_INSERT   ? "Inserted "
                                               : op == SQLITE_DELETE ? "Deleted "
                                                                     : "Updated ") +
                                   name + " " + keyText + ":";
                for (int i = 0; i < nCol; ++i) {
                    if (pk[i])
                        continue;
                    sqlite3_value* o = op == SQLITE_INSERT ? nullptr : value(true, i);
                    sqlite3_value* n = op == SQLITE_DELETE ? nullptr : value(false, i);
                    if (op == SQLITE_UPDATE && !n)
                        continue;
                    line += " " + colName(i) + " " +
                            (op == SQLITE_INSERT   ? Literal(n)
                             : op == SQLITE_DELETE ? Literal(o)
                                                   : Literal(o) + " \xE2\x86\x92 " + Literal(n));
                }
                rows->push_back(line);
                continue;
            }
            if (op == SQLITE_DELETE) {
                out += "DELETE FROM " + table + " WHERE " + where + ";\n";
            } else if (op == SQLITE_INSERT) {
                std::string names, vals;
                for (int i = 0; i < nCol; ++i) {
                    names += (i ? ", " : "") +
                             (rowid && i == 0 ? std::string("rowid") : Sql::Quote(colName(i)));
                    vals += (i ? ", " : "") + Literal(value(false, i));
                }
                out += "INSERT INTO " + table + "(" + names + ") VALUES(" + vals + ");\n";
            } else {
                std::string set;
                for (int i = 0; i < nCol; ++i)
                    if (sqlite3_value* v = value(false, i); v && !pk[i])
                        set +=
                            (set.empty() ? "" : ", ") + Sql::Quote(colName(i)) + " = " + Literal(v);
                out += "UPDATE " + table + " SET " + set + " WHERE " + where + ";\n";
            }
        }
        return out;
    }

    static std::string Inverted(const std::string& cs) {
        int n = 0;
        void* p = nullptr;
        if (sqlite3changeset_invert(int(cs.size()), cs.data(), &n, &p) != SQLITE_OK)
            return std::string();
        std::string out(static_cast<const char*>(p), size_t(n));
        sqlite3_free(p);
        return out;
    }
};

ChangeHistory::ChangeHistory(std::shared_ptr<SQLiteDatabase> db)
    : mImpl(std::make_unique<Impl>(*this, std::move(db))) {}

ChangeHistory::~ChangeHistory() = default;

void ChangeHistory::Begin(ChangeKind kind, std::string what) {
    Impl& m = *mImpl;
    if (m.depth++ > 0)
        return;
    m.depth = 0;
    m.SealLoose();
    m.depth = 1;
    m.kind = kind;
    m.what = std::move(what);
    m.failuresAtBegin = m.db ? m.db->FailureCount() : 0;
}

void ChangeHistory::End() {
    Impl& m = *mImpl;
    if (m.depth == 0 || --m.depth > 0)
        return;
    if (!m.clearReason.empty()) {
        m.SealLoose();
        return;
    }
    std::shared_ptr<ChangeEntry> entry = m.Seal();
    if (m.SchemaChangedSince()) {
        m.ClearAll("The schema changed: data changes made before it can no longer be undone.");
        return;
    }
    m.Add(std::move(entry));
}

void ChangeHistory::SealLoose() {
    mImpl->SealLoose();
}

std::vector<ChangeEntryPtr> ChangeHistory::UndoEntries() {
    SealLoose();
    return {mImpl->undo.begin(), mImpl->undo.end()};
}

std::vector<ChangeEntryPtr> ChangeHistory::RedoEntries() {
    SealLoose();
    return {mImpl->redo.begin(), mImpl->redo.end()};
}

bool ChangeHistory::CanUndo() {
    SealLoose();
    return !mImpl->undo.empty();
}

bool ChangeHistory::CanRedo() {
    SealLoose();
    return !mImpl->redo.empty();
}

namespace {
ChangeHistory::Outcome Refused(std::string why) {
    ChangeHistory::Outcome o;
    o.error = std::move(why);
    return o;
}
} // namespace

ChangeHistory::Outcome ChangeHistory::Undo(bool skipConflicts) {
    Impl& m = *mImpl;
    SealLoose();
    if (m.depth > 0)
        return Refused("A change is being made.");
    if (m.undo.empty())
        return Refused("There is nothing to undo.");
    std::shared_ptr<ChangeEntry> entry = m.undo.back();
    if (!entry->notUndoable.empty())
        return Refused(entry->notUndoable);
    m.applying = true;
    Outcome o = m.Apply(entry->changeset, true, skipConflicts);
    m.applying = false;
    if (o.applied) {
        m.undo.pop_back();
        entry->pending = m.Pending();
        m.redo.push_back(entry);
        m.SaveIfCommitted();
    }
    return o;
}

ChangeHistory::Outcome ChangeHistory::Redo(bool skipConflicts) {
    Impl& m = *mImpl;
    SealLoose();
    if (m.depth > 0)
        return Refused("A change is being made.");
    if (m.redo.empty())
        return Refused("There is nothing to redo.");
    std::shared_ptr<ChangeEntry> entry = m.redo.back();
    m.applying = true;
    Outcome o = m.Apply(entry->changeset, false, skipConflicts);
    m.applying = false;
    if (o.applied) {
        m.redo.pop_back();
        entry->pending = m.Pending();
        m.undo.push_back(entry);
        m.SaveIfCommitted();
    }
    return o;
}

ChangeHistory::Outcome ChangeHistory::Revert(int64_t id, bool skipConflicts) {
    Impl& m = *mImpl;
    SealLoose();
    if (m.depth > 0)
        return Refused("A change is being made.");
    std::shared_ptr<ChangeEntry> entry;
    for (const auto& e : m.undo)
        if (e->id == id)
            entry = e;
    if (!entry)
        return Refused("The change is no longer in the history.");
    if (!entry->notUndoable.empty())
        return Refused(entry->notUndoable);
    Begin(ChangeKind::Revert, "Revert: " + entry->what);
    Outcome o = m.Apply(entry->changeset, true, skipConflicts);
    if (!o.applied) {
        // Nothing stayed: nothing to keep.
        m.log.clear();
        m.arena.clear();
        m.rawCounts.clear();
    }
    End();
    return o;
}

std::vector<std::string> ChangeHistory::RowLines(const ChangeEntry& entry, size_t maxRows) const {
    std::vector<std::string> rows;
    mImpl->Statements(entry, entry.changeset, true, maxRows, &rows);
    return rows;
}

std::string ChangeHistory::UndoSQL(const ChangeEntry& entry) const {
    return mImpl->Statements(entry, Impl::Inverted(entry.changeset), false, 0, nullptr);
}

std::string ChangeHistory::RedoSQL(const ChangeEntry& entry) const {
    return mImpl->Statements(entry, entry.changeset, false, 0, nullptr);
}

void ChangeHistory::Clear(const std::string& why) {
    mImpl->ClearAll(why);
}

void ChangeHistory::Committed() {
    SealLoose();
    mImpl->SaveIfCommitted();
}

void ChangeHistory::RolledBack() {
    mImpl->OnRollback();
}
