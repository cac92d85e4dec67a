// Feeds arbitrary documents to the syntax definition reader. Whatever it
// accepts must tokenise a line without fault, write back out and load again.
#include "editor/highlight/HighlightDefinition.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    HighlightDefinition definition;
    if (!definition.LoadFromXml(text))
        return 0;
    HighlightRunList runs;
    const std::u32string line = U"select 'a' /* b */ <#c#> -- d\n\r";
    auto open = definition.Highlight(line, runs, nullptr);
    definition.Highlight(line, runs, open);
    definition.FindSymbols(line);
    std::string state;
    BlockRule rule;
    definition.IsBlockStart("begin", "", state, rule);
    definition.IsBlockEnd("end", state, state, rule);
    definition.IsLineContinuation("a,\n");
    HighlightDefinition again;
    if (!again.LoadFromXml(definition.ToXML()))
        std::abort();
    return 0;
}
