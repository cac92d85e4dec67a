// The engine declares its session and pre-update interfaces only when asked;
// this file is compiled on its own (not in a unity unit) so that the engine's
// header is read here with them.
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "db/ChangeHistory.h"

#include "db/DataExport.h"

#include "platform/Date.h"
#include "platform/FieldValueView.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Thread.h"
#include "platform/Yield.h"
#include "sql/SqlQuote.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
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

// A value as a SQL literal, exactly, as the exports write it; utf8 false:
// for a file of another encoding, which would read the bytes of a
// CAST(X'..' AS TEXT) in its own, so a text holding a NUL is written as its
// pieces joined by char(0).
std::string Literal(sqlite3_value* v, bool utf8 = true) {
    FieldValueView f;
    switch (v ? sqlite3_value_type(v) : SQLITE_NULL) {
    case SQLITE_INTEGER:
        f.type = FieldValueView::Type::Integer;
        f.integer = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        f.type = FieldValueView::Type::Real;
        f.real = sqlite3_value_double(v);
        break;
    case SQLITE_TEXT: {
        f.type = FieldValueView::Type::Text;
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        f.bytes = std::string_view(t ? t : "", size_t(sqlite3_value_bytes(v)));
        break;
    }
    case SQLITE_BLOB: {
        f.type = FieldValueView::Type::Blob;
        const int n = sqlite3_value_bytes(v);
        if (n)
            f.bytes = std::string_view(static_cast<const char*>(sqlite3_value_blob(v)), size_t(n));
        break;
    }
    default:
        break;
    }
    std::string out;
    if (!utf8 && f.type == FieldValueView::Type::Text &&
        f.bytes.find('\0') != std::string_view::npos) {
        out += "(";
        for (size_t from = 0;;) {
            const size_t nul = f.bytes.find('\0', from);
            DataExport::AppendSqlText(out, f.bytes.substr(from, nul - from));
            if (nul == std::string_view::npos)
                break;
            out += " || char(0) || ";
            from = nul + 1;
        }
        return out + ")";
    }
    DataExport::AppendSqlValue(out, f);
    return out;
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
    explicit Iter(std::string_view cs, bool inverted = false) {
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

// ---- the recorder's values and records

// A value as the recorder reads it from the hook: its storage class and its
// number's 64 bits or its bytes (which the engine keeps while the hook runs).
struct Val {
    unsigned char type = kNull;
    uint32_t n = 0;
    uint64_t bits = 0;
    const char* p = nullptr;
};

// Reads the value; a whole number in a column of REAL affinity is the real
// the engine hands back for it.
Val Read(sqlite3_value* v, bool real, bool utf8) {
    Val x;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const int64_t i = sqlite3_value_int64(v);
        if (real) {
            const double d = double(i);
            x.type = kFloat;
            std::memcpy(&x.bits, &d, 8);
        } else {
            x.type = kInteger;
            x.bits = static_cast<uint64_t>(i);
        }
        break;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        x.type = kFloat;
        std::memcpy(&x.bits, &d, 8);
        break;
    }
    case SQLITE_TEXT:
        x.type = kText;
        // In a UTF-8 file the bytes as stored: asking for them as text would
        // copy each one to end it with a zero.
        x.p = utf8 ? static_cast<const char*>(sqlite3_value_blob(v))
                   : reinterpret_cast<const char*>(sqlite3_value_text(v));
        x.n = uint32_t(sqlite3_value_bytes(v));
        break;
    case SQLITE_BLOB:
        x.type = kBlob;
        x.p = static_cast<const char*>(sqlite3_value_blob(v));
        x.n = uint32_t(sqlite3_value_bytes(v));
        break;
    default:
        x.type = kNull;
    }
    return x;
}

bool Same(const Val& a, const Val& b) {
    if (a.type != b.type)
        return false;
    if (a.type == kInteger || a.type == kFloat)
        return a.bits == b.bits;
    if (a.type == kText || a.type == kBlob)
        return a.n == b.n && (a.n == 0 || std::memcmp(a.p, b.p, a.n) == 0);
    return true;
}

size_t VarintSize(uint64_t v) {
    size_t n = 1;
    while ((v >>= 7) && n < 9)
        ++n;
    return n;
}

// The value's encoded length.
size_t Size(const Val& v) {
    if (v.type == kInteger || v.type == kFloat)
        return 9;
    if (v.type == kText || v.type == kBlob)
        return 1 + VarintSize(v.n) + v.n;
    return 1;
}

char* PutBits(char* at, unsigned char type, uint64_t bits) {
    *at++ = char(type);
    const uint64_t big = __builtin_bswap64(bits);
    std::memcpy(at, &big, 8);
    return at + 8;
}

char* Put(char* at, const Val& v) {
    if (v.type == kInteger || v.type == kFloat)
        return PutBits(at, v.type, v.bits);
    *at++ = char(v.type);
    if (v.type == kText || v.type == kBlob) {
        const size_t len = VarintSize(v.n);
        for (size_t i = 0; i < len; ++i)
            *at++ = char(((v.n >> (7 * (len - 1 - i))) & 0x7F) | (i + 1 < len ? 0x80 : 0));
        if (v.n)
            std::memcpy(at, v.p, v.n);
        at += v.n;
    }
    return at;
}

// The spans of an image's count values from at (moved past them); a value
// past the end is left empty.
void Split(std::string_view s, size_t& at, size_t count, std::vector<std::string_view>& out) {
    out.assign(count, std::string_view());
    for (size_t i = 0; i < count && at < s.size(); ++i) {
        const size_t n = ValueSize(s.data() + at);
        out[i] = s.substr(at, n);
        at += n;
    }
}

bool Defined(std::string_view v) {
    return !v.empty() && static_cast<unsigned char>(v[0]) != kUndefined;
}

int64_t IntegerOf(std::string_view v) {
    uint64_t x = 0;
    for (size_t b = 1; b <= 8 && b < v.size(); ++b)
        x = (x << 8) | static_cast<unsigned char>(v[b]);
    return static_cast<int64_t>(x);
}

// The 64 bits of an encoded integer or real at p (its type byte first).
uint64_t BitsAt(const char* p) {
    uint64_t big;
    std::memcpy(&big, p + 1, 8);
    return __builtin_bswap64(big);
}

// The length of the encoded value at p (p < end); 0 when it does not end
// by end.
size_t LengthAt(const char* p, const char* end) {
    size_t n = 1;
    switch (static_cast<unsigned char>(*p)) {
    case kInteger:
    case kFloat:
        n = 9;
        break;
    case kText:
    case kBlob:
        if (end - p >= 2 && !(static_cast<unsigned char>(p[1]) & 0x80)) {
            n = 2 + static_cast<unsigned char>(p[1]);
        } else {
            if (end - p < 10)
                return 0;
            uint64_t len = 0;
            n = 1 + GetVarint(p + 1, len) + size_t(len);
        }
        break;
    default:
        break;
    }
    return n <= size_t(end - p) ? n : 0;
}

// The value bytes of an encoded text or BLOB at p.
std::string_view BytesAt(const char* p) {
    uint64_t len;
    const size_t at = 1 + GetVarint(p + 1, len);
    return {p + at, size_t(len)};
}

} // namespace

ChangeBytes::~ChangeBytes() {
    std::free(mData);
}

ChangeBytes::ChangeBytes(ChangeBytes&& other) noexcept
    : mData(other.mData), mSize(other.mSize), mCapacity(other.mCapacity) {
    other.mData = nullptr;
    other.mSize = other.mCapacity = 0;
}

ChangeBytes& ChangeBytes::operator=(ChangeBytes&& other) noexcept {
    if (this != &other) {
        std::free(mData);
        mData = other.mData;
        mSize = other.mSize;
        mCapacity = other.mCapacity;
        other.mData = nullptr;
        other.mSize = other.mCapacity = 0;
    }
    return *this;
}

void ChangeBytes::Grow(size_t n) {
    // Doubling from a few KiB, so a small entry stays small; a block the
    // allocator maps by itself (a large one) grows by moving its pages.
    size_t capacity = std::max(mCapacity ? mCapacity * 2 : size_t(4) << 10, mSize + n);
    void* p = std::realloc(mData, capacity);
    if (!p)
        throw std::bad_alloc();
    mData = static_cast<char*>(p);
    mCapacity = capacity;
}

void ChangeBytes::append(std::string_view s) {
    if (s.empty())
        return;
    std::memcpy(Room(s.size()), s.data(), s.size());
    mSize += s.size();
}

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
        std::vector<unsigned char> real;
        // The columns of a WITHOUT ROWID table's key: an UPDATE's record
        // keeps them in its old image.
        std::vector<unsigned char> key;
        // Why the table's changes cannot be taken back exactly; empty when
        // they can. clears: they cannot be recorded at all (a virtual
        // table's data), which ends the history.
        std::string notExact;
        bool clears = false;
    };
    // A deque: an apply keeps pointers to its tables while it adds others.
    std::deque<Table> tables;
    std::unordered_map<std::string, int> tableIndex;
    // The table the hook heard last (-1: none).
    int lastTable = -1;
    const Table* lastTableInfo = nullptr;

    // What the entry being recorded holds of one table: its changes as the
    // changeset's records, in the order heard. An UPDATE keeps the key and
    // the columns it changed (the others undefined); a row it left as it
    // was keeps nothing.
    struct Recorded {
        // The table's header, then its records.
        ChangeBytes data;
        size_t headerSize = 0;
        // The rowids came strictly rising (one change per row, in order, as
        // a statement over a rowid table makes them): the records are the
        // table's part of the changeset as they are.
        bool ordered = true;
        bool first = true;
        int64_t lastRowid = 0;
        // The records' kinds, and every change heard (the counts of an entry
        // too big to keep).
        ChangeTableCount stored, heard;
        bool touched = false;
    };
    std::vector<Recorded> recorded;
    // The tables in the order the entry first touched them.
    std::vector<int> touchedOrder;
    size_t recordedBytes = 0;
    std::vector<Val> olds, news;
    std::vector<unsigned char> changed;
    // Text is read as stored (no conversion) in a UTF-8 file.
    bool utf8 = true;
    // The entry being recorded.
    int depth = 0;
    ChangeKind kind = ChangeKind::Other;
    std::string what;
    bool overflow = false;
    std::string notUndoable;
    std::string clearReason;
    int64_t failuresAtBegin = 0;
    std::optional<int64_t> schemaAtBegin;
    // The schema's objects (type, name, table, SQL) when an import began:
    // what it adds to them is what its entry made.
    using SchemaRows = std::vector<std::array<std::string, 4>>;
    std::optional<SchemaRows> schemaBefore;
    // The schema version the entries were recorded at.
    std::optional<int64_t> schemaVersion;
    // Set while an apply of Undo or Redo runs: nothing is recorded.
    bool applying = false;

    std::vector<std::shared_ptr<ChangeEntry>> undo, redo;
    // The lists as they were when nothing was pending, and the schema's
    // version then.
    std::vector<std::shared_ptr<ChangeEntry>> savedUndo, savedRedo;
    std::optional<int64_t> savedSchemaVersion;
    int64_t nextID = 1;

    Impl(ChangeHistory& o, std::shared_ptr<SQLiteDatabase> d) : owner(o), db(std::move(d)) {
        h = db ? db->Handle() : nullptr;
        if (!h)
            return;
        sqlite3_preupdate_hook(h, &Impl::Hook, this);
        sqlite3_rollback_hook(h, &Impl::RollbackHook, this);
        db->SetOutsideTransactionHandler([this] { SaveIfCommitted(); });
        schemaVersion = db->SchemaVersion();
        savedSchemaVersion = schemaVersion;
    }
    ~Impl() {
        // The functions may outlive the history (dropping them fails while a
        // statement runs): they then find nothing to do.
        bulk.active = false;
        bulk.progress = nullptr;
        if (h && functionsMade) {
            sqlite3_create_function_v2(h, "orvane_history_match", -1, SQLITE_UTF8, nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
            sqlite3_create_function_v2(h, "orvane_history_value", 2, SQLITE_UTF8, nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
        }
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
                t.key.push_back(t.pk.back() != 0);
                if (sqlite3_column_int(s.s, 2) != 0 && t.notExact.empty())
                    t.notExact = "a table with generated columns (" + t.name + ")";
            }
        }
        if (t.rowid)
            t.key.assign(t.columns.size(), 0);
        tables.push_back(std::move(t));
        tableIndex[name] = int(tables.size() - 1);
        return tables.back();
    }

    // The table's record of the entry, begun at its first change.
    Recorded& Touch(int index) {
        if (recorded.size() <= size_t(index))
            recorded.resize(tables.size());
        Recorded& r = recorded[size_t(index)];
        if (!r.touched) {
            if (touchedOrder.empty()) {
                Stmt s(h, "PRAGMA main.encoding");
                utf8 = !s.s || sqlite3_step(s.s) != SQLITE_ROW ||
                       std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0)),
                                   "UTF-8") == 0;
            }
            r.touched = true;
            r.stored = {tables[size_t(index)].name};
            r.heard = r.stored;
            touchedOrder.push_back(index);
            // The header first: a table whose records are kept as heard is
            // its part of the changeset as it stands.
            const Table& t = tables[size_t(index)];
            std::string header = "T";
            PutVarint(header, t.columns.size() + (t.rowid ? 1 : 0));
            if (t.rowid)
                header.push_back(1);
            for (size_t i = 0; i < t.columns.size(); ++i)
                header.push_back(char(t.rowid ? 0 : t.pk[i]));
            header += t.name;
            header.push_back('\0');
            r.data.append(header);
            r.headerSize = header.size();
        }
        return r;
    }

    // Forgets what the entry recorded (the counts too unless keepCounts).
    void DropRecorded(bool keepCounts = false) {
        for (int i : touchedOrder) {
            Recorded& r = recorded[size_t(i)];
            ChangeTableCount heard = std::move(r.heard);
            r = Recorded();
            if (keepCounts) {
                r.touched = true;
                r.heard = std::move(heard);
            }
        }
        if (!keepCounts)
            touchedOrder.clear();
        recordedBytes = 0;
    }

    // The hook's row before (old) or after the change, and the length of
    // its record's values; false when the engine could not hand it over.
    bool ReadValues(const Table& t, bool old, std::vector<Val>& out, size_t& need) {
        const int cols = int(t.columns.size());
        out.resize(size_t(cols));
        Val* const v = out.data();
        const unsigned char* const real = t.real.data();
        need = 0;
        for (int i = 0; i < cols; ++i) {
            sqlite3_value* x = nullptr;
            if ((old ? sqlite3_preupdate_old(h, i, &x) : sqlite3_preupdate_new(h, i, &x)) !=
                    SQLITE_OK ||
                !x)
                return false;
            v[i] = Read(x, real[i], utf8);
            need += Size(v[i]);
        }
        return true;
    }

    void Stored(const Table& t, Recorded& r, int op, int64_t rowid, size_t bytes) {
        r.data.Commit(bytes);
        recordedBytes += bytes;
        if (!t.rowid || (!r.first && rowid <= r.lastRowid))
            r.ordered = false;
        r.first = false;
        r.lastRowid = rowid;
        (op == SQLITE_INSERT   ? r.stored.inserted
         : op == SQLITE_DELETE ? r.stored.deleted
                               : r.stored.updated)++;
    }

    // An inserted or deleted row: the record with all its values (need:
    // their length).
    void PutWhole(const Table& t, Recorded& r, int op, int64_t rowid, const std::vector<Val>& v,
                  size_t need) {
        char* const start = r.data.Room(need + 2 + (t.rowid ? 9 : 0));
        char* at = start;
        *at++ = char(op);
        *at++ = 0;
        if (t.rowid)
            at = PutBits(at, kInteger, static_cast<uint64_t>(rowid));
        for (const Val& x : v)
            at = Put(at, x);
        Stored(t, r, op, rowid, size_t(at - start));
    }

    // An UPDATE: each column's old and new value read together and compared
    // at once; the record keeps the key and the columns that changed, and a
    // row left as it was keeps nothing.
    bool RecordUpdate(const Table& t, Recorded& r, int64_t rowid, int64_t newRowid) {
        const int cols = int(t.columns.size());
        olds.resize(size_t(cols));
        news.resize(size_t(cols));
        changed.resize(size_t(cols));
        Val* const o = olds.data();
        Val* const n = news.data();
        unsigned char* const differs = changed.data();
        const unsigned char* const real = t.real.data();
        const unsigned char* const key = t.key.data();
        size_t need = 2 + (t.rowid ? 10 : 0), oldNeed = 0, newNeed = 0;
        bool any = false, keyMoved = t.rowid && rowid != newRowid;
        for (int i = 0; i < cols; ++i) {
            sqlite3_value* x = nullptr;
            sqlite3_value* y = nullptr;
            if (sqlite3_preupdate_old(h, i, &x) != SQLITE_OK || !x ||
                sqlite3_preupdate_new(h, i, &y) != SQLITE_OK || !y)
                return false;
            o[i] = Read(x, real[i], utf8);
            n[i] = Read(y, real[i], utf8);
            const size_t oldSize = Size(o[i]), newSize = Size(n[i]);
            oldNeed += oldSize;
            newNeed += newSize;
            const bool d = !Same(o[i], n[i]);
            differs[i] = d;
            any = any || d;
            keyMoved = keyMoved || (d && key[i]);
            need += d ? oldSize + newSize : key[i] ? oldSize + 1 : 2;
        }
        if (keyMoved) {
            // A changed key: the row with the old key went, one with the new
            // key came.
            PutWhole(t, r, SQLITE_DELETE, rowid, olds, oldNeed);
            PutWhole(t, r, SQLITE_INSERT, newRowid, news, newNeed);
            return true;
        }
        if (!any)
            return true;
        char* const start = r.data.Room(need);
        char* at = start;
        *at++ = char(SQLITE_UPDATE);
        *at++ = 0;
        // The old image: the key and the values that changed; then the new
        // one: the values that changed.
        if (t.rowid)
            at = PutBits(at, kInteger, static_cast<uint64_t>(rowid));
        for (int i = 0; i < cols; ++i) {
            if (differs[i] || key[i])
                at = Put(at, o[i]);
            else
                *at++ = char(kUndefined);
        }
        if (t.rowid)
            *at++ = char(kUndefined);
        for (int i = 0; i < cols; ++i) {
            if (differs[i])
                at = Put(at, n[i]);
            else
                *at++ = char(kUndefined);
        }
        Stored(t, r, SQLITE_UPDATE, rowid, size_t(at - start));
        return true;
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
        // The table's columns are looked up when the table changes, not at
        // every row.
        int index = lastTable;
        if (index < 0 || std::strcmp(lastTableInfo->name.c_str(), zName) != 0) {
            auto found = tableIndex.find(zName);
            index = found != tableIndex.end() ? found->second
                                              : (TableNamed(zName), int(tables.size() - 1));
            lastTable = index;
            lastTableInfo = &tables[size_t(index)];
        }
        const Table& t = *lastTableInfo;
        Recorded& r = Touch(index);
        (op == SQLITE_INSERT   ? r.heard.inserted
         : op == SQLITE_DELETE ? r.heard.deleted
                               : r.heard.updated)++;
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
        bool read = true;
        if (op == SQLITE_UPDATE) {
            read = RecordUpdate(t, r, key1, key2);
        } else {
            size_t need = 0;
            read = ReadValues(t, op == SQLITE_DELETE, olds, need);
            if (read)
                PutWhole(t, r, op, op == SQLITE_INSERT ? key2 : key1, olds, need);
        }
        if (!read && notUndoable.empty())
            notUndoable = "A changed row could not be recorded.";
        if (recordedBytes > owner.LimitBytes) {
            overflow = true;
            DropRecorded(true);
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
        DropRecorded();
        undo = savedUndo;
        redo = savedRedo;
        // The schema too is as at the last commit (an import's new table
        // gone): the tables are read again as they come.
        if (schemaVersion != savedSchemaVersion) {
            schemaVersion = savedSchemaVersion;
            ForgetTables();
        }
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
        savedSchemaVersion = schemaVersion;
    }

    // The statement that reads a row by its rowid or key.
    Stmt RowReader(const Table& t) {
        std::string sql = "SELECT ";
        for (size_t i = 0; i < t.columns.size(); ++i)
            sql += (i ? ", " : "") + Sql::Quote(t.columns[i]);
        sql += " FROM main." + Sql::Quote(t.name) + " WHERE " + KeyCondition(t);
        return Stmt(h, sql);
    }

    // The current values of a row (by rowid or key, the key's values
    // encoded in key order), encoded; false when there is none.
    bool ReadRow(sqlite3_stmt* s, const Table& t, int64_t rowid, std::string_view key,
                 std::string& out) {
        if (!s)
            return false;
        sqlite3_reset(s);
        if (t.rowid) {
            sqlite3_bind_int64(s, 1, rowid);
        } else {
            size_t at = 0, k = 1;
            while (at < key.size()) {
                const size_t n = ValueSize(key.data() + at);
                BindEncoded(s, int(k++), key.substr(at, n));
                at += n;
            }
        }
        const bool found = sqlite3_step(s) == SQLITE_ROW;
        if (found)
            for (int i = 0; i < int(t.columns.size()); ++i)
                PutValue(out, sqlite3_column_value(s, i));
        sqlite3_reset(s);
        return found;
    }

    // Binds the encoded value; copy false binds its bytes where they are
    // (they must outlive the statement's step).
    static void BindEncoded(sqlite3_stmt* s, int i, std::string_view v, bool copy = true) {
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
            const auto keep = copy ? SQLITE_TRANSIENT : SQLITE_STATIC;
            if (type == kText)
                sqlite3_bind_text(s, i, v.data() + at, int(n), keep);
            else
                sqlite3_bind_blob(s, i, v.data() + at, int(n), keep);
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
            for (int i : touchedOrder)
                entry->tables.push_back(recorded[size_t(i)].heard);
        } else {
            BuildChangeset(*entry, reread);
        }
        const bool changed = !touchedOrder.empty();
        DropRecorded();
        overflow = false;
        notUndoable.clear();
        if (!changed || (entry->tables.empty() && entry->notUndoable.empty()))
            return nullptr;
        entry->id = nextID++;
        return entry;
    }

    void BuildChangeset(ChangeEntry& entry, bool reread) {
        ChangeBytes& out = entry.changeset;
        for (int ti : touchedOrder) {
            Recorded& r = recorded[size_t(ti)];
            if (r.data.size() <= r.headerSize)
                continue;
            const Table& t = tables[size_t(ti)];
            ChangeTableCount count{t.name};
            if (r.ordered && !reread) {
                // The header and the records as they stand: the first such
                // table's bytes become the changeset without a copy.
                if (out.empty())
                    out = std::move(r.data);
                else
                    out.append(r.data);
                count = r.stored;
            } else {
                // The header, then the merged changes; a table whose changes
                // all cancel out leaves none.
                const size_t tableAt = out.size();
                const std::string_view data = r.data;
                out.append(data.substr(0, r.headerSize));
                Merge(t, data.substr(r.headerSize), reread, out, count, entry);
                if (out.size() == tableAt + r.headerSize) {
                    out.resize(tableAt);
                    continue;
                }
            }
            entry.tables.push_back(count);
            entry.columns.push_back({t.name, t.columns});
        }
    }

    // The table's records sorted by row, each row's changes made one: the
    // first change's before and the last one's after (or, when the engine
    // took back some of the work, the row as the file holds it now).
    void Merge(const Table& t, std::string_view part, bool reread, ChangeBytes& out,
               ChangeTableCount& count, ChangeEntry& entry) {
        const size_t cols = t.columns.size();
        const size_t nCol = cols + (t.rowid ? 1 : 0);
        auto isKey = [&](size_t c) { return t.rowid ? c == 0 : t.pk[c] > 0; };
        struct Rec {
            int op;
            int64_t rowid;
            std::string key;
            std::string_view before, after;
        };
        std::vector<Rec> recs;
        std::vector<std::string_view> values;
        {
            size_t at = 0;
            while (at + 2 <= part.size()) {
                Rec rec{static_cast<unsigned char>(part[at]), 0, {}, {}, {}};
                at += 2;
                for (int image = 0; image < 2; ++image) {
                    if (image == 0 ? rec.op == SQLITE_INSERT : rec.op == SQLITE_DELETE)
                        continue;
                    const size_t from = at;
                    Split(part, at, nCol, values);
                    (image == 0 ? rec.before : rec.after) = part.substr(from, at - from);
                    if ((image == 0) != (rec.op == SQLITE_INSERT)) {
                        // The key, from the image that holds it.
                        if (t.rowid)
                            rec.rowid = IntegerOf(values[0]);
                        else
                            for (size_t k = 1; k <= cols; ++k)
                                for (size_t i = 0; i < cols; ++i)
                                    if (size_t(t.pk[i]) == k)
                                        rec.key.append(values[i]);
                    }
                }
                recs.push_back(std::move(rec));
            }
        }
        std::stable_sort(recs.begin(), recs.end(), [&](const Rec& x, const Rec& y) {
            return t.rowid ? x.rowid < y.rowid : x.key < y.key;
        });
        Stmt reader = reread ? RowReader(t) : Stmt(h, "");
        std::vector<std::string_view> before(nCol), after(nCol), image;
        std::string current;
        bool inexact = false;
        for (size_t g = 0; g < recs.size();) {
            size_t e = g + 1;
            while (e < recs.size() &&
                   (t.rowid ? recs[e].rowid == recs[g].rowid : recs[e].key == recs[g].key))
                ++e;
            before.assign(nCol, std::string_view());
            after.assign(nCol, std::string_view());
            for (size_t k = g; k < e; ++k) {
                if (recs[k].op == SQLITE_INSERT)
                    continue;
                size_t at = 0;
                Split(recs[k].before, at, nCol, image);
                for (size_t c = 0; c < nCol; ++c)
                    if (!Defined(before[c]) && Defined(image[c]))
                        before[c] = image[c];
            }
            for (size_t k = e; k-- > g && recs[k].op != SQLITE_DELETE;) {
                size_t at = 0;
                Split(recs[k].after, at, nCol, image);
                for (size_t c = 0; c < nCol; ++c)
                    if (!Defined(after[c]) && Defined(image[c]))
                        after[c] = image[c];
                if (recs[k].op == SQLITE_INSERT)
                    break;
            }
            const bool existedBefore = recs[g].op != SQLITE_INSERT;
            bool existsAfter = recs[e - 1].op != SQLITE_DELETE;
            if (reread) {
                current.clear();
                if (t.rowid)
                    PutInteger(current, recs[g].rowid);
                existsAfter = ReadRow(reader.s, t, recs[g].rowid, recs[g].key, current);
                size_t at = 0;
                Split(current, at, nCol, after);
            }
            g = e;
            auto whole = [&](const std::vector<std::string_view>& v) {
                for (size_t c = 0; c < nCol; ++c) {
                    inexact = inexact || !Defined(v[c]);
                    out.append(v[c]);
                }
            };
            if (!existedBefore && existsAfter) {
                out.push_back(char(SQLITE_INSERT));
                out.push_back(0);
                whole(after);
                ++count.inserted;
            } else if (existedBefore && !existsAfter) {
                out.push_back(char(SQLITE_DELETE));
                out.push_back(0);
                whole(before);
                ++count.deleted;
            } else if (existedBefore && existsAfter) {
                auto differs = [&](size_t c) {
                    return !isKey(c) && Defined(before[c]) && Defined(after[c]) &&
                           before[c] != after[c];
                };
                bool any = false;
                for (size_t c = 0; c < nCol && !any; ++c)
                    any = differs(c);
                if (!any)
                    continue;
                out.push_back(char(SQLITE_UPDATE));
                out.push_back(0);
                for (size_t c = 0; c < nCol; ++c) {
                    if (isKey(c) || differs(c))
                        out.append(before[c]);
                    else
                        out.push_back(char(kUndefined));
                }
                for (size_t c = 0; c < nCol; ++c) {
                    if (differs(c))
                        out.append(after[c]);
                    else
                        out.push_back(char(kUndefined));
                }
                ++count.updated;
            }
        }
        if (inexact && entry.notUndoable.empty())
            entry.notUndoable = "A changed row could not be recorded.";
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
        ForgetTables();
        return true;
    }

    void ForgetTables() {
        DropRecorded();
        recorded.clear();
        tables.clear();
        tableIndex.clear();
        lastTable = -1;
        lastTableInfo = nullptr;
    }

    SchemaRows ReadSchema() {
        SchemaRows rows;
        Stmt s(h, "SELECT type, name, tbl_name, sql FROM main.sqlite_schema ORDER BY rowid");
        while (s.s && sqlite3_step(s.s) == SQLITE_ROW) {
            std::array<std::string, 4>& row = rows.emplace_back();
            for (int i = 0; i < 4; ++i) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.s, i));
                row[size_t(i)] = t ? t : "";
            }
        }
        return rows;
    }

    // Whether the schema changed since the import began only by the new
    // tables it made (with their indexes and triggers); the entry then
    // keeps what was made.
    bool OnlyMadeTables(ChangeEntry& entry) {
        if (!schemaBefore)
            return false;
        const SchemaRows before = std::move(*schemaBefore);
        schemaBefore.reset();
        const SchemaRows now = ReadSchema();
        std::vector<std::string> tables, statements;
        for (const auto& row : before)
            if (std::find(now.begin(), now.end(), row) == now.end())
                return false;
        for (const auto& row : now) {
            if (std::find(before.begin(), before.end(), row) != before.end())
                continue;
            if (row[0] == "table") {
                if (row[1].rfind("sqlite_", 0) == 0)
                    return false;
                tables.push_back(row[1]);
            } else if (std::find(tables.begin(), tables.end(), row[2]) == tables.end()) {
                return false;
            }
            // An index of a table's own constraints comes with its table.
            if (!row[3].empty())
                statements.push_back(row[3]);
        }
        if (tables.empty())
            return false;
        entry.createdTables = std::move(tables);
        entry.createdSQL = std::move(statements);
        return true;
    }

    // Before an undo's rows are applied: nothing (the tables go after).
    // Before a redo's: the tables made again.
    bool MakeTables(const ChangeEntry& entry, Outcome& outcome) {
        for (const std::string& sql : entry.createdSQL)
            if (sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                outcome.error = sqlite3_errmsg(h);
                return false;
            }
        return true;
    }

    // After an undo's rows are applied: the tables the entry made, empty
    // again unless someone added rows since, are dropped.
    bool DropTables(const ChangeEntry& entry, Outcome& outcome) {
        for (const std::string& table : entry.createdTables) {
            Stmt any(h, "SELECT 1 FROM main." + Sql::Quote(table) + " LIMIT 1");
            if (!any.s) {
                outcome.error = sqlite3_errmsg(h);
                return false;
            }
            if (sqlite3_step(any.s) == SQLITE_ROW) {
                outcome.error = "Rows were added to " + table + " since it was made.";
                return false;
            }
        }
        for (const std::string& table : entry.createdTables) {
            const std::string sql = "DROP TABLE main." + Sql::Quote(table);
            if (sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                outcome.error = sqlite3_errmsg(h);
                return false;
            }
        }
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
            DropRecorded();
            ClearAll(clearReason);
            clearReason.clear();
        }
        if (!touchedOrder.empty()) {
            kind = ChangeKind::Other;
            what = "Changes";
            Add(Seal());
        }
        if (SchemaChangedSince() && (!undo.empty() || !redo.empty()))
            ClearAll("The schema changed: data changes made before it can no longer be undone.");
        SaveIfCommitted();
    }

    // ---- applying

    struct ApplyTable;
    // A write a constraint refused, to be tried again: its statement and
    // its values, encoded.
    struct Retry {
        std::string sql;
        std::vector<std::string> values;
        // An UPDATE's table, its row's key (in key order) and the values it
        // sets by column: rows whose new values each hold another's old ones
        // are taken out and put back whole.
        ApplyTable* table = nullptr;
        std::vector<std::string> key;
        std::vector<std::pair<size_t, std::string>> sets;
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
        // The fast pass's UPDATE and its columns.
        std::vector<bool> fastColumns;
        sqlite3_stmt* fastUpdate = nullptr;
    };

    Outcome Apply(const ChangeEntry& entry, bool inverted, bool skip) {
        Outcome outcome;
        const std::string_view changeset = entry.changeset;
        // An entry that made tables: without them (an undo) or with them (a
        // redo) the rest is applied.
        const ChangeEntry* made = entry.createdTables.empty() ? nullptr : &entry;
        SQLiteSavepoint unit(*db, SQLiteSavepoint::Begin::Immediate);
        if (!unit.IsActive()) {
            outcome.error = db->ErrorMessage();
            return outcome;
        }
        // The rows are written as recorded: the changes the triggers and
        // the foreign keys' actions made are rows of the entry, so neither
        // may fire again. When a foreign key with an action (CASCADE, SET
        // NULL, SET DEFAULT) has one of the entry's tables as its parent,
        // the foreign keys are off for the apply (the engine's setting,
        // which holds inside a transaction too, unlike the pragma) and the
        // rows it wrote are checked once it is done; else they stay on, and
        // the engine checks each write and keeps its count of the
        // violations a transaction may defer.
        int triggers = 1, foreignKeys = 0;
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggers);
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_FKEY, -1, &foreignKeys);
        if (foreignKeys && !ActionsReach(entry))
            foreignKeys = 0;
        if (foreignKeys)
            sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_FKEY, 0, nullptr);
        std::vector<Retry> retries;
        applyTables.clear();
        lastApply = nullptr;
        cache.clear();
        auto done = [&] {
            applyTables.clear();
            lastApply = nullptr;
            cache.clear();
            sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, triggers, nullptr);
            if (foreignKeys)
                sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_FKEY, 1, nullptr);
        };
        auto undoUnit = [&] {
            const bool was = applying;
            applying = true;
            unit.Undo();
            applying = was;
        };
        try {
            // Most rows are as the entry left them: each is written by one
            // statement that checks it. The others, and those a constraint
            // refused, are gone through again one by one, which tells a row
            // in conflict from one already as the apply would leave it.
            std::string rest;
            if (made && !inverted)
                MakeTables(*made, outcome);
            if (outcome.error.empty())
                FastPass(changeset, inverted, outcome, rest);
            if (outcome.error.empty() && !rest.empty()) {
                Iter it(rest, inverted);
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
                if (left.size() == retries.size() && !TakeOutAndPutBack(left, outcome))
                    outcome.error = why;
                retries = std::move(left);
            }
            if (outcome.error.empty() && foreignKeys)
                CheckForeignKeys(changeset, inverted, outcome);
            if (outcome.error.empty() && made && inverted) {
                // A table that keeps rows the apply skipped cannot go.
                if (outcome.conflicts.empty())
                    DropTables(*made, outcome);
                else if (skip)
                    outcome.error = "Rows of the tables it made changed since; they cannot be "
                                    "taken away.";
            }
        } catch (...) {
            // A killed thread: nothing of the apply stays.
            done();
            undoUnit();
            throw;
        }
        done();
        if (!outcome.error.empty() || (!outcome.conflicts.empty() && !skip)) {
            undoUnit();
            return outcome;
        }
        outcome.skipped = int64_t(outcome.conflicts.size());
        unit.Keep();
        outcome.applied = true;
        return outcome;
    }

    // The UPDATEs a constraint still refuses when nothing else goes in
    // (values swapped or rotated between rows: each row's new value is
    // another's old one): their rows, each as the entry expects it, are
    // taken out and put back whole with the new values, so that no step
    // holds a value twice. The other writes stay in left for another round;
    // false when there was no such UPDATE, or a row could not be put back
    // (outcome.error then says why).
    bool TakeOutAndPutBack(std::vector<Retry>& left, Outcome& outcome) {
        struct Row {
            ApplyTable* table;
            const std::vector<std::string>* key;
            std::vector<std::string> values;
        };
        std::vector<Row> rows;
        std::vector<Retry> others;
        for (Retry& r : left) {
            if (!r.table) {
                others.push_back(std::move(r));
                continue;
            }
            const Table& t = *r.table->table;
            sqlite3_stmt* s = r.table->select;
            sqlite3_reset(s);
            for (size_t i = 0; i < r.key.size(); ++i)
                BindEncoded(s, int(i + 1), r.key[i]);
            Row row{r.table, &r.key, {}};
            if (t.rowid)
                row.values.push_back(r.key[0]);
            if (sqlite3_step(s) == SQLITE_ROW)
                for (size_t i = 0; i < t.columns.size(); ++i)
                    PutValue(row.values.emplace_back(), sqlite3_column_value(s, int(i)));
            sqlite3_reset(s);
            if (row.values.size() != t.columns.size() + (t.rowid ? 1 : 0))
                return false;
            for (const auto& [column, value] : r.sets)
                row.values[column + (t.rowid ? 1 : 0)] = value;
            rows.push_back(std::move(row));
        }
        if (rows.empty())
            return false;
        for (int pass = 0; pass < 2; ++pass)
            for (const Row& row : rows) {
                Stmt s(h, pass == 0 ? row.table->removeSQL : row.table->insertSQL);
                const std::vector<std::string>& values = pass == 0 ? *row.key : row.values;
                for (size_t i = 0; i < values.size(); ++i)
                    BindEncoded(s.s, int(i + 1), values[i]);
                if (sqlite3_step(s.s) != SQLITE_DONE) {
                    outcome.error = sqlite3_errmsg(h);
                    return true;
                }
            }
        // The UPDATEs are done; what is left is for the next round.
        left = std::move(others);
        return true;
    }

    // A table's foreign key: its columns, the parent table and the parent's
    // columns they refer to (its PRIMARY KEY when the key names none).
    struct ForeignKey {
        std::string child, parent;
        std::vector<std::string> from, to;
        // It has an action that writes the child's rows.
        bool acts = false;
    };

    // Whether a foreign key's action could change rows when the entry's
    // tables are written: one of them is its parent.
    bool ActionsReach(const ChangeEntry& entry) {
        for (const ForeignKey& k : ForeignKeys())
            if (k.acts)
                for (const ChangeTableCount& t : entry.tables)
                    if (sqlite3_stricmp(t.table.c_str(), k.parent.c_str()) == 0)
                        return true;
        return false;
    }

    // The foreign keys of the main schema.
    std::vector<ForeignKey> ForeignKeys() {
        std::vector<ForeignKey> out;
        Stmt s(h, "SELECT m.name, f.id, f.\"table\", f.\"from\", f.\"to\", "
                  "upper(f.on_update) IN ('CASCADE', 'SET NULL', 'SET DEFAULT') OR "
                  "upper(f.on_delete) IN ('CASCADE', 'SET NULL', 'SET DEFAULT') FROM "
                  "main.sqlite_schema AS m, pragma_foreign_key_list(m.name, 'main') AS f WHERE "
                  "m.type = 'table' ORDER BY m.name, f.id, f.seq");
        int64_t lastID = -1;
        std::string lastChild;
        while (s.s && sqlite3_step(s.s) == SQLITE_ROW) {
            auto text = [&](int i) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.s, i));
                return std::string(p ? p : "");
            };
            const std::string child = text(0);
            const int64_t id = sqlite3_column_int64(s.s, 1);
            if (out.empty() || child != lastChild || id != lastID)
                out.push_back({child, text(2), {}, {}, sqlite3_column_int(s.s, 5) != 0});
            lastChild = child;
            lastID = id;
            out.back().from.push_back(text(3));
            out.back().to.push_back(sqlite3_column_type(s.s, 4) == SQLITE_NULL ? "" : text(4));
        }
        for (ForeignKey& k : out) {
            if (std::all_of(k.to.begin(), k.to.end(),
                            [](const std::string& c) { return c.empty(); })) {
                // The parent's PRIMARY KEY, in its order.
                k.to.clear();
                Stmt pk(h,
                        "SELECT name FROM pragma_table_info(?1, 'main') WHERE pk > 0 ORDER BY pk");
                sqlite3_bind_text(pk.s, 1, k.parent.c_str(), -1, SQLITE_TRANSIENT);
                while (pk.s && sqlite3_step(pk.s) == SQLITE_ROW)
                    k.to.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(pk.s, 0)));
            }
        }
        return out;
    }

    // Whether a row of the table holds the values in the columns (compared
    // as the engine's foreign-key check compares them: the first table's
    // columns' affinity and, given, collations).
    bool AnyRow(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<std::string>& values, const std::vector<std::string>& collations,
                std::string* rowKey) {
        std::string sql = "SELECT " + RowIDName(TableNamed(table.c_str())) + " FROM main." +
                          Sql::Quote(table) + " WHERE ";
        const Table& t = TableNamed(table.c_str());
        if (!t.rowid) {
            sql = "SELECT ";
            int n = 0;
            for (size_t i = 0; i < t.columns.size(); ++i)
                if (t.pk[i])
                    sql += (n++ ? ", " : "") + Sql::Quote(t.columns[i]);
            sql += " FROM main." + Sql::Quote(table) + " WHERE ";
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? " AND " : "") + Sql::Quote(columns[i]) + " = ?" + std::to_string(i + 1);
            if (i < collations.size() && !collations[i].empty())
                sql += " COLLATE " + Sql::Quote(collations[i]);
        }
        sqlite3_stmt* s = cache.Get(h, sql + " LIMIT 1");
        if (!s)
            return false;
        for (size_t i = 0; i < values.size(); ++i)
            BindEncoded(s, int(i + 1), values[i]);
        const bool found = sqlite3_step(s) == SQLITE_ROW;
        if (found && rowKey) {
            if (t.rowid) {
                *rowKey = "rowid " + Literal(sqlite3_column_value(s, 0));
            } else {
                rowKey->clear();
                int n = 0;
                for (size_t i = 0; i < t.columns.size(); ++i)
                    if (t.pk[i]) {
                        *rowKey += (rowKey->empty() ? "" : ", ") + t.columns[i] + " = " +
                                   Literal(sqlite3_column_value(s, n++));
                    }
            }
        }
        sqlite3_reset(s);
        return found;
    }

    // After an apply with the foreign keys off: every row it wrote still
    // finds its parent, and no row refers to one it took away (or whose key
    // it changed) that no other row now stands for. Else the apply fails,
    // with the rows named.
    void CheckForeignKeys(std::string_view changeset, bool inverted, Outcome& outcome) {
        const std::vector<ForeignKey> keys = ForeignKeys();
        if (keys.empty())
            return;
        auto same = [](const std::string& a, const std::string& b) {
            return sqlite3_stricmp(a.c_str(), b.c_str()) == 0;
        };
        std::vector<std::string> broken;
        auto note = [&](const std::string& text) {
            if (std::find(broken.begin(), broken.end(), text) == broken.end())
                broken.push_back(text);
        };
        // Only the rows of tables on either side of a foreign key are read.
        auto involved = [&](const char* name) {
            return std::any_of(keys.begin(), keys.end(), [&](const ForeignKey& k) {
                return sqlite3_stricmp(k.child.c_str(), name) == 0 ||
                       sqlite3_stricmp(k.parent.c_str(), name) == 0;
            });
        };
        const bool yields = Thread::Current() != nullptr;
        Iter it(changeset, inverted);
        std::vector<std::string> current, values;
        std::string lastName;
        bool lastInvolved = false;
        while (it.Next()) {
            const char* name = nullptr;
            int nCol = 0, op = 0;
            sqlite3changeset_op(it.it, &name, &nCol, &op, nullptr);
            if (lastName != name) {
                lastName = name;
                lastInvolved = involved(name);
            }
            if (!lastInvolved)
                continue;
            if (yields)
                Cooperative::YieldPoint();
            ApplyTable* a = ApplyTableNamed(name, outcome);
            if (!a)
                return;
            const Table& t = *a->table;
            const size_t off = t.rowid ? 1 : 0;
            auto column = [&](const std::string& c) {
                for (size_t i = 0; i < t.columns.size(); ++i)
                    if (same(t.columns[i], c))
                        return int(i);
                return -1;
            };
            auto image = [&](bool old, int i) {
                sqlite3_value* v = nullptr;
                if (old)
                    sqlite3changeset_old(it.it, i + int(off), &v);
                else
                    sqlite3changeset_new(it.it, i + int(off), &v);
                return v;
            };
            // The row as the apply left it (empty when it is gone).
            current.clear();
            if (op != SQLITE_DELETE) {
                sqlite3_stmt* row = a->select;
                sqlite3_reset(row);
                int k = 1;
                if (t.rowid) {
                    sqlite3_value* v = nullptr;
                    (op == SQLITE_INSERT ? sqlite3changeset_new : sqlite3changeset_old)(it.it, 0,
                                                                                        &v);
                    sqlite3_bind_value(row, k++, v);
                } else {
                    for (size_t n = 1; n <= t.columns.size(); ++n)
                        for (size_t i = 0; i < t.columns.size(); ++i)
                            if (size_t(t.pk[i]) == n)
                                sqlite3_bind_value(row, k++, image(op == SQLITE_UPDATE, int(i)));
                }
                if (sqlite3_step(row) == SQLITE_ROW)
                    for (size_t i = 0; i < t.columns.size(); ++i)
                        PutValue(current.emplace_back(), sqlite3_column_value(row, int(i)));
                sqlite3_reset(row);
            }
            for (const ForeignKey& k : keys) {
                std::vector<int> at;
                if (same(k.child, t.name) && !current.empty()) {
                    // The row refers to a parent: it must be there.
                    bool written = op == SQLITE_INSERT, null = false;
                    values.clear();
                    for (const std::string& c : k.from) {
                        const int i = column(c);
                        if (i < 0)
                            break;
                        written = written || image(false, i);
                        values.push_back(current[size_t(i)]);
                        null = null || static_cast<unsigned char>(values.back()[0]) == kNull;
                    }
                    if (written && !null && values.size() == k.to.size() &&
                        !AnyRow(k.parent, k.to, values, {}, nullptr)) {
                        std::string refers;
                        for (size_t i = 0; i < k.to.size(); ++i)
                            refers += (i ? ", " : "") + k.to[i] + " " + LiteralOf(values[i]);
                        note(t.name + " " + KeyText(t, it.it, op) + " refers to " + k.parent +
                             " (" + refers + ")");
                    }
                }
                if (same(k.parent, t.name) && op != SQLITE_INSERT) {
                    // A key the row held before: no row may still refer to
                    // it unless another row holds it now.
                    bool moved = op == SQLITE_DELETE, null = false;
                    values.clear();
                    std::vector<std::string> collations;
                    for (const std::string& c : k.to) {
                        const int i = column(c);
                        if (i < 0)
                            break;
                        sqlite3_value* old = image(true, i);
                        if (op == SQLITE_UPDATE)
                            moved = moved || image(false, i);
                        std::string v;
                        if (old)
                            PutValue(v, old);
                        else if (!current.empty())
                            v = current[size_t(i)];
                        else
                            v = std::string(1, char(kNull));
                        values.push_back(v);
                        null = null || static_cast<unsigned char>(v[0]) == kNull;
                        const char* collation = nullptr;
                        sqlite3_table_column_metadata(h, "main", t.name.c_str(), c.c_str(), nullptr,
                                                      &collation, nullptr, nullptr, nullptr);
                        collations.emplace_back(collation ? collation : "");
                    }
                    std::string child;
                    if (moved && !null && values.size() == k.from.size() &&
                        !AnyRow(t.name, k.to, values, {}, nullptr) &&
                        AnyRow(k.child, k.from, values, collations, &child)) {
                        std::string refers;
                        for (size_t i = 0; i < k.to.size(); ++i)
                            refers += (i ? ", " : "") + k.to[i] + " " + LiteralOf(values[i]);
                        note(k.child + " " + child + " refers to " + t.name + " (" + refers + ")");
                    }
                }
            }
        }
        if (broken.empty())
            return;
        std::string text = "It would leave rows without their parent: ";
        for (size_t i = 0; i < broken.size() && i < 10; ++i)
            text += (i ? "; " : "") + broken[i];
        if (broken.size() > 10)
            text += "; and " + std::to_string(broken.size() - 10) + " more";
        outcome.error = text + ".";
    }

    // A row's key as a conflict names it ("rowid 12", "id = 3").
    static std::string KeyText(const Table& t, sqlite3_changeset_iter* it, int op) {
        auto value = [&](int i) {
            sqlite3_value* v = nullptr;
            if (op == SQLITE_INSERT)
                sqlite3changeset_new(it, i, &v);
            else
                sqlite3changeset_old(it, i, &v);
            return v;
        };
        if (t.rowid)
            return "rowid " + Literal(value(0));
        std::string text;
        for (size_t k = 1; k <= t.columns.size(); ++k)
            for (size_t i = 0; i < t.columns.size(); ++i)
                if (size_t(t.pk[i]) == k)
                    text +=
                        (text.empty() ? "" : ", ") + t.columns[i] + " = " + Literal(value(int(i)));
        return text;
    }

    // The SQL literal of an encoded value.
    std::string LiteralOf(std::string_view encoded) {
        Stmt s(h, "SELECT ?1");
        BindEncoded(s.s, 1, encoded);
        sqlite3_step(s.s);
        return Literal(sqlite3_column_value(s.s, 0));
    }

    // The changeset's records walked as written here (the engine's iterator
    // makes a value of every field). Each row goes in with one statement
    // that checks it in its WHERE (it holds exactly the values the change
    // expects) or, a row to insert, whose key must be free; the records
    // whose row was not so go to rest, a changeset of their own.
    std::vector<std::string_view> ov, nv, fk;
    void FastPass(std::string_view cs, bool inverted, Outcome& outcome, std::string& rest) {
        const bool yields = Thread::Current() != nullptr;
        int64_t rows = 0;
        size_t at = 0;
        while (at < cs.size()) {
            if (cs[at] != 'T') {
                outcome.error = "The change's record cannot be read.";
                return;
            }
            const size_t headerAt = at++;
            uint64_t nCol = 0;
            at += GetVarint(cs.data() + at, nCol);
            at += size_t(nCol);
            const char* name = cs.data() + std::min(at, cs.size());
            at += std::strlen(name) + 1;
            const std::string_view header(cs.data() + headerAt, at - headerAt);
            ApplyTable* a = ApplyTableNamed(name, outcome);
            if (!a)
                return;
            if (nCol != a->table->columns.size() + (a->table->rowid ? 1 : 0)) {
                outcome.error = "The table " + std::string(name) + " is not as it was.";
                return;
            }
            bool headed = false;
            auto left = [&](size_t from, size_t to) {
                if (!headed)
                    rest.append(header);
                headed = true;
                rest.append(cs.substr(from, to - from));
            };
            // The UPDATEs of a rowid table that set the same columns as its
            // first one: written together by one statement when they are
            // many (in rowid order, as a changeset holds them).
            bulk.records.clear();
            bulk.columns.clear();
            bulk.spans.clear();
            bulk.inverted = inverted;
            const char* const bytes = cs.data();
            const char* const end = bytes + cs.size();
            while (at < cs.size() && cs[at] != 'T') {
                const size_t recordAt = at;
                const int op = static_cast<unsigned char>(cs[at]);
                at += 2;
                if (op == SQLITE_UPDATE && a->table->rowid && at < cs.size()) {
                    // Only walked here: the record's rowid, which columns its
                    // target image sets and where the values of those are;
                    // they are read as the statement reaches its row.
                    if (bulk.columns.empty())
                        BulkColumns(bytes + at, end, size_t(nCol), inverted);
                    const size_t length = BulkSpans(bytes + recordAt, cs.size() - recordAt);
                    if (length) {
                        if (bulk.records.empty()) {
                            // As many more as records of this one's length
                            // would fill the rest.
                            const size_t more = (cs.size() - recordAt) / length + 1;
                            bulk.records.reserve(more);
                            bulk.spans.reserve(more * 2 * bulk.slots.size());
                        }
                        const int64_t rowid = int64_t(BitsAt(bytes + at));
                        bulk.records.push_back({rowid, recordAt, recordAt + length, false});
                        at = recordAt + length;
                        if (yields)
                            Cooperative::YieldPoint();
                        continue;
                    }
                }
                if (op != SQLITE_INSERT)
                    Split(cs, at, size_t(nCol), ov);
                if (op != SQLITE_DELETE)
                    Split(cs, at, size_t(nCol), nv);
                if (!FastWrite(*a, op, inverted))
                    left(recordAt, at);
                if (++rows % 4096 == 0 && owner.OnProgress)
                    owner.OnProgress(rows);
                if (yields)
                    Cooperative::YieldPoint();
            }
            if (bulk.records.size() >= kBulkRows &&
                BulkUpdate(*a, cs, size_t(nCol), inverted, rows)) {
                for (const BulkRecord& r : bulk.records)
                    if (!r.written)
                        left(r.at, r.end);
                rows += int64_t(bulk.records.size());
                continue;
            }
            for (const BulkRecord& r : bulk.records) {
                size_t from = r.at + 2;
                Split(cs, from, size_t(nCol), ov);
                Split(cs, from, size_t(nCol), nv);
                if (!FastWrite(*a, SQLITE_UPDATE, inverted))
                    left(r.at, r.end);
                if (++rows % 4096 == 0 && owner.OnProgress)
                    owner.OnProgress(rows);
                if (yields)
                    Cooperative::YieldPoint();
            }
        }
    }

    // The UPDATEs written together: one statement over the records' rowid
    // range whose WHERE matches each row against its record (the row must
    // hold exactly the values the change expects) and whose SET takes the
    // record's values, both through the functions below, which walk the
    // records alongside the statement's rows. A row not so (and a record
    // whose row is gone) is not written, and its record is left for the
    // careful pass.
    static constexpr size_t kBulkRows = 256;
    struct BulkRecord {
        int64_t rowid;
        size_t at, end;
        bool written;
    };
    struct Bulk {
        std::string_view cs;
        bool inverted = false;
        size_t nCol = 0;
        bool utf8 = true;
        // The columns the records set (the changeset's, the rowid's 0 never),
        // in order; each column's place among them, or -1.
        std::vector<unsigned char> columns;
        std::vector<int> slots, slotOf;
        std::vector<BulkRecord> records;
        // For each record, for each column it sets: where its value as
        // expected and its value as the apply leaves it are, from the
        // record's start.
        std::vector<uint32_t> spans, spansAside;
        // The record the functions read last: its start and its spans.
        size_t next = 0, current = SIZE_MAX;
        const char* record = nullptr;
        const uint32_t* at = nullptr;
        bool active = false;
        int64_t done = 0, base = 0;
        std::function<void(int64_t)> progress;
    };
    // Shared with the two functions, whose copies the connection frees as it
    // drops them.
    std::shared_ptr<Bulk> bulkState = std::make_shared<Bulk>();
    Bulk& bulk = *bulkState;
    bool functionsMade = false;
    static Bulk& BulkOf(sqlite3_context* c) {
        return **static_cast<std::shared_ptr<Bulk>*>(sqlite3_user_data(c));
    }
    static void DropBulk(void* p) { delete static_cast<std::shared_ptr<Bulk>*>(p); }

    // The columns the target image of the first UPDATE sets (from its old
    // image at p).
    void BulkColumns(const char* p, const char* end, size_t nCol, bool inverted) {
        bulk.columns.assign(nCol, 0);
        bulk.slots.clear();
        bulk.slotOf.assign(nCol, -1);
        bulk.spansAside.assign(2 * nCol, 0);
        for (int image = 0; image < 2; ++image) {
            const bool target = (image == 0) == inverted;
            for (size_t i = 0; i < nCol && p < end; ++i) {
                if (target && i > 0 && *p != char(kUndefined)) {
                    bulk.columns[i] = 1;
                    bulk.slotOf[i] = int(bulk.slots.size());
                    bulk.slots.push_back(int(i));
                }
                const size_t n = LengthAt(p, end);
                p = n ? p + n : end;
            }
        }
    }

    // Walks the UPDATE record at rec (at most size bytes): when its target
    // image sets the columns the bulk sets, notes where the values of those
    // are and returns the record's length; else 0.
    size_t BulkSpans(const char* rec, size_t size) {
        const size_t k = bulk.slots.size();
        if (!k || size > UINT32_MAX)
            return 0;
        // Noted aside first: kept only when the record is one of the bulk.
        uint32_t* const spans = bulk.spansAside.data();
        const char* const end = rec + size;
        const char* p = rec + 2;
        const size_t nCol = bulk.columns.size();
        const int* const slotOf = bulk.slotOf.data();
        const unsigned char* const columns = bulk.columns.data();
        bool same = *p == char(kInteger);
        for (int image = 0; image < 2 && same; ++image) {
            // The expected values are the first of each pair, the target's
            // the second.
            const bool target = (image == 0) == bulk.inverted;
            for (size_t i = 0; i < nCol; ++i) {
                const size_t n = p < end ? LengthAt(p, end) : 0;
                if (!n) {
                    same = false;
                    break;
                }
                if (target && i > 0)
                    same = same && columns[i] == (*p != char(kUndefined));
                if (slotOf[i] >= 0)
                    spans[2 * size_t(slotOf[i]) + (target ? 1 : 0)] = uint32_t(p - rec);
                p += n;
            }
        }
        if (!same)
            return 0;
        bulk.spans.insert(bulk.spans.end(), spans, spans + 2 * k);
        return size_t(p - rec);
    }

    // The record of the rowid (near the last one found); false when there
    // is none.
    static bool BulkFind(Bulk& b, int64_t rowid) {
        if (b.current < b.records.size() && b.records[b.current].rowid == rowid)
            return true;
        size_t i = b.next;
        if (!(i < b.records.size() && b.records[i].rowid == rowid)) {
            auto found =
                std::lower_bound(b.records.begin(), b.records.end(), rowid,
                                 [](const BulkRecord& r, int64_t k) { return r.rowid < k; });
            if (found == b.records.end() || found->rowid != rowid)
                return false;
            i = size_t(found - b.records.begin());
        }
        b.current = i;
        b.next = i + 1;
        b.record = b.cs.data() + b.records[i].at;
        b.at = b.spans.data() + i * 2 * b.slots.size();
        return true;
    }

    // Whether the value is exactly the encoded one (its storage class and
    // bytes; a real's eight bytes).
    static bool HoldsEncoded(sqlite3_value* v, const char* e, bool utf8) {
        const auto type = static_cast<unsigned char>(e[0]);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return type == kInteger && static_cast<uint64_t>(sqlite3_value_int64(v)) == BitsAt(e);
        case SQLITE_FLOAT: {
            if (type != kFloat)
                return false;
            const double d = sqlite3_value_double(v);
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            return bits == BitsAt(e);
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const bool text = sqlite3_value_type(v) == SQLITE_TEXT;
            if (type != (text ? kText : kBlob))
                return false;
            const void* p = text && !utf8 ? static_cast<const void*>(sqlite3_value_text(v))
                                          : sqlite3_value_blob(v);
            const size_t n = size_t(sqlite3_value_bytes(v));
            const std::string_view expected = BytesAt(e);
            return expected.size() == n && (n == 0 || std::memcmp(p, expected.data(), n) == 0);
        }
        default:
            return type == kNull;
        }
    }

    // orvane_history_match(rowid, column...): whether the row holds what its
    // record expects in the columns it sets; marks the record written.
    static void BulkMatch(sqlite3_context* c, int n, sqlite3_value** v) {
        Bulk& b = BulkOf(c);
        bool match = b.active && n >= 1 && BulkFind(b, sqlite3_value_int64(v[0]));
        const size_t k = b.slots.size();
        if (match && size_t(n) != k + 1)
            match = false;
        for (size_t j = 0; j < k && match; ++j)
            match = HoldsEncoded(v[j + 1], b.record + b.at[2 * j], b.utf8);
        if (match) {
            b.records[b.current].written = true;
            if (++b.done % 4096 == 0 && b.progress)
                b.progress(b.base + b.done);
        }
        sqlite3_result_int(c, match ? 1 : 0);
    }

    // orvane_history_value(rowid, i): the value the record sets in its
    // i-th column (counting the rowid as 0).
    static void BulkValue(sqlite3_context* c, int n, sqlite3_value** v) {
        Bulk& b = BulkOf(c);
        const size_t i = n >= 2 ? size_t(sqlite3_value_int64(v[1])) : 0;
        if (!b.active || n < 2 || i >= b.nCol || b.slotOf[i] < 0 ||
            !BulkFind(b, sqlite3_value_int64(v[0]))) {
            sqlite3_result_null(c);
            return;
        }
        const char* const value = b.record + b.at[2 * size_t(b.slotOf[i]) + 1];
        const auto type = static_cast<unsigned char>(value[0]);
        if (type == kInteger) {
            sqlite3_result_int64(c, static_cast<int64_t>(BitsAt(value)));
        } else if (type == kFloat) {
            const uint64_t bits = BitsAt(value);
            double d;
            std::memcpy(&d, &bits, 8);
            sqlite3_result_double(c, d);
        } else if (type == kText || type == kBlob) {
            const std::string_view bytes = BytesAt(value);
            if (type == kText)
                sqlite3_result_text(c, bytes.data(), int(bytes.size()), SQLITE_STATIC);
            else
                sqlite3_result_blob(c, bytes.data(), int(bytes.size()), SQLITE_STATIC);
        } else {
            sqlite3_result_null(c);
        }
    }

    // False when the statement could not run (the records are then written
    // one by one); else each record says whether its row was written.
    bool BulkUpdate(ApplyTable& a, std::string_view cs, size_t nCol, bool inverted,
                    int64_t rowsBefore) {
        if (!functionsMade) {
            // Only the program's own statements may call them, never the
            // schema's views or triggers.
            const int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
            functionsMade =
                sqlite3_create_function_v2(h, "orvane_history_match", -1, flags,
                                           new std::shared_ptr<Bulk>(bulkState), BulkMatch, nullptr,
                                           nullptr, DropBulk) == SQLITE_OK &&
                sqlite3_create_function_v2(h, "orvane_history_value", 2, flags,
                                           new std::shared_ptr<Bulk>(bulkState), BulkValue, nullptr,
                                           nullptr, DropBulk) == SQLITE_OK;
            if (!functionsMade)
                return false;
        }
        const Table& t = *a.table;
        std::string set, match = "orvane_history_match(" + a.rowidName;
        for (size_t i = 1; i < nCol; ++i)
            if (bulk.columns[i]) {
                const std::string c = Sql::Quote(t.columns[i - 1]);
                set += (set.empty() ? "" : ", ") + c + " = orvane_history_value(" + a.rowidName +
                       ", " + std::to_string(i) + ")";
                match += ", +" + c;
            }
        sqlite3_stmt* s =
            cache.Get(h, "UPDATE main." + Sql::Quote(t.name) + " SET " + set + " WHERE " +
                             a.rowidName + " BETWEEN ?1 AND ?2 AND " + match + ")");
        if (!s)
            return false;
        bulk.cs = cs;
        bulk.inverted = inverted;
        bulk.nCol = nCol;
        bulk.utf8 = utf8;
        bulk.next = 0;
        bulk.current = SIZE_MAX;
        bulk.done = 0;
        bulk.base = rowsBefore;
        bulk.progress = owner.OnProgress;
        bulk.active = true;
        sqlite3_bind_int64(s, 1, bulk.records.front().rowid);
        sqlite3_bind_int64(s, 2, bulk.records.back().rowid);
        const int rc = sqlite3_step(s);
        const int64_t changed = sqlite3_changes64(h);
        sqlite3_reset(s);
        bulk.active = false;
        int64_t written = 0;
        for (const BulkRecord& r : bulk.records)
            written += r.written ? 1 : 0;
        if (rc == SQLITE_DONE && changed == written)
            return true;
        // Refused (a constraint): nothing of it stayed.
        for (BulkRecord& r : bulk.records)
            r.written = false;
        return false;
    }

    bool FastWrite(ApplyTable& a, int op, bool inverted) {
        const Table& t = *a.table;
        const size_t cols = t.columns.size();
        const size_t off = t.rowid ? 1 : 0;
        // The row's image (of an insertion or deletion) and its key's values
        // in key order.
        const std::vector<std::string_view>& image = op == SQLITE_INSERT ? nv : ov;
        fk.clear();
        if (t.rowid)
            fk.push_back(image[0]);
        else
            for (size_t k = 1; k <= cols; ++k)
                for (size_t i = 0; i < cols; ++i)
                    if (size_t(t.pk[i]) == k)
                        fk.push_back(image[i]);
        const size_t nKeys = fk.size();
        const int applied = !inverted || op == SQLITE_UPDATE ? op
                            : op == SQLITE_INSERT            ? SQLITE_DELETE
                                                             : SQLITE_INSERT;
        sqlite3_stmt* s = nullptr;
        if (applied == SQLITE_DELETE) {
            if (!a.checkedRemove) {
                std::string sql = a.removeSQL;
                for (size_t i = 0; i < cols; ++i)
                    sql += Holds(t.columns[i], nKeys + i + 1);
                a.checkedRemove = cache.Get(h, sql);
            }
            if (!(s = a.checkedRemove))
                return false;
            sqlite3_reset(s);
            for (size_t i = 0; i < nKeys; ++i)
                BindEncoded(s, int(i + 1), fk[i], false);
            for (size_t i = 0; i < cols; ++i)
                BindEncoded(s, int(nKeys + i + 1), image[i + off], false);
        } else if (applied == SQLITE_INSERT) {
            s = a.insert;
            sqlite3_reset(s);
            for (size_t i = 0; i < image.size(); ++i)
                BindEncoded(s, int(i + 1), image[i], false);
        } else {
            const std::vector<std::string_view>& target = inverted ? ov : nv;
            const std::vector<std::string_view>& expect = inverted ? nv : ov;
            bool same = a.fastUpdate && a.fastColumns.size() == cols;
            size_t m = 0;
            for (size_t i = 0; i < cols; ++i) {
                const bool set = !(t.pk[i] && !t.rowid) && Defined(target[i + off]);
                same = same && a.fastColumns[i] == set;
                m += set ? 1 : 0;
            }
            if (!same) {
                a.fastColumns.assign(cols, false);
                std::string set, check;
                size_t n = 0;
                for (size_t i = 0; i < cols; ++i)
                    if (!(t.pk[i] && !t.rowid) && Defined(target[i + off])) {
                        a.fastColumns[i] = true;
                        ++n;
                        set += (n > 1 ? ", " : "") + Sql::Quote(t.columns[i]) + " = ?" +
                               std::to_string(nKeys + n);
                        check += Holds(t.columns[i], nKeys + m + n);
                    }
                a.fastUpdate = m ? cache.Get(h, "UPDATE main." + Sql::Quote(t.name) + " SET " +
                                                    set + " WHERE " + a.keyCondition + check)
                                 : nullptr;
            }
            if (!(s = a.fastUpdate))
                return false;
            sqlite3_reset(s);
            for (size_t i = 0; i < nKeys; ++i)
                BindEncoded(s, int(i + 1), fk[i], false);
            size_t n = 0;
            for (size_t i = 0; i < cols; ++i)
                if (a.fastColumns[i]) {
                    ++n;
                    BindEncoded(s, int(nKeys + n), target[i + off], false);
                    BindEncoded(s, int(nKeys + m + n), expect[i + off], false);
                }
        }
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE && (applied == SQLITE_INSERT || sqlite3_changes(h) == 1);
    }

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
    ApplyTable* lastApply = nullptr;

    ApplyTable* ApplyTableNamed(const char* name, Outcome& outcome) {
        // By the name's text: the engine's iterator hands every table's name
        // over in the same buffer.
        if (lastApply && lastApply->table->name == name)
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
            if (op == SQLITE_UPDATE) {
                r.table = a;
                for (size_t i = 0; i < nKeys; ++i)
                    PutValue(r.key.emplace_back(), keys[i]);
                for (size_t i = 0; i < cols; ++i)
                    if (sqlite3_value* v = newValue(int(i) + off))
                        PutValue(r.sets.emplace_back(i, std::string()).second, v);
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

    // One statement per change, or one line per row. The statements run
    // as an apply writes: the rows taken away first (an INSERT OR REPLACE's
    // undo frees the key it puts back), then those changed, then those
    // added.
    std::string Statements(const ChangeEntry& entry, std::string_view cs, bool lines,
                           size_t maxRows, std::vector<std::string>* rows) const {
        std::string out, deletes, updates, inserts;
        // The values the UPDATEs expect, by table and column: an UPDATE that
        // sets a value another expects (values swapped between rows) is
        // written as its row taken out and put back whole, as an apply
        // writes it, so that no statement meets the other row's value.
        std::unordered_map<std::string, std::vector<std::string>> expected;
        if (!lines) {
            Iter all(cs);
            while (all.Next()) {
                const char* name = nullptr;
                int nCol = 0, op = 0;
                sqlite3changeset_op(all.it, &name, &nCol, &op, nullptr);
                if (op != SQLITE_UPDATE)
                    continue;
                for (int i = 0; i < nCol; ++i) {
                    sqlite3_value* o = nullptr;
                    sqlite3_value* n = nullptr;
                    sqlite3changeset_old(all.it, i, &o);
                    sqlite3changeset_new(all.it, i, &n);
                    if (o && n)
                        PutValue(
                            expected[std::string(name) + '\0' + std::to_string(i)].emplace_back(),
                            o);
                }
            }
        }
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
            // The rowid by a name no column takes.
            std::string rowidName = "rowid";
            if (rowid)
                for (const char* n : {"rowid", "_rowid_", "oid"})
                    if (std::none_of(cols->begin(), cols->end(), [&](const std::string& c) {
                            return sqlite3_stricmp(c.c_str(), n) == 0;
                        })) {
                        rowidName = n;
                        break;
                    }
            std::string where, keyText;
            for (int i = 0; i < nCol; ++i)
                if (pk[i]) {
                    sqlite3_value* v = value(op != SQLITE_INSERT, i);
                    where += (where.empty() ? "" : " AND ") +
                             (rowid && i == 0 ? rowidName : Sql::Quote(colName(i))) + " = " +
                             Literal(v, utf8);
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
                deletes += "DELETE FROM " + table + " WHERE " + where + ";\n";
            } else if (op == SQLITE_INSERT) {
                std::string names, vals;
                for (int i = 0; i < nCol; ++i) {
                    names +=
                        (i ? ", " : "") + (rowid && i == 0 ? rowidName : Sql::Quote(colName(i)));
                    vals += (i ? ", " : "") + Literal(value(false, i), utf8);
                }
                inserts += "INSERT INTO " + table + "(" + names + ") VALUES(" + vals + ");\n";
            } else {
                std::string set;
                bool meets = false;
                for (int i = 0; i < nCol; ++i)
                    if (sqlite3_value* v = value(false, i); v && !pk[i]) {
                        set += (set.empty() ? "" : ", ") + Sql::Quote(colName(i)) + " = " +
                               Literal(v, utf8);
                        auto found = expected.find(std::string(name) + '\0' + std::to_string(i));
                        std::string mine;
                        PutValue(mine, v);
                        meets = meets || (found != expected.end() &&
                                          std::find(found->second.begin(), found->second.end(),
                                                    mine) != found->second.end());
                    }
                // The row whole as the UPDATE leaves it: the file's values
                // with the ones it sets.
                std::string names, vals;
                if (meets && cols) {
                    std::string select;
                    for (const std::string& c : *cols)
                        select += (select.empty() ? "" : ", ") + Sql::Quote(c);
                    Stmt row(h, "SELECT " + select + " FROM main." + table + " WHERE " + where);
                    if (row.s && sqlite3_step(row.s) == SQLITE_ROW)
                        for (int i = 0; i < nCol; ++i) {
                            sqlite3_value* v = value(false, i);
                            if (!v)
                                v = rowid && i == 0
                                        ? value(true, 0)
                                        : sqlite3_column_value(row.s, i - (rowid ? 1 : 0));
                            names += (i ? ", " : "") +
                                     (rowid && i == 0 ? rowidName : Sql::Quote(colName(i)));
                            vals += (i ? ", " : "") + Literal(v, utf8);
                        }
                }
                if (!vals.empty()) {
                    deletes += "DELETE FROM " + table + " WHERE " + where + ";\n";
                    inserts += "INSERT INTO " + table + "(" + names + ") VALUES(" + vals + ");\n";
                } else {
                    updates += "UPDATE " + table + " SET " + set + " WHERE " + where + ";\n";
                }
            }
        }
        return out + deletes + updates + inserts;
    }

    static std::string Inverted(std::string_view cs) {
        int n = 0;
        void* p = nullptr;
        if (sqlite3changeset_invert(int(cs.size()), const_cast<char*>(cs.data()), &n, &p) !=
            SQLITE_OK)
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
    // An import may make a new table: what it adds to the schema is noted.
    m.schemaBefore.reset();
    if (kind == ChangeKind::Import && m.h)
        m.schemaBefore = m.ReadSchema();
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
        // Tables an import made are taken away by its undo; any other change
        // of the schema ends the history.
        if (!entry || !m.OnlyMadeTables(*entry)) {
            m.schemaBefore.reset();
            m.ClearAll("The schema changed: data changes made before it can no longer be undone.");
            return;
        }
    }
    m.schemaBefore.reset();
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
// While an Undo or Redo applies, also when it is killed: nothing is
// recorded, and the engine does not hand each row it writes over to the
// hook.
struct Applying {
    ChangeHistory::Impl& m;
    explicit Applying(ChangeHistory::Impl& impl) : m(impl) {
        m.applying = true;
        if (m.h)
            sqlite3_preupdate_hook(m.h, nullptr, nullptr);
    }
    ~Applying() {
        m.applying = false;
        if (m.h)
            sqlite3_preupdate_hook(m.h, &ChangeHistory::Impl::Hook, &m);
    }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;
};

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
    Outcome o;
    {
        Applying applying(m);
        o = m.Apply(*entry, true, skipConflicts);
    }
    if (o.applied && !entry->createdTables.empty())
        m.SchemaChangedSince(); // its own change of the schema: the entries stay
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
    Outcome o;
    {
        Applying applying(m);
        o = m.Apply(*entry, false, skipConflicts);
    }
    if (o.applied && !entry->createdTables.empty())
        m.SchemaChangedSince(); // its own change of the schema: the entries stay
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
    if (!entry->createdTables.empty())
        return Refused("It made the table " + entry->createdTables.front() +
                       ": Undo takes it back when it is the newest change.");
    Begin(ChangeKind::Revert, "Revert: " + entry->what);
    Outcome o;
    try {
        o = m.Apply(*entry, true, skipConflicts);
    } catch (...) {
        // Killed: nothing stayed, and the entry ends.
        m.DropRecorded();
        End();
        throw;
    }
    if (!o.applied) {
        // Nothing stayed: nothing to keep.
        m.DropRecorded();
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

std::string ChangeHistory::EndingText() {
    SealLoose();
    const size_t n = mImpl->undo.size() + mImpl->redo.size();
    if (n == 0)
        return "";
    return std::string("It ends the change history: ") +
           (n == 1 ? std::string("the change") : "the " + std::to_string(n) + " changes") +
           " made before it can no longer be undone.";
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
