#pragma once
// Accessible: what a control that draws itself tells assistive technology
// (screen readers), in the platform's own terms. The engine's side, which
// reads it, is in CanvasAccessible.cpp.
//
// A canvas that has parts of its own (rows, tabs, buttons) or text answers
// through an AccessibleProvider (Canvas::Accessibility): a description of
// the control itself (key none) and of each part, by the key the provider
// chose for it. A part's key names it for as long as the part lives: the
// provider hands out each part with its life (a weak reference to the
// object behind it, or none for a part that lasts as long as the control),
// and the engine's object for the part is made on first use and kept while
// that life lasts, so assistive technology sees the same object every time.
//
// A canvas without a provider is a plain area, named by its accessible name
// or else its help tag. A canvas tells of its changes with NotifyAccessible
// and NotifyAccessibleText, which do nothing while no assistive technology
// listens.
#include "platform/gui/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class AccessibleRole {
    Client,
    Tree,
    TreeItem,
    PageTabList,
    PageTab,
    ToolBar,
    Button,
    ButtonMenu,
    StatusBar,
    StaticText,
    EditableText
};

struct AccessibleState {
    bool focusable = false;
    bool focused = false;
    bool selectable = false;
    bool selected = false;
    bool expandable = false;
    bool expanded = false;
    bool checkable = false;
    bool checked = false;
    bool disabled = false;
    // Not shown now (scrolled away, or hidden behind a button).
    bool offscreen = false;
    bool readOnly = false;
    bool multiLine = false;
};

// What a part can be asked to do: Press (a button's click, a tab's or a
// row's selection) and Toggle (expanding or collapsing a row).
enum class AccessibleAction { Press, Toggle };

struct AccessibleInfo {
    AccessibleRole role = AccessibleRole::Client;
    std::string name;
    std::string value;
    std::string description;
    AccessibleState state;
    // In the control's pixels; a part with no size is not placed. The
    // control's own bounds are its widget's.
    Rect bounds;
    bool canPress = false;
    bool canToggle = false;
};

// A part as its provider names it.
struct AccessiblePart {
    const void* key = nullptr;
    // The object behind the part; none: the part lasts while the control.
    std::weak_ptr<const void> life;
    bool hasLife = false;

    AccessiblePart() = default;
    explicit AccessiblePart(const void* k) : key(k) {}
    template <class T>
    explicit AccessiblePart(const std::shared_ptr<T>& object)
        : key(object.get()), life(std::shared_ptr<const void>(object)), hasLife(bool(object)) {}
};

// A control's text, as a screen reader reads and moves in it. Offsets count
// characters (code points) from the start of the text.
class AccessibleTextSource {
public:
    virtual ~AccessibleTextSource() = default;
    virtual int64_t AccessibleTextLength() = 0;
    virtual std::string AccessibleText(int64_t start, int64_t length) = 0;
    virtual int64_t AccessibleCaret() = 0;
    virtual void AccessibleSelection(int64_t& start, int64_t& length) = 0;
    // A length of 0 places the caret at start.
    virtual void AccessibleSelect(int64_t start, int64_t length) = 0;
    // The character's box in the control's pixels.
    virtual Rect AccessibleCharacterBounds(int64_t offset) = 0;
    // The character at a point of the control, or -1.
    virtual int64_t AccessibleOffsetAt(int x, int y) = 0;
};

class AccessibleProvider {
public:
    virtual ~AccessibleProvider() = default;
    // What the control (key none) or one of its parts is.
    virtual void AccessibleDescribe(const void* key, AccessibleInfo& info) = 0;
    // The parts directly inside the control (key none) or inside a part,
    // in their order.
    virtual void AccessibleChildren(const void* key, std::vector<AccessiblePart>& out) {
        (void)key;
        out.clear();
    }
    // The part that holds a part; none for a part of the control's top level.
    virtual AccessiblePart AccessibleParent(const void* key) {
        (void)key;
        return {};
    }
    // The part that has the keyboard focus while the control has it (none:
    // the control itself).
    virtual AccessiblePart AccessibleFocus() { return {}; }
    // Carries out an action on a part; false when it cannot.
    virtual bool AccessibleDo(const void* key, AccessibleAction action) {
        (void)key;
        (void)action;
        return false;
    }
    // The control's text, for a control that shows one.
    virtual AccessibleTextSource* AccessibleTextOf() { return nullptr; }
};

// What changed, for NotifyAccessible.
enum class AccessibleChange {
    // The part now has the keyboard focus (told only while the control has it).
    Focus,
    // The part was selected.
    Selection,
    // A state of the part changed (selected, expanded, checked).
    State,
    Name,
    Value,
    // Parts came or went under the part.
    Children
};

// What changed in a control's text, for NotifyAccessibleText (offsets in
// characters).
enum class AccessibleTextChange { Caret, Selection, Inserted, Removed };
