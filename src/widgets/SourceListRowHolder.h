#pragma once
// The child rows of a title or folder, in display order, with the access
// both containers share. Rows() hands out the array itself, not a copy, so
// rows appended later are seen through a reference obtained earlier.
#include "platform/Variant.h"
#include "platform/gui/Picture.h"
#include "widgets/SourceListElement.h"

#include <cstdint>
#include <string>

class SourceListRowHolder {
public:
    SourceListRows& Rows() { return items; }
    const SourceListRows& Rows() const { return items; }
    int64_t ListCount() const { return int64_t(items.size()); }
    // The child at index (from 0), or none when index is out of range.
    SourceListElementPtr Child(int64_t index) const {
        if (index < 0 || index >= ListCount())
            return nullptr;
        return items[size_t(index)];
    }
    // These do nothing; their arguments have no meaning.
    void InsertFolder(const std::string&, int64_t, int64_t, bool) {}
    void InsertItem(const std::string&, int64_t, const PicturePtr&, const Variant&) {}

protected:
    SourceListRows items;
};
