#pragma once
// A control's place in its parent at the window's design size, and the two
// ways a control gets it: as stored layout settings, for a window built from
// layout blocks, or set on a control made in code, for a page. Either way
// the control keeps its distances to the edges it is locked to as its
// parent grows; `locks` names those edges with the letters "L", "T", "R"
// and "B" (the others are unlocked).
#include "platform/gui/Layout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class Control;

struct Bounds {
    int64_t left, top, width, height;
};

namespace Layout {

// The settings of a place, in this order: Left, Top, Width, Height, then
// LockLeft, LockTop, LockRight and LockBottom.
Block Placement(const Bounds& at, std::string_view locks);

// a's entries, then b's.
Block operator+(Block a, const Block& b);

} // namespace Layout

// Sets the control's edge locks, then its bounds.
void SetPlace(Control& c, const Bounds& at, std::string_view locks);

// Adds a control made in code to its parent at its place: its name, edge
// locks and tab index first, then it joins the parent, then its bounds.
void PlaceControl(Control& parent, const std::shared_ptr<Control>& c, const std::string& name,
                  const Bounds& at, std::string_view locks, int tabIndex);

// PlaceControl, returning the control as its own type.
template <class C>
std::shared_ptr<C> PlaceIn(Control& parent, std::shared_ptr<C> c, const std::string& name,
                           const Bounds& at, std::string_view locks, int tabIndex) {
    PlaceControl(parent, c, name, at, locks, tabIndex);
    return c;
}
