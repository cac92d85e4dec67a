// The completion controller on its own, over a document and a fake editor
// that records what the controller asked of it: no control, no window.
#include "editor/control/EditorCompletionController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct FakeEditor : CompletionHost {
    std::vector<std::string> candidates;
    std::vector<std::string> asked; // the prefixes asked for
    std::vector<std::string> log;   // what the controller did to the editor
    TextDocument* document = nullptr;

    AutocompleteOptionsPtr CompletionOptions(const std::string& prefix) override {
        asked.push_back(prefix);
        if (candidates.empty())
            return nullptr;
        auto options = std::make_shared<AutocompleteOptions>();
        options->Options = candidates;
        return options;
    }
    void CaretPoint(double& x, double& y) override {
        x = 70;
        y = 14;
    }
    void PopupPoint(double&, double&) override { log.push_back("popup point"); }
    void Replace(int64_t offset, int64_t length, const std::string& text) override {
        log.push_back("replace " + std::to_string(offset) + "," + std::to_string(length) + " " +
                      text + " group " +
                      std::string(document->CurrentEventID > 0 ? "open" : "none"));
        document->Replace(offset, length, text);
    }
    void IndentAfterCompletion() override { log.push_back("indent"); }
    void PopupOpened(const std::shared_ptr<SuggestionWindow>&) override { log.push_back("opened"); }
    void PopupClosed(const std::shared_ptr<SuggestionWindow>&) override { log.push_back("closed"); }
    void TakeFocus() override { log.push_back("focus"); }
    void Repaint() override { log.push_back("repaint"); }
    bool HasFocus() override { return true; }
};

struct Completion {
    TextDocumentPtr document = TextDocument::Create();
    FakeEditor editor;
    bool standardCase = true;
    EditorCompletionController controller{*document, editor, standardCase};

    Completion(const std::string& text, std::vector<std::string> candidates) {
        document->SetText(text);
        document->Select(int64_t(text.size()), 0);
        editor.document = document.get();
        editor.candidates = std::move(candidates);
    }
};
} // namespace

TEST(EditorCompletionController, HintAtTheLineEndAndChoosingIt) {
    Completion c("SELECT fr", {"FROM"});
    c.controller.AtLineEnd();
    EXPECT_EQ(c.editor.asked, (std::vector<std::string>{"fr"}));
    EXPECT_EQ(c.controller.Hint(), "OM");
    EXPECT_EQ(c.controller.HintX(), 70);
    ASSERT_TRUE(c.controller.Options());
    EXPECT_EQ(c.controller.Options()->CurrentPathComponent, "fr");

    // One candidate named by the hint: completing takes it at once, the
    // typed word replaced as the candidate writes it, in one undo group
    // that ends with it; no pop-up.
    c.document->CurrentEventID = 42;
    c.controller.Complete();
    EXPECT_EQ(c.document->Text(), "SELECT FROM");
    EXPECT_EQ(c.editor.log, (std::vector<std::string>{"replace 7,2 FROM group open", "indent",
                                                      "focus", "repaint"}));
    EXPECT_EQ(c.document->CurrentEventID, 0);
    EXPECT_FALSE(c.controller.Popup());
}

TEST(EditorCompletionController, NothingToCompleteAsksNothingOrKeepsNothing) {
    // No word before the caret: the owner is not asked.
    Completion blank("SELECT ", {"FROM"});
    EXPECT_FALSE(blank.controller.FetchOptions());
    EXPECT_TRUE(blank.editor.asked.empty());
    blank.controller.Complete();
    EXPECT_TRUE(blank.editor.log.empty());

    // The owner has no candidates: none are kept, no hint shows.
    Completion none("SELECT fr", {});
    none.controller.SetHint("stale", 5);
    none.controller.ClearHint();
    none.controller.AtLineEnd();
    EXPECT_EQ(none.controller.Options(), nullptr);
    EXPECT_EQ(none.controller.Hint(), "");
    EXPECT_EQ(none.editor.asked, (std::vector<std::string>{"fr"}));
}

TEST(EditorCompletionController, WithoutStandardCaseOnlyTheMissingCharactersAreAdded) {
    Completion c("sel", {"SELECT"});
    c.standardCase = false;
    ASSERT_TRUE(c.controller.FetchOptions());
    c.controller.Choose("SELECT");
    EXPECT_EQ(c.document->Text(), "selECT");
    EXPECT_EQ(c.editor.log.front(), "replace 3,0 ECT group open");
}

TEST(EditorCompletionController, CancelTakesTheFocusBackOnlyWhenAsked) {
    Completion c("SELECT fr", {"FROM"});
    c.controller.Cancel(false);
    EXPECT_TRUE(c.editor.log.empty());
    c.controller.Cancel(true);
    EXPECT_EQ(c.editor.log, (std::vector<std::string>{"focus"}));
    // Without a pop-up, keys are not taken and dropping does nothing.
    EXPECT_FALSE(c.controller.PassKey("x"));
    c.controller.DropPopup();
    EXPECT_EQ(c.editor.log.size(), 1u);
}
