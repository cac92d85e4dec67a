#pragma once
// LittleMiscButton: a small button that is not a control of its own. Its
// owner paints it into its own graphics context and forwards the mouse to it
// in its own frame; the button answers whether it was hit and whether its
// look changed, and never repaints itself. It shows one image through one of
// three masks: at rest, under the pointer (toggle), pressed (clicked).
// Hit tests count both edges: the hit area is one pixel wider and taller
// than the image.
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"

#include <cstdint>
#include <string>

class LittleMiscButton {
public:
    // Raises NilObjectException without an image (its size is needed).
    LittleMiscButton(const PicturePtr& data, const PicturePtr& mask, const PicturePtr& over,
                     const PicturePtr& down);
    virtual ~LittleMiscButton() = default;

    // Press and drag: pressed when on the button; the answer is the hit.
    virtual bool mouseDown(int64_t x, int64_t y);
    virtual bool mouseDrag(int64_t x, int64_t y);
    // Move: the pointer-over state; True when it changed. Off the button the
    // pressed state ends.
    virtual bool mouseMove(int64_t x, int64_t y);
    // Release: ends the press, then acts as a move.
    virtual bool mouseUp(int64_t x, int64_t y);
    // Draws the button at (originX + x, originY + y) on a light disc;
    // leaves g's colour as it found it.
    virtual void paint(Graphics& g, int64_t originX, int64_t originY);

    int64_t width() const { return pic->Width(); }
    int64_t height() const { return pic->Height(); }
    bool isClicked() const { return clicked; }
    bool isToggled() const { return toggle; }

    bool visible = true;
    // What the button does, in a few words: the name assistive technology
    // says for it.
    std::string helpText;
    int64_t x = 0;
    int64_t y = 0;

private:
    bool hit(int64_t px, int64_t py) const;

    bool clicked = false;
    PicturePtr data;
    PicturePtr down;
    PicturePtr mask;
    PicturePtr over;
    PicturePtr pic;
    bool toggle = false;
};
