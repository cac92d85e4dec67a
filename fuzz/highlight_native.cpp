// The tokenizer's native matching against the engine's, run for run, with
// the shipped SQL definition: each line of the input is coloured both ways
// (the context left open carried on each way) and every run, placeholder and
// open context must be the same. An input that starts with "#!" is a pattern
// instead (its first line) and a subject (the rest): wherever the native
// matcher takes the pattern, its match at each position of the subject must
// be the engine's, anchored there.
#include "editor/highlight/AsciiPattern.h"
#include "editor/highlight/HighlightDefinition.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

HighlightDefinition& Sql() {
    static std::unique_ptr<HighlightDefinition> definition = [] {
        auto d = std::make_unique<HighlightDefinition>();
        std::string text;
        Files::ReadAll(FolderItem::FromPath(std::string(ORVANE_RESOURCE_DIR) + "/SQL.xmldata"),
                       text);
        if (!d->LoadFromXml(text))
            std::abort();
        return d;
    }();
    return *definition;
}

void Lines(const std::string& bytes) {
    HighlightContextPtr nativeOpen, engineOpen;
    for (const std::string& line : Text::Split(bytes, "\n")) {
        const std::u32string text = Text::Utf8ToUtf32(line + "\n\r");
        HighlightRunList native, engine;
        HighlightPatterns::SetNativeMatchingForTesting(true);
        nativeOpen = Sql().Highlight(text, native, nativeOpen);
        HighlightPatterns::SetNativeMatchingForTesting(false);
        engineOpen = Sql().Highlight(text, engine, engineOpen);
        HighlightPatterns::SetNativeMatchingForTesting(true);
        if (native.Segments != engine.Segments || native.Placeholders != engine.Placeholders ||
            nativeOpen != engineOpen)
            std::abort();
    }
}

void Pattern(const std::string& bytes) {
    const size_t end = bytes.find('\n');
    const std::string pattern = bytes.substr(2, end == std::string::npos ? 0 : end - 2);
    std::u32string subject;
    if (end != std::string::npos)
        for (size_t i = end + 1; i < bytes.size() && subject.size() < 1000; ++i)
            subject += char32_t(static_cast<unsigned char>(bytes[i]) & 0x7F);
    for (const bool caseless : {false, true}) {
        AsciiPattern native;
        if (!native.Compile(pattern, caseless, true))
            continue;
        RegEx engine("\\G(?:" + pattern + ")", RegExOptions{!caseless, true});
        RegEx search(pattern, RegExOptions{!caseless, true});
        if (!engine.IsValid())
            std::abort();
        std::vector<AsciiPattern::Span> groups;
        const int64_t n = int64_t(subject.size());
        std::vector<int64_t> ends;
        for (int64_t p = 0; p < n; ++p)
            ends.push_back(native.MatchAt(subject.data(), n, p));
        for (int64_t at = 0; at <= n; ++at) {
            const int64_t got = native.MatchAt(subject.data(), n, at, &groups);
            const bool found = engine.Find(subject, at);
            const RegExMatchView& m = engine.Match();
            const int64_t want = found ? m.SubExpressionStartB(0) + m.SubExpressionLength(0) : -1;
            if (got != want)
                std::abort();
            if (got >= 0 && (got == at || !native.MayStartAt(subject.data(), at)))
                std::abort();
            // A search from here ends where the first place that matches does.
            int64_t firstEnd = -1;
            for (int64_t p = at; p < n && firstEnd < 0; ++p)
                firstEnd = ends[size_t(p)];
            const bool searched = search.Find(subject, at);
            if (firstEnd != (searched ? search.Match().SubExpressionStartB(0) +
                                            search.Match().SubExpressionLength(0)
                                      : -1))
                std::abort();
            if (found)
                for (int g = 1; g <= native.GroupCount(); ++g)
                    if (groups[size_t(g - 1)].Start != m.SubExpressionStartB(g) ||
                        (m.SubExpressionMatched(g) &&
                         groups[size_t(g - 1)].End - groups[size_t(g - 1)].Start !=
                             m.SubExpressionLength(g)))
                        std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.rfind("#!", 0) == 0)
        Pattern(bytes);
    else
        Lines(bytes);
    return 0;
}
