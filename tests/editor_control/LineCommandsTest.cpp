// The commands on the selected lines: line comments on and off, and one
// level of indentation more or less, each one undo step of its own.
#include "EditorFixture.h"

#include <algorithm>
#include <vector>

namespace {

struct LineCase {
    const char* name;
    std::string text;
    int64_t selStart, selLength;
    std::string after;
    // The selection afterwards (the caret alone for length 0): lines
    // selected whole hold the last one's line end.
    int64_t afterStart, afterLength;
};

void Select(CodeEditField& e, int64_t start, int64_t length) {
    e.SetSelStart(start);
    e.SetSelLength(length);
}

// The case's text typed as one group, so that the command's step must stand
// apart from the typing before it.
void SetUpCase(OpenEditor& e, const LineCase& c) {
    e->SetText("");
    e->Document()->CurrentEventID = 7;
    e->Insert(0, c.text);
    Select(*e.editor, c.selStart, c.selLength);
}

// The text with the editor's line ends (CR, as typing makes them) as LF.
std::string Lf(std::string text) {
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

void ExpectCase(OpenEditor& e, const LineCase& c) {
    EXPECT_EQ(Lf(e->Text()), c.after) << c.name;
    EXPECT_EQ(e->SelStart(), c.afterStart) << c.name;
    EXPECT_EQ(e->SelLength(), c.afterLength) << c.name;
    // One step back gives the text as typed; one more, nothing.
    if (c.after != c.text) {
        e->Undo();
        EXPECT_EQ(Lf(e->Text()), c.text) << c.name << ": one step back";
    }
    e->Undo();
    EXPECT_EQ(e->Text(), "") << c.name << ": the typing is a step of its own";
}

} // namespace

TEST(EditorLineCommands, CommentsGoOnAndOffLineByLine) {
    const std::vector<LineCase> cases = {
        {"the caret keeps its place in its line", "SELECT a\nFROM t", 2, 0, "-- SELECT a\nFROM t",
         5, 0},
        {"the caret keeps its place when the marks come off", "a\n  -- bc", 8, 0, "a\n  bc", 5, 0},
        {"a caret inside the marks goes to where they stood", "  --x", 3, 0, "  x", 2, 0},
        {"a line of blanks changes nothing", "a\n  \nb", 3, 0, "a\n  \nb", 3, 0},
        {"the caret at the end of the text", "a\nb", 3, 0, "a\n-- b", 6, 0},
        {"the caret on the empty last line", "a\n", 2, 0, "a\n", 2, 0},
        {"a selection ending at a line's start leaves that line", "a\n  b\nc", 0, 6,
         "-- a\n--   b\nc", 0, 12},
        {"blank lines inside the selection stay blank", "a\n\nb", 0, 4, "-- a\n\n-- b", 0, 10},
        {"mixed lines are all commented", "-- a\nb", 0, 6, "-- -- a\n-- b", 0, 12},
        {"comments come off, with or without their space", "-- a\n  --b", 0, 10, "a\n  b", 0, 5},
        {"tabs before the text stay", "\tx\n\t-- y", 0, 3, "-- \tx\n\t-- y", 0, 6},
        {"tabs before a comment stay when it comes off", "\t-- x\n\t--y", 0, 10, "\tx\n\ty", 0, 5},
    };
    for (const LineCase& c : cases) {
        OpenEditor e;
        SetUpCase(e, c);
        e->ToggleLineComments("--");
        ExpectCase(e, c);
    }
}

TEST(EditorLineCommands, IndentAndOutdentKeepTheLinesKind) {
    const std::vector<LineCase> cases = {
        {"tab-indented lines get a tab", "\ta\n\tb", 0, 5, "\t\ta\n\t\tb", 0, 7},
        {"space-indented lines get a level of spaces", "    a\n    b", 0, 11,
         "        a\n        b", 0, 19},
        {"the caret keeps its place in its line", "x\nab", 3, 0, "x\n\tab", 4, 0},
        {"a selection ending at a line's start leaves that line", "a\nb", 0, 2, "\ta\nb", 0, 3},
    };
    for (const LineCase& c : cases) {
        OpenEditor e;
        e->SetTabWidth(4);
        SetUpCase(e, c);
        e->ShiftSelectedLines(true);
        ExpectCase(e, c);
    }
    const std::vector<LineCase> outdents = {
        {"one tab comes off", "\t\ta\n\tb", 0, 6, "\ta\nb", 0, 4},
        {"up to a level of spaces comes off", "      a\n  b", 0, 11, "  a\nb", 0, 5},
        {"the caret after a tab that comes off keeps its place", "\tab", 1, 0, "ab", 0, 0},
        {"the caret before a tab that comes off stays at the line's start", "\tab", 0, 0, "ab", 0,
         0},
        {"a line without indentation stays", "ab", 1, 0, "ab", 1, 0},
    };
    for (const LineCase& c : outdents) {
        OpenEditor e;
        e->SetTabWidth(4);
        SetUpCase(e, c);
        e->ShiftSelectedLines(false);
        ExpectCase(e, c);
    }
}

TEST(EditorLineCommands, AReadOnlyEditorChangesNothing) {
    OpenEditor e;
    e->SetText("a\n\tb");
    e->SetReadOnly(true);
    Select(*e.editor, 0, 4);
    e->ToggleLineComments("--");
    e->ShiftSelectedLines(true);
    e->ShiftSelectedLines(false);
    EXPECT_EQ(e->Text(), "a\n\tb");
    EXPECT_FALSE(e->CanUndo());
}
