// The change history's record read back with the engine's own changeset
// reader: for every entry, each change it holds (old and new values, by
// rowid or key) is what the file's rows were before and after the entry,
// for every kind of value (NULL, integer, real, text, BLOB, a whole number
// in a REAL column), in a UTF-8 and a UTF-16 file, through statements that
// change rows once (their records kept as written), several times (merged)
// or fail half way (read again).
//
// The engine declares its changeset reader only when asked, before its
// header is read first: this file is compiled outside the unity units.
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include "DBTestSupport.h"
#include "db/ChangeHistory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace DBTest;

namespace {

const char* const kSchema =
    "CREATE TABLE plain(a, b, c REAL);"
    "CREATE TABLE keyed(id INTEGER PRIMARY KEY, name TEXT UNIQUE, score REAL, data BLOB);"
    "CREATE TABLE pairs(x TEXT, y INTEGER, v, PRIMARY KEY(x, y)) WITHOUT ROWID;"
    "INSERT INTO plain VALUES (1, 'one', 2), (2.5, X'00FF', 0.5), (NULL, '', NULL),"
    "  ('3', -0.0, 'r');"
    "INSERT INTO keyed VALUES (1, 'ann', 1.5, X''), (2, 'bob', NULL, NULL),"
    "  (3, 'cy', 1e-300, X'0102');"
    "INSERT INTO pairs VALUES ('a', 1, X'01'), ('a', 2, NULL), ('b', 1, 'text');";

// A value as its storage class and bytes (a real's eight bytes, a text in
// UTF-8); "-" for no value (a column an UPDATE left as it was).
std::string Show(sqlite3_value* v) {
    if (!v)
        return "-";
    char buf[32];
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return "i" + std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        std::snprintf(buf, sizeof buf, "r%016llX", static_cast<unsigned long long>(bits));
        return buf;
    }
    case SQLITE_NULL:
        return "null";
    default: {
        const bool text = sqlite3_value_type(v) == SQLITE_TEXT;
        const auto* p =
            text ? sqlite3_value_text(v) : static_cast<const unsigned char*>(sqlite3_value_blob(v));
        std::string out = text ? "t" : "b";
        for (int i = 0; i < sqlite3_value_bytes(v); ++i) {
            std::snprintf(buf, sizeof buf, "%02X", p[i]);
            out += buf;
        }
        return out;
    }
    }
}

struct Row {
    std::vector<std::string> values; // the changeset's columns: rowid first
};
// Each table's rows by their key (the rowid, or the key's values).
using Snapshot = std::map<std::string, std::map<std::string, Row>>;

Snapshot Take(SQLiteDatabase& db) {
    Snapshot out;
    sqlite3* h = db.Handle();
    for (const char* table : {"plain", "keyed", "pairs"}) {
        const bool rowid = std::strcmp(table, "pairs") != 0;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(
            h, (std::string("SELECT ") + (rowid ? "rowid, " : "") + "* FROM " + table).c_str(), -1,
            &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                row.values.push_back(Show(sqlite3_column_value(s, i)));
            const std::string key = rowid ? row.values[0] : row.values[0] + "," + row.values[1];
            out[table][key] = row;
        }
        sqlite3_finalize(s);
    }
    return out;
}

// One line per change: table, kind, then each column's old and new value.
std::string Line(const std::string& table, const char* op, const std::vector<std::string>& olds,
                 const std::vector<std::string>& news) {
    std::string out = table + " " + op;
    for (size_t i = 0; i < std::max(olds.size(), news.size()); ++i)
        out += " " + (i < olds.size() ? olds[i] : "") + ">" + (i < news.size() ? news[i] : "");
    return out;
}

// The changes that take the file from one snapshot to the other, as the
// changeset should hold them: a row gone with all its values, a new row
// with all of its own, a changed one with its key and the columns that
// changed (the key's columns in the new image left out).
std::vector<std::string> Expected(const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> out;
    for (const char* table : {"plain", "keyed", "pairs"}) {
        const bool rowid = std::strcmp(table, "pairs") != 0;
        auto isKey = [&](size_t i) { return rowid ? i == 0 : i < 2; };
        const auto empty = std::map<std::string, Row>();
        const auto& b = before.count(table) ? before.at(table) : empty;
        const auto& a = after.count(table) ? after.at(table) : empty;
        for (const auto& [key, row] : b) {
            auto found = a.find(key);
            if (found == a.end()) {
                out.push_back(Line(table, "DELETE", row.values, {}));
                continue;
            }
            std::vector<std::string> olds, news;
            bool changed = false;
            for (size_t i = 0; i < row.values.size(); ++i) {
                const bool differs = !isKey(i) && row.values[i] != found->second.values[i];
                changed = changed || differs;
                olds.push_back(isKey(i) || differs ? row.values[i] : "-");
                news.push_back(differs ? found->second.values[i] : "-");
            }
            if (changed)
                out.push_back(Line(table, "UPDATE", olds, news));
        }
        for (const auto& [key, row] : a)
            if (!b.count(key))
                out.push_back(Line(table, "INSERT", {}, row.values));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The entry's changes as the engine's changeset reader gives them.
std::vector<std::string> Read(const ChangeEntry& entry) {
    std::vector<std::string> out;
    sqlite3_changeset_iter* it = nullptr;
    std::string cs(entry.changeset.data(), entry.changeset.size());
    EXPECT_EQ(sqlite3changeset_start(&it, int(cs.size()), cs.data()), SQLITE_OK);
    while (it && sqlite3changeset_next(it) == SQLITE_ROW) {
        const char* table = nullptr;
        int nCol = 0, op = 0;
        sqlite3changeset_op(it, &table, &nCol, &op, nullptr);
        std::vector<std::string> olds, news;
        for (int i = 0; i < nCol; ++i) {
            sqlite3_value* v = nullptr;
            if (op != SQLITE_INSERT) {
                EXPECT_EQ(sqlite3changeset_old(it, i, &v), SQLITE_OK);
                olds.push_back(Show(v));
            }
            if (op != SQLITE_DELETE) {
                v = nullptr;
                EXPECT_EQ(sqlite3changeset_new(it, i, &v), SQLITE_OK);
                news.push_back(Show(v));
            }
        }
        out.push_back(Line(table,
                           op == SQLITE_INSERT   ? "INSERT"
                           : op == SQLITE_DELETE ? "DELETE"
                                                 : "UPDATE",
                           olds, news));
    }
    EXPECT_EQ(sqlite3changeset_finalize(it), SQLITE_OK);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(ChangeHistoryChangeset, EveryEntryReadsBackAsTheRowsBeforeAndAfterIt) {
    const char* const values[] = {
        "NULL", "1",     "2.5", "'txt'", "X'00FF'", "''", "-0.0",
        "7",    "1e300", "X''", "'ünï'", "b",       "a",  "9223372036854775807"};
    // Fixed statements first (one change per row, in rowid order; a whole
    // number into a REAL column; a moved rowid and key), then random runs.
    const char* const fixed[] = {
        "UPDATE plain SET b = 'uno', c = 3 WHERE rowid = 1",
        "UPDATE plain SET a = a, b = X'' ",
        "INSERT INTO plain VALUES (X'', 7, 8), (NULL, 2.25, '4')",
        "DELETE FROM plain WHERE rowid <= 2",
        "UPDATE plain SET rowid = rowid + 10",
        "UPDATE keyed SET score = id * 2, data = CAST(name AS BLOB)",
        "UPDATE pairs SET v = 9 WHERE x = 'a'",
        "UPDATE pairs SET y = 5 WHERE x = 'b'",
        "INSERT OR REPLACE INTO keyed VALUES (4, 'ann', 0, NULL)",
    };
    for (const char* encoding : {"", "PRAGMA encoding = 'UTF-16le'"}) {
        for (unsigned seed = 0; seed <= 12; ++seed) {
            SCOPED_TRACE(std::string(encoding) + " seed " + std::to_string(seed));
            SQLiteDatabasePtr db = NewDatabase(kSchema, encoding);
            ChangeHistory history(db);
            std::mt19937 random(seed);
            auto pick = [&](size_t n) { return std::to_string(random() % n); };
            auto value = [&] { return std::string(values[random() % std::size(values)]); };
            for (int entry = 0; entry < (seed ? 5 : int(std::size(fixed))); ++entry) {
                std::vector<std::string> statements;
                if (!seed) {
                    statements.push_back(fixed[entry]);
                } else {
                    for (int n = 0; n < 1 + int(random() % 4); ++n) {
                        switch (random() % 7) {
                        case 0:
                            statements.push_back("UPDATE plain SET b = " + value() + ", c = " +
                                                 value() + " WHERE rowid % 2 = " + pick(2));
                            break;
                        case 1:
                            statements.push_back("INSERT INTO plain VALUES (" + value() + ", " +
                                                 value() + ", " + value() + ")");
                            break;
                        case 2:
                            statements.push_back("DELETE FROM plain WHERE rowid = " + pick(8));
                            break;
                        case 3:
                            statements.push_back("UPDATE plain SET rowid = rowid + 20 WHERE "
                                                 "rowid = " +
                                                 pick(8));
                            break;
                        case 4:
                            statements.push_back("UPDATE keyed SET score = " + value() +
                                                 ", data = " + value() + " WHERE id = " + pick(4));
                            break;
                        case 5:
                            statements.push_back("INSERT OR REPLACE INTO pairs VALUES ('" +
                                                 std::string(1, char('a' + random() % 3)) + "', " +
                                                 pick(3) + ", " + value() + ")");
                            break;
                        default:
                            // May meet a row with the new key: fails half way.
                            statements.push_back("UPDATE pairs SET y = y + 1 WHERE x = 'a'");
                        }
                    }
                }
                const std::string what = "run " + std::to_string(entry);
                const Snapshot before = Take(*db);
                history.Begin(ChangeKind::SqlRun, what);
                for (const std::string& sql : statements)
                    db->SQLExecute(sql);
                history.End();
                const Snapshot after = Take(*db);
                const std::vector<std::string> expected = Expected(before, after);
                std::string run;
                for (const std::string& sql : statements)
                    run += sql + "; ";
                if (expected.empty()) {
                    EXPECT_TRUE(!history.CanUndo() || history.UndoEntries().back()->what != what)
                        << run;
                    continue;
                }
                ASSERT_TRUE(history.CanUndo()) << run;
                const ChangeEntryPtr recorded = history.UndoEntries().back();
                ASSERT_EQ(recorded->what, what) << run;
                EXPECT_EQ(Read(*recorded), expected) << run;
            }
        }
    }
}
