#pragma once
// A script of many tables joined by foreign keys, for the diagram's tests and
// benchmarks: tables t0 .. t(n-1), each with an integer primary key and a
// name, and `keys` foreign-key columns spread over them by a fixed
// pseudo-random walk (the same script for the same figures), some pointing
// at their own table and some closing cycles. The script holds no
// transaction control: the connection's own transaction takes it whole.
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

inline std::string ForeignKeySchemaScript(int tables, int keys, uint32_t seed = 12345) {
    std::vector<std::string> columns(static_cast<size_t>(tables));
    uint32_t state = seed;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int k = 0; k < keys && tables > 0; ++k) {
        const uint32_t child = next() % uint32_t(tables);
        // Mostly a table made before the child, as schemas grow.
        const uint32_t parent =
            next() % 5 == 0 ? next() % uint32_t(tables) : (child == 0 ? 0 : next() % child);
        columns[child] +=
            ", r" + std::to_string(k) + " INTEGER REFERENCES t" + std::to_string(parent) + "(id)";
    }
    std::string script;
    for (int t = 0; t < tables; ++t)
        script += "CREATE TABLE t" + std::to_string(t) + " (id INTEGER PRIMARY KEY, name TEXT" +
                  columns[size_t(t)] + ");\n";
    return script;
}

} // namespace TestSupport
