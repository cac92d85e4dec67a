#pragma once
// The bare baseline of the highlighter benchmarks: the shipped SQL
// definition's compiled patterns run with PCRE2 and nothing else, the
// combined expression over each line and, for each match of a context with
// sub-contexts, that context's scanner over the match.
#include "editor/highlight/HighlightDefinition.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 32
#endif
#include <pcre2.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace PcreBaseline {

// Fills the definition from the shipped SQL.xmldata; aborts when it fails.
inline void LoadSqlDefinition(HighlightDefinition& d) {
    std::string text;
    Files::ReadAll(FolderItem::FromPath(ORVANE_RESOURCE_DIR "/SQL.xmldata"), text);
    if (!d.LoadFromXml(text))
        std::abort();
}

struct Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    Compiled(const std::string& pattern, bool caseless) {
        const std::u32string p = Text::Utf8ToUtf32(pattern);
        int err = 0;
        PCRE2_SIZE off = 0;
        uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_DOTALL;
        if (caseless)
            flags |= PCRE2_CASELESS;
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(), flags, &err, &off,
                             nullptr);
        if (!code)
            std::abort();
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
        data = pcre2_match_data_create_from_pattern(code, nullptr);
    }
    ~Compiled() {
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
};

// Every match of the pattern over the text; calls back with the group that
// matched at the match's place.
template <typename F>
void AllMatches(const Compiled& c, const char32_t* text, size_t length, F&& onMatch) {
    size_t start = 0;
    uint32_t options = 0;
    while (start <= length) {
        const int rc = pcre2_match(c.code, reinterpret_cast<PCRE2_SPTR>(text), length, start,
                                   options, c.data, nullptr);
        if (rc <= 0)
            return;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(c.data);
        onMatch(rc, ov);
        options = ov[0] == ov[1] ? PCRE2_NOTEMPTY_ATSTART : 0;
        start = ov[1];
    }
}

// The definition's combined expression and each top-level context's scanner,
// by the number of its wrapping group.
class Scanner {
public:
    explicit Scanner(const HighlightDefinition& def)
        : mTop(def.ContextRegex().SearchPattern(), !def.ContextRegex().CaseSensitive()) {
        for (size_t i = 0; i < def.SubContexts().size(); ++i) {
            const auto& c = def.SubContexts()[i];
            if (!c->SearchPattern().empty() && def.SubExpressionIndex()[i] > 0)
                mScanners[def.SubExpressionIndex()[i]] =
                    std::make_unique<Compiled>(c->SearchPattern(), !c->Scanner().CaseSensitive());
        }
    }

    // Adds to `matches` the matches of the combined expression over the line
    // and of the matched contexts' scanners over their matches.
    void CountMatches(const std::u32string& line, int64_t& matches) const {
        AllMatches(mTop, line.data(), line.size(), [&](int rc, const PCRE2_SIZE* ov) {
            ++matches;
            for (int g = 1; g < rc; ++g) {
                if (ov[2 * g] != ov[0] || ov[2 * g + 1] != ov[1])
                    continue;
                if (auto it = mScanners.find(g); it != mScanners.end())
                    AllMatches(*it->second, line.data() + ov[0], ov[1] - ov[0],
                               [&](int, const PCRE2_SIZE*) { ++matches; });
                break;
            }
        });
    }

private:
    Compiled mTop;
    std::map<int64_t, std::unique_ptr<Compiled>> mScanners;
};

} // namespace PcreBaseline
