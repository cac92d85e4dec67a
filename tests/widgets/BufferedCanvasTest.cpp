#include "widgets/BufferedCanvas.h"
#include "WidgetTestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {
// Counts Paint events and where they went: into the buffer or the screen.
struct PaintLog {
    int intoBuffer = 0, ontoScreen = 0, depth = 0, deepest = 0;
    void Attach(BufferedCanvas& c) {
        c.Paint = [this, &c](Graphics& g, const std::vector<Rect>&) {
            ++depth;
            deepest = std::max(deepest, depth);
            bool buffer = c.BufferPicture() && &g == &c.BufferPicture()->GetGraphics();
            ++(buffer ? intoBuffer : ontoScreen);
            g.ForeColor = Color(0, 0, 255);
            g.FillRect(0, 0, 4, 4);
            --depth;
        };
    }
    int Total() const { return intoBuffer + ontoScreen; }
};
} // namespace

TEST(BufferedCanvas, BeforeOpenItPaintsStraightOntoTheScreen) {
    auto c = std::make_shared<BufferedCanvas>();
    c->SetBounds(0, 0, 40, 20);
    PaintLog log;
    log.Attach(*c);
    EXPECT_FALSE(c->RequiresBuffering());
    EXPECT_EQ(c->Mask(), nullptr);
    EXPECT_EQ(c->Buffer(), nullptr); // no paint yet, so no screen context either
    c->Snapshot();
    c->Snapshot();
    EXPECT_EQ(log.ontoScreen, 2);
    c->Refresh(false); // goes to the platform: nothing drawn now
    c->RefreshRect(0, 0, 5, 5, false);
    EXPECT_EQ(log.Total(), 2);
    EXPECT_EQ(c->BufferPicture(), nullptr);
}

TEST(BufferedCanvas, WithoutAWindowItFallsBackForGoodAndKeepsPainting) {
    auto c = std::make_shared<BufferedCanvas>();
    c->SetBounds(0, 0, 40, 20);
    PaintLog log;
    log.Attach(*c);
    int opened = 0;
    c->Open = [&] { ++opened; };
    c->RaiseOpen();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(c->RequiresBuffering());
    PicturePtr shot = c->Snapshot(); // the first paint finds that no buffer can be made
    EXPECT_FALSE(c->RequiresBuffering());
    EXPECT_EQ(log.ontoScreen, 1);
    EXPECT_EQ(log.intoBuffer, 0);
    EXPECT_EQ(shot->Pixel(1, 1), Color(0, 0, 255));
    c->Refresh(true);
    c->Snapshot();
    EXPECT_EQ(log.ontoScreen, 2);
    EXPECT_FALSE(c->RequiresBuffering());
}

TEST(BufferedCanvas, PlatformPaintsCopyTheBufferAndRefreshesRedraw) {
    Shown<BufferedCanvas> f;
    PaintLog log;
    log.Attach(*f.control);
    f.Open(10, 10, 60, 30);
    auto& c = *f.control;
    ASSERT_TRUE(c.RequiresBuffering());
    log = PaintLog();
    log.Attach(c);

    // Buffer without a buffer: a blank one, no Paint.
    Graphics* b = c.Buffer();
    ASSERT_NE(b, nullptr);
    PicturePtr blank = c.BufferPicture();
    ASSERT_TRUE(blank);
    EXPECT_EQ(b, &blank->GetGraphics());
    EXPECT_EQ(log.Total(), 0);
    ASSERT_NE(c.Mask(), nullptr);

    struct Step {
        const char* what;
        std::function<void()> act;
        int paints;     // Paint events raised, all into buffers
        bool newBuffer; // the buffer picture was replaced
    };
    Step steps[] = {
        {"a platform paint at the same size copies", [&] { c.Snapshot(); }, 0, false},
        {"Refresh(True) draws once", [&] { c.Refresh(true); }, 1, true},
        {"Refresh(False) draws twice", [&] { c.Refresh(false); }, 2, true},
        {"RefreshRect without erasing draws once", [&] { c.RefreshRect(2, 2, 5, 5, false); }, 1,
         true},
        {"RefreshRect with erasing draws once", [&] { c.RefreshRect(2, 2, 5, 5, true); }, 1, true},
        {"Update draws once", [&] { c.Update(); }, 1, true},
        {"UpdateRect with a buffer only copies", [&] { c.UpdateRect(0, 0, 10, 10); }, 0, false},
        {"a second platform paint copies", [&] { c.Snapshot(); }, 0, false},
        {"a new size is drawn at the next paint",
         [&] {
             c.SetBounds(10, 10, 80, 30);
             c.Snapshot();
         },
         1, true},
    };
    for (auto& s : steps) {
        PicturePtr before = c.BufferPicture();
        int paints = log.Total();
        s.act();
        SimulatedInput::ProcessEvents(); // the screen catches up: copies only
        EXPECT_EQ(log.Total() - paints, s.paints) << s.what;
        EXPECT_EQ(log.ontoScreen, 0) << s.what;
        EXPECT_EQ(c.BufferPicture() != before, s.newBuffer) << s.what;
    }
    EXPECT_EQ(c.BufferPicture()->Width(), 80);
    PicturePtr shot = c.Snapshot();
    EXPECT_EQ(shot->Pixel(2, 2), Color(0, 0, 255)); // copied from the buffer
    EXPECT_EQ(log.deepest, 1);
}

TEST(BufferedCanvas, UpdateRectBeforeAnyBufferRefreshesThatRectangle) {
    Shown<BufferedCanvas> f;
    f.Open(0, 0, 50, 20);
    PaintLog log;
    log.Attach(*f.control);
    // The window's first paint made a buffer; a fresh canvas has none.
    auto fresh = std::make_shared<BufferedCanvas>();
    f.window->AddControl(fresh);
    fresh->SetBounds(0, 30, 50, 20);
    fresh->RaiseOpen();
    PaintLog freshLog;
    freshLog.Attach(*fresh);
    ASSERT_EQ(fresh->BufferPicture(), nullptr);
    fresh->UpdateRect(0, 0, 10, 10);
    EXPECT_EQ(freshLog.intoBuffer, 1);
    EXPECT_TRUE(fresh->BufferPicture());
}

TEST(BufferedCanvas, ARefreshAskedForDuringPaintIsDoneOnceAfterIt) {
    Shown<BufferedCanvas> f;
    f.Open(0, 0, 50, 20);
    auto& c = *f.control;
    int paints = 0, depth = 0, deepest = 0, asks = 1;
    c.Paint = [&](Graphics&, const std::vector<Rect>&) {
        ++paints;
        deepest = std::max(deepest, ++depth);
        if (asks-- > 0)
            c.Refresh(true); // not drawn inside this Paint
        --depth;
    };
    c.Refresh(true);
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(deepest, 1);

    // A handler that asks on every Paint is followed once, not forever.
    paints = 0;
    asks = 1000;
    c.Refresh(true);
    EXPECT_EQ(paints, 2);
    asks = 0;
}

TEST(BufferedCanvas, WithoutAPaintHandlerTheBlankBufferIsShown) {
    Shown<BufferedCanvas> f;
    f.Open(0, 0, 30, 10);
    f.control->Refresh(true);
    PicturePtr shot = f.control->Snapshot();
    EXPECT_EQ(shot->Pixel(5, 5), Color(255, 255, 255));
}

// The buffer has the window's device pixel ratio: what is drawn into it is
// as sharp as on the screen (the suite runs again at scale 2).
TEST(BufferedCanvas, TheBufferHasTheWindowsPixelRatio) {
    Shown<BufferedCanvas> f(200, 100);
    f.control->Paint = [](Graphics& g, const std::vector<Rect>&) {
        g.ForeColor = Color(0, 0, 255);
        g.FillRect(0, 0, 4, 4);
    };
    f.Open(0, 0, 40, 20);
    f.control->Refresh(false);
    PicturePtr buffer = f.control->BufferPicture();
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->Scale(), f.window->NativeWidget()->devicePixelRatioF());
    EXPECT_EQ(buffer->Width(), 40);
    EXPECT_EQ(buffer->Height(), 20);
    EXPECT_EQ(buffer->Pixel(3, 3).RGB(), 0x0000FFu);
    EXPECT_EQ(buffer->Pixel(4, 3).RGB(), 0xFFFFFFu);
}
