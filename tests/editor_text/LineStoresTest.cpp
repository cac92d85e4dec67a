// The per-line stores of a document: bookmarks, highlighted ranges and the
// lines that hold symbols, with no window and no control (line icons are
// pictures: the control's tests show them).
#include "editor/text/TextDocument.h"

#include <gtest/gtest.h>

namespace {
TextDocumentPtr StoredText(const std::string& text) {
    TextDocumentPtr d = TextDocument::Create();
    d->SetText(text);
    return d;
}
} // namespace

TEST(LineMarkers, BookmarksStayOnTheirLineIndexes) {
    TextDocumentPtr d = StoredText("a\nb\nc\nd");
    LineMarkers& m = d->Markers();
    EXPECT_FALSE(m.MadeBookmarkTable());
    for (int64_t line : {3, 0, 2, 3})
        m.AddBookmark(line);
    EXPECT_EQ(m.Bookmarks(), (std::vector<int64_t>{0, 2, 3}));
    EXPECT_FALSE(m.ClearBookmark(1));
    EXPECT_TRUE(m.ClearBookmark(2));
    // An edit that removes a line leaves the bookmarks on their indexes.
    d->Remove(0, 2);
    EXPECT_TRUE(m.HasBookmark(3));
    m.ClearBookmarks();
    EXPECT_TRUE(m.Bookmarks().empty());
    // Icons of lines that do not exist are refused.
    EXPECT_FALSE(LineMarkers::SetIcon(*d->Lines(), 7, nullptr));
    EXPECT_FALSE(LineMarkers::Icon(*d->Lines(), 7));
}

TEST(LineMarkers, RangesAreCutAtTheTextsEndAndMergeByColour) {
    TextDocumentPtr d = StoredText("0123\n5678\nabc"); // 13 characters
    LineMarkers& m = d->Markers();
    LineManager& table = *d->Lines();
    const Color red = Color::FromRGB(0xFF0000);
    EXPECT_FALSE(m.ClearRanges()); // none made yet
    for (auto [offset, length] : {std::pair<int64_t, int64_t>{-1, 3}, {13, 1}, {2, 0}, {2, -4}})
        EXPECT_FALSE(m.HighlightRange(table, d->Length(), offset, length, red, false)) << offset;
    CharSelectionPtr cut = m.HighlightRange(table, d->Length(), 8, 40, red, true);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Length(), 5);
    EXPECT_EQ(cut->StartLine, 1);
    EXPECT_EQ(cut->EndLine, 2);
    EXPECT_TRUE(cut->Rounded);
    EXPECT_FALSE(cut->LosesFocus);
    // An overlapping range of the same colour swallows it.
    CharSelectionPtr grown = m.HighlightRange(table, d->Length(), 6, 4, red, false);
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->Offset(), 6);
    EXPECT_EQ(grown->Length(), 7);
    EXPECT_EQ(m.Ranges()->SelectionCount(), 1);
    EXPECT_TRUE(m.ClearRanges());
    EXPECT_EQ(m.Ranges()->SelectionCount(), 0);
}

TEST(DocumentSymbolStore, HighlightedLinesWithSymbolsJoinAndRemovedLinesLeave) {
    TextDocumentPtr d = StoredText("x\nCREATE TABLE t(a);\ny\n");
    DocumentSymbolStore& s = d->Symbols();
    LineManager& table = *d->Lines();
    EXPECT_FALSE(s.Symbols(&table)); // none before a line with symbols joined
    s.LineHighlighted(table, 0);
    s.LineHighlighted(table, 99);
    EXPECT_FALSE(s.Symbols(&table));
    TextLinePtr line = table.getLine(1);
    line->LineSymbols = Dictionary::Create();
    line->LineSymbols->SetValue(
        Variant(int64_t(0)),
        Variant(ObjectPtr(std::make_shared<DocumentSymbol>("t", 13, "table"))));
    s.LineHighlighted(table, 1);
    s.LineHighlighted(table, 1); // once only
    EXPECT_EQ(s.LineCount(&table), 1);
    auto all = s.Symbols(&table);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ((*all)[0]->Offset, 15); // absolute: the line starts at 2
    // The symbol governing a line below is the nearest one above it only
    // through a block; a plain line has none of its own.
    ASSERT_TRUE(DocumentSymbolStore::SymbolAtLine(table, 1));
    EXPECT_EQ(DocumentSymbolStore::SymbolAtLine(table, 1)->Name, "t");
    EXPECT_FALSE(DocumentSymbolStore::SymbolAtLine(table, 0));
    EXPECT_FALSE(DocumentSymbolStore::SymbolAtLine(table, 9));
    // A line that leaves the table takes its symbols along.
    table.removeLine(1);
    EXPECT_EQ(s.LineCount(&table), 0);
    ASSERT_TRUE(s.Symbols(&table));
    EXPECT_TRUE(s.Symbols(&table)->empty());
}
