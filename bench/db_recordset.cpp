// Reading a big result into grid text: the record set plus
// FormatValueForDisplay against a bare sqlite3_step loop that reads the same
// five columns as text. The goal is at most 1.5 times the bare loop. The
// bare loops open the file as the program does, without the engine's mutex.
#include "db/GlobalHelpers.h"
#include "platform/SQLiteDatabase.h"

#include "support/BenchProgram.h"
#include "support/Smoke.h"
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const int kRows = Smoke::Size(1000000, 1000);
const char* kSelect = "SELECT id, price, name, note, qty FROM items";

// One database of kRows rows for the whole run: an integer key, a real, a
// short and a longer text, and an integer that is NULL in every tenth row.
// Removed when the program ends.
struct BenchDatabase {
    std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("orvane-bench-rows-" + std::to_string(getpid()));
    std::string Path = (Folder / "rows.sqlite").string();
    BenchDatabase() {
        std::filesystem::create_directories(Folder);
        SQLiteDatabase db;
        db.DatabaseFile = FolderItem(Path);
        db.CreateDatabaseFile();
        db.SQLExecute("CREATE TABLE items(id INTEGER PRIMARY KEY, price REAL, name TEXT, "
                      "note TEXT, qty INTEGER);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                      "WHERE i < " +
                      std::to_string(kRows) +
                      ") "
                      "INSERT INTO items SELECT i, i * 0.37, 'item ' || i, "
                      "'a somewhat longer note for row number ' || i, "
                      "CASE WHEN i % 10 = 0 THEN NULL ELSE i % 97 END FROM n");
        db.Commit();
    }
    ~BenchDatabase() {
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
    }
};

const std::string& DatabasePath() {
    static BenchDatabase made;
    return made.Path;
}

void BM_PlainStepAsText(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(DatabasePath().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr);
        size_t bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < 5; ++i) {
                const unsigned char* t = sqlite3_column_text(stmt, i);
                benchmark::DoNotOptimize(t);
                bytes += size_t(sqlite3_column_bytes(stmt, i));
            }
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    sqlite3_close(db);
}

// For reference only: the bare loop reading each value with its own type,
// the floor under any record set.
void BM_PlainStepByType(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(DatabasePath().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr);
        int64_t sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < 5; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    sum += sqlite3_column_int64(stmt, i);
                    break;
                case SQLITE_FLOAT:
                    sum += int64_t(sqlite3_column_double(stmt, i));
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
                    sum += sqlite3_column_bytes(stmt, i);
                }
            }
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    sqlite3_close(db);
}

void BM_RecordSetFormatted(benchmark::State& state) {
    SQLiteDatabase db;
    db.DatabaseFile = FolderItem(DatabasePath());
    db.Connect();
    for (auto _ : state) {
        RecordSetPtr rs = db.SQLSelect(kSelect);
        size_t bytes = 0;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            for (int i = 1; i <= 5; ++i) {
                std::string text = GlobalHelpers::FormatValueForDisplay(rs->IdxField(i).Value());
                bytes += text.size();
                benchmark::DoNotOptimize(text);
            }
        }
        rs->Close();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

ORVANE_BENCHMARK(BM_PlainStepAsText)->Unit(benchmark::kMillisecond)->MinTime(Smoke::MinTime(2.0));
ORVANE_BENCHMARK(BM_PlainStepByType)->Unit(benchmark::kMillisecond)->MinTime(Smoke::MinTime(2.0));
ORVANE_BENCHMARK(BM_RecordSetFormatted)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(Smoke::MinTime(2.0));
ORVANE_BENCHMARK_MAIN();
