/*
 * Stores one button's pictures and texts, and scales the icon to the bar's fixed size on request.
 */
#include "widgets/ActionBarButton.h"

#include "platform/gui/Graphics.h"

ActionBarButton::ActionBarButton(const std::string& identifier, const PicturePtr& icon,
                                 const PicturePtr& iconMask, const std::string& tooltip)
    : pIcon(icon), pIconMask(iconMask), pIdentifier(identifier), pTooltip(tooltip) {}

PicturePtr ActionBarButton::icon() const {
    // Without this test the size lookups below would go through a null pointer.
    if (!pIcon)
        return nullptr;
    auto pic = std::make_shared<Picture>(12, 12);
    pic->GetGraphics().DrawPicture(pIcon, 0, 0, 12, 12, 0, 0, pIcon->Width(), pIcon->Height());
    // Scaled to the same rectangle as the icon, so both line up.
    if (pIconMask)
        pic->Mask(true)->GetGraphics().DrawPicture(pIconMask, 0, 0, 12, 12, 0, 0,
                                                   pIconMask->Width(), pIconMask->Height());
    return pic;
}
