#include "EditorFixture.h"

#include "editor/text/UndoManager.h"
#include "platform/Exceptions.h"

namespace {
// Edits made as the input handling makes them: each with a group id.
void Type(CodeEditField& e, const std::string& text, int64_t group) {
    e.Document()->CurrentEventID = group;
    e.Insert(e.CaretPos(), text);
}
void Backspace(CodeEditField& e, int64_t group) {
    e.Document()->CurrentEventID = group;
    e.private_remove(e.CaretPos() - 1, 1, true);
}
} // namespace

TEST(EditorUndo, GroupsGoBackAndForthInOneStep) {
    OpenEditor e;
    e->SetText("");
    Type(*e.editor, "a", 100);
    Type(*e.editor, "b", 100);
    Type(*e.editor, "c", 100);
    Backspace(*e.editor, 200);
    EXPECT_EQ(e->Text(), "ab");
    e->Undo(); // the deletion alone
    EXPECT_EQ(e->Text(), "abc");
    EXPECT_EQ(e->CaretPos(), 3);
    e->Undo(); // the three typed characters at once
    EXPECT_EQ(e->Text(), "");
    EXPECT_FALSE(e->CanUndo());
    e->Redo();
    EXPECT_EQ(e->Text(), "abc");
    EXPECT_EQ(e->CaretPos(), 3);
    e->Redo();
    EXPECT_EQ(e->Text(), "ab");
    EXPECT_FALSE(e->CanRedo());
    // Records without a group (id 0) go back one at a time.
    Type(*e.editor, "x", 0);
    Type(*e.editor, "y", 0);
    e->Undo();
    EXPECT_EQ(e->Text(), "abx");
    // An accepted edit drops the redo stack.
    Type(*e.editor, "z", 300);
    EXPECT_FALSE(e->CanRedo());
}

TEST(EditorUndo, ReplacesAndDeletesReplayExactly) {
    OpenEditor e;
    e->SetText("one\ntwo\r\nthree"); // mixed line ends; the table's is LF
    e->Document()->CurrentEventID = 5;
    e->private_replace(4, 5, "2", {}); // "two\r\n" -> "2"
    EXPECT_EQ(e->Text(), "one\n2three");
    e->Document()->CurrentEventID = 6;
    e->private_remove(0, 4, true);
    EXPECT_EQ(e->Text(), "2three");
    e->Undo();
    e->Undo();
    // The CR LF comes back as it was, not converted to the table's LF.
    EXPECT_EQ(e->Text(), "one\ntwo\r\nthree");
    EXPECT_EQ(e->CaretPos(), 0);
    e->Redo();
    e->Redo();
    EXPECT_EQ(e->Text(), "2three");
    EXPECT_FALSE(e->IsUndoing());
}

TEST(EditorUndo, TheCleanPointIsARecordNotACount) {
    OpenEditor e;
    e->SetText("");
    EXPECT_FALSE(e->IsDirty());
    Type(*e.editor, "a", 1);
    Type(*e.editor, "b", 2);
    e->ResetUndoDirtyFlag(); // saved with "ab"
    EXPECT_FALSE(e->IsDirty());
    Type(*e.editor, "c", 3);
    EXPECT_TRUE(e->IsDirty());
    e->Undo();
    EXPECT_FALSE(e->IsDirty());
    e->Undo(); // past the saved state
    EXPECT_TRUE(e->IsDirty());
    // A new edit after undoing past the save: the text differs, so dirty
    // (a step counter would call this clean).
    Type(*e.editor, "x", 4);
    EXPECT_EQ(e->Text(), "ax");
    EXPECT_TRUE(e->IsDirty());
    e->Undo();
    e->Redo();
    EXPECT_TRUE(e->IsDirty());
    e->ResetUndo();
    EXPECT_FALSE(e->IsDirty());
}

TEST(EditorUndo, AnExceptionDuringReplayLeavesTheManagerUsable) {
    OpenEditor e;
    e->SetText("abc");
    e->Document()->CurrentEventID = 2;
    e->private_remove(0, 1, true);
    e->Undo();
    ASSERT_EQ(e->Text(), "abc");
    // The removal raises TextChanged also while it is redone.
    e->TextChanged = [&] {
        if (e->IsUndoing())
            throw RuntimeException("handler failed");
    };
    const int64_t level = e->IgnoreRepaintCount();
    EXPECT_THROW(e->Redo(), RuntimeException);
    EXPECT_FALSE(e->IsUndoing());
    EXPECT_EQ(e->IgnoreRepaintCount(), level);
    e->TextChanged = nullptr;
    // Later edits are recorded again and undo as usual.
    const size_t records = e->UndoMgr()->UndoCount();
    Type(*e.editor, "!", 3);
    EXPECT_EQ(e->UndoMgr()->UndoCount(), records + 1);
    e->Undo();
    EXPECT_EQ(e->Text(), "bc");
}

TEST(EditorUndo, DisabledRecordingAndRecordsOfAGoneEditor) {
    UndoManager m;
    OpenEditor e;
    e->SetText("abc");
    m.Push(std::make_shared<UndoableReplace>(e->Document(), 0, 0, "", "x",
                                             std::vector<TextLineAttributesPtr>(), 0, 7));
    m.SetEnabled(false);
    EXPECT_FALSE(m.CanUndo());
    m.Undo(); // nothing while disabled
    EXPECT_EQ(m.UndoCount(), 1u);
    m.SetEnabled(true);
    std::weak_ptr<TextDocument> weak;
    {
        OpenEditor gone;
        weak = gone->Document();
        m.Push(std::make_shared<UndoableDelete>(gone->Document(), 0, 1, "a",
                                                std::vector<TextLineAttributesPtr>(), 0, 8));
    }
    EXPECT_TRUE(weak.expired()); // the history holds its editors' documents weakly
    m.Undo();                    // the gone editor's record moves, changing nothing
    EXPECT_EQ(m.RedoCount(), 1u);
    EXPECT_EQ(m.UndoCount(), 1u);
}

TEST(EditorUndo, UndoRestoresTheLineIconsOfRemovedLines) {
    OpenEditor e;
    e->SetText("a\nb\nc");
    auto icon = std::make_shared<Picture>(2, 2);
    e->lines()->getLine(1)->setIcon(icon);
    e->Document()->CurrentEventID = 1;
    e->private_remove(2, 2, false); // "b\n"
    EXPECT_EQ(e->Text(), "a\nc");
    e->Undo();
    EXPECT_EQ(e->Text(), "a\nb\nc");
    EXPECT_EQ(e->lines()->getLine(1)->icon(), icon);
    // A replacement over lines with and without an icon: each comes back as
    // it was.
    e->SetText("a\nb\nc\nd");
    e->lines()->getLine(2)->setIcon(icon);
    e->Document()->CurrentEventID = 2;
    e->private_replace(2, 4, "x");
    EXPECT_EQ(e->Text(), "a\nxd");
    e->Undo();
    EXPECT_EQ(e->Text(), "a\nb\nc\nd");
    EXPECT_EQ(e->lines()->getLine(1)->icon(), nullptr);
    EXPECT_EQ(e->lines()->getLine(2)->icon(), icon);
    EXPECT_EQ(e->lines()->getLine(3)->icon(), nullptr);
}
