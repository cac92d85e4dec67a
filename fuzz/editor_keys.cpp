// Fuzzer-chosen key sequences typed into a real editor control: printable
// characters, line breaks, Tab, Backspace and Delete (with Alt), the caret
// keys with and without Shift, paste, undo and redo, on a text with CR LF,
// CR and LF line ends. After every key the selection must lie inside the
// text, the caret inside the selection, and the line table must cover the
// text exactly; undoing everything must give the starting text back. The
// sanitizers watch every access.
#include "editor/control/CodeEditField.h"
#include "editor/highlight/HighlightDefinition.h"
#include "platform/NamedResources.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Keys.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/SimulatedInput.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
void Check(bool ok) {
    if (!ok)
        std::abort();
}

void CheckConsistent(CodeEditField& e) {
    const int64_t length = e.TextLength();
    Check(e.SelStart() >= 0 && e.SelLength() >= 0 && e.SelStart() + e.SelLength() <= length);
    Check(e.CaretPos() >= e.SelStart() && e.CaretPos() <= e.SelStart() + e.SelLength());
    int64_t offset = 0;
    for (int64_t i = 0; i < e.LineCount(); ++i) {
        TextLinePtr line = e.lines()->getLine(i);
        Check(line && line->Offset() == offset);
        offset += line->Length();
    }
    Check(offset == length);
}

const char* const kKeys[] = {"a", " ", "(", ")", "\xC3\xA9", "END", "BEGIN", "\t"};
const char kCodes[] = {Keys::Return, Keys::Enter,    Keys::Backspace, Keys::Delete, Keys::Left,
                       Keys::Right,  Keys::Up,       Keys::Down,      Keys::Home,   Keys::End,
                       Keys::PageUp, Keys::PageDown, Keys::Tab,       Keys::Escape};
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    GuiTest::InitForTests(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    auto editor = std::make_shared<CodeEditField>();
    editor->SetBounds(0, 0, 300, 120);
    editor->SetIgnoreRepaint(false);
    editor->Event_Open();
    if (in.ConsumeBool()) {
        static HighlightDefinitionPtr sql = [] {
            auto d = std::make_shared<HighlightDefinition>();
            d->LoadFromXml(NamedResources::LoadText("SQL.xmldata"));
            return d;
        }();
        editor->SetSyntaxDefinition(sql);
    }
    editor->Options().AutoCloseBrackets = in.ConsumeBool();
    const std::string original = "BEGIN\r\n\tx (y)\rEND\nlast";
    editor->SetText(original);
    while (in.remaining_bytes() > 0) {
        const int kind = in.ConsumeIntegralInRange<int>(0, 9);
        const bool shift = in.ConsumeBool(), alt = in.ConsumeBool();
        if (kind <= 3) {
            SimulatedInput::Key(*editor,
                                kKeys[in.ConsumeIntegralInRange<size_t>(0, std::size(kKeys) - 1)],
                                shift, false, alt);
        } else if (kind <= 7) {
            const char code = kCodes[in.ConsumeIntegralInRange<size_t>(0, std::size(kCodes) - 1)];
            SimulatedInput::Key(*editor, std::string(1, code), shift, in.ConsumeBool(), alt);
        } else if (kind == 8) {
            Clipboard::SetText(in.ConsumeBool() ? std::string("p\r\nq\0r", 6) : "z");
            editor->Paste();
        } else if (in.ConsumeBool()) {
            editor->Undo();
        } else {
            editor->Redo();
        }
        CheckConsistent(*editor);
    }
    while (editor->CanUndo())
        editor->Undo();
    Check(editor->Text() == original);
    editor->Event_Close();
    return 0;
}
