// Find, placeholders, the character scans and re-indentation; and a
// randomized run of keys against a plain model of the text.
#include "KeysFixture.h"

#include "editor/text/UndoManager.h"
#include "platform/gui/Clipboard.h"

#include <random>

TEST(EditorFind, FindsLiterallyForwardAndWrapsOnce) {
    KeyEditor e("abc a.c (x) \xC3\xA9select SELECT");
    EXPECT_EQ(e->Find("", false, true, false, 0), -1);
    // Read as a pattern, "a.c" would already match "abc" at 0; the answer 4 proves the dot is
    // literal.
    EXPECT_EQ(e->Find("a.c", false, false, false, 0), 4);
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{4, 3, 4}));
    EXPECT_EQ(e->Find("(x)", false, false, false, -1), 8);
    // Offsets count characters, not the bytes of the \u00e9.
    EXPECT_EQ(e->Find("select", false, false, false, -1), 13);
    // A start of -1 goes on from the selection, here the match at 13. With the second argument
    // true, case is ignored and the upper-case word at 20 matches.
    EXPECT_EQ(e->Find("select", true, false, false, -1), 20);
    EXPECT_EQ(e->Find("SELECT", false, false, false, 0), 20);
    EXPECT_EQ(e->Find("Select", false, false, false, 0), -1);
    EXPECT_EQ(e->BeepCount(), 0);
    // Past the last match: one beep, then from the top.
    EXPECT_EQ(e->Find("abc", false, false, false, -1), -1);
    EXPECT_EQ(e->Find("abc", false, true, false, -1), 0);
    EXPECT_EQ(e->BeepCount(), 1);
    // The start, 500, lies beyond the 26 characters. The search still wraps, beeps once and gives
    // up instead of circling.
    EXPECT_EQ(e->Find("zzz", false, true, false, 500), -1);
    EXPECT_EQ(e->BeepCount(), 2);
}

TEST(EditorPlaceholders, TheNextOneIsSelectedAndTheSearchWraps) {
    KeyEditor e("a <#one#> b\nplain\n<#two#> c");
    // Placeholder offsets count from the start of their line. The label inside skips the
    // two-character marks at both ends: for offset 2 and length 7 it starts at 4 and is 3 long.
    auto add = [&](int64_t line, int64_t offset, int64_t length) {
        e->lines()->getLine(line)->placeholders.push_back(std::make_shared<TextPlaceholder>(
            offset, length, offset + 2, length - 4, Color(), Color(), false, false, false));
    };
    add(0, 2, 7);
    add(2, 0, 7);
    e->SelectNextPlaceholder();
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{2, 7, 2}));
    e->SelectNextPlaceholder(); // the one at the first character of line 2
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{18, 7, 18}));
    e->SelectNextPlaceholder();
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{2, 7, 2}));
}

TEST(EditorScans, ClassesAndScansStopWhereTheyShould) {
    KeyEditor e("ab cd");
    EXPECT_EQ(e->nextNonAlpha(0), 2);
    EXPECT_EQ(e->nextAlpha(2), 3);
    // Backward scans answer the position just after the character that stopped them, so 3 is the
    // start of "cd", not the space at 2. With nothing to stop them they answer 0.
    EXPECT_EQ(e->previousNonAlpha(5), 3);
    EXPECT_EQ(e->previousNonAlpha(2), 0);
    EXPECT_EQ(e->nextNonAlpha(3), 5);
    // Position 4 is itself a letter but is not the answer; with no letter after it the scan ends
    // at the text length, 5.
    EXPECT_EQ(e->nextAlpha(4), 5);
    EXPECT_EQ(e->previousAlpha(1), 0);
    EXPECT_FALSE(e->IsAlpha(""));
    // The pattern may match anywhere in the string: the leading "-" does not prevent a match.
    EXPECT_TRUE(e->matchesRegex("\\w", "-a"));
    e->SetText("a    b");
    // The second argument is a limit the scan stops at, even on white space; -1 lets it run on to
    // the "b" at 5.
    EXPECT_EQ(e->nextNonWhitespace(0, 4), 4);
    EXPECT_EQ(e->nextNonWhitespace(0, -1), 5);
    e->SetText("ab\ncd\r\nef");
    EXPECT_EQ(e->previousLineDelimiter(5), 3);
    // From 3, the start of "cd", the break directly before is passed over, so the answer is the
    // start of the line above.
    EXPECT_EQ(e->previousLineDelimiter(3), 0);
    EXPECT_EQ(CodeEditField::Reverse("abc"), "cba");
    // Reversal goes by character: the two bytes of the accented letter keep their order, or the
    // result would be invalid UTF-8.
    EXPECT_EQ(CodeEditField::Reverse("\xC3\xA9x"), "x\xC3\xA9");
    EXPECT_EQ(CodeEditField::LTrimLines("  a\n\tb\rc"), "a\r\nb\r\nc");
}

TEST(EditorIndent, ReindentTextWritesTheBlockLevelsAsTabs) {
    KeyEditor e("BEGIN\n  SELECT (\n1,\n   2\n)\n      END\nx");
    e->SetSyntaxDefinition(LoadSqlDefinition());
    EXPECT_EQ(e->indentStr(0), "");
    EXPECT_EQ(e->indentStr(3), "\t\t\t");
    // Indents are capped at 256 tabs, however deep the level.
    EXPECT_EQ(e->indentStr(300).size(), 256u);
    e->ReindentText();
    // Closing lines go back to the level of their opener: ")" to 1 like SELECT, END to 0 like
    // BEGIN. Lines gain or lose white space as needed: "1," gets two tabs, END loses six spaces.
    EXPECT_EQ(e->Text(), "BEGIN\n\tSELECT (\n\t\t1,\n\t\t2\n\t)\nEND\nx");
    // One undo step takes the whole pass back.
    e->Undo();
    EXPECT_EQ(e->Text(), "BEGIN\n  SELECT (\n1,\n   2\n)\n      END\nx");
    // Without a definition every indent is 0 and the text stays.
    e->SetSyntaxDefinition(nullptr);
    e->ReindentText();
    EXPECT_EQ(e->Text(), "BEGIN\n  SELECT (\n1,\n   2\n)\n      END\nx");
}

namespace {
// Keys against a plain model of the text and the caret.
struct Model {
    // UTF-32, so that one index is one character, the unit the caret counts in.
    std::u32string text;
    int64_t caret = 0;
};
} // namespace

TEST(EditorKeysRandom, RandomKeysKeepTextLinesAndSelectionConsistent) {
    // A fixed seed and plain modulo on the generator's output give the same keys on every run, so
    // a failing step can be reproduced.
    std::mt19937 rng(20261216);
    const std::string original = "first line\nsecond\n\nlast";
    KeyEditor e(original);
    Model m{Text::Utf8ToUtf32(original), 0};
    const char* typed[] = {"a", "b", " ", "\xC3\xA9", "x"};
    // An ASSERT here leaves only the lambda and the loop goes on, so the first step reported is
    // the one to look at.
    auto check = [&](int step) {
        ASSERT_EQ(e->Text(), Text::Utf32ToUtf8(m.text)) << "step " << step;
        ASSERT_EQ(e->CaretPos(), m.caret) << "step " << step;
        ASSERT_EQ(e->SelLength(), 0);
        // The line table covers the text exactly, line after line.
        int64_t offset = 0;
        for (int64_t i = 0; i < e->LineCount(); ++i) {
            TextLinePtr line = e->lines()->getLine(i);
            // A line's length includes its break, so each line starts where the one before ended:
            // the original text has offsets 0, 11, 18 and 19, and 23 characters in all.
            ASSERT_EQ(line->Offset(), offset) << "step " << step << " line " << i;
            offset += line->Length();
        }
        ASSERT_EQ(offset, e->TextLength());
    };
    for (int step = 0; step < 400; ++step) {
        const int kind = int(rng() % 7);
        if (kind <= 1) {
            const std::string k = typed[rng() % 5];
            e.Key(k);
            m.text.insert(size_t(m.caret), Text::Utf8ToUtf32(k));
            m.caret += 1;
        } else if (kind == 2) {
            e.Key(Keys::Return);
            m.text.insert(size_t(m.caret), 1, U'\n');
            m.caret += 1;
        } else if (kind == 3) {
            e.Key(Keys::Backspace);
            // At the start of the text Backspace must change nothing, as must Delete at the end.
            if (m.caret > 0) {
                m.text.erase(size_t(m.caret - 1), 1);
                m.caret -= 1;
            }
        } else if (kind == 4) {
            e.Key(Keys::Delete);
            if (m.caret < int64_t(m.text.size()))
                m.text.erase(size_t(m.caret), 1);
        } else if (kind == 5) {
            const bool left = rng() % 2 == 0;
            e.Key(left ? Keys::Left : Keys::Right);
            m.caret = std::clamp<int64_t>(m.caret + (left ? -1 : 1), 0, int64_t(m.text.size()));
        } else {
            // The pasted text holds a line break, so each paste also splits a line in the line
            // table.
            Clipboard::SetText("p\nq");
            e.Shortcut("Ctrl+V");
            m.text.insert(size_t(m.caret), U"p\nq");
            m.caret += 3;
        }
        check(step);
    }
    // Undoing everything gives the original back, and redoing the end state.
    const std::string end = e->Text();
    // Typed keys may share an undo group, so the number of steps is not known; the loop runs until
    // none is left.
    while (e->CanUndo())
        e->Undo();
    EXPECT_EQ(e->Text(), original);
    while (e->CanRedo())
        e->Redo();
    EXPECT_EQ(e->Text(), end);
}

TEST(EditorIndent, AWhollyIndentedTextGuardsItsLeadingWhiteSpace) {
    KeyEditor e("a\n\t\tb");
    e->SetKeepEntireTextIndented(true);
    e->changeSelection(2, 0, false);
    // The caret stands before the first of two tabs; deleting one would leave the other as a
    // partial indent.
    e.Key(Keys::Delete); // more white space follows: refused
    EXPECT_EQ(e->Text(), "a\n\t\tb");
    EXPECT_EQ(e->BeepCount(), 1);
    EXPECT_FALSE(e->HandleKeyDown(std::string(1, Keys::Tab)));
    e->changeSelection(4, 0, false);
    // One Backspace removes the three characters from 1 to 3, which joins "b" to the first line
    // and leaves the caret at 1.
    e.Key(Keys::Backspace); // the tabs and the line break before them
    EXPECT_EQ(e->Text(), "ab");
    EXPECT_EQ(e->CaretPos(), 1);
}

TEST(EditorIndent, PastingUnderVisualIndentationDropsLeadingWhiteSpace) {
    KeyEditor e("");
    e->SetIndentVisually(true);
    Clipboard::SetText("\tone\n\t\ttwo");
    e->Paste();
    // The break pasted as "\n" is expected as the editor's own delimiter, so the comparison is
    // built from it.
    const std::string d = e->LineDelimiter();
    EXPECT_EQ(e->Text(), "one" + d + "two");
}

TEST(EditorFind, AMatchInAFoldedBlockUnfoldsIt) {
    KeyEditor e("BEGIN\nneedle\nEND\nz");
    e->SetSyntaxDefinition(LoadSqlDefinition());
    e->ReindentText();
    e->SetEnableLineFoldings(true);
    e->ToggleLineFold(0);
    // Makes sure the fold really hid the line; otherwise the visibility check after Find would
    // prove nothing.
    ASSERT_FALSE(e->lines()->getLine(1)->visible);
    const int64_t at = e->Find("needle", false, false, true, 0);
    EXPECT_EQ(at, e->CharPosAtLineNum(1) + 1); // after the tab of the indented line
    EXPECT_TRUE(e->lines()->getLine(1)->visible);
    EXPECT_EQ(e->SelLength(), 6);
}
