// The document: the edit path, undo groups and transactions, and the
// selection, with no window and no control.
#include "editor/text/TextDocument.h"

#include <gtest/gtest.h>

namespace {
TextDocumentPtr Document(const std::string& text) {
    TextDocumentPtr d = TextDocument::Create();
    d->SetText(text);
    return d;
}

// What the control does on its own after a removal: the caret moves back.
void Backspace(TextDocument& d, int64_t group) {
    d.CurrentEventID = group;
    d.Remove(d.selection.caret - 1, 1, true);
}

// A text and its line table agree on the lines.
void ExpectLinesMatch(TextDocument& d) {
    const std::string text = d.Text();
    int64_t ends = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++ends;
    }
    EXPECT_EQ(d.Lines()->Count(), ends + 1) << text;
    EXPECT_EQ(d.Lines()->TextLength(), d.Length());
}
} // namespace

TEST(TextDocument, ReplacesConvertLineEndsAndLeaveOneRecordEach) {
    TextDocumentPtr d = Document("one\rtwo"); // CR is the document's delimiter
    const EditChange change = d->Replace(3, 1, "a\r\nb\nc\x03");
    EXPECT_TRUE(change.applied);
    EXPECT_EQ(change.replaced, "\r");
    EXPECT_EQ(change.inserted, "a\rb\rc\r");
    EXPECT_EQ(d->Text(), "onea\rb\rc\rtwo");
    EXPECT_EQ(d->History()->UndoCount(), 1u);
    // Nothing kept: the caret follows the inserted text.
    EXPECT_EQ(d->selection.start, 9);
    EXPECT_EQ(d->selection.caret, 9);
    EXPECT_EQ(d->selection.caretLine, 3);
    ExpectLinesMatch(*d);
    // A raw replacement converts only a lone line break, and leaves no record.
    EXPECT_TRUE(d->ReplaceRaw(0, 0, "\x03"));
    EXPECT_TRUE(d->ReplaceRaw(0, 0, "x\n"));
    EXPECT_EQ(d->Text(), "x\n\ronea\rb\rc\rtwo");
    EXPECT_EQ(d->History()->UndoCount(), 1u);
    ExpectLinesMatch(*d);
}

TEST(TextDocument, ARangeOutsideTheTextChangesNothing) {
    TextDocumentPtr d = Document("hello");
    for (auto [offset, length] : {std::pair<int64_t, int64_t>{-1, 1}, {3, 5}, {6, 0}, {2, -1}}) {
        EXPECT_FALSE(d->Replace(offset, length, "X").applied);
        EXPECT_FALSE(d->ReplaceRaw(offset, length, "X"));
    }
    EXPECT_FALSE(d->Remove(-1, 2).applied);
    EXPECT_FALSE(d->Remove(5, 1).applied);
    EXPECT_FALSE(d->Remove(2, 0).applied);
    EXPECT_EQ(d->Text(), "hello");
    EXPECT_EQ(d->History()->UndoCount(), 0u);
    // A removal running past the end is cut there.
    const EditChange cut = d->Remove(3, 10);
    EXPECT_EQ(cut.replaced, "lo");
    EXPECT_EQ(d->Text(), "hel");
}

TEST(TextDocument, AKeptSelectionShiftsOverTheChange) {
    const struct {
        int64_t offset, length;
        const char* text;
        int64_t selStart, selLength, wantStart, wantLength;
    } cases[] = {
        {10, 3, "12345", 14, 2, 16, 2}, // after the range: moves by the difference
        {10, 3, "12345", 11, 1, 11, 1}, // inside the unchanged prefix: stays
        {10, 5, "1", 12, 8, 10, 6},     // start inside the removed part: to the range
        {10, 3, "abc", 14, 2, 14, 2},   // same length: nothing moves
    };
    for (const auto& c : cases) {
        TextDocumentPtr d = Document("0123456789abcdefghijklmnop");
        d->Select(c.selStart, c.selLength);
        d->Replace(c.offset, c.length, c.text, {.markLinesChanged = false, .keepSelection = true});
        EXPECT_EQ(d->selection.start, c.wantStart) << c.offset << " " << c.text;
        EXPECT_EQ(d->selection.length, c.wantLength) << c.offset << " " << c.text;
    }
}

TEST(TextDocument, SelectionStaysInsideTheText) {
    TextDocumentPtr d = Document("ab\ncd");
    d->Select(4, -3); // a negative length counts back
    EXPECT_EQ(d->selection.start, 1);
    EXPECT_EQ(d->selection.length, 3);
    EXPECT_EQ(d->SelectedText(), "b\nc");
    d->Select(-5, 100);
    EXPECT_EQ(d->selection.start, 0);
    EXPECT_EQ(d->selection.length, 5);
    d->Select(5, 0);
    d->ReplaceRaw(2, 3, ""); // shortens the text under the caret
    EXPECT_EQ(d->Text(), "ab");
    EXPECT_EQ(d->selection.start, 2);
    EXPECT_EQ(d->selection.caret, 2);
    EXPECT_EQ(d->selection.caretLine, 0);
}

TEST(TextDocument, UndoGroupsGoBackAndForthInOneStep) {
    TextDocumentPtr d = Document("");
    for (const char* c : {"a", "b", "c"}) {
        d->CurrentEventID = 100;
        d->Replace(d->selection.caret, 0, c);
    }
    Backspace(*d, 200);
    EXPECT_EQ(d->Text(), "ab");
    d->Undo(); // the deletion alone
    EXPECT_EQ(d->Text(), "abc");
    EXPECT_EQ(d->selection.caret, 3);
    d->Undo(); // the three characters at once
    EXPECT_EQ(d->Text(), "");
    EXPECT_FALSE(d->History()->CanUndo());
    d->Redo();
    EXPECT_EQ(d->Text(), "abc");
    d->Redo();
    EXPECT_EQ(d->Text(), "ab");
    EXPECT_FALSE(d->History()->CanRedo());
    ExpectLinesMatch(*d);
}

TEST(TextDocument, UndoPutsBackExactlyWhatWasThere) {
    TextDocumentPtr d = Document("one\ntwo\r\nthree"); // the table's line end is LF
    d->CurrentEventID = 5;
    d->Replace(4, 5, "2"); // "two\r\n" -> "2"
    d->CurrentEventID = 6;
    d->Remove(0, 4);
    EXPECT_EQ(d->Text(), "2three");
    d->Undo();
    d->Undo();
    // The CR LF comes back as it was, not converted to the table's LF.
    EXPECT_EQ(d->Text(), "one\ntwo\r\nthree");
    EXPECT_TRUE(d->History()->CanRedo());
    d->Redo();
    d->Redo();
    EXPECT_EQ(d->Text(), "2three");
    ExpectLinesMatch(*d);
    // The history keeps its clean point: back at the loaded text is clean.
    d->Undo();
    d->Undo();
    EXPECT_FALSE(d->History()->IsDirty());
}

TEST(TextDocument, NestedTransactionsMakeOneUndoStep) {
    TextDocumentPtr d = Document("abc");
    d->CurrentEventID = 0;
    {
        EditTransaction outer(*d);
        EXPECT_EQ(d->EditDepth(), 1);
        EXPECT_GT(d->CurrentEventID, 0); // a group opened for the transaction
        const int64_t group = d->CurrentEventID;
        d->Replace(0, 0, "1");
        {
            EditTransaction inner(*d); // joins the outer group
            EXPECT_EQ(d->EditDepth(), 2);
            EXPECT_EQ(d->CurrentEventID, group);
            d->Replace(4, 0, "2");
            d->Remove(1, 1);
        }
        EXPECT_EQ(d->EditDepth(), 1);
        d->Replace(0, 1, "");
    }
    EXPECT_EQ(d->EditDepth(), 0);
    EXPECT_EQ(d->Text(), "bc2");
    d->Undo();
    EXPECT_EQ(d->Text(), "abc");
    EXPECT_FALSE(d->History()->CanUndo());
    // An open group is kept: a transaction's edits join it.
    d->CurrentEventID = 42;
    d->BeginEdit();
    EXPECT_EQ(d->CurrentEventID, 42);
    d->EndEdit();
    d->EndEdit(); // one too many ends changes nothing
    EXPECT_EQ(d->EditDepth(), 0);
}

TEST(TextDocument, WatchersHearEditsReplaysAndSelectionsInOrder) {
    // A watcher that records what it hears, standing in for a control.
    struct Recorder : TextDocumentWatcher {
        TextDocument* document = nullptr;
        std::string name;
        std::vector<std::string>* calls = nullptr;
        void Inserted(const EditChange& c, const EditOptions&) override {
            calls->push_back(name + (c.replay ? " replayed" : "") + " inserted " +
                             std::to_string(c.offset) + " '" + c.inserted + "' over '" +
                             c.replaced + "'");
        }
        void Removed(const EditChange& c) override {
            calls->push_back(name + (c.replay ? " replayed" : "") + " removed " +
                             std::to_string(c.offset) + " '" + c.replaced + "'");
        }
        void SelectionChanged(const SelectionChange& c) override {
            // The selection is in place when the watcher hears of it.
            calls->push_back(name + " caret " + std::to_string(document->selection.caret) +
                             (c.caretMoved ? "" : " kept"));
        }
        void EditRefused() override { calls->push_back(name + " refused"); }
    };
    std::vector<std::string> calls;
    TextDocumentPtr keep = Document("hello");
    TextDocument& d = *keep;
    auto first = std::make_shared<Recorder>();
    auto second = std::make_shared<Recorder>();
    first->document = second->document = &d;
    first->name = "1";
    second->name = "2";
    first->calls = second->calls = &calls;
    EXPECT_TRUE(d.AddWatcher(first));
    EXPECT_TRUE(d.AddWatcher(second));
    EXPECT_FALSE(d.AddWatcher(first)); // once only
    d.Select(5, 0);                    // tells nobody
    EXPECT_TRUE(calls.empty());
    d.CurrentEventID = 1;
    d.Replace(5, 0, "!");
    d.CurrentEventID = 2;
    d.Remove(0, 1, true);
    // The caret is placed before the removal is heard.
    EXPECT_EQ(calls, (std::vector<std::string>{"1 caret 6", "2 caret 6", "1 inserted 5 '!' over ''",
                                               "2 inserted 5 '!' over ''", "1 caret 5", "2 caret 5",
                                               "1 removed 0 'h'", "2 removed 0 'h'"}));
    calls.clear();
    d.RemoveWatcher(second.get());
    d.Undo(); // the removal: the record replays through the document
    d.Undo();
    EXPECT_EQ(d.Text(), "hello");
    // Each step puts the caret back where it was before the edit.
    EXPECT_EQ(calls, (std::vector<std::string>{"1 caret 1", "1 replayed inserted 0 'h' over ''",
                                               "1 caret 6", "1 caret 5",
                                               "1 replayed inserted 5 '' over '!'"}));
    calls.clear();
    d.Redo(); // the insertion
    d.Redo(); // the removal
    EXPECT_EQ(d.Text(), "ello!");
    EXPECT_EQ(calls.back(), "1 replayed removed 0 'h'");
    // Read-only: nothing changes; a refused removal is heard.
    calls.clear();
    d.SetReadOnly(true);
    EXPECT_FALSE(d.Replace(0, 0, "x").applied);
    EXPECT_FALSE(d.ReplaceRaw(0, 0, "x"));
    EXPECT_FALSE(d.Remove(0, 1).applied);
    EXPECT_EQ(d.Text(), "ello!");
    EXPECT_EQ(calls, (std::vector<std::string>{"1 refused"}));
    d.SetReadOnly(false);
    // A watcher that has gone is dropped; one record of a gone document
    // does nothing.
    first.reset();
    d.CurrentEventID = 3;
    d.Replace(0, 0, "x");
    EXPECT_EQ(d.WatcherCount(), 0u);
    UndoManagerPtr history = d.History();
    keep.reset();
    history->Undo();
    EXPECT_EQ(history->RedoCount(), 1u);
}

TEST(TextDocument, SelectionRulesKeepEndsOffCRLFAndOverPlaceholders) {
    TextDocumentPtr d = Document("ab\r\ncd");
    // A caret step right from the line's end goes over both characters of
    // the CR LF; one back from the next line stops before them.
    d->ChangeSelection(2, 0);
    d->ChangeSelection(3, 0);
    EXPECT_EQ(d->selection.caret, 4);
    EXPECT_EQ(d->selection.caretLine, 1);
    d->ChangeSelection(3, 0);
    EXPECT_EQ(d->selection.caret, 2);
    // A selection end in the middle goes on the way it moved.
    d->ChangeSelection(0, 3);
    EXPECT_EQ(d->selection.length, 4);
    d->ChangeSelection(0, 3);
    EXPECT_EQ(d->selection.length, 2);
    // Without a landing, folded lines are not skipped.
    TextDocumentPtr f = Document("a(\nb\n)\nc");
    f->Lines()->getLine(1)->visible = false;
    f->ChangeSelection(3, 0);
    EXPECT_EQ(f->selection.caret, 3);
    // With one, a step onto a hidden line goes on to the next visible line.
    f->ChangeSelection(0, 0);
    f->SetFoldLanding([](const TextLinePtr& line) { return line->Offset(); });
    f->ChangeSelection(3, 0);
    EXPECT_EQ(f->selection.caretLine, 2);
    EXPECT_EQ(f->selection.caret, 5);
}

#ifndef NDEBUG
// A record whose replay began another replay would have the inner one clear
// the replaying flag, and the rest of the outer one's edits recorded: a build
// that checks invariants stops there.
TEST(UndoManagerDeathTest, AReplayCannotBeginAnother) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Reentrant : UndoableAction {
        UndoManager* history = nullptr;
        int64_t EventID() const override { return 0; }
        void SetEventID(int64_t) override {}
        void Redo() override {}
        void Undo() override { history->Redo(); }
    };
    UndoManager history;
    auto record = std::make_shared<Reentrant>();
    record->history = &history;
    history.Push(record);
    EXPECT_DEATH(history.Undo(), "replays do not nest");
}
#endif
