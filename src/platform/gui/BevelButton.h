#pragma once
// BevelButton: a button that shows a picture, a caption or both. Action is
// raised when the user presses it.
#include "platform/gui/Control.h"
#include "platform/gui/Picture.h"

class BevelButton : public Control {
public:
    BevelButton();
    const char* ClassName() const override { return "BevelButton"; }

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    PicturePtr Icon() const { return mIcon; }
    // The picture, shown at its own size; none shows only the caption.
    void SetIcon(const PicturePtr& picture);
    // The pressed state of a sticky button.
    bool Value() const { return mValue; }
    void SetValue(bool v);

    // Presses the button as a click does (nothing when disabled or hidden).
    void Push();

    Event<void()> Action;
    virtual void Event_Action() { Action.Raise(); }

    // Caption, Value and the font settings; the stored style numbers are
    // the toolkit's and change nothing here; the rest go to Control.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

private:
    void UpdateStyle();

    PicturePtr mIcon;
    bool mValue = false;
};
