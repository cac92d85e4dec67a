#pragma once
// The bare baseline of the highlighter benchmarks: the shipped SQL
// definition's patterns run with PCRE2 and nothing else, doing the matching
// the tokenizer must do (see Scanner).
#include "editor/highlight/HighlightDefinition.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 32
#endif
#include <pcre2.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

// The matching the tokenizer has to do for the definition, with PCRE2 and
// nothing else: the combined expression over each line; for a block context
// its end expression from after the start (from the line's start for a
// block left open by the line above), the combined expression going on
// after the end; and each matched context's scanner over the context's text
// (a block's from its start to its end). Patterns and options are the
// tokenizer's: the end expressions take the combined expression's options.
class Scanner {
public:
    explicit Scanner(const HighlightDefinition& def)
        : mTop(def.ContextRegex().SearchPattern(), !def.ContextRegex().CaseSensitive()) {
        const bool caseless = !def.ContextRegex().CaseSensitive();
        for (size_t i = 0; i < def.SubContexts().size(); ++i) {
            const auto& c = def.SubContexts()[i];
            const int64_t group = def.SubExpressionIndex()[i];
            if (group <= 0)
                continue;
            if (size_t(group) >= mByGroup.size())
                mByGroup.resize(size_t(group) + 1, -1);
            mByGroup[size_t(group)] = int(mContexts.size());
            Context k;
            if (!c->SearchPattern().empty())
                k.scanner =
                    std::make_unique<Compiled>(c->SearchPattern(), !c->Scanner().CaseSensitive());
            if (c->IsBlock())
                k.end = std::make_unique<Compiled>(c->EndRegEx(), caseless);
            mContexts.push_back(std::move(k));
        }
    }

    // Adds to `matches` the matches of one line; `open` is the block context
    // left open by the line before (-1 for none) and is left as this line
    // leaves it.
    void CountMatches(const std::u32string& line, int64_t& matches, int& open) const {
        const char32_t* text = line.data();
        const size_t length = line.size();
        size_t start = 0;
        uint32_t options = 0;
        if (open >= 0) {
            const Context& k = mContexts[size_t(open)];
            open = -1;
            if (!Block(k, text, length, 0, 0, start, options, matches))
                open = int(&k - mContexts.data());
        }
        while (open < 0 && start <= length) {
            const int rc = pcre2_match(mTop.code, reinterpret_cast<PCRE2_SPTR>(text), length, start,
                                       options, mTop.data, nullptr);
            if (rc <= 0)
                return;
            ++matches;
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(mTop.data);
            const size_t at = ov[0], stop = ov[1];
            options = at == stop ? PCRE2_NOTEMPTY_ATSTART : 0;
            start = stop;
            int which = -1;
            for (int g = 1; g < rc && which < 0; ++g)
                if (ov[2 * g] == at && ov[2 * g + 1] == stop && size_t(g) < mByGroup.size())
                    which = mByGroup[size_t(g)];
            if (which < 0)
                return;
            const Context& k = mContexts[size_t(which)];
            if (!k.end) {
                Scan(k, text + at, stop - at, matches);
            } else if (!Block(k, text, length, at, stop, start, options, matches)) {
                open = which;
            }
        }
    }

private:
    struct Context {
        std::unique_ptr<Compiled> scanner;
        std::unique_ptr<Compiled> end;
    };

    static void Scan(const Context& k, const char32_t* text, size_t length, int64_t& matches) {
        if (k.scanner)
            AllMatches(*k.scanner, text, length, [&](int, const PCRE2_SIZE*) { ++matches; });
    }

    // A block from `at`, its start matched up to `from`: finds its end and
    // scans its text; false when it runs to the end of the line. `start` and
    // `options` are where the combined expression goes on.
    static bool Block(const Context& k, const char32_t* text, size_t length, size_t at, size_t from,
                      size_t& start, uint32_t& options, int64_t& matches) {
        const int rc = pcre2_match(k.end->code, reinterpret_cast<PCRE2_SPTR>(text), length, from, 0,
                                   k.end->data, nullptr);
        if (rc <= 0) {
            Scan(k, text + at, length - at, matches);
            start = length + 1;
            return false;
        }
        ++matches;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(k.end->data);
        Scan(k, text + at, ov[1] - at, matches);
        options = ov[0] == ov[1] ? PCRE2_NOTEMPTY_ATSTART : 0;
        start = ov[1];
        return true;
    }

    Compiled mTop;
    std::vector<Context> mContexts;
    // The context of each wrapping group of the combined expression, or -1.
    std::vector<int> mByGroup;
};

} // namespace PcreBaseline
