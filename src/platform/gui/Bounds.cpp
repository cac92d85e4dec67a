/*
 * Turns a position and a string of lock letters into a control's fields, or into a settings block
 * with the same meaning. Both ways read the letters through Edges, so they agree on which edges
 * are locked.
 */
#include "platform/gui/Bounds.h"

#include "platform/gui/Control.h"

namespace {

struct EdgeLocks {
    bool left, top, right, bottom;
};

// Order and repeats do not matter but case does: "LTR" locks left, top and right, while "l" locks
// nothing.
EdgeLocks Edges(std::string_view locks) {
    auto has = [&](char edge) { return locks.find(edge) != std::string_view::npos; };
    return {has('L'), has('T'), has('R'), has('B')};
}

// Assigns all four locks, so a letter left out clears an earlier lock.
void SetLocks(Control& c, std::string_view locks) {
    const EdgeLocks e = Edges(locks);
    c.LockLeft = e.left;
    c.LockTop = e.top;
    c.LockRight = e.right;
    c.LockBottom = e.bottom;
}

void SetBounds(Control& c, const Bounds& at) {
    c.SetBounds(int(at.left), int(at.top), int(at.width), int(at.height));
}

} // namespace

namespace Layout {

Block Placement(const Bounds& at, std::string_view locks) {
    const EdgeLocks e = Edges(locks);
    return {{"Left", Int(at.left)},       {"Top", Int(at.top)},          {"Width", Int(at.width)},
            {"Height", Int(at.height)},   {"LockLeft", Bool(e.left)},    {"LockTop", Bool(e.top)},
            {"LockRight", Bool(e.right)}, {"LockBottom", Bool(e.bottom)}};
}

// A name in both blocks stays twice, a's entry first.
Block operator+(Block a, const Block& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace Layout

void SetPlace(Control& c, const Bounds& at, std::string_view locks) {
    SetLocks(c, locks);
    SetBounds(c, at);
}

void PlaceControl(Control& parent, const std::shared_ptr<Control>& c, const std::string& name,
                  const Bounds& at, std::string_view locks, int tabIndex) {
    c->Name = name;
    SetLocks(*c, locks);
    c->SetTabIndex(tabIndex);
    parent.AddControl(c);
    SetBounds(*c, at);
}
