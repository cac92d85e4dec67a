#pragma once
// ActionBar: a strip, 22 pixels high, of small square buttons at the foot of
// a list: an optional add (plus), remove (minus) and action button (a gear
// with a menu arrow, which reports its press at once), then any number of
// custom buttons, then an optional line of text; and an optional grip at the
// right end by which the user drags the bar wider or narrower.
//
// Layout: each button is 30 pixels wide, side by side from x = 0 in the
// order add, remove, action, custom buttons; a flag that is off takes no
// room. A point is on a button with left edge L when L < x < L + 30 and
// y > Height - 23 (the add button, always first when shown, has no left
// bound); so the column x = L of every button but the first belongs to none.
// The grip is the rightmost 15 columns without the top row; it wins a press.
//
// Assistive technology sees the bar as a tool bar (ActionBarAccessible.cpp)
// of buttons named by their help texts (the standard ones' below, the
// custom ones' tooltips), then its line of text; pressing one through it
// reports the press as a click does.
//
// Press states: a press that began on a button counts as a click only when
// released over it; the drag steps switch the button's pressed look on and
// off. The bar reports presses and width changes; its owner decides what
// they mean.
#include "widgets/ActionBarButton.h"
#include "widgets/BufferedCanvas.h"

#include <cstdint>
#include <string>
#include <vector>

class ActionBar : public BufferedCanvas, public AccessibleProvider {
public:
    ActionBar() = default;
    const char* ClassName() const override { return "ActionBar"; }

    bool hasActionMenu = false;
    bool hasAddButton = false;
    bool hasRemovebutton = false;
    bool hasResizeThumb = false;
    int64_t maximumWidth = 0;
    int64_t minimumWidth = 0;
    // The names assistive technology says for the standard buttons.
    std::string AddHelpText = "Add";
    std::string RemoveHelpText = "Remove";
    std::string ActionHelpText = "Actions";

    std::string text() const { return mtext; }
    // Stores the text and repaints the whole bar, also when it is unchanged.
    void SetText(const std::string& value);

    // Appends a custom button and repaints; the widths stay as they are.
    void AddButton(const ActionBarButtonPtr& button);
    // Removes every custom button of that identifier (without regard to
    // case); does not repaint.
    void RemoveButton(const std::string& identifier);
    size_t CustomButtonCount() const { return customButtons.size(); }

    Event<void()> ActionButtonAction;
    Event<void()> AddButtonPressed;
    Event<void(const std::string& identifier)> CustomButtonPressed;
    Event<void()> RemoveButtonPressed;
    Event<void(int64_t delta)> Resized;

    // Assistive technology: the standard buttons keyed by their help texts,
    // the custom ones by their records, the text by itself.
    AccessibleProvider* Accessibility() override { return this; }
    void AccessibleDescribe(const void* key, AccessibleInfo& info) override;
    void AccessibleChildren(const void* key, std::vector<AccessiblePart>& out) override;
    bool AccessibleDo(const void* key, AccessibleAction action) override;

    // Layout settings: the four flags, minimumWidth, maximumWidth and text.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

    bool Event_KeyDown(const std::string& key) override;
    bool Event_MouseDown(int x, int y) override;
    void Event_MouseDrag(int x, int y) override;
    void Event_MouseExit() override;
    void Event_MouseMove(int x, int y) override;
    void Event_MouseUp(int x, int y) override;
    // Its own setup, then the inherited Open; its drawing (Paint is not
    // raised further).
    void Event_Open() final;
    // "add", "remove", "action" or a custom button's identifier: where the
    // button shows.
    bool PartBounds(const std::string& part, Rect& bounds) override;
    void Event_Paint(Graphics& g, const std::vector<Rect>& areas) final;

private:
    int StandardButtonCount() const;
    bool OnButton(int x, int y, int left) const;
    bool OnAddButton(int x, int y) const;

    void gDrawActionButton(Graphics& g, int left);
    void gDrawAddButton(Graphics& g);
    void gDrawBorder(Graphics& g);
    void gDrawControlBar(Graphics& g);
    void gDrawCustomButtons(Graphics& g);
    void gDrawRemoveButton(Graphics& g, int left);
    void gDrawResizeThumb(Graphics& g);

    std::vector<ActionBarButtonPtr> customButtons;
    int64_t downX = 0;
    bool mouseDownOnActionButton = false;
    bool mouseDownOnAddButton = false;
    int64_t mouseDownOnCustomButton = -1;
    bool mouseDownOnRemoveButton = false;
    bool mouseOverAddButton = false;
    int64_t mouseOverCustomButton = -1;
    bool mouseOverRemoveButton = false;
    bool mouseOverResizeThumb = false;
    std::string mtext;
    int64_t startWidth = 0;
};
