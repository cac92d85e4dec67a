/*
 * Composes the pictures of one tab, draws them into the strip and tells the strip what the mouse
 * does to the tab. A build first settles the length from caption, icon and close box, then makes
 * the shaped tabPicture and the overlay, and last draws the face into tabData; a vertical tab has
 * its face drawn lying down and then turned. Painting copies face and tint into tabPicture and
 * that into the strip. The mouse methods leave closing and mouseHit behind, which the strip and
 * paint read later. The end outlines sit in two caches shared by the tabs.
 */
#include "widgets/CustomTab.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/gui/ColorScheme.h"
#include "widgets/TabSkins.h"
#include "widgets/VisibleName.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr int64_t kMinimumLength = 80;
constexpr int64_t kIconAllowance = 16;
const Color kBlack(0, 0, 0);
const Color kWhite(255, 255, 255);
const Color kTint = Color::FromRGB(0x888888);

PicturePtr gLeftOutlineCache[3];
PicturePtr gRightOutlineCache[3];

// The cached, masked end outline for a facing (slot 0: facings 0, 2, 3;
// slot 1: facing 1), redrawn from its skin on every call.
PicturePtr Outline(PicturePtr (&cache)[3], int64_t facing, PicturePtr (*plain)(),
                   PicturePtr (*plainMask)(), PicturePtr (*south)(), PicturePtr (*southMask)()) {
    int slot;
    PicturePtr outline, mask;
    if (facing == 0 || facing == 2 || facing == 3) {
        slot = 0;
        outline = plain();
        mask = plainMask();
    } else if (facing == 1) {
        slot = 1;
        outline = south();
        mask = southMask();
    } else {
        // DrawFace uses the result unchecked, which holds because buildTab reaches it only for
        // facings 0 to 3.
        return nullptr;
    }
    if (!cache[slot])
        cache[slot] = std::make_shared<Picture>(outline->Width(), outline->Height());
    cache[slot]->Mask(true)->GetGraphics().DrawPicture(mask, 0, 0);
    cache[slot]->GetGraphics().DrawPicture(outline, 0, 0);
    return cache[slot];
}
std::unique_ptr<LittleMiscButton> NewCloseBox() {
    auto button = std::make_unique<LittleMiscButton>(
        TabSkins::closeBoxData(), TabSkins::closeBoxMask(), TabSkins::closeBoxMaskOver(),
        TabSkins::closeBoxMaskClicked());
    button->helpText = "Close Tab";
    return button;
}
} // namespace

// The fields that optimumSize and DrawFace read are set before buildTab, since the build measures
// and draws at once. builtDark stays False here, so under a dark scheme the first paint rebuilds
// the tab.
CustomTab::CustomTab(const std::string& caption, const PicturePtr& icon, bool closeBox,
                     int64_t facingValue, const std::string& typeValue) {
    captionStr = caption;
    if (closeBox)
        closeBoxButton = NewCloseBox();
    iconPic = icon;
    facing = facingValue;
    type = typeValue;
    buildTab();
}

CustomTab::CustomTab(const std::string& caption, bool closeBox, int64_t facingValue)
    : CustomTab(caption, nullptr, closeBox, facingValue, "") {}

void CustomTab::SetCaption(const std::string& text) {
    if (Text::EqualsIgnoreCase(text, captionStr))
        return;
    captionStr = text;
    // True picks the overload that forces a build with size 0, so the tab returns to its natural
    // length. The strip shares out the lengths again afterwards through sizeChanged.
    buildTab(true);
}

void CustomTab::SetCloseBox(bool value) {
    if (value == closeBox())
        return;
    if (value)
        closeBoxButton = NewCloseBox();
    else
        closeBoxButton.reset();
    buildTab();
}

void CustomTab::SetIcon(const PicturePtr& picture) {
    iconPic = picture;
    buildTab();
}

// Throws while there is no tabPicture, which is the lasting state of a tab whose facing is outside
// 0 to 3, because buildTab makes nothing for it.
int64_t CustomTab::width() const {
    if (!tabPicture)
        throw NilObjectException("The tab has no picture.");
    return tabPicture->Width();
}

int64_t CustomTab::height() const {
    if (!tabPicture)
        throw NilObjectException("The tab has no picture.");
    return tabPicture->Height();
}

void CustomTab::SetWidth(int64_t value) {
    if (value != width())
        buildTab(value);
}

void CustomTab::SetHeight(int64_t value) {
    if (value != height())
        buildTab(value);
}

// Both edges count: a tab at x 10 with width 80 answers for 10 to 90. Neighbours overlap, so more
// than one tab can answer for a point, and the strip takes the one drawn in front.
bool CustomTab::hit(int64_t px, int64_t py) const {
    return visible && enabled && locX <= px && px <= locX + width() && locY <= py &&
           py <= locY + height();
}

bool CustomTab::mouseDown(int64_t px, int64_t py) {
    // The close box keeps its place relative to the tab, hence the subtraction. closing is written
    // on each press, so a value left by an earlier press does not carry over into this one.
    closing = closeBoxButton ? closeBoxButton->mouseDown(px - locX, py - locY) : false;
    return hit(px, py) || closing;
}

bool CustomTab::mouseDrag(int64_t px, int64_t py) {
    if (!visible || !enabled)
        return false;
    // A press that began on the close box stays with it: the tab's own pressed look does not
    // change, however far the pointer is dragged.
    if (closing && closeBoxButton) {
        if (closeBoxButton->mouseMove(px - locX, py - locY)) {
            closeBoxButton->mouseDrag(px - locX, py - locY);
            return true;
        }
        return false;
    }
    // Only a change of the pressed look answers True, so the strip repaints when the pointer
    // crosses the tab's edge and not on each move inside it.
    bool was = mouseHit;
    mouseHit = hit(px, py);
    return mouseHit != was;
}

bool CustomTab::mouseMove(int64_t px, int64_t py) {
    if (!visible || !enabled || !closeBoxButton)
        return false;
    return closeBoxButton->mouseMove(px - locX, py - locY);
}

bool CustomTab::mouseUp(int64_t px, int64_t py) {
    mouseOver = false;
    mouseHit = false;
    if (closing && closeBoxButton) {
        // The release clears the flag, so isClosing has no answer to give once this method has
        // run.
        closing = false;
        return closeBoxButton->mouseUp(-1, -1);
    }
    return hit(px, py);
}

// Recolours the film only. Its mask, set in MakeShapeAndOverlay, stays as it is, so the new colour
// lets as much through as the old one. hitOverlayColor records the fill for the test in paint.
void CustomTab::FillOverlay(Color c) {
    Graphics& g = hitOverlay->GetGraphics();
    g.ForeColor = c;
    g.FillRect(0, 0, hitOverlay->Width(), hitOverlay->Height());
    hitOverlayColor = c;
}

void CustomTab::paint(Graphics& g, bool selected) {
    if (!visible || !tabPicture || !tabData || !hitOverlay)
        return;
    if (builtDark != ColorScheme::IsDark()) {
        // The face was drawn in the other scheme: draw it anew, at the
        // length the strip gave the tab (its natural length would run over
        // the tabs beside it, whose faces then cut its caption).
        builtDark = ColorScheme::IsDark();
        // The new button has no place yet, so it has to exist before the build, which sets its x
        // and y.
        if (closeBoxButton)
            closeBoxButton = NewCloseBox();
        buildTab(facing == 0 || facing == 1 ? tabPicture->Width() : tabPicture->Height(), true);
    }
    Graphics& tg = tabPicture->GetGraphics();
    // tabPicture still holds the tint of the last paint. Copying the whole face over it first
    // keeps the films from piling up.
    tg.DrawPicture(tabData, 0, 0);
    // A pressed tab that is not selected gets the film in the colour it has; one at rest gets it
    // in grey.
    if (mouseHit && !selected) {
        tg.DrawPicture(hitOverlay, 0, 0);
    } else if (!selected) {
        FillOverlay(kTint);
        tg.DrawPicture(hitOverlay, 0, 0);
    }
    // An enabled tab leaves the film black for the next pressed look, which draws it without a
    // refill; the test saves the fill when it is black already. A disabled tab gets a white film
    // on top of any tint drawn above.
    if (enabled) {
        if (!(hitOverlayColor == kBlack))
            FillOverlay(kBlack);
    } else {
        FillOverlay(kWhite);
        tg.DrawPicture(hitOverlay, 0, 0);
    }
    g.DrawPicture(tabPicture, double(locX), double(locY));
    if (closeBoxButton)
        closeBoxButton->paint(g, locX, locY);
    if (!selected)
        return;
    // The separator picture is stretched over the tab less one pixel at each end: a tab at 40 that
    // is 100 long covers 41 to 138. The strip has to draw its own separator before the tabs, or it
    // would lie over this one.
    int64_t w = tabPicture->Width(), h = tabPicture->Height();
    switch (facing) {
    case 0: {
        PicturePtr p = TabSkins::tabTopMostSeparator();
        g.DrawPicture(p, double(locX + 1), g.Height() - p->Height(), double(w - 2), p->Height(), 0,
                      0, p->Width(), p->Height());
        break;
    }
    case 1: {
        PicturePtr p = TabSkins::tabTopMostSeparatorS();
        g.DrawPicture(p, double(locX + 1), 0, double(w - 2), p->Height(), 0, 0, p->Width(),
                      p->Height());
        break;
    }
    case 2: {
        PicturePtr p = TabSkins::tabTopMostSeparatorE();
        g.DrawPicture(p, 0, double(locY + 1), p->Width(), double(h - 2), 0, 0, p->Width(),
                      p->Height());
        break;
    }
    case 3: {
        PicturePtr p = TabSkins::tabTopMostSeparatorW();
        g.DrawPicture(p, g.Width() - p->Width(), double(locY + 1), p->Width(), double(h - 2), 0, 0,
                      p->Width(), p->Height());
        break;
    }
    default:
        break;
    }
}

// Goes through VisibleName, as DrawFace does, so that the escapes in a caption are measured as
// they are drawn. The small static picture only lends a context to measure with.
int64_t CustomTab::measureText(const std::string& text, float size, const std::string& font) {
    if (text.empty())
        return 0;
    static PicturePtr scratch = std::make_shared<Picture>(2, 2);
    Graphics g = scratch->GetGraphics();
    g.TextSize = size;
    g.TextFont = font;
    // Rounded up: a width rounded down leaves the caption a fraction of a
    // pixel short of its room, and the face then cuts it off with "...".
    return int64_t(std::ceil(VisibleName::Width(g, text)));
}

PicturePtr CustomTab::scaleToFit(const PicturePtr& source, int64_t width, int64_t height,
                                 int transparency, Color background) {
    if (!source)
        return nullptr;
    auto pic = std::make_shared<Picture>(int(width), int(height));
    Graphics& g = pic->GetGraphics();
    int sw = source->Width(), sh = source->Height();
    // A source that fits is centred at its own size and never enlarged. A larger one shrinks by
    // the smaller ratio, which keeps its proportions: 32 x 24 into 16 x 16 has ratios 0.5 and
    // 0.67, so it becomes 16 x 12 at 0, 2.
    if (width >= sw && height >= sh) {
        g.DrawPicture(source, (width - sw) / 2.0, (height - sh) / 2.0);
    } else {
        float factor = float(std::min(double(width) / sw, double(height) / sh));
        int64_t dw = int64_t(sw * factor), dh = int64_t(sh * factor);
        int64_t ox = (width - dw) / 2, oy = (height - dh) / 2;
        if (transparency == 0) {
            g.ForeColor = background;
            g.FillRect(0, 0, int(width), int(height));
        }
        g.DrawPicture(source, double(ox), double(oy), double(dw), double(dh), 0, 0, sw, sh);
    }
    pic->Transparent = transparency;
    return pic;
}

// Besides measuring, this replaces a large icon for good with its reduced copy. DrawFace draws
// iconPic at its own size and relies on that, so each build comes through here, by BuildLength,
// before it draws. Size and font of the text must match those set in DrawFace.
int64_t CustomTab::optimumSize() {
    int64_t iconTerm = 0;
    if (iconPic) {
        if (iconPic->Width() > 16 || iconPic->Height() > 16)
            iconPic = scaleToFit(iconPic, 16, 16, 1, kWhite);
        iconTerm = kIconAllowance;
    }
    int64_t closeTerm = closeBoxButton ? 2 * int64_t(TabSkins::closeBoxData()->Width()) : 0;
    return TabSkins::rightTabOutline()->Width() + TabSkins::leftTabOutline()->Width() + iconTerm +
           closeTerm + measureText(captionStr, 11, "System") + 7;
}

// Facings 2 and 3 share the pictures of facing 0, because their face is drawn lying down and
// turned afterwards by buildTabVertical.
PicturePtr CustomTab::backPattern() const {
    if (facing == 0 || facing == 2 || facing == 3)
        return TabSkins::tabBackground();
    if (facing == 1)
        return TabSkins::tabBackgroundS();
    return nullptr;
}

PicturePtr CustomTab::leftOutline(int64_t facingValue) {
    return Outline(gLeftOutlineCache, facingValue, &TabSkins::leftTabOutline,
                   &TabSkins::leftTabOutlineMask, &TabSkins::leftTabOutlineS,
                   &TabSkins::leftTabOutlineMaskS);
}

PicturePtr CustomTab::rightOutline(int64_t facingValue) {
    return Outline(gRightOutlineCache, facingValue, &TabSkins::rightTabOutline,
                   &TabSkins::rightTabOutlineMask, &TabSkins::rightTabOutlineS,
                   &TabSkins::rightTabOutlineMaskS);
}

void CustomTab::buildTab() {
    buildTab(0, false);
}
// Takes exactly a bool, and the next overload an int64_t. A plain int converts to either equally
// well, so such a call is ambiguous and does not compile.
void CustomTab::buildTab(bool force) {
    buildTab(0, force);
}
void CustomTab::buildTab(int64_t size) {
    buildTab(size, false);
}

void CustomTab::buildTab(int64_t size, bool force) {
    if (facing == 0 || facing == 1)
        buildTabHorizontal(size, force);
    else if (facing == 2 || facing == 3)
        buildTabVertical(size, force);
}

// A size below 1 asks for the natural length, which is taken without the minimum. With a natural
// length of 150, size 200 gives 150, 120 stays 120 and 50 gives 80.
int64_t CustomTab::BuildLength(int64_t size) {
    int64_t natural = optimumSize();
    if (size >= 1)
        return std::max(kMinimumLength, std::min(size, natural));
    return natural;
}

void CustomTab::MakeShapeAndOverlay(int w, int h, const PicturePtr& startMask,
                                    const PicturePtr& endMask, bool vertical) {
    tabPicture = std::make_shared<Picture>(w, h);
    Graphics& mg = tabPicture->Mask(true)->GetGraphics();
    mg.DrawPicture(startMask, 0, 0);
    if (vertical)
        mg.DrawPicture(endMask, 0, h - endMask->Height());
    else
        mg.DrawPicture(endMask, w - endMask->Width(), 0);

    // The film's mask is one even grey over the full rectangle. It needs no tab shape, since paint
    // draws it into tabPicture, whose own mask cuts the outline.
    hitOverlay = std::make_shared<Picture>(w, h);
    Graphics& og = hitOverlay->Mask(true)->GetGraphics();
    og.ForeColor = kTint;
    og.FillRect(0, 0, w, h);
    FillOverlay(kBlack);
}

// The face handed in always lies flat, with the length as its width. The background covers all of
// it and so goes first. The caption's baseline is (ascent + height) / 2: an ascent of 10 in a
// height of 24 gives 17, with 7 pixels free above and below.
void CustomTab::DrawFace(const PicturePtr& face, int64_t length) {
    int fw = face->Width(), fh = face->Height();
    Graphics& fg = face->GetGraphics();
    fg.TextFont = "System";
    fg.TextSize = 11;
    PicturePtr back = backPattern();
    fg.DrawPicture(back, 0, 0, fw, fh, 0, 0, back->Width(), back->Height());
    PicturePtr left = leftOutline(facing), right = rightOutline(facing);
    fg.DrawPicture(left, 0, 0);
    fg.DrawPicture(right, fw - right->Width(), fh - right->Height());

    int64_t L = TabSkins::leftTabOutline()->Width();
    int64_t R = TabSkins::rightTabOutline()->Width();
    int64_t captionStart = L + 3, iconAllowance = 0;
    if (iconPic) {
        fg.DrawPicture(iconPic, double(L), (fh - iconPic->Height()) / 2.0 + 1);
        captionStart = L + iconPic->Width() + 3;
        iconAllowance = kIconAllowance;
    }
    int64_t closeAllowance = closeBoxButton ? TabSkins::closeBoxData()->Width() : 0;
    fg.ForeColor = ColorScheme::Current().tabText;
    // The natural length counts the close box twice and this sum once, so at that length a caption
    // has its own width plus one box: 50 and a box of 12 give 62. A tab squeezed by the strip
    // leaves less.
    int64_t available = length - (R + L + iconAllowance + 7 + closeAllowance);
    // A caption may be a name from the file: drawn with its escapes.
    VisibleName::Draw(fg, captionStr, double(captionStart), (fg.TextAscent() + fh) / 2.0,
                      double(available), ColorScheme::Current().escape);
}

void CustomTab::buildTabHorizontal(int64_t size, bool force) {
    int64_t length = BuildLength(size);
    if (tabPicture && tabPicture->Width() == length && !force)
        return;
    tabPicture.reset();
    int T = TabSkins::tabBackground()->Height();
    bool north = facing == 0;
    MakeShapeAndOverlay(int(length), T, north ? TabSkins::leftTabMask() : TabSkins::leftTabMaskS(),
                        north ? TabSkins::rightTabMask() : TabSkins::rightTabMaskS(), false);
    tabData = std::make_shared<Picture>(int(length), T);
    if (closeBoxButton) {
        PicturePtr box = TabSkins::closeBoxData();
        // Counted from the tab's own corner: a tab 150 wide, with a right outline of 20 and a box
        // of 12, puts the box at 118, right before the outline.
        closeBoxButton->x =
            tabPicture->Width() - TabSkins::rightTabOutline()->Width() - box->Width();
        closeBoxButton->y = int64_t((tabPicture->Height() - box->Height()) / 2.0 + 1);
    }
    DrawFace(tabData, length);
}

void CustomTab::buildTabVertical(int64_t size, bool force) {
    int64_t length = BuildLength(size);
    if (tabPicture && tabPicture->Height() == length && !force)
        return;
    tabPicture.reset();
    int T = TabSkins::tabBackground()->Height();
    bool east = facing == 2;
    // The first mask goes to the top. The turn brings the face's left end to the top for facing 2
    // but to the bottom for facing 3, so the W masks are passed in reverse.
    MakeShapeAndOverlay(T, int(length), east ? TabSkins::leftTabMaskE() : TabSkins::rightTabMaskW(),
                        east ? TabSkins::rightTabMaskE() : TabSkins::leftTabMaskW(), true);
    auto work = std::make_shared<Picture>(int(length), T);
    if (closeBoxButton) {
        PicturePtr box = TabSkins::closeBoxData();
        int64_t R = TabSkins::rightTabOutline()->Width(), C = box->Width();
        closeBoxButton->x = int64_t((tabPicture->Width() - C) / 2.0);
        // The box follows the face's right end, at the bottom for facing 2 and at the top for
        // facing 3. With a height of 150, R 20 and C 12, y is 118 for facing 2 and 20 for facing
        // 3.
        if (east) {
            closeBoxButton->y = tabPicture->Height() - R - C;
        } else {
            closeBoxButton->x += 1;
            closeBoxButton->y = R;
        }
    }
    DrawFace(work, length);
    tabData = std::make_shared<Picture>(tabPicture->Width(), tabPicture->Height());
    double w = tabData->Width(), h = tabData->Height();
    if (east)
        tabData->GetGraphics().DrawRotatedPicture(work, std::numbers::pi / 2, w / 2 - 1, h / 2);
    else
        tabData->GetGraphics().DrawRotatedPicture(work, -std::numbers::pi / 2, w / 2, h / 2 - 2);
}
