#pragma once
// ViewSQLField: the view editor's SQL field. It is the seam where the
// source-code editor control goes: the view editor uses only what is
// declared here (the text, the scroll bars handed to it, the two scroll
// positions and the Edit menu). Until that control is part of the program,
// an editable text area stands in, without syntax colouring; it scrolls
// itself, so it hides the window's two bars and takes their room.
#include "platform/gui/ScrollBar.h"
#include "platform/gui/TextArea.h"

#include <cstdint>
#include <memory>

class ViewSQLField : public TextArea {
public:
    ViewSQLField() = default;
    const char* ClassName() const override { return "ViewSQLField"; }

    // From now on the field keeps the bars (horizontal, vertical) in step.
    void SetScrollbars(const std::shared_ptr<ScrollBar>& horizontal,
                       const std::shared_ptr<ScrollBar>& vertical);

    // The first line shown and the horizontal scroll in pixels, as the
    // window's bars set them.
    int64_t ScrollPosition() const { return mScrollPosition; }
    void SetScrollPosition(int64_t line) { mScrollPosition = line; }
    int64_t ScrollPositionX() const { return mScrollPositionX; }
    void SetScrollPositionX(int64_t pixels) { mScrollPositionX = pixels; }

private:
    int64_t mScrollPosition = 0;
    int64_t mScrollPositionX = 0;
};
