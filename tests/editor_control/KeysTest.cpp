// Keyboard editing through the real key dispatch: typing, deletion, caret
// moves, undo groups, indentation, the clipboard and the menus.
#include "KeysFixture.h"

#include "editor/text/UndoManager.h"
#include "platform/gui/Clipboard.h"

TEST(EditorKeys, TypingDeletingAndUndoGroupsFollowTheClock) {
    KeyEditor e;
    e.Type("abc");
    e.Key(Keys::Backspace);
    e.Key(Keys::Backspace);
    e.Type("d");
    EXPECT_EQ(e->Text(), "ad");
    e->Undo(); // "d"
    EXPECT_EQ(e->Text(), "a");
    e->Undo(); // the two deletions
    EXPECT_EQ(e->Text(), "abc");
    e->Undo(); // the typing
    EXPECT_EQ(e->Text(), "");

    // An arrow key closes a group, End does not; 180 ticks close one too.
    e.Type("ab");
    e.Key(Keys::Left);
    e.Type("x");
    e.Key(Keys::End);
    e.Type("y");
    e.ticks += 181;
    e.Type("z");
    EXPECT_EQ(e->Text(), "axbyz");
    e->Undo();
    EXPECT_EQ(e->Text(), "axby");
    e->Undo();
    EXPECT_EQ(e->Text(), "ab");
    e->Redo();
    e->Redo();
    EXPECT_EQ(e->Text(), "axbyz");
}

TEST(EditorKeys, TheOwnerSeesEveryKeyFirstAndControlKeysAreRefused) {
    KeyEditor e("abc");
    std::vector<std::string> seen;
    e->KeyDown = [&](const std::string& key) {
        seen.push_back(key);
        return key == "\r" && Keyboard::ControlKey(); // the owner's Ctrl+Return
    };
    EXPECT_TRUE(e.Key(Keys::Return, false, true));
    EXPECT_EQ(e->Text(), "abc");
    EXPECT_FALSE(e->HandleKeyDown(std::string(1, Keys::Escape)));
    EXPECT_FALSE(e->HandleKeyDown(""));
    EXPECT_EQ(e->IgnoreRepaintCount(), 0);
    // A Ctrl shortcut that no menu item has types nothing.
    e.Key("s", false, true);
    EXPECT_EQ(e->Text(), "abc");
    EXPECT_EQ(seen.size(), 2u);
}

TEST(EditorKeys, BackspaceAndDeleteTakeACrLfWhole) {
    KeyEditor e("ab\r\ncd");
    e->changeSelection(4, 0, false);
    e.Key(Keys::Backspace);
    EXPECT_EQ(e->Text(), "abcd");
    EXPECT_EQ(e->CaretPos(), 2);
    EXPECT_EQ(e->LineCount(), 1);
    e->Undo();
    EXPECT_EQ(e->Text(), "ab\r\ncd");
    e->changeSelection(2, 0, false);
    e.Key(Keys::Delete);
    EXPECT_EQ(e->Text(), "abcd");
    // At the ends nothing happens.
    e->changeSelection(4, 0, false);
    e.Key(Keys::Delete);
    e->changeSelection(0, 0, false);
    e.Key(Keys::Backspace);
    EXPECT_EQ(e->Text(), "abcd");
    // Alt deletes words.
    KeyEditor w("one two three");
    w->changeSelection(7, 0, false);
    w.Key(Keys::Backspace, false, false, true);
    EXPECT_EQ(w->Text(), "one  three");
    w.Key(Keys::Delete, false, false, true); // up to the end of the next word
    EXPECT_EQ(w->Text(), "one ");
}

TEST(EditorKeys, HorizontalMovesWithAndWithoutShift) {
    const struct {
        const char* text;
        int64_t start, length, caret;
        char key;
        bool shift, ctrl, alt;
        int64_t wantStart, wantLength, wantCaret;
    } cases[] = {
        {"abc def", 0, 0, 0, Keys::Right, false, false, true, 3, 0, 3},
        {"abc def", 3, 0, 3, Keys::Right, false, false, true, 7, 0, 7},
        {"abc def", 7, 0, 7, Keys::Left, false, false, true, 4, 0, 4},
        {"abc def", 4, 0, 4, Keys::Left, false, false, true, 0, 0, 0},
        {"abc def", 0, 0, 0, Keys::Left, false, false, false, 0, 0, 0},
        {"abc def", 7, 0, 7, Keys::Right, false, false, false, 7, 0, 7},
        {"ab\r\ncd", 2, 0, 2, Keys::Right, false, false, false, 4, 0, 4},
        {"ab\r\ncd", 4, 0, 4, Keys::Left, false, false, false, 2, 0, 2},
        {"ab\r\ncd", 5, 0, 5, Keys::Home, false, false, false, 4, 0, 4},
        {"ab\r\ncd", 0, 0, 0, Keys::End, false, false, false, 2, 0, 2},
        {"ab\r\ncd", 0, 0, 0, Keys::Right, false, true, false, 2, 0, 2},
        {"ab\r\ncd", 1, 0, 1, Keys::End, false, true, false, 6, 0, 6},
        {"ab\r\ncd", 5, 0, 5, Keys::Home, false, true, false, 0, 0, 0},
        {"0123456789", 2, 3, 2, Keys::Left, false, false, false, 2, 0, 2},
        {"0123456789", 2, 3, 2, Keys::Right, false, false, false, 5, 0, 5},
        {"0123456789", 2, 3, 2, Keys::Left, true, false, false, 2, 2, 2},
        {"0123456789", 2, 3, 5, Keys::Right, true, false, false, 3, 2, 5},
        {"0123456789", 5, 0, 5, Keys::End, true, false, false, 5, 5, 5},
        {"0123456789", 5, 0, 5, Keys::Home, true, false, false, 0, 5, 5},
    };
    for (const auto& c : cases) {
        KeyEditor e(c.text);
        e->changeSelection(c.caret, 0, false);
        if (c.length > 0)
            e->changeSelection(c.start, c.length, false);
        e.Key(c.key, c.shift, c.ctrl, c.alt);
        EXPECT_EQ(e.Sel(), (std::vector<int64_t>{c.wantStart, c.wantLength, c.wantCaret}))
            << c.text << " key " << int(c.key) << " from " << c.start << "," << c.length;
    }
    // Three Shift+Right from 2 select 2 to 5 with the anchor at 2.
    KeyEditor e("0123456789");
    e->changeSelection(2, 0, false);
    for (int i = 0; i < 3; ++i)
        e.Key(Keys::Right, true);
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{2, 3, 2}));
    e.Key(Keys::Left, true);
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{2, 2, 2}));
}

TEST(EditorKeys, VerticalMovesReachTheEndsOfTheText) {
    KeyEditor e("one\ntwo\nthree");
    e->changeSelection(0, 0, false);
    e.Key(Keys::Down);
    EXPECT_EQ(e->CaretLine(), 1);
    e.Key(Keys::Down, true); // Shift: from the anchor to line 2
    EXPECT_EQ(e->SelStart(), 4);
    EXPECT_EQ(e->CaretPos(), 4);
    EXPECT_EQ(e->LineNumAtCharPos(e->SelStart() + e->SelLength()), 2);
    e.Key(Keys::Down); // drops the selection at its end
    e.Key(Keys::Down); // the last line: to the text's end
    EXPECT_EQ(e->CaretPos(), e->TextLength());
    e.Key(Keys::Up);
    e.Key(Keys::Up);
    e.Key(Keys::Up);
    EXPECT_EQ(e->CaretPos(), 0);
    e.Key(Keys::PageDown); // a page of this short text is two lines
    EXPECT_EQ(e->CaretLine(), 2);
    e.Key(Keys::PageDown);
    EXPECT_EQ(e->CaretPos(), e->TextLength());
    e.Key(Keys::Home, false, true);
    EXPECT_EQ(e->CaretPos(), 0);
    e.Key(Keys::End, false, true);
    EXPECT_EQ(e->CaretPos(), e->TextLength());
}

TEST(EditorKeys, CtrlHomeAndEndReachTheEndsFromAnyLineAndOverASelection) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "line " + std::to_string(i) + "\n";
    KeyEditor e(text);
    e->changeSelection(int64_t(text.size() / 2), 0, false);
    e.Key(Keys::End, false, true);
    EXPECT_EQ(e->CaretPos(), e->TextLength());
    // The view scrolled away from the top: the caret's line is out of it.
    e.Key(Keys::Home, false, true);
    EXPECT_EQ(e->CaretPos(), 0);

    // With a selection Ctrl+End and Ctrl+Home (Ctrl+Down and Ctrl+Up too)
    // drop it and go on to the end or the start of the text; with Shift
    // they select from the anchor to there.
    const int64_t middle = e->CharPosAtLineNum(150);
    const struct {
        char key;
        bool shift;
        std::vector<int64_t> want; // start, length, caret
    } cases[] = {
        {Keys::End, false, {e->TextLength(), 0, e->TextLength()}},
        {Keys::Down, false, {e->TextLength(), 0, e->TextLength()}},
        {Keys::Home, false, {0, 0, 0}},
        {Keys::Up, false, {0, 0, 0}},
        {Keys::End, true, {middle, e->TextLength() - middle, middle}},
        {Keys::Home, true, {0, middle, middle}},
    };
    for (const auto& c : cases) {
        e->changeSelection(middle, 0, false);
        e->changeSelection(middle, 12, false); // across a line end
        e.Key(c.key, c.shift, true);
        EXPECT_EQ(e.Sel(), c.want) << "key " << int(c.key) << " shift " << c.shift;
    }
}

TEST(EditorKeys, ReturnIndentsAndABlockEndIsReindentedInPlace) {
    KeyEditor e;
    e->SetSyntaxDefinition(LoadSqlDefinition());
    e.Type("BEGIN\nSELECT 1;\nEND");
    // Whatever the document's delimiter, the body is one tab in and the END
    // is back at the block's level, not piled up over its keys.
    const std::string delimiter = e->LineDelimiter();
    EXPECT_EQ(e->Text(), "BEGIN" + delimiter + "\tSELECT 1;" + delimiter + "END");
    e.Type(" x");
    EXPECT_EQ(e->GetLine(2), "END x");
    // Enter (code 3) is a line break as well.
    e.Key(Keys::Enter);
    EXPECT_EQ(e->LineCount(), 4);
}

TEST(EditorKeys, TabAndShiftTabIndentTheSelectedLines) {
    KeyEditor e("a\nb\nc\nd\ne");
    e->changeSelection(2, 3, false); // "b\nc": lines 1 and 2
    e.Key(Keys::Tab);
    EXPECT_EQ(e->Text(), "a\n\tb\n\tc\nd\ne");
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{3, 4, 3})); // still from the "b"
    e.Key(Keys::Tab, true);
    EXPECT_EQ(e->Text(), "a\nb\nc\nd\ne");
    // One undo step takes an indentation back.
    // A selection that ends at a line's start takes that line too.
    e->changeSelection(2, 4, false);
    e.Key(Keys::Tab);
    EXPECT_EQ(e->Text(), "a\n\tb\n\tc\n\td\ne");
    e->Undo();
    EXPECT_EQ(e->Text(), "a\nb\nc\nd\ne");
    // Without a selection Tab types a tab.
    e->changeSelection(0, 0, false);
    e.Key(Keys::Tab);
    EXPECT_EQ(e->Text(), "\ta\nb\nc\nd\ne");

    // Lines indented with spaces go in and out by TabWidth spaces.
    e->SetText("a\n    b\n      c\nd");
    e->changeSelection(2, 14, false); // lines 1 to 3
    e.Key(Keys::Tab);
    EXPECT_EQ(e->Text(), "a\n        b\n          c\n    d");
    e.Key(Keys::Tab, true);
    e.Key(Keys::Tab, true);
    e.Key(Keys::Tab, true);
    EXPECT_EQ(e->Text(), "a\nb\nc\nd");
}

// With TabInsertsSpaces a Tab types spaces to the next tab stop, the
// columns counted with the tabs already in the line; a selection still
// indents its lines.
TEST(EditorKeys, TabTypesSpacesToTheNextTabStopWhenAsked) {
    KeyEditor e("");
    e->SetTabWidth(4);
    e->Options().TabInsertsSpaces = true;
    const struct {
        const char* text;
        int64_t caret;
        const char* after;
    } cases[] = {
        {"", 0, "    "},
        {"ab", 2, "ab  "},
        {"abcd", 4, "abcd    "},
        {"\tx", 2, "\tx   "},
        {"a\tb", 3, "a\tb   "},
        {"x\nab", 4, "x\nab  "},
        {"\xC3\xA9", 1, "\xC3\xA9   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        e->SetText(c.text);
        e->changeSelection(c.caret, 0, false);
        e.Key(Keys::Tab);
        EXPECT_EQ(e->Text(), c.after);
    }
    e->SetText("a\nb");
    e->changeSelection(0, 3, false);
    e.Key(Keys::Tab);
    EXPECT_EQ(e->Text(), "\ta\n\tb") << "the selected lines are indented as before";
    e->Options().TabInsertsSpaces = false;
    e->SetText("ab");
    e->changeSelection(2, 0, false);
    e.Key(Keys::Tab);
    EXPECT_EQ(e->Text(), "ab\t");
}

TEST(EditorKeys, ClipboardRoundTripsThroughTheMenuShortcuts) {
    KeyEditor e("a\rb\x01");
    e.Shortcut("Ctrl+A");
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{0, 4, 0}));
    e.Shortcut("Ctrl+C");
    EXPECT_EQ(Clipboard::Text(), std::string("a\nb\0", 4)); // the system's LF, NUL back
    e.Shortcut("Ctrl+X");
    EXPECT_EQ(Clipboard::Text(), std::string("a\rb\0", 4)); // Cut keeps the CR
    EXPECT_EQ(e->Text(), "");
    e.Shortcut("Ctrl+V");
    EXPECT_EQ(e->Text(), "a\rb\x01");
    e->Undo();
    EXPECT_EQ(e->Text(), "");
    // Pasting into a selection replaces it as one step.
    e->SetText("xyz");
    e->changeSelection(1, 1, false);
    Clipboard::SetText("1\n2");
    e.Shortcut("Ctrl+V");
    EXPECT_EQ(e->Text(), "x1\r2z"); // the document's delimiter (CR for one line)
    e->Undo();
    EXPECT_EQ(e->Text(), "xyz");
}

TEST(EditorKeys, TheEditMenuFollowsTheSelectionAndTheContextMenuCopiesIt) {
    KeyEditor e("");
    auto find = [&](const char* name) { return e.bar->FindItem(name); };
    Clipboard::SetText("");
    e->Event_EnableMenuItems();
    EXPECT_FALSE(find("EditCopy")->Enabled);
    EXPECT_FALSE(find("EditCut")->Enabled);
    EXPECT_FALSE(find("EditPaste")->Enabled);
    e->SetText("text");
    e->changeSelection(0, 2, false);
    Clipboard::SetText("p");
    e->Event_EnableMenuItems();
    EXPECT_TRUE(find("EditCopy")->Enabled);
    EXPECT_TRUE(find("EditClear")->Enabled);
    EXPECT_TRUE(find("EditSelectAll")->Enabled);
    EXPECT_TRUE(find("EditPaste")->Enabled);

    // A right click: the owner's two items, a separator, the editor's four,
    // a separator and Select All; choosing Delete runs the editor's handler.
    e->ConstructContextualMenu = [](const MenuItemPtr& base, int, int) {
        base->Append(MenuItem::Create("One"));
        base->Append(MenuItem::Create("Two"));
        return false;
    };
    std::vector<std::string> shown;
    MenuItem::SetPopUpChooserForTesting([&](MenuItem& menu, int, int) {
        for (size_t i = 0; i < menu.Count(); ++i)
            shown.push_back(menu.Item(i)->Text);
        return menu.Item(6); // "&Delete"
    });
    SimulatedInput::MouseDown(*e.editor, 50, 10, true);
    SimulatedInput::MouseUp(*e.editor, 50, 10);
    MenuItem::SetPopUpChooserForTesting(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"One", "Two", "-", "Cu&t", "&Copy", "&Paste",
                                               "&Delete", "-", "Select &All"}));
    EXPECT_EQ(e->Text(), "xt");
}

TEST(EditorKeys, AutoClosedBracketsLeaveTheCaretBetween) {
    KeyEditor e;
    e->Options().AutoCloseBrackets = true;
    e.Type("(");
    EXPECT_EQ(e->Text(), "()");
    EXPECT_EQ(e->CaretPos(), 1);
    e->changeSelection(0, 2, false);
    e.Type("[");
    EXPECT_EQ(e->Text(), "[");
}

TEST(EditorKeys, VerticalMovesKeepTheDesiredColumnAndSkipFoldedLines) {
    KeyEditor e("abcdefgh\nab\nabcdefgh");
    e->changeSelection(6, 0, false);
    e.Key(Keys::Right); // a horizontal move sets the column: 7
    e.Key(Keys::Down);
    EXPECT_EQ(e->CaretPos(), 11); // the short line's end
    e.Key(Keys::Down);
    EXPECT_EQ(e->CaretPos(), 19); // back at column 7
    e.Key(Keys::Up, true);        // Shift: from the anchor up
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{11, 8, 19}));

    // A folded block: Down from its start line lands below it.
    KeyEditor f("BEGIN\nx\ny\nEND\nz");
    f->SetSyntaxDefinition(LoadSqlDefinition());
    f->ReindentText();
    f->SetEnableLineFoldings(true);
    f->ToggleLineFold(0);
    ASSERT_FALSE(f->lines()->getLine(1)->visible);
    f->changeSelection(0, 0, false);
    f.Key(Keys::Down);
    EXPECT_TRUE(f->lines()->getLine(f->CaretLine())->visible);
    EXPECT_GT(f->CaretLine(), 2);
    f.Key(Keys::Up);
    EXPECT_EQ(f->CaretLine(), 0);
}

TEST(EditorKeys, NoSelectionEndsBetweenTheTwoCharactersOfACrLf) {
    // Shift+Right at a line end takes the CR LF whole, so Backspace and
    // Delete remove both characters.
    for (char key : {Keys::Backspace, Keys::Delete}) {
        KeyEditor e("ab\r\ncd");
        e->changeSelection(2, 0, false);
        e.Key(Keys::Right, true);
        EXPECT_EQ(e.Sel(), (std::vector<int64_t>{2, 2, 2}));
        e.Key(key);
        EXPECT_EQ(e->Text(), "abcd") << int(key);
        // Shift+Left gives the pair back whole.
        e->SetText("ab\r\ncd");
        e->changeSelection(2, 0, false);
        e.Key(Keys::Right, true);
        e.Key(Keys::Left, true);
        EXPECT_EQ(e.Sel(), (std::vector<int64_t>{2, 0, 2}));
    }
    // Shift+Left at a line start: the anchor stays and the next step goes on.
    KeyEditor e("ab\r\ncd");
    e->changeSelection(4, 0, false);
    e.Key(Keys::Left, true);
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{2, 2, 4}));
    e.Key(Keys::Left, true);
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{1, 3, 4}));
    e.Key(Keys::Right, true);
    e.Key(Keys::Right, true);
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{4, 0, 4}));
    e.Key(Keys::Left, true);
    e.Key(Keys::Backspace);
    EXPECT_EQ(e->Text(), "abcd");
}

TEST(EditorKeys, LoadedLinesKeepTheirIndentationUnderTheBlockRules) {
    KeyEditor e;
    e->SetSyntaxDefinition(LoadSqlDefinition());
    e->SetText("BEGIN\n\tBEGIN\n\t\tSELECT 1;\n\tEND;\nEND;");
    // Typing on the loaded inner END; keeps it at its block's level.
    e->changeSelection(30, 0, false); // after "\tEND;"
    e.Type(" x");
    EXPECT_EQ(e->GetLine(3), "\tEND; x\n");
    EXPECT_EQ(e->GetLine(4), "END;");
    // Return after a loaded indented BEGIN goes one level in from it.
    e->SetText("SELECT 0;\n\tBEGIN");
    e->changeSelection(e->TextLength(), 0, false);
    e.Type("\nx");
    EXPECT_EQ(e->GetLine(2), "\t\tx");
    // The same after the text came back by undo and redo.
    e->SelectAll();
    Clipboard::SetText("BEGIN\n    BEGIN\n        SELECT 1;\n    END;\nEND;");
    e.Shortcut("Ctrl+V");
    e->Undo();
    e->Redo();
    const int64_t innerEnd = e->CharPosAtLineNum(3) + 8; // after "    END;"
    e->changeSelection(innerEnd, 0, false);
    e.Type(" y");
    EXPECT_EQ(e->GetLine(3), "    END; y\n") << "a line indented with spaces keeps them";
}

TEST(EditorKeys, IndentationIsMeasuredInTheTabWidthAndKeepsTheLinesKind) {
    // The caret at the end of the text, then the keys typed; the line
    // expected afterwards (the last line unless given).
    const struct {
        const char* text;
        const char* typed;
        const char* expected;
        int line;
    } cases[] = {
        // Four spaces are a level: a block end typed on stays where it is.
        {"    BEGIN\n        SELECT 1;\n    END;", "X", "    END;X", 2},
        {"    BEGIN\n        SELECT 1;\n    END", ";", "    END;", 2},
        // One level in from a space-indented block start, in spaces.
        {"    BEGIN", "\nx", "        x", 1},
        {"SELECT 1;\n  \tBEGIN", "\nx", "\t\tx", 2}, // a tab in it: tabs
        // A line with no indentation of its own follows the lines above.
        {"    SELECT 0;\n\nBEGIN", "\nx", "    x", 3},
        {"\tSELECT 0;\nBEGIN", "\nx", "\tx", 2},
        // The block end goes back to its start's level, in its own kind.
        {"BEGIN\n    SELECT 1;\n        END", ";", "END;", 2},
    };
    for (const auto& c : cases) {
        KeyEditor e;
        e->SetSyntaxDefinition(LoadSqlDefinition());
        e->SetText(c.text);
        e->changeSelection(e->TextLength(), 0, false);
        e.Type(c.typed);
        std::string line = e->GetLine(c.line);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        EXPECT_EQ(line, c.expected) << c.text << " + " << c.typed;
    }
}

TEST(EditorKeys, AnAltChordThatNoMenuTakesTypesNothing) {
    KeyEditor e("abc");
    e->changeSelection(3, 0, false);
    for (const char* key : {"h", "H", "1", "\xC3\xA9"}) {
        e.Key(key, key[0] == 'H', false, true);
        EXPECT_EQ(e->Text(), "abc") << key;
    }
    EXPECT_EQ(e->CaretPos(), 3);
    // Alt with a caret key still moves (by words), and the letter without
    // Alt is typed.
    e.Key(Keys::Left, false, false, true);
    EXPECT_EQ(e->CaretPos(), 0);
    e.Key("h");
    EXPECT_EQ(e->Text(), "habc");
}

TEST(EditorKeys, UndoAndRedoByTheirKeysAndTheEditMenu) {
    KeyEditor e;
    MenuItemPtr undo = e.bar->FindItem("EditUndo");
    auto undoEnabled = [&] {
        MenuBar::EnableMenuItems(*e.bar, e.window.get());
        return undo->Enabled;
    };
    EXPECT_FALSE(undoEnabled());
    e.Type("SELECT 1;");
    EXPECT_TRUE(undoEnabled());
    e.Shortcut("Ctrl+Z");
    EXPECT_EQ(e->Text(), "");
    EXPECT_FALSE(undoEnabled()) << "nothing left to undo";
    e.Shortcut("Ctrl+Shift+Z");
    EXPECT_EQ(e->Text(), "SELECT 1;");
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*e.window, "EditMenu", "EditUndo"));
    EXPECT_EQ(e->Text(), "");
    e.Shortcut("Ctrl+Y");
    EXPECT_EQ(e->Text(), "SELECT 1;");
    // A typing group ends at a history step: what is typed after a redo
    // is a step of its own.
    e.Type("x");
    e.Shortcut("Ctrl+Z");
    EXPECT_EQ(e->Text(), "SELECT 1;");
    // A read-only editor undoes nothing and offers no Undo.
    e.Type("ab");
    e->SetReadOnly(true);
    EXPECT_FALSE(undoEnabled());
    e.Shortcut("Ctrl+Z");
    EXPECT_EQ(e->Text(), "SELECT 1;ab");
}
