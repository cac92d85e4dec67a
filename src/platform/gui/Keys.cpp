/*
 * Translates between Qt's key events and the program's key strings in both directions, and keeps
 * the modifier state that the Keyboard queries read. Real input goes through KeyString; simulated
 * input goes through NativeKeyFor or NativeKeyForCombination, which build the key, modifiers and
 * text that Qt would deliver. One table of control codes serves both directions. The modifier
 * state is a single variable, written by an application-wide event filter and by SetModifiers.
 */
#include "platform/gui/Keys.h"

#include "platform/gui/KeyTranslation.h"
#include "platform/gui/QtSupport.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

namespace {
Qt::KeyboardModifiers gModifiers;

struct CodeKey {
    char code;
    int qtKey;
};
// Searched from the top in both directions. Tab stands twice: Key_Tab and Key_Backtab both give
// code 9, while the way back from code 9 stops at the first match, so the Key_Tab row has to come
// before the Key_Backtab row.
constexpr CodeKey kCodeKeys[] = {
    {Keys::Left, Qt::Key_Left},
    {Keys::Right, Qt::Key_Right},
    {Keys::Up, Qt::Key_Up},
    {Keys::Down, Qt::Key_Down},
    {Keys::Home, Qt::Key_Home},
    {Keys::End, Qt::Key_End},
    {Keys::PageUp, Qt::Key_PageUp},
    {Keys::PageDown, Qt::Key_PageDown},
    {Keys::Return, Qt::Key_Return},
    {Keys::Enter, Qt::Key_Enter},
    {Keys::Backspace, Qt::Key_Backspace},
    {Keys::Tab, Qt::Key_Tab},
    {Keys::Tab, Qt::Key_Backtab},
    {Keys::Escape, Qt::Key_Escape},
    {Keys::Delete, Qt::Key_Delete},
    {Keys::Insert, Qt::Key_Insert},
};

// An empty text counts as control text too, as no character fails the test. One printable
// character is enough to make the answer false.
bool IsControlText(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            return false;
    return true;
}

// Follows the modifiers of the events the application dispatches, before
// any control sees them.
class ModifierTracker : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            Qt::KeyboardModifiers m = k->modifiers();
            // The event of a modifier key itself may report the state from
            // before it: the key's own press or release decides its bit.
            bool press = e->type() == QEvent::KeyPress;
            // A Shift press that arrives without the Shift bit is still recorded as held, and its
            // release clears the bit even if the event carries it.
            auto own = [&](Qt::KeyboardModifier bit) { m.setFlag(bit, press); };
            if (k->key() == Qt::Key_Shift)
                own(Qt::ShiftModifier);
            else if (k->key() == Qt::Key_Control)
                own(Qt::ControlModifier);
            else if (k->key() == Qt::Key_Alt)
                own(Qt::AltModifier);
            gModifiers = m;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            gModifiers = static_cast<QMouseEvent*>(e)->modifiers();
            break;
        case QEvent::Wheel:
            gModifiers = static_cast<QWheelEvent*>(e)->modifiers();
            break;
        default:
            break;
        }
        // False lets the event go on to its receiver; the filter only watches.
        return false;
    }
};
} // namespace

namespace Keys {
// Function(5) is the character 14 + 5 - 1 = 18, and FunctionNumber turns 18 back into 18 - 14 + 1
// = 5.
std::string Function(int n) {
    if (n < 1 || n > 12)
        return std::string();
    return std::string(1, char(F1 + n - 1));
}

int FunctionNumber(const std::string& key) {
    if (key.size() != 1 || key[0] < F1 || key[0] > F12)
        return 0;
    return key[0] - F1 + 1;
}
} // namespace Keys

namespace Keyboard {
bool ShiftKey() {
    return gModifiers & Qt::ShiftModifier;
}
bool ControlKey() {
    return gModifiers & Qt::ControlModifier;
}
bool AltKey() {
    return gModifiers & Qt::AltModifier;
}
} // namespace Keyboard

namespace KeyTranslation {
// The table and the function keys are tried before the text, so Return or Tab gives its own code
// whatever text and modifiers come with it.
std::string KeyString(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    for (const CodeKey& k : kCodeKeys)
        if (k.qtKey == qtKey)
            return std::string(1, k.code);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return Keys::Function(qtKey - Qt::Key_F1 + 1);
    // With Ctrl the keyboard layer types control characters (Ctrl+A is 1,
    // Ctrl+M is 13): the key's own character is what was meant.
    if (modifiers & Qt::ControlModifier) {
        // Qt numbers a letter key by its capital: Ctrl+A arrives as 0x41 and becomes "a", and with
        // Shift held as well it stays "A".
        if (qtKey >= 0x20 && qtKey <= 0x7E) {
            char c = char(qtKey);
            if (c >= 'A' && c <= 'Z' && !(modifiers & Qt::ShiftModifier))
                c = char(c - 'A' + 'a');
            return std::string(1, c);
        }
        // The same for Latin-1 keys: 0xC4 gives the small letter 0xE4, or the capital itself with
        // Shift.
        if (qtKey >= 0xA0 && qtKey <= 0xFF) {
            QChar c{char16_t(qtKey)};
            return QtSupport::FromQ(modifiers & Qt::ShiftModifier ? QString(c.toUpper())
                                                                  : QString(c.toLower()));
        }
    }
    // Control characters left over (Ctrl with a key outside those above)
    // stand for no key the program knows.
    if (text.isEmpty() || IsControlText(text))
        return std::string();
    return QtSupport::FromQ(text);
}

int QtKeyForCode(char code) {
    for (const CodeKey& k : kCodeKeys)
        if (k.code == code)
            return k.qtKey;
    if (int n = Keys::FunctionNumber(std::string(1, code)))
        return Qt::Key_F1 + n - 1;
    return 0;
}

NativeKey NativeKeyFor(const std::string& key, bool shift, bool ctrl, bool alt) {
    NativeKey k;
    if (shift)
        k.modifiers |= Qt::ShiftModifier;
    if (ctrl)
        k.modifiers |= Qt::ControlModifier;
    if (alt)
        k.modifiers |= Qt::AltModifier;
    if (key.empty())
        return k;
    if (key.size() == 1) {
        // Keys with a control code are settled here and return early. Those not listed in the
        // switch, such as the arrows and function keys, keep an empty text.
        if (int qtKey = KeyTranslation::QtKeyForCode(key[0])) {
            k.key = qtKey;
            if (shift && qtKey == Qt::Key_Tab)
                k.key = Qt::Key_Backtab;
            // The text the keyboard layer gives these keys.
            switch (key[0]) {
            case Keys::Return:
            case Keys::Enter:
                k.text = "\r";
                break;
            case Keys::Backspace:
                k.text = "\b";
                break;
            case Keys::Tab:
                k.text = "\t";
                break;
            case Keys::Escape:
                k.text = "\x1b";
                break;
            case Keys::Delete:
                k.text = "\x7f";
                break;
            default:
                break;
            }
            return k;
        }
    }
    QString text = QtSupport::ToQ(key);
    QChar first = text.at(0);
    QChar upper = first.toUpper();
    // Key codes are those of the unshifted key's capital letter; a capital
    // is typed with Shift.
    k.key = upper.unicode();
    if (first.isUpper())
        k.modifiers |= Qt::ShiftModifier;
    k.text = text;
    if (ctrl && text.size() == 1) {
        // The keyboard layer's control characters: Ctrl+A is 1, Ctrl+[ 27.
        char16_t u = upper.unicode();
        // "a" with Ctrl has the capital 0x41, and 0x41 - 0x40 gives the text "\x01". A character
        // outside this range keeps its own text, so Ctrl+1 still types "1".
        if (u >= '@' && u <= '_')
            k.text = QString(QChar(char16_t(u - '@')));
    }
    return k;
}

NativeKey NativeKeyForCombination(const std::string& keys) {
    QKeySequence seq = QKeySequence::fromString(QtSupport::ToQ(keys), QKeySequence::PortableText);
    if (seq.isEmpty())
        return NativeKey();
    // Only the first combination of a sequence counts: "Ctrl+K, Ctrl+C" gives Ctrl+K.
    QKeyCombination combo = seq[0];
    Qt::KeyboardModifiers mods = combo.keyboardModifiers();
    int key = combo.key();
    bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    bool alt = mods & Qt::AltModifier;
    std::string name;
    // Finds the control code by trying each one against QtKeyForCode. Tab has two Qt keys and is
    // set below. Delete is 127 and is set below too: a loop that ran up to 127 would overflow
    // where char is signed.
    for (char code = 1; code < 127 && name.empty(); ++code)
        if (code != Keys::Tab && KeyTranslation::QtKeyForCode(code) == key)
            name = std::string(1, code);
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        name = std::string(1, Keys::Tab);
    if (key == Qt::Key_Delete)
        name = std::string(1, Keys::Delete);
    if (name.empty() && key >= 0x20 && key < 0x110000) {
        QChar c = key > 0xFFFF ? QChar() : QChar(char16_t(key));
        name = QtSupport::FromQ(QString(shift ? c.toUpper() : c.toLower()));
    }
    NativeKey k = NativeKeyFor(name, shift, ctrl, alt);
    // NativeKeyFor was needed for the text. Key and modifiers are taken from the parsed
    // combination, which has the last word on both.
    k.key = key;
    k.modifiers = mods;
    return k;
}

void TrackModifiers() {
    // The guarded pointer turns null when the application object deletes the filter, its child, so
    // a later application object gets a new one.
    static QPointer<ModifierTracker> installed;
    if (installed || !QCoreApplication::instance())
        return;
    installed = new ModifierTracker;
    installed->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

void SetModifiers(Qt::KeyboardModifiers modifiers) {
    gModifiers = modifiers;
}
} // namespace KeyTranslation
