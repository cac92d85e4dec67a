#pragma once
// CaretBlinker: the 500 ms timer that makes an editor's caret blink. Each
// firing asks the editor to repaint its caret only; the painter flips the
// caret's phase at each such paint. The blinker holds its editor weakly
// and does nothing once the editor is gone; the editor switches it off
// when it closes, so it never fires into a closed editor.
#include "platform/Timer.h"

#include <memory>

class CodeEditField;

class CaretBlinker : public Timer {
public:
    explicit CaretBlinker(const std::shared_ptr<CodeEditField>& editor);
    const char* ClassName() const override { return "CaretBlinker"; }
    void Event_Action() override;
    std::shared_ptr<CodeEditField> owner() const { return Reference.lock(); }

    std::weak_ptr<CodeEditField> Reference;
};
using CaretBlinkerPtr = std::shared_ptr<CaretBlinker>;
