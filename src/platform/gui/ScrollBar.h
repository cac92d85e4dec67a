#pragma once
// ScrollBar: the platform's scroll bar control, vertical unless made
// horizontal. Its value always lies within Minimum .. Maximum; ValueChanged
// is raised for every change of the value: by the user, by SetValue, and by
// a change of the range that forces the value back inside it.
//
// A change made by code raises ValueChanged inside that call, after the bar
// has taken the new value, so an error raised by the handler reaches the
// caller; a change made by the user is dispatched like any other event.
#include "platform/gui/Control.h"

#include <cstdint>

class ScrollBar : public Control {
public:
    explicit ScrollBar(bool vertical = true);
    ~ScrollBar() override;
    const char* ClassName() const override { return "ScrollBar"; }

    int64_t LineStep() const;
    void SetLineStep(int64_t v);
    int64_t PageStep() const;
    void SetPageStep(int64_t v);
    int64_t Minimum() const;
    void SetMinimum(int64_t v);
    int64_t Maximum() const;
    void SetMaximum(int64_t v);
    int64_t Value() const;
    void SetValue(int64_t v);

    // Layout settings: Value, Minimum, Maximum, LineStep, PageStep.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

    Event<void()> ValueChanged;
    virtual void Event_ValueChanged() { ValueChanged.Raise(); }

    // Takes the bar out of the control that contains it and puts it into
    // that control's container, as a sibling (the bar keeps its position
    // numbers, which the new container reads in its own coordinates). When
    // that control has no container, the bar stays where it is.
    void DetachFromParent();

private:
    // Runs a change of the engine's bar made by code, raising ValueChanged
    // once afterwards when the value moved.
    template <class F> void ChangeByCode(F&& change);

    bool mChangingByCode = false;
    bool mChangedByCode = false;
};
