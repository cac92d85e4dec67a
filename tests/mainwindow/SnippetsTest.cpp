// SQL > Snippets...: snippets added, renamed, edited and deleted in the
// window, kept in the settings database and shown by every database's
// window, and Insert putting the text at the caret of the SQL editor in
// front as one undo step (a new editor when the front tab is none).
#include "MainWindowFixture.h"

#include "editor/control/CodeEditField.h"
#include "mainwindow/SnippetsWindow.h"
#include "pages/SQLEditorScreen.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/TextField.h"
#include "settingsdb/SqlSnippets.h"

namespace {

class SnippetsWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        mPages->RealSQLEditorPages = true;
    }
    static std::shared_ptr<SQLEditorScreen> Editor(MainWindow& w) {
        auto tabs = w.Tabs();
        return std::dynamic_pointer_cast<SQLEditorScreen>(tabs->Screen(tabs->value()));
    }
    static void Type(Control& control, const std::string& text) {
        control.SetFocus();
        ASSERT_TRUE(GuiTest::WaitUntil([&] { return control.HasFocus(); }));
        for (char c : text)
            SimulatedInput::Key(control, std::string(1, c), c >= 'A' && c <= 'Z');
    }
    static std::string Kept() {
        std::string out;
        for (const SqlSnippets::Snippet& s : SqlSnippets::List())
            out += s.Name + "=" + s.Text + ";";
        return out;
    }
    static std::shared_ptr<SnippetsWindow> OpenSnippets(MainWindow& w) {
        EXPECT_TRUE(GuiTest::ChooseMenuItem(w, "SQLMenu", "SQLSnippets"));
        std::shared_ptr<SnippetsWindow> s = w.SnippetWindow();
        EXPECT_TRUE(s && s->IsOpen());
        return s;
    }
};

TEST_F(SnippetsWindowTest, SnippetsAreEditedKeptAndInsertedAtTheCaretAsOneUndoStep) {
    auto w = Opened(MusicDatabase());
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "SQLMenu", "SQLAddSQLEditor"));
    std::shared_ptr<SQLEditorScreen> page = Editor(*w);
    ASSERT_TRUE(page);
    page->SetSQLCommand("SELECT  FROM Albums");
    page->SQLField()->SetSelStart(7);

    std::shared_ptr<SnippetsWindow> s = OpenSnippets(*w);
    Listbox& list = *s->SnippetList();
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_FALSE(s->InsertButton()->Enabled());

    // Add: a new snippet, its name selected to be typed over.
    s->AddButton()->Push();
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.Cell(0, 0), "New Snippet");
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return s->NameField()->HasFocus(); }));
    for (char c : std::string("titles"))
        SimulatedInput::Key(*s->NameField(), std::string(1, c));
    EXPECT_EQ(list.Cell(0, 0), "titles") << "renamed as typed";
    Type(*s->TextEditor(), "Id, Title");
    EXPECT_EQ(s->TextEditor()->Text(), "Id, Title");

    // Insert: at the caret of the editor in front, one undo step.
    s->InsertButton()->Push();
    EXPECT_EQ(page->SQLCommand(), "SELECT Id, Title FROM Albums");
    EXPECT_EQ(page->SQLField()->CaretPos(), 16) << "the caret after the text";
    EXPECT_TRUE(page->HasUnsavedText());
    page->SQLField()->Undo();
    EXPECT_EQ(page->SQLCommand(), "SELECT  FROM Albums");
    // A selection is replaced, as a paste replaces it.
    page->SQLField()->SetSelStart(0);
    page->SQLField()->SetSelLength(6);
    ASSERT_TRUE(s->InsertSelected());
    EXPECT_EQ(page->SQLCommand(), "Id, Title  FROM Albums");
    EXPECT_EQ(Kept(), "titles=Id, Title;") << "the text was kept before it was inserted";

    // Insert brought the main window to the front, for typing on there.
    EXPECT_TRUE(GuiTest::WaitUntil([&] { return Window::FrontWindow() == w.get(); }));
    s->Show();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return Window::FrontWindow() == s.get(); }));

    // A second one, then the first deleted after the question.
    s->AddButton()->Push();
    Type(*s->TextEditor(), "SELECT 2");
    ASSERT_EQ(list.RowCount(), 2);
    list.SetListIndex(0);
    EXPECT_EQ(s->TextEditor()->Text(), "Id, Title");
    EXPECT_EQ(Kept(), "titles=Id, Title;New Snippet=SELECT 2;") << "kept on leaving it";
    MessageBox::BeginScript({MessageBox::Button::OK});
    s->DeleteButton()->Push();
    ASSERT_FALSE(MessageBox::ShownMessages().empty());
    EXPECT_EQ(MessageBox::ShownMessages().back().message, "Delete the snippet \"titles\"?");
    EXPECT_EQ(Kept(), "New Snippet=SELECT 2;");
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.ListIndex(), 0);
    EXPECT_EQ(s->TextEditor()->Text(), "SELECT 2");

    // Text typed and not yet kept is kept when the window closes; the
    // window goes with its main window.
    s->TextEditor()->SetSelStart(8);
    Type(*s->TextEditor(), ";");
    MessageBox::BeginScript(std::vector<MessageBox::Button>(4, MessageBox::Button::DontSave));
    w->CloseWindow(true);
    GuiTest::ProcessEvents();
    EXPECT_FALSE(s->IsOpen());
    EXPECT_EQ(Kept(), "New Snippet=SELECT 2;;");

    // Another database's window shows the same snippets; with no SQL
    // editor in front, Insert opens one.
    auto other = Opened(MusicDatabase("other.db"));
    std::shared_ptr<SnippetsWindow> again = OpenSnippets(*other);
    ASSERT_EQ(again->SnippetList()->RowCount(), 1);
    EXPECT_EQ(again->TextEditor()->Text(), "SELECT 2;");
    const int64_t tabs = other->Tabs()->tabCount();
    ASSERT_TRUE(again->InsertSelected());
    EXPECT_EQ(other->Tabs()->tabCount(), tabs + 1);
    ASSERT_TRUE(Editor(*other));
    EXPECT_EQ(Editor(*other)->SQLCommand(), "SELECT 2;");
}

} // namespace
