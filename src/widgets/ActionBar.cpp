/*
 * Turns mouse input into press states and events, and draws the bar from those same states. A
 * mouse move records whether the pointer is on the grip, and the press and drag after it go by
 * that record. Otherwise a press marks one button, drag steps switch its over state, and the
 * release raises the event only if both marks still agree; the action button alone reports at the
 * press. Hit tests and drawing each work out a button's left edge by counting the shown buttons
 * before it, so a change of order or width must be made in all of them.
 */
#include "widgets/ActionBar.h"

#include "platform/Text.h"
#include "platform/Yield.h"
#include "platform/gui/ColorScheme.h"

#include <algorithm>

namespace {
constexpr int kButtonWidth = 30;
constexpr int kBarHeight = 22;

// The bar's colours come from the scheme in force, read at each paint.
const ColorScheme::Palette& BarScheme() {
    return ColorScheme::Current();
}

// Picks the edge lines DrawFrame adds to a pressed button; the normal look is the same for the
// four kinds.
enum class ButtonKind { Add, Remove, Action, Custom };

// Uses the pen size already set on the context, so callers set PenWidth and PenHeight first; after
// DrawFrame both are 1. The colour stays changed afterwards.
void Line(Graphics& g, Color c, int x1, int y1, int x2, int y2) {
    g.ForeColor = c;
    g.DrawLine(x1, y1, x2, y2);
}

void Fill(Graphics& g, Color c, int x, int y, int w, int h) {
    g.ForeColor = c;
    g.FillRect(x, y, w, h);
}

// The frame of a button at left edge L, in the normal or the pressed look.
void DrawFrame(Graphics& g, int L, int H, bool pressed, ButtonKind kind) {
    g.PenWidth = 1;
    g.PenHeight = 1;
    if (!pressed) {
        // The divider lies at L + 30, which is the next button's left edge. Buttons are drawn from
        // left to right, so a pressed neighbour paints over it.
        Line(g, BarScheme().barLight, L + 29, H - 21, L + 29, H - 1);
        Line(g, BarScheme().barLight, L + 31, H - 21, L + 31, H - 1);
        Line(g, BarScheme().barOutline, L + 30, H - 22, L + 30, H);
        return;
    }
    // The two fills, 10 and 12 rows, cover the 22 rows of the strip and hide the bar's own
    // two-tone background.
    Fill(g, BarScheme().pressedTop, L, H - 22, 30, 10);
    Fill(g, BarScheme().pressedBottom, L, H - 12, 30, 12);
    Line(g, BarScheme().pressedFrame, L + 30, H - 22, L + 30, H);
    Line(g, BarScheme().pressedFrame, L, H - 23, L + 30, H - 23);
    // The add button stands at x = 0, where gDrawBorder later draws the bar's outline, so it needs
    // no left line of its own.
    if (kind != ButtonKind::Add)
        Line(g, BarScheme().pressedFrame, L, H - 22, L, H);
    if (kind == ButtonKind::Add || kind == ButtonKind::Remove) {
        Line(g, BarScheme().pressedInner, L + 29, H - 21, L + 29, H - 1);
        Line(g, BarScheme().barLight, L + 31, H - 21, L + 31, H - 1);
    }
}

// The gear, 10 x 10, and the menu arrow, 5 x 3, pixel by pixel.
const char* const kGear[10] = {"....aa....", ".fegbbgef.", ".ecccccce.", ".gdeggedg.",
                               "cdeghhgedc", "cdeghhgedc", ".gdeggedg.", ".ecccccce.",
                               ".fegbbgef.", "....aa...."};
const char* const kArrow[3] = {"faaaf", ".faf.", "..f.."};

// Letters a to h index the palette's gear colours 0 to 7. When pressed, f, g and h take
// gearPressed 0, 1 and 2 instead, but f only in the gear. The arrow uses just a and f, so it looks
// the same pressed or not.
Color GearColor(char ch, bool pressed, bool arrow) {
    const ColorScheme::Palette& p = BarScheme();
    if (ch < 'a' || ch > 'h')
        return Color();
    if (pressed && ch == 'f' && !arrow)
        return p.gearPressed[0];
    if (pressed && (ch == 'g' || ch == 'h'))
        return p.gearPressed[ch - 'f'];
    return p.gear[ch - 'a'];
}
} // namespace

// Walks the buttons in drawn order, moving left on by 30 for each one shown. The first match wins,
// so a custom button named "add" is found only while the standard one is hidden. False means that
// no shown button has the name, and bounds is then untouched.
bool ActionBar::PartBounds(const std::string& part, Rect& bounds) {
    int left = 0;
    std::vector<std::pair<bool, std::string>> buttons = {
        {hasAddButton, "add"}, {hasRemovebutton, "remove"}, {hasActionMenu, "action"}};
    for (const ActionBarButtonPtr& b : customButtons)
        buttons.emplace_back(true, b->identifier());
    for (const auto& [shown, name] : buttons) {
        if (!shown)
            continue;
        if (Text::EqualsIgnoreCase(name, part)) {
            // The columns a press counts on (OnButton): past the left edge,
            // except for the first button, and the bottom 22 rows.
            const int top = std::max(0, Height() - 22);
            // For a second button, left is 30 and the result covers columns 31 to 58, within the
            // 31 to 59 that OnButton accepts.
            bounds = Rect{double(left + 1), double(top), double(kButtonWidth - 2),
                          double(Height() - top)};
            return true;
        }
        left += kButtonWidth;
    }
    return false;
}

// Times the button width, this is also the left edge of the first custom button: with two flags
// on, 60.
int ActionBar::StandardButtonCount() const {
    return int(hasAddButton) + int(hasRemovebutton) + int(hasActionMenu);
}

// Both side bounds are strict: for left = 30, x runs from 31 to 59. With a height of 22 the row
// test is y > -1, which takes in the top row.
bool ActionBar::OnButton(int x, int y, int left) const {
    return left < x && x < left + kButtonWidth && y > Height() - 23;
}

// Kept apart from OnButton, which with left = 0 would refuse column 0.
bool ActionBar::OnAddButton(int x, int y) const {
    return x < kButtonWidth && y > Height() - 23;
}

void ActionBar::SetText(const std::string& value) {
    mtext = value;
    Refresh(true);
}

void ActionBar::AddButton(const ActionBarButtonPtr& button) {
    customButtons.push_back(button);
    Refresh(false);
}

// Builds the remaining list aside and swaps it in at the end, keeping the order. Empty entries
// stay. Later buttons move to lower positions, which matters to code that holds an index, as the
// press state does.
void ActionBar::RemoveButton(const std::string& identifier) {
    std::vector<ActionBarButtonPtr> kept;
    for (auto& b : customButtons) {
        Cooperative::YieldPoint();
        if (!b || !Text::EqualsIgnoreCase(b->identifier(), identifier))
            kept.push_back(b);
    }
    customButtons.swap(kept);
}

// Flags and widths are only stored here, while text goes through SetText and so repaints. A name
// not known here goes to the base class, whose answer is returned.
bool ActionBar::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("hasAddButton"))
        hasAddButton = Layout::AsBool(value);
    else if (is("hasRemovebutton"))
        hasRemovebutton = Layout::AsBool(value);
    else if (is("hasActionMenu"))
        hasActionMenu = Layout::AsBool(value);
    else if (is("hasResizeThumb"))
        hasResizeThumb = Layout::AsBool(value);
    else if (is("minimumWidth"))
        minimumWidth = Layout::AsInt(value);
    else if (is("maximumWidth"))
        maximumWidth = Layout::AsInt(value);
    else if (is("text"))
        SetText(Layout::AsString(value));
    else
        return BufferedCanvas::ApplySetting(name, value);
    return true;
}

bool ActionBar::Event_KeyDown(const std::string&) {
    return false;
}

void ActionBar::Event_Open() {
    SetHeight(kBarHeight);
    mouseDownOnCustomButton = -1;
    mouseOverCustomButton = -1;
    minimumWidth = 120;
    // Allows 30 spare pixels plus 30 a button: two standard and two custom buttons give 30 + 60 +
    // 60 = 150, which then replaces the minimum of 120.
    int64_t w = 30 + 30 * StandardButtonCount();
    // Raised before the custom buttons are counted, so that those added by a handler widen the
    // minimum too.
    Open.Raise();
    w += 30 * int64_t(customButtons.size());
    minimumWidth = std::max(minimumWidth, w);
    SetWidth(int(std::max<int64_t>(minimumWidth, Width())));
    // Event_MouseDrag accepts widths from minimum to maximum, so a maximum below the minimum would
    // refuse every one. The present width, by now at least the minimum, takes its place.
    if (maximumWidth < minimumWidth)
        maximumWidth = Width();
}

bool ActionBar::Event_MouseDown(int x, int y) {
    // Tested before the buttons, so the grip wins where they overlap. downX and startWidth are the
    // base from which the drag steps measure.
    if (mouseOverResizeThumb) {
        downX = x;
        startWidth = Width();
        return true;
    }
    int left = 0;
    if (hasAddButton) {
        if (OnAddButton(x, y)) {
            mouseDownOnAddButton = true;
            mouseOverAddButton = true;
            Refresh(false);
            return true;
        }
        left += kButtonWidth;
    }
    if (hasRemovebutton) {
        if (OnButton(x, y, left)) {
            mouseDownOnRemoveButton = true;
            mouseOverRemoveButton = true;
            Refresh(false);
            return true;
        }
        left += kButtonWidth;
    }
    if (hasActionMenu) {
        if (OnButton(x, y, left)) {
            // The flag is set and the bar redrawn before the event, so the button already has its
            // pressed look while the handler runs. It keeps that look until the release.
            mouseDownOnActionButton = true;
            Refresh(false);
            ActionButtonAction.Raise();
            return true;
        }
        left += kButtonWidth;
    }
    for (size_t i = 0; i < customButtons.size(); ++i) {
        Cooperative::YieldPoint();
        if (OnButton(x, y, left)) {
            mouseDownOnCustomButton = int64_t(i);
            mouseOverCustomButton = int64_t(i);
            Refresh(false);
            return true;
        }
        left += kButtonWidth;
    }
    mouseDownOnCustomButton = -1;
    mouseOverCustomButton = -1;
    return false;
}

void ActionBar::Event_MouseDrag(int x, int y) {
    if (mouseOverResizeThumb) {
        // With a width of 200 and downX at 195, a drag to x = 205 asks for 210. Once that is
        // accepted, downX becomes 205, because the right edge has moved along with the pointer.
        int64_t newWidth = Width() + (x - downX);
        if (newWidth == Width())
            return;
        if (minimumWidth <= newWidth && newWidth <= maximumWidth) {
            SetWidth(int(newWidth));
            downX = x;
            // Reports the change of this step, not of the whole drag: going from 200 to 210 and
            // then 212 raises 10 and then 2.
            Resized.Raise(Width() - startWidth);
            startWidth = Width();
            return;
        }
        // Out of bounds: the width keeps its last accepted value.
    }
    // Over counts only for the button where the press began, so sliding onto a neighbour never
    // lights it.
    mouseOverAddButton = hasAddButton && OnAddButton(x, y) && mouseDownOnAddButton;
    int removeLeft = hasAddButton ? kButtonWidth : 0;
    mouseOverRemoveButton =
        hasRemovebutton && OnButton(x, y, removeLeft) && mouseDownOnRemoveButton;
    if (mouseDownOnCustomButton >= 0) {
        // Custom button 1 after two standard buttons starts at 30 * (2 + 1) = 90.
        int left = kButtonWidth * (StandardButtonCount() + int(mouseDownOnCustomButton));
        mouseOverCustomButton = OnButton(x, y, left) ? mouseDownOnCustomButton : -1;
    }
    Refresh(false);
}

void ActionBar::Event_MouseUp(int, int) {
    if (mouseOverAddButton && mouseDownOnAddButton) {
        // Both flags are cleared before the event, so a handler that repaints the bar finds the
        // button released.
        mouseOverAddButton = false;
        mouseDownOnAddButton = false;
        AddButtonPressed.Raise();
        Refresh(false);
    } else if (mouseDownOnAddButton) {
        mouseDownOnAddButton = false;
        Refresh(false);
    }
    if (mouseOverRemoveButton && mouseDownOnRemoveButton) {
        mouseOverRemoveButton = false;
        mouseDownOnRemoveButton = false;
        RemoveButtonPressed.Raise();
        Refresh(false);
    } else if (mouseDownOnRemoveButton) {
        mouseDownOnRemoveButton = false;
        Refresh(false);
    }
    if (mouseDownOnActionButton) {
        mouseDownOnActionButton = false;
        Refresh(false);
    }
    // The index is needed for the lookup, so it is reset after the event here. identifier()
    // returns a copy, which stays valid even if the handler removes the button.
    if (mouseDownOnCustomButton >= 0 && mouseDownOnCustomButton == mouseOverCustomButton) {
        // The owner's handler may have removed buttons since the press.
        if (CustomButtonPressed.IsHandled() &&
            size_t(mouseDownOnCustomButton) < customButtons.size())
            CustomButtonPressed.Raise(customButtons[size_t(mouseDownOnCustomButton)]->identifier());
        mouseDownOnCustomButton = -1;
        mouseOverCustomButton = -1;
        Refresh(false);
    } else if (mouseDownOnCustomButton >= 0) {
        mouseDownOnCustomButton = -1;
        mouseOverCustomButton = -1;
        Refresh(false);
    }
}

void ActionBar::Event_MouseMove(int x, int y) {
    mouseOverResizeThumb = hasResizeThumb && x > Width() - 16 && y > Height() - 22;
    SetMouseCursor(mouseOverResizeThumb ? MouseCursor::SplitterEastWest : MouseCursor::Arrow);
    int left = kButtonWidth * StandardButtonCount();
    for (auto& b : customButtons) {
        Cooperative::YieldPoint();
        if (OnButton(x, y, left)) {
            SetHelpTag(b->tooltip());
            return;
        }
        // Clears the tag for each button passed over, so it ends up empty when the pointer is on
        // none of them. With no custom buttons the tag is left alone.
        SetHelpTag("");
        left += kButtonWidth;
    }
}

void ActionBar::Event_MouseExit() {
    SetMouseCursor(MouseCursor::Arrow);
}

// The order matters: the background would cover anything drawn before it, and the border comes
// last so that no button hides the outline.
void ActionBar::Event_Paint(Graphics& g, const std::vector<Rect>&) {
    gDrawControlBar(g);
    if (hasResizeThumb)
        gDrawResizeThumb(g);
    if (hasAddButton)
        gDrawAddButton(g);
    if (hasRemovebutton)
        gDrawRemoveButton(g, hasAddButton ? kButtonWidth : 0);
    if (hasActionMenu)
        gDrawActionButton(g, kButtonWidth * (int(hasAddButton) + int(hasRemovebutton)));
    gDrawCustomButtons(g);
    gDrawBorder(g);
}

void ActionBar::gDrawControlBar(Graphics& g) {
    int W = int(g.Width()), H = int(g.Height());
    Fill(g, BarScheme().barTop, 0, H - 22, W, 10);
    Fill(g, BarScheme().barBottom, 0, H - 12, W, 12);
}

void ActionBar::gDrawBorder(Graphics& g) {
    g.PenWidth = 1;
    g.PenHeight = 1;
    g.ForeColor = BarScheme().barOutline;
    g.DrawRect(0, 0, Width(), Height());
}

void ActionBar::gDrawResizeThumb(Graphics& g) {
    int W = int(g.Width()), H = int(g.Height());
    g.PenWidth = 1;
    g.PenHeight = 1;
    // Three dark lines, each with a light one a pixel to the right and below, all within the
    // grip's 15 columns.
    for (int k : {12, 9, 6})
        Line(g, BarScheme().barGlyph, W - k, H - 16, W - k, H - 7);
    for (int k : {11, 8, 5})
        Line(g, BarScheme().barLight, W - k, H - 15, W - k, H - 6);
}

void ActionBar::gDrawAddButton(Graphics& g) {
    int H = int(g.Height()), L = 0;
    bool pressed = mouseDownOnAddButton && mouseOverAddButton;
    DrawFrame(g, L, H, pressed, ButtonKind::Add);
    // The plus is an upright bar, 2 x 10, crossed by a level one, 10 x 2. The light lines run just
    // below them, the level bar's in two pieces that leave out the upright's columns, L + 15 and L
    // + 16.
    Fill(g, BarScheme().barGlyph, L + 15, H - 16, 2, 10);
    Fill(g, BarScheme().barGlyph, L + 11, H - 12, 10, 2);
    if (!pressed) {
        Line(g, BarScheme().barLight, L + 15, H - 6, L + 16, H - 6);
        Line(g, BarScheme().barLight, L + 11, H - 10, L + 14, H - 10);
        Line(g, BarScheme().barLight, L + 17, H - 10, L + 20, H - 10);
    }
}

void ActionBar::gDrawRemoveButton(Graphics& g, int L) {
    int H = int(g.Height());
    bool pressed = mouseDownOnRemoveButton && mouseOverRemoveButton;
    DrawFrame(g, L, H, pressed, ButtonKind::Remove);
    Fill(g, BarScheme().barGlyph, L + 11, H - 12, 10, 2);
    if (!pressed)
        Line(g, BarScheme().barLight, L + 11, H - 10, L + 20, H - 10);
}

void ActionBar::gDrawActionButton(Graphics& g, int L) {
    int H = int(g.Height());
    // No over state is asked for, since this button has already reported at the press.
    bool pressed = mouseDownOnActionButton;
    DrawFrame(g, L, H, pressed, ButtonKind::Action);
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col)
            if (kGear[row][col] != '.')
                Fill(g, GearColor(kGear[row][col], pressed, false), L + 8 + col, H - 16 + row, 1,
                     1);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col)
            if (kArrow[row][col] != '.')
                Fill(g, GearColor(kArrow[row][col], pressed, true), L + 22 + col, H - 12 + row, 1,
                     1);
}

void ActionBar::gDrawCustomButtons(Graphics& g) {
    int H = int(g.Height());
    g.PenHeight = 1;
    int L = kButtonWidth * StandardButtonCount();
    for (size_t i = 0; i < customButtons.size(); ++i) {
        Cooperative::YieldPoint();
        // The over index alone is enough: it is set only while the press that began on that same
        // button is held.
        DrawFrame(g, L, H, mouseOverCustomButton == int64_t(i), ButtonKind::Custom);
        // A missing record or icon leaves an empty frame that still takes its 30 pixels, in step
        // with the hit tests.
        if (customButtons[i])
            if (PicturePtr icon = customButtons[i]->icon())
                g.DrawPicture(icon, L + 10, 5);
        L += kButtonWidth;
    }
    if (!mtext.empty()) {
        // L now lies past the last button: after three buttons it is 90, and the text starts at x
        // = 100.
        g.ForeColor = BarScheme().text;
        g.DrawString(mtext, L + 10, H - 6);
    }
}
