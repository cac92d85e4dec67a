#pragma once
// Where a line's text ends: its offset plus its length less its delimiter.
#include "editor/text/TextLine.h"

#include <cstdint>

inline int64_t LineTextEnd(const TextLinePtr& line) {
    return line->Offset() + line->Length() - line->delimiterLength;
}
