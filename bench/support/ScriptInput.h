#pragma once
// The 10 MB SQL script that the editor's figures are taken on
// (script-10mb.sql.gz in the shared inputs' folder, ORVANE_BENCH_INPUTS
// overriding /work/shared/bench-inputs), unpacked once into memory. Where
// the file is missing, and in the smoke pass, the generated script of the
// same size takes its place; Shared() says which one was read.
#include "support/Smoke.h"
#include "support/SqlScriptGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace ScriptInput {

inline std::string Unpacked(const std::string& gz) {
    std::string out;
    const std::string command = "gzip -dc '" + gz + "' 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[1 << 16];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

struct Script {
    std::string text;
    bool shared = false;
};

inline const Script& Read() {
    static const Script script = [] {
        Script s;
        if (!Smoke::On()) {
            const char* dir = std::getenv("ORVANE_BENCH_INPUTS");
            s.text = Unpacked(std::string(dir ? dir : "/work/shared/bench-inputs") +
                              "/script-10mb.sql.gz");
            s.shared = !s.text.empty();
        }
        if (!s.shared)
            s.text = SqlScriptGenerator::Generate(SqlScriptGenerator::kLines10MB);
        return s;
    }();
    return script;
}

// The script's text, and whether it is the shared file.
inline const std::string& Text() {
    return Read().text;
}
inline bool Shared() {
    return Read().shared;
}

// The script's first `lines` lines (the whole script for as many lines as
// it has or more), each length cut once and kept.
inline const std::string& Lines(size_t lines) {
    static std::map<size_t, std::string> cut;
    auto [it, added] = cut.try_emplace(lines);
    if (added) {
        const std::string& text = Text();
        size_t end = 0, count = 0;
        while (count < lines && end != std::string::npos) {
            const size_t lineEnd = text.find('\n', end);
            end = lineEnd == std::string::npos ? lineEnd : lineEnd + 1;
            ++count;
        }
        // Without the last line's line end.
        it->second = end == std::string::npos ? text : text.substr(0, end == 0 ? 0 : end - 1);
    }
    return it->second;
}

// The texts of the editor's keystroke figures, typed in at line `top` + 3:
// the whole script with `top` its middle line, or its 100 lines around that
// line, so that line 10 of the small text is the middle line of the big one
// (the same content on screen).
inline const int64_t kKeystrokeBigTop = int64_t(SqlScriptGenerator::kLines10MB / 2);
inline const int64_t kKeystrokeSmallTop = 10;
inline const std::string& KeystrokeText(bool big) {
    static const std::string small = [] {
        const std::string& whole = Text();
        size_t start = 0;
        for (int64_t i = 0; i < kKeystrokeBigTop - kKeystrokeSmallTop; ++i)
            start = whole.find('\n', start) + 1;
        size_t end = start;
        for (int i = 0; i < 100; ++i)
            end = whole.find('\n', end) + 1;
        return whole.substr(start, end - 1 - start);
    }();
    return big ? Text() : small;
}

} // namespace ScriptInput
