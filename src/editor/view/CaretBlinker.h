#pragma once
// CaretBlinker: the 500 ms timer that makes an editor's caret blink. Each
// firing flips the view's blink phase and asks it to repaint its caret
// only; other paints leave the phase as it is. The blinker holds its view weakly (the
// view lives as long as its control) and does nothing once it is gone; the
// view switches it off when it closes, so it never fires into a closed
// editor.
#include "platform/Timer.h"

#include <memory>

class EditorView;

class CaretBlinker : public Timer {
public:
    explicit CaretBlinker(const std::weak_ptr<EditorView>& view);
    const char* ClassName() const override { return "CaretBlinker"; }
    void Event_Action() override;

private:
    std::weak_ptr<EditorView> mView;
};
using CaretBlinkerPtr = std::shared_ptr<CaretBlinker>;
