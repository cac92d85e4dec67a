#pragma once
// The baseline of the grid benchmarks: the query stepped with the SQLite C
// API and every value from firstColumn on formatted for display, as a grid
// would show it. Returns the length of the display texts.
#include "db/GlobalHelpers.h"
#include "platform/Variant.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

inline size_t StepAndFormat(sqlite3* db, const char* query, int firstColumn) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, query, -1, &st, nullptr);
    const int columns = sqlite3_column_count(st);
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < firstColumn; ++i)
            benchmark::DoNotOptimize(sqlite3_column_int64(st, i));
        for (int i = firstColumn; i < columns; ++i) {
            Variant v;
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                v = Variant(static_cast<long long>(sqlite3_column_int64(st, i)));
                break;
            case SQLITE_FLOAT:
                v = Variant(sqlite3_column_double(st, i));
                break;
            case SQLITE_NULL:
                break;
            default:
                v = Variant(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                        size_t(sqlite3_column_bytes(st, i))));
            }
            std::string text = GlobalHelpers::FormatValueForDisplay(v);
            bytes += text.size();
            benchmark::DoNotOptimize(text);
        }
    }
    sqlite3_finalize(st);
    return bytes;
}
