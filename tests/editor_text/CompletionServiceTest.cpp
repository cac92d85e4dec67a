// Completion of the word at the caret, on a document without a window.
#include "editor/text/CompletionService.h"

#include <gtest/gtest.h>

namespace {
TextDocumentPtr Document(const std::string& text) {
    TextDocumentPtr d = TextDocument::Create();
    d->SetText(text);
    return d;
}
} // namespace

TEST(CompletionService, TheWordAndItsPrefix) {
    TextDocumentPtr d = Document("select t.na, \xC3\xA9t\xC3\xA9 from x");
    CompletionService c(*d);
    const struct {
        int64_t caret;
        int64_t offset, length;
        const char* prefix;
    } cases[] = {
        {3, 0, 6, "select"},              // inside a word: the whole word
        {7, 7, 4, ""},                    // at the word's start: nothing to complete
        {11, 7, 4, "t.na"},               // full stops belong to the word
        {12, 12, 0, ""},                  // after the comma: no word
        {16, 13, 3, "\xC3\xA9t\xC3\xA9"}, // word characters beyond ASCII
        {99, 22, 1, "x"},                 // the caret is kept inside the text
    };
    for (const auto& k : cases) {
        const TextSegmentPtr w = c.WordAt(k.caret);
        EXPECT_EQ(w->Offset(), k.offset) << k.caret;
        EXPECT_EQ(w->Length(), k.length) << k.caret;
        EXPECT_EQ(c.PrefixAt(k.caret), k.prefix) << k.caret;
    }
    EXPECT_EQ(CompletionService(*Document("a .")).PrefixAt(3), ""); // a lone full stop
}

TEST(CompletionService, TheHintAfterTheCaret) {
    TextDocumentPtr d = Document("sel");
    CompletionService c(*d);
    AutocompleteOptions one;
    one.Options = {"SELECT"};
    CompletionService::Prepare(one, "sel");
    EXPECT_EQ(one.CurrentPathComponent, "sel");
    CompletionService::Hint h = c.TrailingHint(one);
    EXPECT_TRUE(h.shown);
    EXPECT_EQ(h.option, "SELECT");
    EXPECT_EQ(h.text, "ECT");

    AutocompleteOptions more;
    more.Options = {"main.tables", "main.tablet"};
    more.LongestCommonPrefix = "table";
    CompletionService::Prepare(more, "main.ta");
    EXPECT_EQ(more.CurrentPathComponent, "ta");
    h = c.TrailingHint(more);
    EXPECT_EQ(h.option, "table");
    EXPECT_EQ(h.text, std::string("ble") + CompletionService::kEllipsis);

    // The whole text is the only candidate: no hint.
    AutocompleteOptions same;
    same.Options = {"SEL"};
    CompletionService::Prepare(same, "sel");
    EXPECT_FALSE(c.TrailingHint(same).shown);
}

TEST(CompletionService, TheRangeACandidateReplaces) {
    TextDocumentPtr d = Document("x main.tab y");
    CompletionService c(*d);
    int64_t start = 0, end = 0;
    c.ReplacedRange("tab", 8, start, end); // the word ends with the component
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 10);
    c.ReplacedRange("ma", 4, start, end); // it does not: before the caret
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    c.ReplacedRange("longer than the word", 4, start, end);
    EXPECT_EQ(start, 2); // kept within the word
    EXPECT_EQ(end, 4);
    EXPECT_EQ(CompletionService::DropChars("\xC3\xA9t\xC3\xA9", 1), "t\xC3\xA9");
    EXPECT_EQ(CompletionService::DropChars("ab", 5), "");
}
