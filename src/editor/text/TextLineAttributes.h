#pragma once
// TextLineAttributes: what belongs to a line as the user decorated it (its
// gutter icon) rather than to its text. Lines and undo records share these
// objects by reference, so an icon survives removing its line and undoing.
// The icon is only held here: pictures are made and drawn by the view.
#include "platform/Variant.h"

#include <memory>

class Picture;
using PicturePtr = std::shared_ptr<Picture>;

class TextLineAttributes : public Object {
public:
    const char* ClassName() const override { return "TextLineAttributes"; }
    PicturePtr Icon;
};
using TextLineAttributesPtr = std::shared_ptr<TextLineAttributes>;
