#pragma once
// The engine's key events turned into the program's key strings (Keys.h),
// for the platform's implementation files only.
#include <QKeyEvent>
#include <QString>

#include <string>

namespace KeyTranslation {
// The key string of a press or release: empty when the key types nothing
// and has no code of its own (a modifier key alone, an unknown key).
std::string KeyString(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
inline std::string KeyString(const QKeyEvent& e) {
    return KeyString(e.key(), e.modifiers(), e.text());
}
// The engine key for one of the program's control codes, or 0 for none.
int QtKeyForCode(char code);
// A key event's parts as the engine's keyboard layer produces them for a
// program key string and modifiers (with Ctrl+A the key A and the text
// "\x01"), for simulated input.
struct NativeKey {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
};
NativeKey NativeKeyFor(const std::string& key, bool shift, bool ctrl, bool alt);
// The same for a combination in portable form ("Ctrl+Shift+A", "F5");
// key 0 when the text names none.
NativeKey NativeKeyForCombination(const std::string& keys);
// Records the modifiers of every key and mouse event the application
// dispatches, for Keyboard's queries. Idempotent; needs the application.
void TrackModifiers();
// Sets the recorded modifiers (the canvas does so with each event it handles).
void SetModifiers(Qt::KeyboardModifiers modifiers);
} // namespace KeyTranslation
