// Keys through the real dispatch: what the keyboard layer sends becomes the
// program's key strings, modifiers are read at the event, key-up and
// input-method text arrive, and menu shortcuts go first.
#include "platform/gui/Canvas.h"
#include "platform/gui/KeyTranslation.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/Window.h"
#include "support/EditMenu.h"
#include "testkit/SimulatedInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Key strings are compared as std::string, while the named keys are single characters. Building by
// count and character works for control characters too.
std::string Code(char c) {
    return std::string(1, c);
}

// A shown window whose focused canvas records every key it gets.
struct FocusedCanvas {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Canvas> canvas = std::make_shared<Canvas>();
    std::vector<std::string> downs, ups;
    // These are read inside KeyDown, so they tell what was held at the last key press, not what is
    // held when a test looks at them.
    bool shift = false, ctrl = false, alt = false;
    FocusedCanvas() {
        window->SetBounds(40, 40, 200, 100);
        window->AddControl(canvas);
        canvas->SetBounds(0, 0, 200, 100);
        // The canvas has to accept focus before SetFocus is called below. The handlers are also
        // set before the window shows, and the event loop is turned last, so that showing and
        // focusing have settled before a test sends its first key.
        canvas->SetAcceptFocus(true);
        canvas->KeyDown = [this](const std::string& k) {
            downs.push_back(k);
            shift = Keyboard::ShiftKey();
            ctrl = Keyboard::ControlKey();
            alt = Keyboard::AltKey();
            return true;
        };
        canvas->KeyUp = [this](const std::string& k) { ups.push_back(k); };
        window->Show();
        canvas->SetFocus();
        SimulatedInput::ProcessEvents();
    }
    // Closing here also covers a test that leaves early through a failed ASSERT, so its window
    // does not stay open for the tests that follow.
    ~FocusedCanvas() { window->CloseWindow(); }
};
} // namespace

// With Ctrl held, the text of a letter key is a control character, and some of these equal the
// program's codes for named keys. KeyString therefore has to take the letter from the key code:
// Key_A with "\x01" gives "a", and Shift added gives "A". With Alt the text itself is kept, so
// Key_E with an accented letter gives that letter.
TEST(Keys, KeyboardLayerEventsBecomeProgramKeys) {
    // What the keyboard layer sends (key code, modifiers, text) for real keys.
    struct {
        int qtKey;
        Qt::KeyboardModifiers mods;
        const char* text;
        // UTF-8, like text. An empty string means that the event gives the program no key, as for
        // Shift pressed alone.
        std::string expected;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", "a"},
        {Qt::Key_A, Qt::ShiftModifier, "A", "A"},
        {Qt::Key_A, Qt::ControlModifier, "\x01", "a"}, // not Home
        {Qt::Key_C, Qt::ControlModifier, "\x03", "c"}, // not Enter
        {Qt::Key_D, Qt::ControlModifier, "\x04", "d"}, // not End
        {Qt::Key_H, Qt::ControlModifier, "\x08", "h"}, // not Backspace
        {Qt::Key_M, Qt::ControlModifier, "\r", "m"},   // not Return
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "\x01", "A"},
        {Qt::Key_BracketLeft, Qt::ControlModifier, "\x1b", "["},
        {Qt::Key_Adiaeresis, Qt::ControlModifier, "", "\xC3\xA4"},
        {Qt::Key_Return, Qt::ControlModifier, "\r", Code(Keys::Return)},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", Code(Keys::Enter)},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", Code(Keys::Tab)},
        {Qt::Key_Insert, Qt::NoModifier, "", Code(Keys::Insert)},
        {Qt::Key_F1, Qt::NoModifier, "", Keys::Function(1)},
        {Qt::Key_F12, Qt::ShiftModifier, "", Keys::Function(12)},
        {Qt::Key_Shift, Qt::ShiftModifier, "", ""},
        {Qt::Key_unknown, Qt::NoModifier, "\x02", ""},
        {Qt::Key_E, Qt::AltModifier, "\xC3\xA9", "\xC3\xA9"},
    };
    // The hex format stays in force for the whole failure message, so the modifiers are printed in
    // hex as well as the key code.
    for (auto& c : cases)
        EXPECT_EQ(KeyTranslation::KeyString(c.qtKey, c.mods, QString::fromUtf8(c.text)), c.expected)
            << std::hex << c.qtKey << " " << int(c.mods);
    // The two functions undo each other for a function key. A string that is no function key gives
    // 0, and a number past 12 gives an empty string.
    EXPECT_EQ(Keys::FunctionNumber(Keys::Function(7)), 7);
    EXPECT_EQ(Keys::FunctionNumber("a"), 0);
    EXPECT_EQ(Keys::Function(13), "");
}

TEST(Keys, SimulatedKeysAreThoseOfTheKeyboardLayer) {
    // This is the opposite direction, from a program key to a native event; the flags are Shift,
    // Ctrl and Alt. Ctrl+A must carry the control character "\x01" as its text, as a real keyboard
    // sends it, or simulated keys would miss the cases checked above.
    auto ctrlA = KeyTranslation::NativeKeyFor("a", false, true, false);
    EXPECT_EQ(ctrlA.key, int(Qt::Key_A));
    EXPECT_EQ(ctrlA.text, QString("\x01"));
    auto capital = KeyTranslation::NativeKeyFor("B", false, false, false);
    // No Shift was asked for: the capital letter alone brings the modifier with it.
    EXPECT_TRUE(capital.modifiers & Qt::ShiftModifier);
    EXPECT_EQ(KeyTranslation::NativeKeyFor(Code(Keys::Return), false, true, false).text,
              QString("\r"));
    auto f5 = KeyTranslation::NativeKeyForCombination("Shift+F5");
    EXPECT_EQ(f5.key, int(Qt::Key_F5));
    EXPECT_EQ(f5.modifiers, Qt::ShiftModifier);
}

TEST(Keys, CombinationsReachAFocusedCanvasWithTheirModifiers) {
    FocusedCanvas f;
    struct {
        std::string key;
        // What the simulated press is told to hold. The key received can differ from the one sent:
        // "a" with Shift and Ctrl arrives as "A".
        bool shift, ctrl, alt;
        std::string expected;
    } cases[] = {
        {"a", false, false, false, "a"},
        {"A", false, false, false, "A"},
        {"a", false, true, false, "a"},
        {"c", false, true, false, "c"},
        {"d", false, true, false, "d"},
        {"h", false, true, false, "h"},
        {"m", false, true, false, "m"},
        {"a", true, true, false, "A"},
        {"b", false, false, true, "b"},
        {"\xC3\xA9", false, false, false, "\xC3\xA9"},
        {Code(Keys::Return), false, true, false, Code(Keys::Return)},
        {Code(Keys::Enter), false, false, false, Code(Keys::Enter)},
        {Code(Keys::Backspace), false, false, true, Code(Keys::Backspace)},
        {Code(Keys::Delete), false, false, false, Code(Keys::Delete)},
        {Code(Keys::Tab), true, false, false, Code(Keys::Tab)},
        {Code(Keys::Escape), false, false, false, Code(Keys::Escape)},
        {Code(Keys::Left), true, false, false, Code(Keys::Left)},
        {Code(Keys::Home), false, true, false, Code(Keys::Home)},
        {Code(Keys::End), true, true, false, Code(Keys::End)},
        {Code(Keys::PageDown), false, false, false, Code(Keys::PageDown)},
        {Code(Keys::Insert), false, false, false, Code(Keys::Insert)},
        {Keys::Function(5), false, false, false, Keys::Function(5)},
    };
    for (auto& c : cases) {
        // One canvas serves all the cases, so both records are emptied first; otherwise the check
        // for exactly one key would count earlier ones.
        f.downs.clear();
        f.ups.clear();
        EXPECT_TRUE(SimulatedInput::Key(*f.canvas, c.key, c.shift, c.ctrl, c.alt));
        // This must stop the test when it fails, because the next line reads the first element.
        ASSERT_EQ(f.downs.size(), 1u) << c.expected;
        EXPECT_EQ(f.downs[0], c.expected);
        // One simulated key is a press and a release, and the release must report the same string
        // as the press.
        EXPECT_EQ(f.ups, std::vector<std::string>{c.expected});
        // The case "A" passes no Shift flag, but a capital implies Shift, so the canvas must see
        // it held.
        bool shift = c.shift || c.key == "A";
        EXPECT_EQ(f.shift, shift) << c.expected;
        EXPECT_EQ(f.ctrl, c.ctrl) << c.expected;
        EXPECT_EQ(f.alt, c.alt) << c.expected;
    }
}

TEST(Keys, ShortcutsComeBeforeTheFocusedCanvas) {
    FocusedCanvas f;
    auto bar = MenuItem::Create("");
    bar->AddMenu(MakeEditMenuWithSelectAll());
    f.window->SetMenuBar(bar);
    int selected = 0;
    // The menu command is bound by name on the canvas. The command reaches the canvas this way
    // although the key press itself does not.
    f.canvas->BindMenuHandler("EditSelectAll", [&] { return ++selected > 0; });
    EXPECT_TRUE(SimulatedInput::KeyCombination(*f.canvas, "Ctrl+A"));
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(f.downs.empty()) << "the shortcut took the key";
    // Without a shortcut, Ctrl+D reaches the canvas as "d" with Ctrl held.
    EXPECT_TRUE(SimulatedInput::KeyCombination(*f.canvas, "Ctrl+D"));
    EXPECT_EQ(f.downs, std::vector<std::string>{"d"});
    EXPECT_TRUE(f.ctrl);
}

TEST(Keys, InputMethodTextArrivesWholeAndHeldKeysRepeatWithoutKeyUp) {
    FocusedCanvas f;
    SimulatedInput::InputMethodText(*f.canvas, "\xE6\x97\xA5\xE6\x9C\xAC");
    // Two characters in six bytes come as one KeyDown call, so a handler must not assume that a
    // key string holds a single character.
    EXPECT_EQ(f.downs, std::vector<std::string>{"\xE6\x97\xA5\xE6\x9C\xAC"});
    SimulatedInput::InputMethodText(*f.canvas, ""); // a composition step commits nothing
    EXPECT_EQ(f.downs.size(), 1u);

    // A held key: repeated presses with auto-repeat releases, one real release.
    QWidget* w = f.canvas->NativeWidget();
    // The first press is real and the next two are marked as auto-repeat. A release marked as
    // auto-repeat follows each of the first two presses, and the only real release comes after the
    // loop.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x", i > 0);
        QApplication::sendEvent(w, &press);
        if (i < 2) {
            QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x", true);
            QApplication::sendEvent(w, &repeat);
        }
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(w, &release);
    // One call from the input-method text and three from the presses make four. The auto-repeat
    // releases and the input-method text add nothing to ups.
    EXPECT_EQ(f.downs.size(), 4u);
    EXPECT_EQ(f.ups, std::vector<std::string>{"x"});
}

TEST(Keys, ModifiersFollowEventsToAnyControl) {
    FocusedCanvas f;
    SimulatedInput::Key(*f.canvas, "a", false, true, false);
    // The simulated key has already been released, yet Ctrl still reads as held: the state is that
    // of the last event and stays until another event changes it.
    EXPECT_TRUE(Keyboard::ControlKey());
    // A Shift press on the window itself (no canvas handler involved).
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    // The event carries no modifiers, since it describes the state before the key went down. Shift
    // must be added from the key itself, and Ctrl drops out because this event no longer carries
    // it.
    QApplication::sendEvent(f.window->NativeWidget(), &shiftDown);
    EXPECT_TRUE(Keyboard::ShiftKey());
    EXPECT_FALSE(Keyboard::ControlKey());
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    // The mirror case: the release still lists Shift as held, so the released key has to be taken
    // out of the event's modifiers.
    QApplication::sendEvent(f.window->NativeWidget(), &shiftUp);
    EXPECT_FALSE(Keyboard::ShiftKey());
}
