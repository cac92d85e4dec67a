#include "widgets/BufferedCanvas.h"

#include "platform/Exceptions.h"
#include "platform/gui/Window.h"

namespace {
// Holds a flag set for as long as a scope runs, also when it throws.
struct FlagScope {
    explicit FlagScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~FlagScope() { mFlag = false; }
    bool& mFlag;
};
} // namespace

void BufferedCanvas::BeforeOpen() {
    isBuffered = true;
}

void BufferedCanvas::PaintControl(Graphics& g, const std::vector<Rect>& areas) {
    mGraphics = g;
    if (!isBuffered) {
        RaisePaint(g, areas);
        RunPendingRefresh();
        return;
    }
    // The context's size (a real number) against the buffer's, exactly.
    if (!mBuffer || g.Width() != mBuffer->Width() || g.Height() != mBuffer->Height()) {
        NewBuffer();
        if (!isBuffered) {
            RaisePaint(g, areas);
            return;
        }
        RaisePaint(mBuffer->GetGraphics());
        RunPendingRefresh();
    }
    if (mBuffer)
        g.DrawPicture(mBuffer, 0, 0);
}

void BufferedCanvas::RaisePaint(Graphics& g) {
    // The buffer is new and blank: the whole control is to be drawn.
    RaisePaint(g, {Rect{0, 0, g.Width(), g.Height()}});
}

void BufferedCanvas::RaisePaint(Graphics& g, const std::vector<Rect>& areas) {
    FlagScope scope(mRaising);
    Event_Paint(g, areas);
}

void BufferedCanvas::RunPendingRefresh() {
    // Once: what a Paint asks for during the catch-up itself is not followed,
    // so a handler that refreshes on every Paint cannot loop.
    if (!mPendingRefresh || mCatchingUp)
        return;
    bool erase = mPendingErase;
    {
        FlagScope catchingUp(mCatchingUp);
        mPendingRefresh = false;
        mPendingErase = false;
        Refresh(erase);
    }
    mPendingRefresh = false;
    mPendingErase = false;
}

void BufferedCanvas::NewBuffer() {
    try {
        mBuffer = BitmapForCaching(TrueWindow(), Width(), Height());
        if (!mBuffer)
            throw RuntimeException("There is not enough free memory to create the double "
                                   "buffer.  Falling back to non-buffered canvas.");
    } catch (const std::exception&) {
        // No message: the canvas draws straight onto the screen from now on.
        mBuffer = nullptr;
        isBuffered = false;
        Refresh(true);
    }
}

void BufferedCanvas::Refresh(bool eraseBackground) {
    if (mRaising) {
        mPendingRefresh = true;
        mPendingErase = mPendingErase || eraseBackground;
        return;
    }
    if (!isBuffered) {
        Canvas::Refresh(eraseBackground);
        return;
    }
    NewBuffer();
    if (!isBuffered) {
        Canvas::Refresh(eraseBackground);
        return;
    }
    RaisePaint(mBuffer->GetGraphics());
    if (eraseBackground)
        Canvas::Refresh(true);
    else
        Update();
    RunPendingRefresh();
}

void BufferedCanvas::RefreshRect(int x, int y, int width, int height, bool eraseBackground) {
    if (mRaising) {
        mPendingRefresh = true;
        mPendingErase = mPendingErase || eraseBackground;
        return;
    }
    if (!isBuffered) {
        Canvas::RefreshRect(x, y, width, height, eraseBackground);
        return;
    }
    NewBuffer();
    if (!isBuffered) {
        Canvas::RefreshRect(x, y, width, height, eraseBackground);
        return;
    }
    RaisePaint(mBuffer->GetGraphics());
    if (eraseBackground)
        Canvas::RefreshRect(x, y, width, height, true);
    else
        CopyToScreen(x, y, width, height);
    RunPendingRefresh();
}

void BufferedCanvas::Update() {
    Refresh(true);
}

void BufferedCanvas::UpdateRect(int x, int y, int width, int height) {
    if (mBuffer)
        CopyToScreen(x, y, width, height);
    else
        RefreshRect(x, y, width, height, true);
}

void BufferedCanvas::CopyToScreen(int x, int y, int width, int height) {
    // The engine allows no drawing on a control outside its paint, so the
    // rectangle is painted at once; that paint finds the buffer up to date
    // and only copies it.
    RepaintRectNow(x, y, width, height);
}

Graphics* BufferedCanvas::Buffer() {
    if (isBuffered) {
        if (!mBuffer)
            NewBuffer();
        if (isBuffered && mBuffer)
            return &mBuffer->GetGraphics();
    }
    return mGraphics ? &*mGraphics : nullptr;
}

Graphics* BufferedCanvas::Mask() {
    if (isBuffered && mBuffer)
        return &mBuffer->Mask(true)->GetGraphics();
    return nullptr;
}
