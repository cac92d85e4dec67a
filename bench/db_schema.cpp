// Reading a big schema: GetSchemaObjects plus Columns of every table, at
// 1,000, 3,000 and 10,000 tables. The time must grow linearly with the
// number of tables.
#include "db/DBObject.h"
#include "db/SchemaHelpers.h"
#include "platform/SQLiteDatabase.h"

#include "support/BenchProgram.h"
#include "support/Smoke.h"
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// A private folder for the run, removed when the program ends (after the
// databases in it, which are made later and so closed first).
struct BenchFolder {
    std::filesystem::path Path = std::filesystem::temp_directory_path() /
                                 ("orvane-bench-schema-" + std::to_string(getpid()));
    BenchFolder() { std::filesystem::create_directories(Path); }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
};

const std::filesystem::path& FolderPath() {
    static BenchFolder folder;
    return folder.Path;
}

// A database of n tables of five columns, every tenth with an index.
SQLiteDatabasePtr DatabaseWithTables(int n) {
    static std::map<int, SQLiteDatabasePtr> made;
    if (auto it = made.find(n); it != made.end())
        return it->second;
    auto db = std::make_shared<SQLiteDatabase>();
    db->DatabaseFile = FolderItem(FolderPath() / ("tables" + std::to_string(n) + ".sqlite"));
    db->CreateDatabaseFile();
    std::string script;
    for (int i = 0; i < n; ++i) {
        std::string t = "[table " + std::to_string(i) + "]";
        script += "CREATE TABLE " + t +
                  "(id INTEGER PRIMARY KEY, name TEXT NOT NULL, price REAL DEFAULT 0, "
                  "note TEXT, qty INTEGER);\n";
        if (i % 10 == 0)
            script += "CREATE INDEX [index " + std::to_string(i) + "] ON " + t + "(name);\n";
    }
    db->SQLExecute(script);
    db->Commit();
    made[n] = db;
    return db;
}

void BM_SchemaObjectsAndColumns(benchmark::State& state) {
    int n = int(state.range(0));
    SQLiteDatabasePtr db = DatabaseWithTables(n);
    size_t columns = 0;
    for (auto _ : state) {
        auto objects = SchemaHelpers::GetSchemaObjects(db, TextEncoding::UTF8);
        for (const DBObjectPtr& o : *objects)
            if (o->Type == "table")
                columns += SchemaHelpers::GetTableColumns(db, o->Name)->size();
        benchmark::DoNotOptimize(columns);
    }
    state.SetComplexityN(n);
    state.counters["tables"] = n;
}

// The parts apart: the schema list alone, and, as the engine's floor, a bare
// loop that asks PRAGMA table_info of every table through the C API.
void BM_SchemaObjectsOnly(benchmark::State& state) {
    int n = int(state.range(0));
    SQLiteDatabasePtr db = DatabaseWithTables(n);
    for (auto _ : state) {
        auto objects = SchemaHelpers::GetSchemaObjects(db, TextEncoding::UTF8);
        benchmark::DoNotOptimize(objects->size());
    }
    state.SetComplexityN(n);
}

void BM_PlainTableInfo(benchmark::State& state) {
    int n = int(state.range(0));
    sqlite3* db = DatabaseWithTables(n)->Handle();
    for (auto _ : state) {
        size_t columns = 0;
        for (int i = 0; i < n; ++i) {
            std::string sql = "PRAGMA table_info(\"table " + std::to_string(i) + "\")";
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, 1));
                ++columns;
            }
            sqlite3_finalize(stmt);
        }
        benchmark::DoNotOptimize(columns);
    }
    state.SetComplexityN(n);
}

} // namespace

ORVANE_BENCHMARK(BM_SchemaObjectsOnly)
    ->ArgsProduct({Smoke::Sizes({1000, 3000, 10000}, 20)})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
ORVANE_BENCHMARK(BM_PlainTableInfo)
    ->ArgsProduct({Smoke::Sizes({1000, 3000, 10000}, 20)})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
ORVANE_BENCHMARK(BM_SchemaObjectsAndColumns)
    ->ArgsProduct({Smoke::Sizes({1000, 3000, 10000}, 20)})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
ORVANE_BENCHMARK_MAIN();
