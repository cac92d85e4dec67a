#pragma once
// ActionBarButton: the record of one custom button of the action bar: an
// identifier that names it to the bar's owner, an icon with an optional mask,
// and a tooltip. The icon is composed anew, 12 x 12, on every request.
#include "platform/gui/Picture.h"

#include <memory>
#include <string>

class ActionBarButton {
public:
    // Either picture may be none; nothing is checked.
    ActionBarButton(const std::string& identifier, const PicturePtr& icon,
                    const PicturePtr& iconMask, const std::string& tooltip);
    virtual ~ActionBarButton() = default;

    // A new 12 x 12 picture with the whole icon scaled into it (and the whole
    // mask scaled into its mask, when there is one); none without an icon.
    virtual PicturePtr icon() const;
    virtual std::string identifier() const { return pIdentifier; }
    virtual std::string tooltip() const { return pTooltip; }
    virtual void SetTooltip(const std::string& text) { pTooltip = text; }

private:
    PicturePtr pIcon;
    PicturePtr pIconMask;
    std::string pIdentifier;
    std::string pTooltip;
};
using ActionBarButtonPtr = std::shared_ptr<ActionBarButton>;
