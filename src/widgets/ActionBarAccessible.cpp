// The action bar as assistive technology sees it: a tool bar of its
// buttons, in the order they are drawn, then its line of text.
#include "widgets/ActionBar.h"

namespace {
// These repeat the button width and bar height of ActionBar.cpp and must change together with
// them.
constexpr int kPartWidth = 30;
constexpr int kPartHeight = 22;
} // namespace

// The keys are addresses: the help text members stand for the standard buttons, so equal texts
// cannot confuse them. Only the bar itself, the null key, has children.
void ActionBar::AccessibleChildren(const void* key, std::vector<AccessiblePart>& out) {
    out.clear();
    if (key)
        return;
    if (hasAddButton)
        out.emplace_back(static_cast<const void*>(&AddHelpText));
    if (hasRemovebutton)
        out.emplace_back(static_cast<const void*>(&RemoveHelpText));
    if (hasActionMenu)
        out.emplace_back(static_cast<const void*>(&ActionHelpText));
    for (const ActionBarButtonPtr& b : customButtons)
        out.emplace_back(b);
    if (!mtext.empty())
        out.emplace_back(static_cast<const void*>(&mtext));
}

void ActionBar::AccessibleDescribe(const void* key, AccessibleInfo& info) {
    if (!key) {
        info.role = AccessibleRole::ToolBar;
        return;
    }
    if (key == &mtext) {
        info.role = AccessibleRole::StaticText;
        info.name = mtext;
        return;
    }
    std::vector<AccessiblePart> parts;
    AccessibleChildren(nullptr, parts);
    // Hidden buttons are not listed, so the position gives the left edge: with two standard
    // buttons shown, the first custom one is part 2, at x = 60. A key not found leaves the bounds
    // as they came.
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].key != key)
            continue;
        info.bounds = Rect{double(kPartWidth * int(i)), double(Height() - kPartHeight),
                           double(kPartWidth), double(kPartHeight)};
        break;
    }
    info.role = AccessibleRole::Button;
    info.canPress = true;
    if (key == &AddHelpText || key == &RemoveHelpText) {
        info.name = *static_cast<const std::string*>(key);
    } else if (key == &ActionHelpText) {
        info.role = AccessibleRole::ButtonMenu;
        info.name = ActionHelpText;
    } else {
        for (const ActionBarButtonPtr& b : customButtons)
            if (b.get() == key)
                info.name = b->tooltip();
    }
}

// Raises the event directly, without touching the mouse press states. The flags are tested again,
// because a button may have been hidden since its key was handed out.
bool ActionBar::AccessibleDo(const void* key, AccessibleAction action) {
    if (!key || action != AccessibleAction::Press)
        return false;
    if (key == &AddHelpText && hasAddButton)
        AddButtonPressed.Raise();
    else if (key == &RemoveHelpText && hasRemovebutton)
        RemoveButtonPressed.Raise();
    else if (key == &ActionHelpText && hasActionMenu)
        ActionButtonAction.Raise();
    else {
        for (const ActionBarButtonPtr& b : customButtons)
            if (b.get() == key) {
                // The handler may change the buttons: the identifier is kept.
                const std::string identifier = b->identifier();
                CustomButtonPressed.Raise(identifier);
                // Leaves at once: if the handler changed customButtons, going on with the loop
                // would use an invalid iterator.
                return true;
            }
        return false;
    }
    return true;
}
