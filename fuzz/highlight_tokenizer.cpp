// Feeds arbitrary lines to the tokenizer with the shipped SQL definition.
// The runs must cover each line in order, and a block left open must carry
// into the next line without fault.
#include "editor/highlight/HighlightDefinition.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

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

void Check(const std::u32string& text, const HighlightRunList& runs) {
    int64_t at = 0;
    for (const HighlightRun& r : runs.Segments) {
        if (r.Offset != at || r.Length <= 0)
            std::abort();
        if (r.Type == HighlightRunKind::kTypePlaceholder &&
            (r.LabelOffset < r.Offset || r.LabelOffset + r.LabelLength > r.Offset + r.Length))
            std::abort();
        at += r.Length;
    }
    if (at != int64_t(text.size()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    HighlightContextPtr open;
    // Each line of the input, with the carriage return the line model adds.
    for (const std::string& line : Text::Split(bytes, "\n")) {
        const std::u32string text = Text::Utf8ToUtf32(line + "\n\r");
        HighlightRunList runs;
        open = Sql().Highlight(text, runs, open);
        Check(text, runs);
        Sql().FindSymbols(text);
    }
    return 0;
}
