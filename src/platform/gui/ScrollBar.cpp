/*
 * Wraps a Qt scroll bar and reports changes of its value by two routes. A user's change goes from
 * Qt's signal through Guard to Event_ValueChanged. A change by code runs inside ChangeByCode,
 * where the signal only leaves a note and the event is raised afterwards, outside Guard. Values
 * are 64-bit outside and int inside the widget, so they are clamped on the way in.
 */
#include "platform/gui/ScrollBar.h"

#include "platform/Text.h"
#include "platform/gui/Guard.h"

#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {
// Limits rather than wraps: 3000000000 becomes 2147483647.
int Clamp(int64_t v) {
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}
} // namespace

ScrollBar::ScrollBar(bool vertical)
    : Control(new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal)) {
    auto* bar = static_cast<QScrollBar*>(NativeWidget());
    QObject::connect(bar, &QAbstractSlider::valueChanged, bar, [this](int) {
        // During a change by code only the fact is noted; ChangeByCode raises the event once the
        // widget has finished.
        if (mChangingByCode) {
            mChangedByCode = true;
            return;
        }
        Guard::RunGuarded([this] { Event_ValueChanged(); });
    });
}

ScrollBar::~ScrollBar() = default;

template <class F> void ScrollBar::ChangeByCode(F&& change) {
    auto* bar = static_cast<QScrollBar*>(NativeWidget());
    if (!bar)
        return;
    // The former state is put back instead of false, so that a call nested in another leaves the
    // outer one still marked as code.
    bool outer = mChangingByCode;
    mChangingByCode = true;
    mChangedByCode = false;
    change(bar);
    bool changed = mChangedByCode;
    // Restored before the event, so that a handler may call SetValue itself and get an event of
    // its own.
    mChangingByCode = outer;
    if (changed)
        Event_ValueChanged();
}

static QScrollBar* Bar(const Control* c) {
    return static_cast<QScrollBar*>(c->NativeWidget());
}

int64_t ScrollBar::LineStep() const {
    return Bar(this) ? Bar(this)->singleStep() : 0;
}
void ScrollBar::SetLineStep(int64_t v) {
    // Negative steps become 0.
    if (Bar(this))
        Bar(this)->setSingleStep(std::max(0, Clamp(v)));
}
int64_t ScrollBar::PageStep() const {
    return Bar(this) ? Bar(this)->pageStep() : 0;
}
void ScrollBar::SetPageStep(int64_t v) {
    if (Bar(this))
        Bar(this)->setPageStep(std::max(0, Clamp(v)));
}
int64_t ScrollBar::Minimum() const {
    return Bar(this) ? Bar(this)->minimum() : 0;
}
void ScrollBar::SetMinimum(int64_t v) {
    // Qt raises the maximum along with a minimum set above it, and moves a value that falls below
    // the new range.
    ChangeByCode([&](QScrollBar* b) { b->setMinimum(Clamp(v)); });
}
int64_t ScrollBar::Maximum() const {
    return Bar(this) ? Bar(this)->maximum() : 0;
}
void ScrollBar::SetMaximum(int64_t v) {
    // With range 0..100 and value 80, a maximum of 50 pulls the value to 50 and raises one event;
    // with value 30 none is raised. A maximum below the minimum takes the minimum down with it.
    ChangeByCode([&](QScrollBar* b) { b->setMaximum(Clamp(v)); });
}
int64_t ScrollBar::Value() const {
    return Bar(this) ? Bar(this)->value() : 0;
}
void ScrollBar::SetValue(int64_t v) {
    ChangeByCode([&](QScrollBar* b) { b->setValue(Clamp(v)); });
}

// The value is limited to the range in force when it is applied: with Qt's initial maximum of 99,
// a Value of 500 becomes 99, and a later Maximum of 1000 does not bring it back.
bool ScrollBar::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("Value"))
        SetValue(Layout::AsInt(value));
    else if (is("Minimum"))
        SetMinimum(Layout::AsInt(value));
    else if (is("Maximum"))
        SetMaximum(Layout::AsInt(value));
    else if (is("LineStep"))
        SetLineStep(Layout::AsInt(value));
    else if (is("PageStep"))
        SetPageStep(Layout::AsInt(value));
    else
        return Control::ApplySetting(name, value);
    return true;
}

void ScrollBar::DetachFromParent() {
    Control* parent = Parent();
    Control* outer = parent ? parent->Parent() : nullptr;
    // With nowhere to go the bar stays where it is: a widget without a
    // container would become a window of its own.
    if (!outer)
        return;
    // This reference keeps the bar alive between leaving one container and joining the next.
    ControlPtr self = std::static_pointer_cast<Control>(shared_from_this());
    // Read before the move, to be set again in the new container.
    int l = Left(), t = Top(), w = Width(), h = Height();
    parent->RemoveControl(self);
    outer->AddControl(self);
    SetBounds(l, t, w, h);
}
