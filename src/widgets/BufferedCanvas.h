#pragma once
// BufferedCanvas: a canvas whose subclass draws the whole control into an
// off-screen picture, the buffer, which is then copied to the screen.
//
// - The subclass (or owner) draws only in the Paint event, on the context it
//   brings, and draws the whole control every time.
// - A repaint that the platform starts by itself costs one copy of the
//   buffer and runs no drawing; only Refresh, RefreshRect or a changed size
//   draw again. So after a change of content the subclass calls Refresh.
// - Refresh(erase) makes a new buffer and raises Paint into it; with erase
//   False it then raises Paint once more through Update (the framework's
//   behaviour, kept). The screen copy follows through the platform.
// - Until Open, and for good once a buffer could not be made, the canvas is
//   unbuffered: Paint is raised with the screen context, and the refreshes
//   go straight to the platform.
// - Painting never re-enters itself: a refresh asked for from inside Paint
//   is done once, right after that Paint.
//
// The canvas's Open and Paint are the only ones: buffering is on before
// Open is raised, and Paint is raised with the buffer's context (the whole
// control as its one area) or, unbuffered, the screen's. A subclass handles
// them by overriding Event_Open and Event_Paint; an owner attaches to Open
// and Paint, also through a Canvas or Control reference.
#include "platform/gui/Canvas.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"

#include <optional>

class BufferedCanvas : public Canvas {
public:
    BufferedCanvas() = default;
    const char* ClassName() const override { return "BufferedCanvas"; }

    void Refresh(bool eraseBackground = true) override;
    void RefreshRect(int x, int y, int width, int height, bool eraseBackground = true) override;

    // The buffer's context (made, blank, when there is none); unbuffered,
    // the context of the last paint, or none before any.
    virtual Graphics* Buffer();
    // The context of the buffer's mask (made on request), when buffered and
    // a buffer exists; else none.
    virtual Graphics* Mask();
    virtual bool RequiresBuffering() { return isBuffered; }
    // A whole refresh with erasing.
    virtual void Update();
    // Brings the rectangle of the current buffer to the screen at once, with
    // no drawing; without a buffer, RefreshRect(x, y, width, height, True).
    virtual void UpdateRect(int x, int y, int width, int height);

    // The buffer picture, for tests and subclasses that read it back.
    PicturePtr BufferPicture() const { return mBuffer; }

protected:
    // Buffering starts here, before the Open event.
    void BeforeOpen() final;
    // The platform's paint: the buffer's upkeep and its copy to the screen.
    void PaintControl(Graphics& g, const std::vector<Rect>& areas) final;

private:
    void NewBuffer();
    void RaisePaint(Graphics& g);
    void RaisePaint(Graphics& g, const std::vector<Rect>& areas);
    void CopyToScreen(int x, int y, int width, int height);
    void RunPendingRefresh();

    bool isBuffered = false;
    PicturePtr mBuffer;
    std::optional<Graphics> mGraphics;
    bool mRaising = false;
    bool mPendingRefresh = false;
    bool mPendingErase = false;
    bool mCatchingUp = false;
};
