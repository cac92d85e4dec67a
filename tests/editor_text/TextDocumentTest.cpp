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
    d.ReplayRemove(d.selection.caret - 1, 1);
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

TEST(TextDocument, RecordsReplayThroughTheirTarget) {
    // A target that records what it is asked, standing in for a control.
    struct Recorder : UndoTarget {
        TextDocumentPtr document;
        std::vector<std::string> calls;
        void ReplayReplace(int64_t offset, int64_t length, const std::string& text) override {
            calls.push_back("replace " + std::to_string(offset) + " " + std::to_string(length) +
                            " " + text);
            document->Replace(offset, length, text);
        }
        void ReplayRemove(int64_t offset, int64_t length) override {
            calls.push_back("remove " + std::to_string(offset) + " " + std::to_string(length));
            document->ReplayRemove(offset, length);
        }
        LineManagerPtr ReplayLines() override { return document->Lines(); }
        int64_t ReplayTextLength() override { return document->Length(); }
        int64_t ReplayCaretPos() override { return document->selection.caret; }
        void ReplayPlaceCaret(int64_t pos) override {
            calls.push_back("caret " + std::to_string(pos));
        }
    };
    auto target = std::make_shared<Recorder>();
    target->document = Document("hello");
    TextDocument& d = *target->document;
    d.SetHistoryTarget(target);
    d.CurrentEventID = 1;
    d.Select(5, 0);
    d.Replace(5, 0, "!");
    d.CurrentEventID = 2;
    d.Remove(0, 1);
    d.Undo();
    d.Undo();
    EXPECT_EQ(d.Text(), "hello");
    EXPECT_EQ(target->calls,
              (std::vector<std::string>{"replace 0 0 h", "caret 6", "replace 5 1 ", "caret 5"}));
    // A record whose target has gone does nothing.
    d.CurrentEventID = 3;
    d.Replace(0, 0, "x");
    std::weak_ptr<Recorder> gone = target;
    TextDocumentPtr keep = target->document;
    target.reset();
    EXPECT_TRUE(gone.expired());
    keep->Undo();
    EXPECT_EQ(keep->Text(), "xhello");
}
