// The editor's view state without an editor control: it reads the style it
// was given as the style is at each question, marks lines for the next
// pass, and places rows by the scroll position.
#include "editor/view/EditorView.h"

#include <gtest/gtest.h>

TEST(EditorView, MeasuresWithTheStyleAsItIsNow) {
    EditorStyle style;
    style.TextFont = "DejaVu Sans Mono";
    style.TextSize = 10;
    EditorView view(style);
    const double small = view.LineHeight();
    EXPECT_GT(small, 1);
    // The height is kept until it is asked for afresh; the font is read
    // from the style at each measure, never copied.
    style.TextSize = 30;
    EXPECT_EQ(view.LineHeight(), small);
    EXPECT_EQ(view.Metrics().TextSize, 30);
    view.SetTextHeight(0);
    EXPECT_GT(view.LineHeight(), small);
    view.SetTextHeight(15);
    EXPECT_EQ(view.LineHeight(), 16);

    // The gutter: the widest line number in bold plus 10, the fold strip
    // on top; kept until reset, and measured in the line-number font.
    style.LineNumbersTextFont = "DejaVu Sans Mono";
    style.LineNumbersTextSize = 9;
    const int64_t two = view.MeasureGutterWidth(99, nullptr, false);
    EXPECT_EQ(view.GutterWidth(), two);
    view.ResetGutterWidth();
    EXPECT_EQ(view.GutterWidth(), 0);
    const int64_t four = view.MeasureGutterWidth(1000, nullptr, false);
    EXPECT_GT(four, two);
    auto marker = std::make_shared<Picture>(7, 7);
    EXPECT_EQ(view.MeasureGutterWidth(1000, marker, true), four + 7 + 2);
    EXPECT_EQ(view.MeasureGutterWidth(1000, nullptr, true), four + 2);
    // The measure leaves the metrics in the text font, plain.
    EXPECT_EQ(view.Metrics().TextSize, 30);
    EXPECT_FALSE(view.Metrics().Bold);
}

TEST(EditorView, MarksLinesUntilThePassIsPainted) {
    EditorStyle style;
    EditorView view(style);
    view.InvalidateLine(3);
    view.InvalidateLine(3);
    EXPECT_EQ(view.InvalidLines()->Count(), 1u);
    EXPECT_FALSE(view.FullRefresh());
    view.InvalidateLine(-1);
    EXPECT_TRUE(view.FullRefresh());
    const DictionaryPtr marked = view.InvalidLines();
    view.PassPainted();
    EXPECT_FALSE(view.FullRefresh());
    EXPECT_EQ(view.InvalidLines()->Count(), 0u);
    EXPECT_NE(view.InvalidLines(), marked) << "a fresh table, not a cleared one";
    EXPECT_EQ(marked->Count(), 2u);
    // An empty table is kept: a pass that marked nothing makes none.
    const DictionaryPtr empty = view.InvalidLines();
    view.PassPainted();
    EXPECT_EQ(view.InvalidLines(), empty);
}

TEST(EditorView, PlacesRowsByTheScrollPosition) {
    EditorStyle style;
    EditorView view(style);
    view.SetTextHeight(15); // bands of 16 pixels
    view.SetScrollY(10);
    EXPECT_EQ(view.RowTop(10), 0);
    EXPECT_EQ(view.RowTop(12), 32);
    EXPECT_EQ(view.RowTop(9), -16);
    const struct {
        int y;
        int64_t row;
    } cases[] = {{0, 10}, {15, 10}, {16, 11}, {47, 12}, {-1, 9}, {-16, 9}, {-17, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(view.RowAt(c.y), c.row) << c.y;
}
