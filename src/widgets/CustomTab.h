#pragma once
// CustomTab: one tab of the tab strip. It holds what the tab shows (caption,
// optional icon, optional close box), what the owner hangs on it (a tag and
// the page shown for it), where the strip put it, and the three pictures
// that draw it:
// - tabPicture: what paint draws, length x thickness for facings 0 and 1
//   (thickness x length for 2 and 3), its mask shaped by the skin's end masks;
// - tabData: the face (background, end outlines, icon, caption), already
//   turned for facings 2 and 3;
// - hitOverlay: a black film, partly transparent in the tab's size, that
//   paint recolours to tint the face (pressed, unselected, disabled).
// The pictures are composed by the build (buildTab) when the tab is made
// and when its caption, icon, close box or length changes; paint only
// combines them. All geometry comes from the unsuffixed skin pictures; the
// thickness is the height of tabBackground in every facing.
//
// Mouse protocol (the strip calls it in its own frame): mouseDown on each tab
// from the front until one answers True; mouseDrag to that tab while the
// button is down; mouseMove to every tab while it is up; on release
// isClosing first, then mouseUp. isClosing and mouseUp both True: the close
// box was clicked; mouseUp alone: the tab was clicked.
#include "platform/gui/Control.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"
#include "widgets/LittleMiscButton.h"

#include <cstdint>
#include <memory>
#include <string>

class CustomTab {
public:
    CustomTab(const std::string& caption, const PicturePtr& icon, bool closeBox, int64_t facing,
              const std::string& type);
    CustomTab(const std::string& caption, bool closeBox, int64_t facing);
    virtual ~CustomTab() = default;

    std::string caption() const { return captionStr; }
    // A text equal to the shown one without regard to case changes nothing;
    // another rebuilds the pictures even at the same length.
    void SetCaption(const std::string& text);
    bool closeBox() const { return bool(closeBoxButton); }
    void SetCloseBox(bool value);
    PicturePtr icon() const { return iconPic; }
    void SetIcon(const PicturePtr& picture);
    // The length along a horizontal (vertical) strip; setting another value
    // rebuilds at that length, kept between 80 and the natural length.
    int64_t width() const;
    void SetWidth(int64_t value);
    int64_t height() const;
    void SetHeight(int64_t value);
    int64_t index() const { return tabIndex; }
    void SetIndex(int64_t value) { tabIndex = value; }
    int64_t x() const { return locX; }
    void SetX(int64_t value) { locX = value; }
    int64_t y() const { return locY; }
    void SetY(int64_t value) { locY = value; }

    bool enabled = true;
    bool visible = true;
    ControlPtr Screen;
    std::string type;

    virtual bool isClosing() const { return closing; }
    virtual bool mouseDown(int64_t x, int64_t y);
    virtual bool mouseDrag(int64_t x, int64_t y);
    virtual bool mouseMove(int64_t x, int64_t y);
    virtual bool mouseUp(int64_t x, int64_t y);
    // Draws the tab into the strip's context; the selected tab gets no tint
    // and its top-most separator over the strip's separator line.
    virtual void paint(Graphics& g, bool selected);

    // Read-only views for the strip's tests.
    const LittleMiscButton* CloseBoxButton() const { return closeBoxButton.get(); }
    const PicturePtr& TabPicture() const { return tabPicture; }
    const PicturePtr& TabData() const { return tabData; }
    const PicturePtr& HitOverlay() const { return hitOverlay; }
    bool IsPressedLook() const { return mouseHit; }
    int64_t Facing() const { return facing; }
    // The natural length (may reduce the icon to 16 x 16, as the build does).
    int64_t NaturalLength() { return optimumSize(); }

    // The masked end-outline pictures, shared by every tab (none for a
    // facing outside 0 to 3).
    static PicturePtr leftOutline(int64_t facing);
    static PicturePtr rightOutline(int64_t facing);
    // The width of a caption in the tabs' font.
    static int64_t measureText(const std::string& text, float size, const std::string& font);
    // A width x height copy of source, fitted and centred (see the build).
    static PicturePtr scaleToFit(const PicturePtr& source, int64_t width, int64_t height,
                                 int transparency, Color background);

private:
    PicturePtr backPattern() const;
    void buildTab();
    void buildTab(bool force);
    void buildTab(int64_t size);
    void buildTab(int64_t size, bool force);
    void buildTabHorizontal(int64_t size, bool force);
    void buildTabVertical(int64_t size, bool force);
    bool hit(int64_t x, int64_t y) const;
    int64_t optimumSize();
    int64_t BuildLength(int64_t size);
    // A new tabPicture shaped by the two end masks, and a new hitOverlay.
    void MakeShapeAndOverlay(int w, int h, const PicturePtr& startMask, const PicturePtr& endMask,
                             bool vertical);
    // Draws the unturned face (background, outlines, icon, caption).
    void DrawFace(const PicturePtr& face, int64_t length);
    void FillOverlay(Color c);

    std::string captionStr;
    std::unique_ptr<LittleMiscButton> closeBoxButton;
    bool closing = false;
    int64_t facing = 0;
    PicturePtr hitOverlay;
    Color hitOverlayColor;
    PicturePtr iconPic;
    int64_t locX = 0;
    int64_t locY = 0;
    bool mouseHit = false;
    bool mouseOver = false;
    // The scheme the face was last drawn in.
    bool builtDark = false;
    PicturePtr tabData;
    int64_t tabIndex = 0;
    PicturePtr tabPicture;
};
using CustomTabPtr = std::shared_ptr<CustomTab>;
