#pragma once
// Keys as the program's key handlers see them: a key press arrives as a
// string of one character, either the character typed or, for the keys that
// type nothing, one of the control codes below. Text composed by an input
// method arrives the same way, as the whole committed string.
//
// With Ctrl held, the key is the character of the key itself ("a" for
// Ctrl+A, "A" for Ctrl+Shift+A), never the control character that the
// keyboard layer makes of it: code 1 is Home, not Ctrl+A. Whether Ctrl, Shift
// or Alt was held is read from Keyboard below.
#include <string>

namespace Keys {
constexpr char Home = 1;
constexpr char Enter = 3;
constexpr char End = 4;
constexpr char Insert = 5;
constexpr char Backspace = 8;
constexpr char Tab = 9;
constexpr char PageUp = 11;
constexpr char PageDown = 12;
constexpr char Return = 13;
// F1 to F12 are the codes 14 to 25 (Function(1) to Function(12)).
constexpr char F1 = 14;
constexpr char F12 = 25;
constexpr char Escape = 27;
constexpr char Left = 28;
constexpr char Right = 29;
constexpr char Up = 30;
constexpr char Down = 31;
constexpr char Delete = 127;

// The key string of function key n (1 to 12); empty for any other n.
std::string Function(int n);
// The number of the function key a key string stands for (1 to 12), or 0.
int FunctionNumber(const std::string& key);
} // namespace Keys

// The modifier keys as they stood at the key or mouse event being handled
// (between events: at the last one). Every key and mouse event of the
// program's windows updates them, whichever control receives it.
namespace Keyboard {
bool ShiftKey();
bool ControlKey();
bool AltKey();
} // namespace Keyboard
