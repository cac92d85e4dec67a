/*
 * Docks a strip at the bottom of its window and paints a main text beside an optional pending
 * text. The setters store a text, request a repaint and notify accessibility, which reads the same
 * two fields as the paint. Opening applies the layout settings first, so those must be in place
 * before Event_Open runs.
 */
#include "widgets/StatusBar.h"

#include "platform/Text.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/Window.h"

#include <algorithm>

StatusBar::StatusBar() {
    Transparent = true;
}

void StatusBar::SetText(const std::string& value) {
    if (Text::EqualsIgnoreCase(value, mText))
        return;
    mText = value;
    Canvas::Refresh(true);
    NotifyAccessible(AccessibleChange::Name);
}

void StatusBar::SetPendingText(const std::string& value) {
    // Compared exactly, unlike the main text, so a change of case alone is shown and announced.
    if (value == mPendingText)
        return;
    mPendingText = value;
    Canvas::Refresh(true);
    NotifyAccessible(AccessibleChange::Name);
}

void StatusBar::AccessibleDescribe(const void* key, AccessibleInfo& info) {
    // Only the bar itself, asked for with a null key, is described; for other keys info stays
    // untouched.
    if (key)
        return;
    info.role = AccessibleRole::StatusBar;
    info.name = mText;
    info.description = mPendingText;
}

bool StatusBar::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("Alignment"))
        Alignment = Layout::AsInt(value);
    else if (is("DefaultHeight"))
        DefaultHeight = Layout::AsInt(value);
    else if (is("DefaultLeft"))
        DefaultLeft = Layout::AsInt(value);
    else if (is("MatchWindowWidth"))
        MatchWindowWidth = Layout::AsBool(value);
    else
        return Canvas::ApplySetting(name, value);
    return true;
}

bool StatusBar::Event_MouseDown(int, int) {
    return true;
}

void StatusBar::Event_MouseUp(int, int) {
    Clicked.Raise();
}

void StatusBar::Event_Open() {
    // Left and height come first because the top and width are computed from them: in a window 400
    // high, a bar of height 20 gets top 380.
    SetLeft(int(DefaultLeft));
    SetHeight(int(DefaultHeight));
    if (Window* w = TrueWindow()) {
        SetTop(w->Height() - Height());
        if (MatchWindowWidth)
            SetWidth(w->Width() - Left());
    }
    LockLeft = true;
    LockRight = true;
    LockBottom = true;
    // Raised last, so a handler sees the final bounds and locks and can change them.
    Open.Raise();
}

void StatusBar::Event_Paint(Graphics& g, const std::vector<Rect>& areas) {
    int w = Width();
    const ColorScheme::Palette& scheme = ColorScheme::Current();
    g.ForeColor = scheme.statusRules[0];
    g.DrawLine(0, 0, w, 0);
    g.ForeColor = scheme.statusRules[1];
    g.DrawLine(0, 1, w, 1);
    g.ForeColor = scheme.statusRules[2];
    g.DrawLine(0, 2, w, 2);
    if (!MatchWindowWidth)
        g.DrawLine(w - 1, 0, w - 1, Height());
    g.ForeColor = scheme.statusText;
    double baseline = Height() - 5;
    // The pending text keeps its place at the right; the text stops short
    // of it.
    const int pendingLeft = mPendingText.empty() ? w : w - int(g.StringWidth(mPendingText)) - 5;
    // Leaves a gap of 16 before the pending text: with w 300 and a pending width of 60,
    // pendingLeft is 235 and the clip is 219 wide. A pending text wider than the bar gives a clip
    // of width 0, not a negative one.
    Graphics text =
        g.Clip(0, 0, mPendingText.empty() ? w : std::max(0, pendingLeft - 16), Height());
    text.ForeColor = scheme.statusText;
    int textWidth = int(text.StringWidth(mText));
    // Positions use the full width w, not the clip's, so the pending text never shifts the main
    // text but can cut it off. With w 300 and a text 100 wide, centred text starts at 100 and
    // right-aligned text at 195.
    switch (Alignment) {
    case 0:
        text.DrawString(mText, 5, baseline);
        break;
    case 1:
        text.DrawString(mText, (w - textWidth) / 2.0, baseline);
        break;
    case 2:
        text.DrawString(mText, w - textWidth - 5, baseline);
        break;
    default:
        break;
    }
    if (!mPendingText.empty())
        g.DrawString(mPendingText, pendingLeft, baseline);
    Paint.Raise(g, areas);
}
