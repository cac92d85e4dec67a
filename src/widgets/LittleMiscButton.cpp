/*
 * Turns forwarded mouse positions into two flags, over and pressed, and paints one image through
 * the mask they select. The constructor copies the image into a private picture, and paint writes
 * the chosen mask into that copy, so the image passed in is not drawn on. The mouse methods only
 * set flags and answer the owner, which has to call paint for a new look to show.
 */
#include "widgets/LittleMiscButton.h"

#include "platform/Exceptions.h"
#include "platform/gui/ColorScheme.h"

LittleMiscButton::LittleMiscButton(const PicturePtr& dataPic, const PicturePtr& maskPic,
                                   const PicturePtr& overPic, const PicturePtr& downPic)
    : data(dataPic), down(downPic), mask(maskPic), over(overPic) {
    if (!data)
        throw NilObjectException("A small button needs an image.");
    pic = std::make_shared<Picture>(data->Width(), data->Height());
    pic->GetGraphics().DrawPicture(data, 0, 0);
}

bool LittleMiscButton::hit(int64_t px, int64_t py) const {
    // An image 16 wide at x 10 is hit from 10 through 26.
    return visible && pic && x <= px && px <= x + pic->Width() && y <= py &&
           py <= y + pic->Height();
}

bool LittleMiscButton::mouseDown(int64_t px, int64_t py) {
    if (!visible)
        return false;
    clicked = hit(px, py);
    return clicked;
}

bool LittleMiscButton::mouseDrag(int64_t px, int64_t py) {
    return mouseDown(px, py);
}

bool LittleMiscButton::mouseMove(int64_t px, int64_t py) {
    if (!visible)
        return false;
    bool was = toggle;
    toggle = hit(px, py);
    // Sliding off drops the press, and a plain move back does not restore it.
    clicked = clicked && toggle;
    return toggle != was;
}

bool LittleMiscButton::mouseUp(int64_t px, int64_t py) {
    clicked = false;
    return mouseMove(px, py);
}

void LittleMiscButton::paint(Graphics& g, int64_t originX, int64_t originY) {
    if (!visible || !pic)
        return;
    Color saved = g.ForeColor;
    // A missing mask leaves the one drawn last in place.
    const PicturePtr& chosen = clicked ? down : (toggle ? over : mask);
    if (chosen)
        pic->Mask(true)->GetGraphics().DrawPicture(chosen, 0, 0);
    int rx = int(originX + x), ry = int(originY + y);
    int w = pic->Width(), h = pic->Height();
    g.ForeColor = ColorScheme::Current().smallButtonFill;
    // The disc and ring go first, or they would cover the image.
    g.FillOval(rx, ry, w, h);
    g.ForeColor = ColorScheme::Current().smallButtonRing;
    g.DrawOval(rx, ry, w, h);
    g.DrawPicture(pic, rx, ry);
    g.ForeColor = saved;
}
