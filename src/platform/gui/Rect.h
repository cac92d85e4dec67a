#pragma once
// A rectangle in pixels: a window's bounds on the screen, or an area of a
// control to repaint.
struct Rect {
    double Left = 0, Top = 0, Width = 0, Height = 0;

    // Whether the two share at least part of a pixel.
    bool Intersects(const Rect& o) const {
        return Width > 0 && Height > 0 && o.Width > 0 && o.Height > 0 && Left < o.Left + o.Width &&
               o.Left < Left + Width && Top < o.Top + o.Height && o.Top < Top + Height;
    }
};
