// Completion of the word at the caret: the word, the owner's candidates,
// the trailing hint, inserting a candidate and the pop-up list.
#include "MouseFixture.h"

#include "editor/text/UndoManager.h"
#include "platform/gui/Screen.h"
#include "testkit/ListboxDrivers.h"

namespace {
const std::string kEllipsis = "\xE2\x80\xA6";
} // namespace

TEST(EditorAutocomplete, TheWordAtTheCaretAndTheOwnersCandidates) {
    const struct {
        std::string text;
        int64_t caret;
        int64_t wordOffset, wordLength;
        std::string asked; // the prefix the owner is asked for ("" for none)
        std::string component;
    } cases[] = {
        {"", 0, 0, 0, "", ""},
        {"abc", 0, 0, 3, "", ""},          // the caret at the word's start
        {"x abc", 5, 2, 3, "abc", "abc"},  // the word before the caret
        {"abcd", 2, 0, 4, "abcd", "abcd"}, // the caret inside: the whole word
        {"tbl.col", 7, 0, 7, "tbl.col", "col"},
        {"tbl.", 4, 0, 4, "tbl.", ""},
        {".", 1, 0, 1, "", ""},   // a lone full stop
        {"a b", 2, 2, 1, "", ""}, // just after the space
        {"a ", 2, 2, 0, "", ""},  // no word touches the caret
        {"f(\xC3\xA9t\xC3\xA9", 5, 2, 3, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases) {
        WindowEditor e(c.text);
        std::vector<std::string> asked;
        e->AutocompleteOptionsForPrefix = [&](const std::string& prefix) {
            asked.push_back(prefix);
            auto o = std::make_shared<AutocompleteOptions>();
            o->Options = {"one"};
            return o;
        };
        e.PlaceCaret(c.caret);
        TextSegmentPtr word = e->CurrentWord();
        EXPECT_EQ(word->Offset(), c.wordOffset) << c.text;
        EXPECT_EQ(word->Length(), c.wordLength) << c.text;
        const bool found = e->fetchAutocompleteOptions();
        EXPECT_EQ(found, !c.asked.empty()) << c.text;
        EXPECT_EQ(asked,
                  c.asked.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.asked})
            << c.text;
        if (found) {
            EXPECT_EQ(e->CurrentAutocompleteOptions()->Prefix, c.asked);
            EXPECT_EQ(e->CurrentAutocompleteOptions()->CurrentPathComponent, c.component);
        } else {
            EXPECT_EQ(e->CurrentAutocompleteOptions(), nullptr);
        }
    }

    // No candidates, or no handler: nothing is kept.
    WindowEditor e("sel");
    e.PlaceCaret(3);
    EXPECT_FALSE(e->fetchAutocompleteOptions());
    e.CompleteFrom({"FROM"});
    EXPECT_FALSE(e->fetchAutocompleteOptions());
    EXPECT_EQ(e->CurrentAutocompleteOptions(), nullptr);
}

TEST(EditorAutocomplete, TheTrailingHintAtTheEndOfALine) {
    const struct {
        std::vector<std::string> words;
        std::string common;
        std::string text;
        std::string hint;
    } cases[] = {
        {{"SELECT"}, "", "sel", "ECT"},
        {{"SELECT", "SELF"}, "", "sel", kEllipsis},
        {{"CUSTOMER", "CUSTOMERS"}, "CUSTOMER", "cu", "STOMER" + kEllipsis},
        {{"CUSTOMER", "CUSTOMERS"}, "CU", "cus", kEllipsis}, // the prefix is no longer
        {{"SELECT"}, "", "select", ""},                      // the whole text is the word
    };
    for (const auto& c : cases) {
        WindowEditor e(c.text);
        e.CompleteFrom(c.words, c.common);
        e.PlaceCaret(int64_t(Text::Length(c.text)));
        e->ClearTrailingSuggestion();
        e->AutocompleteEOL();
        EXPECT_EQ(e->trailingSuggestion(), c.hint) << c.text;
        if (!c.hint.empty()) {
            double x = 0, y = 0;
            e->XYAtCharPos(e->CaretPos(), e->CaretLine(), x, y);
            EXPECT_EQ(e->AutocompleteSuggestionInsertionX(), x);
        }
    }
}

TEST(EditorAutocomplete, TheHintsCandidateIsInsertedInTheChosenCase) {
    for (bool standardCase : {true, false}) {
        WindowEditor e("where sel");
        e.CompleteFrom({"SELECT"});
        e->Options().AutocompleteAppliesStandardCase = standardCase;
        e.PlaceCaret(9);
        e->AutocompleteEOL();
        e->AutocompleteManual();
        EXPECT_EQ(e->Text(), standardCase ? "where SELECT" : "where selECT");
        EXPECT_EQ(e->CaretPos(), 12);
        EXPECT_EQ(e->SelLength(), 0);
        EXPECT_EQ(e->currentSuggestionWindow(), nullptr) << "no pop-up for one candidate";
    }

    // A selection is replaced by the candidate as it is.
    WindowEditor e("sel xx");
    e.CompleteFrom({"SELECT"});
    e->changeSelection(4, 2, false);
    e->AutocompleteOptionSelected("SELECT");
    EXPECT_EQ(e->Text(), "sel SELECT");

    // A read-only editor keeps its text; nothing is left registered.
    WindowEditor r("sel");
    r.CompleteFrom({"SELECT"});
    r->SetReadOnly(true);
    r.PlaceCaret(3);
    r->AutocompleteEOL();
    r->AutocompleteManual();
    EXPECT_EQ(r->Text(), "sel");
}

TEST(EditorAutocomplete, WithTheCaretInsideAWordTheReplacementStaysInTheWord) {
    // The word around the caret is "selxy": its candidates complete all of
    // it, and only the word is replaced, however far before the caret the
    // component would reach.
    WindowEditor e("a selxy b");
    e.CompleteFrom({"SELXYZ"});
    e.PlaceCaret(4);
    ASSERT_TRUE(e->fetchAutocompleteOptions());
    e->AutocompleteOptionSelected("SELXYZ");
    EXPECT_EQ(e->Text(), "a SELXYZ b");

    // A component longer than the word (the options were kept from a longer
    // word): the replacement ends at the caret and begins no earlier than
    // the word.
    WindowEditor f("x ab");
    f.CompleteFrom({"ABCDEF"});
    f.PlaceCaret(4);
    ASSERT_TRUE(f->fetchAutocompleteOptions());
    f->CurrentAutocompleteOptions()->CurrentPathComponent = "xxxab";
    f->AutocompleteOptionSelected("ABCDEF");
    EXPECT_EQ(f->Text(), "x ABCDEF");
}

TEST(EditorAutocomplete, ThePopupListsTheCandidatesUnderTheCaretAndTalksOverTheBus) {
    WindowEditor e("select * from cu");
    e.CompleteFrom({"CUSTOMERS", "CUSTOMER_ID", "CURRENT_DATE", "INVOICES"});
    e.PlaceCaret(16);
    e->AutocompleteEOL();
    EXPECT_EQ(e->trailingSuggestion(), kEllipsis);
    int shownAtX = 0, shownAtY = 0;
    e->ShouldDisplaySuggestionWindowAtPos = [&](int& x, int& y) {
        shownAtX = x;
        shownAtY = y;
        return false; // the computed place stays
    };
    e->AutocompleteManual();
    std::shared_ptr<SuggestionWindow> popup = e->currentSuggestionWindow();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_EQ(Window::PopupList(), std::vector<Window*>{popup.get()});
    EXPECT_EQ(WindowEditor::Rows(*popup),
              (std::vector<std::string>{"CUSTOMERS", "CUSTOMER_ID", "CURRENT_DATE"}));
    EXPECT_EQ(popup->optionList()->ListIndex(), 0);
    EXPECT_EQ(popup->Height(), 3 * SuggestionWindow::kRowHeight + 4);
    EXPECT_EQ(popup->optionList()->Height(), popup->Height()) << "the list fills it";
    EXPECT_EQ(popup->optionList()->Width(), popup->Width());
    EXPECT_GE(popup->Width(), 120);
    double x = 0, y = 0, fx = 0, fy = 0;
    e->XYAtCharPos(16, 0, x, y);
    e->getFieldXY(fx, fy);
    EXPECT_EQ(shownAtX, int(x + fx));
    EXPECT_EQ(shownAtY, int(y + fy));
    EXPECT_EQ(popup->Left(), shownAtX);
    EXPECT_EQ(popup->Top(), shownAtY);
    EXPECT_TRUE(e->HasFocus()) << "the pop-up leaves the focus in the editor";
    EXPECT_TRUE(MessageBus::HasReceivers(Variant(ObjectPtr(popup))));

    // Arrow keys move in the list; Return submits the selected row.
    EXPECT_TRUE(e->PassKeyToSuggestionWindow(std::string(1, Keys::Down)));
    EXPECT_TRUE(e->PassKeyToSuggestionWindow(std::string(1, Keys::Down)));
    EXPECT_TRUE(e->PassKeyToSuggestionWindow(std::string(1, Keys::Down)));
    EXPECT_EQ(popup->optionList()->ListIndex(), 2) << "the last row holds";
    EXPECT_TRUE(e->PassKeyToSuggestionWindow(std::string(1, Keys::Up)));
    EXPECT_EQ(popup->optionList()->ListIndex(), 1);
    EXPECT_TRUE(e->PassKeyToSuggestionWindow(std::string(1, Keys::Return)));
    EXPECT_EQ(e->Text(), "select * from CUSTOMER_ID");
    EXPECT_EQ(e->currentSuggestionWindow(), nullptr);
    EXPECT_FALSE(MessageBus::HasReceivers(Variant(ObjectPtr(popup))));
    EXPECT_TRUE(popup->IsVisible()) << "it closes itself a moment later";
    EXPECT_FALSE(e->PassKeyToSuggestionWindow("x")) << "nothing is forwarded any more";
    WindowEditor::LetTimersRun();
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_TRUE(Window::PopupList().empty());
    EXPECT_TRUE(e->HasFocus());
}

TEST(EditorAutocomplete, EscapeAndTheOtherClosingKeysOfThePopup) {
    const struct {
        char key;
        std::string text; // after the key
    } cases[] = {
        {Keys::Escape, "cu"},     {Keys::Backspace, "cu"},    {Keys::Delete, "cu"},
        {Keys::Tab, "CUSTOMERS"}, {Keys::Enter, "CUSTOMERS"}, {' ', "CUSTOMERS"},
    };
    for (const auto& c : cases) {
        WindowEditor e("cu");
        e.CompleteFrom({"CUSTOMERS", "CURRENT_DATE"});
        e.PlaceCaret(2);
        e->AutocompleteManual();
        std::shared_ptr<SuggestionWindow> popup = e->currentSuggestionWindow();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(e->PassKeyToSuggestionWindow(std::string(1, c.key)));
        EXPECT_EQ(e->Text(), c.text) << int(c.key);
        EXPECT_EQ(e->currentSuggestionWindow(), nullptr);
        EXPECT_TRUE(popup->optionSubmitted);
        WindowEditor::LetTimersRun();
        EXPECT_FALSE(popup->IsVisible());
        EXPECT_TRUE(e->HasFocus());
    }
}

TEST(EditorAutocomplete, AClickOnARowInsertsItAndLosingTheFocusCancels) {
    WindowEditor e("cu");
    e.CompleteFrom({"CUSTOMERS", "CURRENT_DATE"});
    e.PlaceCaret(2);
    e->AutocompleteManual();
    std::shared_ptr<SuggestionWindow> popup = e->currentSuggestionWindow();
    ASSERT_NE(popup, nullptr);
    ListboxTest::ClickCell(*popup->optionList(), 1, 0);
    EXPECT_EQ(e->Text(), "CURRENT_DATE");
    EXPECT_TRUE(e->HasFocus());
    WindowEditor::LetTimersRun();

    // The focus going elsewhere closes the pop-up and leaves the text.
    auto other = std::make_shared<Canvas>();
    other->SetAcceptFocus(true);
    e.window->AddControl(other);
    e->SetText("cu");
    e.PlaceCaret(2);
    e->AutocompleteManual();
    popup = e->currentSuggestionWindow();
    ASSERT_NE(popup, nullptr);
    other->SetFocus();
    EXPECT_EQ(e->currentSuggestionWindow(), nullptr);
    EXPECT_EQ(e->Text(), "cu");
    EXPECT_TRUE(other->HasFocus()) << "a cancel by focus loss does not take the focus back";
    WindowEditor::LetTimersRun();
    EXPECT_FALSE(popup->IsVisible());
}

TEST(EditorAutocomplete, APopupBeingReplacedLeavesTheBusAndTheScreenFirst) {
    WindowEditor e("cu");
    e.CompleteFrom({"CUSTOMERS", "CURRENT_DATE"});
    e.PlaceCaret(2);
    e->AutocompleteManual();
    std::shared_ptr<SuggestionWindow> first = e->currentSuggestionWindow();
    ASSERT_NE(first, nullptr);
    e->AutocompleteManual();
    std::shared_ptr<SuggestionWindow> second = e->currentSuggestionWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_FALSE(MessageBus::HasReceivers(Variant(ObjectPtr(first))));
    EXPECT_FALSE(first->IsVisible());
    EXPECT_EQ(Window::PopupList(), std::vector<Window*>{second.get()});
    // The old one's messages reach nobody: its choice changes nothing.
    first->optionSubmitted = false;
    first->KeyFromEditor(std::string(1, Keys::Return));
    EXPECT_EQ(e->Text(), "cu");
    EXPECT_EQ(e->currentSuggestionWindow(), second);
    // Only the open pop-up is heard.
    EXPECT_TRUE(e->PassKeyToSuggestionWindow(std::string(1, Keys::Return)));
    EXPECT_EQ(e->Text(), "CUSTOMERS");
}

TEST(EditorAutocomplete, ThePopupsSizeFollowsItsCandidatesAndTheScreen) {
    Screen::SetScreensForTesting({Screen{0, 0, 1920, 1080, 0, 0, 1920, 1080}});
    WindowEditor e("w");
    std::vector<std::string> many;
    for (int i = 0; i < 100; ++i)
        many.push_back("w" + std::to_string(i));
    many.push_back("w" + std::string(60, 'x'));
    e.CompleteFrom(many);
    e.PlaceCaret(1);
    e->ShouldDisplaySuggestionWindowAtPos = [](int& x, int& y) {
        x = 1900;
        y = 1000; // near the bottom right corner
        return true;
    };
    e->AutocompleteManual();
    std::shared_ptr<SuggestionWindow> popup = e->currentSuggestionWindow();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Height(), 540) << "at most half the screen";
    EXPECT_EQ(popup->Top(), 1080 - 540) << "moved up to end on the screen's edge";
    EXPECT_EQ(popup->Left(), 1900) << "never moved sideways";
    const int wide = int(SuggestionWindow::MeasuringPicture()->GetGraphics().StringWidth(
                         "w" + std::string(60, 'x'))) +
                     10;
    EXPECT_EQ(popup->Width(), wide);
    Screen::SetScreensForTesting({});
}

TEST(EditorAutocomplete, CompletingWithTheKeyboardThroughTheRealDispatch) {
    WindowEditor e("");
    e.CompleteFrom({"SELECT", "SELF", "FROM"});
    e->ShouldTriggerAutocomplete = [](const std::string& key, bool hasOptions) {
        return key == std::string(1, Keys::Tab) && hasOptions;
    };
    e.Type("se");
    EXPECT_EQ(e->trailingSuggestion(), kEllipsis) << "several candidates at the line's end";
    EXPECT_TRUE(e.Key(Keys::Tab));
    std::shared_ptr<SuggestionWindow> popup = e->currentSuggestionWindow();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_EQ(WindowEditor::Rows(*popup), (std::vector<std::string>{"SELECT", "SELF"}));
    EXPECT_EQ(e->Text(), "se") << "the Tab that opened it types nothing";
    EXPECT_TRUE(e->HasFocus());

    // Arrow keys move in the list and leave the caret alone.
    e.Key(Keys::Down);
    EXPECT_EQ(popup->optionList()->ListIndex(), 1);
    e.Key(Keys::Up);
    EXPECT_EQ(popup->optionList()->ListIndex(), 0);
    e.Key(Keys::Left);
    EXPECT_EQ(e->CaretPos(), 2);

    // Typing goes on in the editor; the list follows the word.
    e.Key(Keys::Down);
    e.Type("l");
    EXPECT_EQ(e->Text(), "sel");
    EXPECT_EQ(popup->optionList()->ListIndex(), 0) << "reloaded: the first row again";
    e.Type("e");
    EXPECT_EQ(WindowEditor::Rows(*popup), std::vector<std::string>{"SELECT"});
    EXPECT_TRUE(e->HasFocus());
    e.Key(Keys::Return);
    EXPECT_EQ(e->Text(), "SELECT");
    EXPECT_EQ(e->CaretPos(), 6);
    EXPECT_EQ(e->currentSuggestionWindow(), nullptr);
    WindowEditor::LetTimersRun();
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_TRUE(e->HasFocus());

    // One candidate at the line's end: Tab completes from the hint at once.
    e.Type(" fr");
    EXPECT_EQ(e->trailingSuggestion(), "OM");
    e.Key(Keys::Tab);
    EXPECT_EQ(e->Text(), "SELECT FROM");
    EXPECT_EQ(e->currentSuggestionWindow(), nullptr);

    // Escape closes the list and keeps the text; a letter after which
    // nothing matches closes it with the letter typed.
    e.Type(" se");
    e.Key(Keys::Tab);
    ASSERT_NE(e->currentSuggestionWindow(), nullptr);
    e.Key(Keys::Escape);
    EXPECT_EQ(e->currentSuggestionWindow(), nullptr);
    EXPECT_EQ(e->Text(), "SELECT FROM se");
    e.Key(Keys::Tab);
    ASSERT_NE(e->currentSuggestionWindow(), nullptr);
    e.Type("x");
    EXPECT_EQ(e->currentSuggestionWindow(), nullptr);
    EXPECT_EQ(e->Text(), "SELECT FROM sex");
    EXPECT_TRUE(e->HasFocus());
    WindowEditor::LetTimersRun();
    EXPECT_TRUE(Window::PopupList().empty());
}

TEST(EditorAutocomplete, ACompletionIsAnUndoStepOfItsOwn) {
    // The clock stands still throughout: a fast typist types, completes and
    // types on within one tick.
    WindowEditor e("");
    e.CompleteFrom({"Customer", "Invoice", "InvoiceLine"});
    e->Options().AutocompleteAppliesStandardCase = true;
    e->ShouldTriggerAutocomplete = [](const std::string& key, bool hasOptions) {
        return key == std::string(1, Keys::Tab) && hasOptions;
    };
    auto undo = [&] { SimulatedInput::KeyCombination(*e.editor, "Ctrl+Z"); };
    auto redo = [&] { SimulatedInput::KeyCombination(*e.editor, "Ctrl+Shift+Z"); };

    // Tab completes from the hint.
    e.Type("SELECT Custo");
    e.Key(Keys::Tab);
    ASSERT_EQ(e->Text(), "SELECT Customer");
    undo();
    EXPECT_EQ(e->Text(), "SELECT Custo");
    undo();
    EXPECT_EQ(e->Text(), "");
    redo();
    redo();
    EXPECT_EQ(e->Text(), "SELECT Customer");

    // The typing after a completion is a step of its own too; so is a
    // completion chosen from the pop-up.
    e.Type(", in");
    e.Key(Keys::Tab);
    ASSERT_NE(e->currentSuggestionWindow(), nullptr);
    e.Key(Keys::Return);
    ASSERT_EQ(e->Text(), "SELECT Customer, Invoice");
    undo();
    EXPECT_EQ(e->Text(), "SELECT Customer, in");
    undo();
    EXPECT_EQ(e->Text(), "SELECT Customer");
    WindowEditor::LetTimersRun();
}
