#pragma once
// SourceListDivider: a separator row, drawn as a horizontal rule across the
// middle of its band. It cannot be selected, expanded or given children, and
// the list makes it without a list of its own (its container stays none).
#include "widgets/SourceListElement.h"

class SourceListDivider : public SourceListElement {
public:
    const char* ClassName() const override { return "SourceListDivider"; }
    Kind RowKind() const override { return Kind::Divider; }
};
using SourceListDividerPtr = std::shared_ptr<SourceListDivider>;
