/*
 * Checks the editor control's event contract from opening to closing. Handlers log into local
 * state, and the tests compare that log with the editor's state to fix both which events fire and
 * in what order. The close test drives the events by hand, since each later check depends on the
 * state the earlier call left.
 */
#include "EditorFixture.h"

#include "editor/view/CaretBlinker.h"

TEST(EditorLifecycle, CloseDetachesEverythingAndRaisesCloseLast) {
    auto e = std::make_shared<CodeEditField>();
    std::vector<std::string> log;
    // Captures by reference: a shared_ptr copied into the editor's own handler would keep it alive
    // and fail the expiry check below.
    e->Close = [&] {
        log.push_back(std::string("close ") + (e->caretBlinker() ? "blinker" : "-") +
                      (e->IsClosing() ? " closing" : ""));
    };
    e->Event_Open();
    e->SetText("x");
    e->Event_GotFocus();
    ASSERT_EQ(CodeEditField::CurrentFocusedField(), e.get());
    e->Event_LostFocus();
    EXPECT_EQ(CodeEditField::CurrentFocusedField(), e.get()); // losing focus keeps it
    // Taken before closing, so the bus is asked about the table that was in use while the editor
    // was open.
    LineManagerPtr table = e->lines();
    e->Event_Close();
    EXPECT_EQ(log, (std::vector<std::string>{"close - closing"}));
    EXPECT_EQ(CodeEditField::CurrentFocusedField(), nullptr);
    EXPECT_FALSE(MessageBus::HasReceivers(Variant(ObjectPtr(table))));
    // Cleared first, so a request left from before cannot pass for one made by RedrawCaret.
    e->View().SetCaretRepaintAsked(false);
    e->RedrawCaret();
    EXPECT_FALSE(e->View().CaretRepaintAsked());
    // Reading the text after Close makes a line table that stays off the
    // bus, so nothing keeps the closed editor alive.
    EXPECT_EQ(e->LineCount(), 0);
    std::weak_ptr<CodeEditField> weak = e;
    e.reset();
    EXPECT_TRUE(weak.expired());
}

TEST(EditorEvents, UnhandledEventsGiveDefaultsAndHandledOnesAreNamed) {
    OpenEditor e;
    EXPECT_FALSE(e->IsEventImplemented("Open"));
    e->Open = [] {};
    e->TextChanged = [] {};
    EXPECT_TRUE(e->IsEventImplemented("Open"));
    EXPECT_TRUE(e->IsEventImplemented("textchanged"));
    EXPECT_FALSE(e->IsEventImplemented("SelChanged"));
    EXPECT_FALSE(e->IsEventImplemented("NoSuchEvent"));
    // A load raises its events in order: SelChanged from the caret reset,
    // the line table's notices, TextChanged.
    std::vector<std::string> log;
    e->SetText("abc");
    // Moves the caret off 0, so the next load has a position to reset.
    e->SetCaretPos(2);
    e->SelChanged = [&](int64_t line, int64_t col, int64_t len) {
        log.push_back("sel " + std::to_string(line) + "," + std::to_string(col) + "," +
                      std::to_string(len));
    };
    e->LineCountChanged = [&](int64_t n) { log.push_back("lines " + std::to_string(n)); };
    e->TextChanged = [&] { log.push_back("changed"); };
    e->SetText("x\ny");
    EXPECT_EQ(log, (std::vector<std::string>{"sel 1,0,0", "lines 2", "changed"}));
}

TEST(EditorEvents, AHandlersExceptionEndsTheOperation) {
    OpenEditor e;
    e->SetText("abc");
    e->TextChanged = [] { throw RuntimeException("stop"); };
    int inserted = 0;
    e->TextInserted = [&](int64_t, const std::string&) { ++inserted; };
    EXPECT_THROW(e->AppendText("d"), RuntimeException);
    // The throw comes before TextInserted is raised, yet the appended "d" stays: nothing is rolled
    // back.
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(e->Text(), "abcd");
}
