#pragma once
// A deterministic SQL script for the editor benchmarks: table definitions,
// inserts, queries, updates and comments, about 50 bytes a line, with tabs,
// CR LF-free LF line ends and some non-ASCII text in literals. The same
// line count, seed and width always give the same text, so figures compare
// across runs and across the text, highlighter and editor benchmarks.
//
// By default every character of the script is below U+0100, as in most SQL
// scripts, so the editor keeps it one byte a character; the wide script
// (Width::kWide) puts a euro sign in some literals, which takes the
// editor's four-byte path.
#include "support/Smoke.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace SqlScriptGenerator {

// 200,000 lines make about 10 MB, 20,000 about 1 MB (a hundredth of each in
// the smoke pass).
inline const size_t kLines10MB = Smoke::Size<size_t>(200000, 2000);
inline const size_t kLines1MB = Smoke::Size<size_t>(20000, 200);

// Joins the parts (plain appends: no temporaries of operator+).
inline std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts)
        out.append(p);
    return out;
}

// Whether the script's text stays below U+0100 (kNarrow) or also holds
// characters above it (kWide).
enum class Width { kNarrow, kWide };

inline constexpr uint32_t kSeed = 20251216;

inline std::string Generate(size_t lineCount, uint32_t seed = kSeed, Width width = Width::kNarrow) {
    uint32_t state = seed ? seed : 1;
    auto next = [&state](uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    static const char* const kNames[] = {"alpha",   "bravo", "charlie", "delta", "echo",
                                         "foxtrot", "golf",  "hotel",   "india", "juliett"};
    static const char* const kWords[] = {"caf\xC3\xA9",
                                         "na\xC3\xAFve",
                                         "stra\xC3\x9F"
                                         "e",
                                         "plain",
                                         "text",
                                         "\xC2\xA3"
                                         "uro"};
    // The wide script's word in place of the last one: the euro sign is
    // U+20AC.
    static const char* const kWideWord = "\xE2\x82\xAC"
                                         "uro";
    std::string out;
    out.reserve(lineCount * 52);
    size_t line = 0;
    int table = 0;
    auto emit = [&](const std::string& s) {
        if (line < lineCount) {
            out += s;
            out += '\n';
            ++line;
        }
    };
    while (line < lineCount) {
        const std::string t = Cat({"t", std::to_string(table++)});
        emit(Cat({"-- ", t, ": generated rows for the benchmark, block ", std::to_string(table)}));
        emit(Cat({"CREATE TABLE ", t, " ("}));
        emit("\tid INTEGER PRIMARY KEY AUTOINCREMENT,");
        emit("\tname TEXT NOT NULL DEFAULT '',");
        emit("\tprice REAL, created TEXT");
        emit(");");
        const uint32_t rows = 20 + next(40);
        for (uint32_t r = 0; r < rows && line < lineCount; ++r) {
            const char* name = kNames[next(10)];
            const uint32_t w = next(6);
            const char* word = (width == Width::kWide && w == 5) ? kWideWord : kWords[w];
            emit(Cat({"INSERT INTO ", t, " (name, price) VALUES ('", name, " ", word, "', ",
                      std::to_string(next(100000)), ".", std::to_string(10 + next(90)), ");"}));
        }
        emit(Cat({"SELECT name, price FROM ", t, " WHERE price > ", std::to_string(next(5000))}));
        emit(Cat({"\tORDER BY name; /* ", kNames[next(10)], " */"}));
        emit(Cat({"UPDATE ", t, " SET price = price * 1.05 WHERE id % 7 = 3;"}));
        emit("");
    }
    if (!out.empty())
        out.pop_back(); // no line end after the last line
    return out;
}

// The script of `lineCount` lines with the default seed, generated on first
// use and kept for the rest of the program (benchmarks run on one thread).
inline const std::string& Cached(size_t lineCount, Width width = Width::kNarrow) {
    static std::map<std::pair<size_t, Width>, std::string> scripts;
    const std::pair<size_t, Width> key(lineCount, width);
    auto it = scripts.find(key);
    if (it == scripts.end())
        it = scripts.emplace(key, Generate(lineCount, kSeed, width)).first;
    return it->second;
}

} // namespace SqlScriptGenerator
