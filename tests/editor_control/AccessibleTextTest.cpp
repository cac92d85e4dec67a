// The editor as assistive technology reads it: editable text with its
// caret, selection and lines in the engine's UTF-16 offsets (characters
// beyond the first plane count two), the selection set through it, its
// characters placed where they are drawn, and its edits, caret moves and
// selections announced.
#include "platform/gui/Keys.h"
#include "support/EditorInWindow.h"
#include "testkit/AccessibleTree.h"
#include "testkit/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// "é" is one unit, "😀" two.
const std::string kText = "SELECT 1;\nSELECT '\xC3\xA9\xF0\x9F\x98\x80' FROM t;";

struct Editor : EditorInWindow {
    Editor() {
        Open(kText, 400, 200);
        GuiTest::WaitUntil([&] { return editor->HasFocus(); });
    }
    ~Editor() { Close(); }
};

TEST(AccessibleEditor, TheEditorIsEditableTextNamedAndStated) {
    Editor e;
    auto n = AccessibleTree::At(*e.editor);
    EXPECT_EQ(n.role, "EditableText");
    EXPECT_EQ(n.name, "SQL Editor");
    EXPECT_EQ(n.states, "focusable focused editable multiLine");
    e->SetReadOnly(true);
    e->SetAccessibleName("View statement");
    n = AccessibleTree::At(*e.editor);
    EXPECT_EQ(n.name, "View statement");
    EXPECT_EQ(n.states, "focusable focused readOnly multiLine");
    EXPECT_EQ(AccessibleTree::Focused().name, "View statement");
}

TEST(AccessibleEditor, TextCaretSelectionAndLinesAreReadInTheEnginesOffsets) {
    Editor e;
    auto whole = AccessibleTree::TextOf(*e.editor);
    ASSERT_TRUE(whole.found);
    EXPECT_EQ(whole.text, kText);
    EXPECT_EQ(whole.characters, 10 + 20); // 29 characters: the emoji is two units
    struct Case {
        int64_t start, length; // in the editor's characters
        int caret, selectionStart, selectionEnd;
        std::string caretLine;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0, 0, "SELECT 1;"},
        {9, 0, 9, 0, 0, "SELECT 1;"},
        {18, 0, 18, 0, 0, "SELECT '\xC3\xA9\xF0\x9F\x98\x80' FROM t;"},
        {20, 0, 21, 0, 0, "SELECT '\xC3\xA9\xF0\x9F\x98\x80' FROM t;"}, // past the emoji
        // A selection over the quoted text keeps the caret that lies in it.
        {17, 4, 21, 17, 22, "SELECT '\xC3\xA9\xF0\x9F\x98\x80' FROM t;"},
    };
    for (const Case& c : cases) {
        e->changeSelection(c.start, c.length, false);
        auto t = AccessibleTree::TextOf(*e.editor);
        EXPECT_EQ(t.caret, c.caret) << c.start;
        EXPECT_EQ(t.selections, c.length > 0 ? 1 : 0) << c.start;
        EXPECT_EQ(t.selectionStart, c.selectionStart) << c.start;
        EXPECT_EQ(t.selectionEnd, c.selectionEnd) << c.start;
        EXPECT_EQ(t.caretLine, c.caretLine) << c.start;
    }
    // Set through the interface, in units: the editor's own offsets follow.
    AccessibleTree::Select(*e.editor, 19, 21);
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{19, 1, 20}));
    AccessibleTree::Select(*e.editor, 3, 3);
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{3, 0, 3}));
}

TEST(AccessibleEditor, ACharacterIsWhereItIsDrawn) {
    Editor e;
    for (int offset : {0, 4, 12, 21}) {
        int left = 0, top = 0, width = 0, height = 0;
        AccessibleTree::CharacterBox(*e.editor, offset, left, top, width, height);
        EXPECT_GT(width, 0) << offset;
        EXPECT_GT(height, 0) << offset;
        EXPECT_EQ(AccessibleTree::OffsetAt(*e.editor, left + width / 4, top + height / 2), offset)
            << offset;
    }
}

TEST(AccessibleEditor, EditsCaretMovesAndSelectionsAreAnnounced) {
    Editor e;
    e->changeSelection(21, 0, false); // after the closing quote, behind the emoji
    AccessibleTree::EventLog log;
    ASSERT_TRUE(SimulatedInput::Key(*e.editor, "x"));
    EXPECT_EQ(log.Matching("TextInserted"), Strings{"TextInserted 22 x"});
    EXPECT_EQ(log.Matching("TextCaretMoved"), Strings{"TextCaretMoved 23"});
    log.Take();
    ASSERT_TRUE(SimulatedInput::Key(*e.editor, std::string(1, Keys::Backspace)));
    EXPECT_EQ(log.Matching("TextRemoved"), Strings{"TextRemoved 22 x"});
    EXPECT_EQ(log.Matching("TextCaretMoved"), Strings{"TextCaretMoved 22"});
    log.Take();
    ASSERT_TRUE(SimulatedInput::Key(*e.editor, std::string(1, Keys::Left), true));
    EXPECT_EQ(log.Matching("TextSelectionChanged"), Strings{"TextSelectionChanged 21-22"});
    EXPECT_EQ(log.Matching("TextCaretMoved"),
              Strings{"TextCaretMoved " + std::to_string(AccessibleTree::TextOf(*e.editor).caret)});
}

TEST(AccessibleEditor, ATypedScriptIsReadLineByLineWhateverItsLineEnds) {
    Editor e;
    e->SetText("");
    AccessibleTree::EventLog log;
    for (char c : std::string("SELECT 1;"))
        ASSERT_TRUE(SimulatedInput::Key(*e.editor, std::string(1, c)));
    log.Take();
    ASSERT_TRUE(SimulatedInput::Key(*e.editor, std::string(1, Keys::Return)));
    // The line break reads as one, and the caret moves to the second line.
    EXPECT_EQ(log.Matching("TextInserted"), Strings{"TextInserted 9 \n"});
    EXPECT_EQ(log.Matching("TextCaretMoved"), Strings{"TextCaretMoved 10"});
    for (char c : std::string("SELECT 2;"))
        ASSERT_TRUE(SimulatedInput::Key(*e.editor, std::string(1, c)));
    EXPECT_EQ(AccessibleTree::TextOf(*e.editor).text, "SELECT 1;\nSELECT 2;");

    // A caret moved by a key on the second line is announced there, and a
    // selection made there too.
    e->changeSelection(11, 0, false);
    log.Take();
    ASSERT_TRUE(SimulatedInput::Key(*e.editor, std::string(1, Keys::Right)));
    EXPECT_EQ(log.Matching("TextCaretMoved"), Strings{"TextCaretMoved 12"});
    EXPECT_EQ(AccessibleTree::TextOf(*e.editor).caretLine, "SELECT 2;");
    log.Take();
    ASSERT_TRUE(SimulatedInput::Key(*e.editor, std::string(1, Keys::Right), true));
    EXPECT_EQ(log.Matching("TextSelectionChanged"), Strings{"TextSelectionChanged 12-13"});
    EXPECT_EQ(AccessibleTree::TextOf(*e.editor).caretLine, "SELECT 2;");

    // The typed script, and the same lines stored with CR LF and with CR.
    for (const char* stored : {"", "SELECT 1;\r\nSELECT 2;", "SELECT 1;\rSELECT 2;"}) {
        SCOPED_TRACE(stored);
        if (*stored)
            e->SetText(stored);
        const int second = AccessibleTree::TextOf(*e.editor).characters - 9;
        struct Case {
            int offset;
            const char* line;
        };
        for (const Case& c : {Case{0, "SELECT 1;"}, Case{9, "SELECT 1;"}, Case{second, "SELECT 2;"},
                              Case{second + 9, "SELECT 2;"}}) {
            AccessibleTree::Select(*e.editor, c.offset, c.offset);
            EXPECT_EQ(AccessibleTree::TextOf(*e.editor).caretLine, c.line) << c.offset;
        }
    }
}

} // namespace
