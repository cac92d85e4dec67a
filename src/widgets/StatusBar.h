#pragma once
// StatusBar: a one-line status strip docked at the foot of its window. It
// draws three grey lines along its top edge and its text, straight onto the
// screen (it is not buffered), and paints no background of its own.
//
// It handles the canvas's MouseDown, MouseUp, Open and Paint, raises its
// own Clicked and then the inherited Open and Paint (after drawing, with
// the same context, so an owner can draw over it). The text is set only; setting a text that equals
// the shown one without regard to case changes nothing and repaints nothing.
// Assistive technology sees a status bar named by its text, the pending
// text as its description, and hears each change of either.
#include "platform/StatusTextSink.h"
#include "platform/gui/Canvas.h"

#include <cstdint>
#include <string>

class StatusBar : public Canvas, public StatusTextSink, public AccessibleProvider {
public:
    StatusBar();
    const char* ClassName() const override { return "StatusBar"; }

    // 0 left, 1 centre, 2 right; any other value draws no text.
    int64_t Alignment = 0;
    int64_t DefaultHeight = 20;
    int64_t DefaultLeft = 0;
    // Stretch to the window's right edge at open; no line at the right edge.
    bool MatchWindowWidth = true;

    // Replaces the shown text (see above).
    void SetText(const std::string& value) override;
    const std::string& Text() const { return mText; }
    // A second text, drawn at the right end whatever the alignment of the
    // first (the window's count of pending changes); empty for none.
    void SetPendingText(const std::string& value);
    const std::string& PendingText() const { return mPendingText; }

    Event<void()> Clicked;

    AccessibleProvider* Accessibility() override { return this; }
    void AccessibleDescribe(const void* key, AccessibleInfo& info) override;

    // Layout settings: Alignment, DefaultHeight, DefaultLeft, MatchWindowWidth.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

    bool Event_MouseDown(int x, int y) override;
    void Event_MouseUp(int x, int y) override;
    // Its own setup and drawing, then the inherited Open and Paint.
    void Event_Open() final;
    void Event_Paint(Graphics& g, const std::vector<Rect>& areas) final;

private:
    std::string mText;
    std::string mPendingText;
};
