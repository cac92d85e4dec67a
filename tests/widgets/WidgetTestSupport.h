#pragma once
// Shared fixtures of the canvas-widget tests: a shown window that holds the
// control under test (opened the way the program opens it), and pixel
// helpers over painted pictures.
#include "platform/gui/Picture.h"
#include "platform/gui/Window.h"
#include "testkit/SimulatedInput.h"

#include <memory>

template <class C> struct Shown {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<C> control = std::make_shared<C>();
    explicit Shown(int w = 400, int h = 200) { window->SetBounds(40, 40, w, h); }
    // Adds the control at the bounds, shows (and so opens) the window and
    // lets the first paints happen.
    void Open(int left, int top, int width, int height) {
        window->AddControl(control);
        control->SetBounds(left, top, width, height);
        window->Show();
        SimulatedInput::ProcessEvents();
    }
    ~Shown() { window->CloseWindow(); }
};

inline uint32_t RGBAt(const PicturePtr& p, int x, int y) {
    return p->Pixel(x, y).RGB();
}
