// Ranges, segments and placeholders.
#include "editor/text/DataRange.h"
#include "editor/text/TextLine.h"
#include "editor/text/TextSegment.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

// Checks half-open text ranges, then the segments, placeholders and lines that build on them. The
// range tests pin down the edges: empty and negative lengths, neighbours that only touch, and when
// a change is announced. The segment tests follow what a clone or a split carries over and what it
// resets, and show where placeholders and lines depart from a plain segment.
TEST(DataRangeTest, ContainmentAndDescription) {
    struct Case {
        int64_t offset, length, probe;
        bool inside;
    } cases[] = {{0, 0, 0, false}, {5, 0, 5, false}, {3, 4, 3, true},   {3, 4, 6, true},
                 {3, 4, 2, false}, {3, 4, 7, false}, {5, -2, 4, false}, {5, -2, 5, false}};
    for (const Case& c : cases) {
        DataRange r(c.offset, c.length);
        EXPECT_EQ(r.InRange(c.probe), c.inside) << c.offset << "+" << c.length << " @" << c.probe;
        // The end is plain addition even for a negative length: 5 with -2 ends at 3, so neither 4
        // nor 5 can lie inside.
        EXPECT_EQ(r.EndOffset(), c.offset + c.length);
    }
    EXPECT_EQ(DataRange().DebugDescription(), "[0,0[");
    EXPECT_EQ(DataRange(5, 0).DebugDescription(), "[5,5[");
    EXPECT_EQ(DataRange(3, 4).DebugDescription(), "[3,7[");
}

// Overlap is strict at both edges, touching is not. An empty range at 5 overlaps 3 to 8 because it
// lies strictly inside; one at 3 sits on the edge and only touches.
TEST(DataRangeTest, OverlapAndTouch) {
    struct Case {
        DataRange a, b;
        bool overlaps, touches;
    } cases[] = {
        {{0, 5}, {5, 5}, false, true},  {{5, 5}, {0, 5}, false, true},
        {{5, 0}, {3, 5}, true, true},   {{3, 0}, {3, 5}, false, true},
        {{4, 0}, {4, 0}, false, true},  {{0, 10}, {3, 2}, true, true},
        {{0, 2}, {5, 2}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.OverlapsRange(c.b), c.overlaps)
            << c.a.DebugDescription() << c.b.DebugDescription();
        EXPECT_EQ(c.a.OverlapsOrTouchesRange(c.b), c.touches);
    }
    // The pointer forms raise on null instead of answering false.
    EXPECT_THROW(DataRange().OverlapsRange(nullptr), NilObjectException);
    EXPECT_THROW(DataRange().OverlapsOrTouchesRange(nullptr), NilObjectException);
}

// Setting the same length again raises nothing, and moving the offset shifts the end to 9 + 4 = 13
// without a length notice.
TEST(DataRangeTest, LengthChangedOnlyOnRealChange) {
    DataRange r(2, 3);
    int raised = 0;
    r.LengthChanged = [&] { ++raised; };
    r.SetLength(3);
    EXPECT_EQ(raised, 0);
    r.SetLength(4);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(r.Length(), 4);
    r.SetOffset(9);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(r.EndOffset(), 13);
}

TEST(TextSegmentTest, ConstructorsAndBackground) {
    TextSegment plain;
    // Width starts at -1 without a range but at 0 with one.
    EXPECT_EQ(plain.Width, -1);
    EXPECT_FALSE(plain.HasBackgroundColor);
    TextSegment rangeOnly(3, 4);
    EXPECT_EQ(rangeOnly.Width, 0);
    // A background counts as present when it differs from the default Color(), so even (0, 0, 1)
    // is one.
    TextSegment dark(0, 1, TextSegment::kTypeText, Color(), Color(0, 0, 1), false, false, false);
    EXPECT_TRUE(dark.HasBackgroundColor);
    TextSegment none(0, 1, TextSegment::kTypeText, Color(), Color(), true, true, true);
    EXPECT_FALSE(none.HasBackgroundColor);
    EXPECT_TRUE(none.Bold && none.Italic && none.Underline);
}

TEST(TextSegmentTest, CloneAndSplit) {
    TextSegment s(4, 10, TextSegment::kTypeTab, Color(1, 2, 3), Color(4, 5, 6), true, false, true);
    s.ID = "tag";
    s.Width = 42;
    s.lastFont = "Mono";
    s.lastSize = 12;
    TextSegmentPtr c = s.Clone();
    EXPECT_EQ(c->Offset(), 4);
    EXPECT_EQ(c->Length(), 10);
    EXPECT_EQ(c->Width, 42);
    EXPECT_EQ(c->lastFont, "Mono");
    EXPECT_EQ(c->lastSize, 12);
    // The ID is not copied, while the width and the last font and size are.
    EXPECT_EQ(c->ID, "");
    EXPECT_TRUE(c->HasBackgroundColor);

    // The split point counts from the segment's start: 4 + 3 = 7 starts the tail, which gets the
    // other 10 - 3 = 7. The width of 42 fits neither half, so both become negative.
    TextSegmentPtr tail = s.SplitAtLength(3);
    EXPECT_EQ(s.Offset(), 4);
    EXPECT_EQ(s.Length(), 3);
    EXPECT_EQ(tail->Offset(), 7);
    EXPECT_EQ(tail->Length(), 7);
    EXPECT_EQ(tail->Type, TextSegment::kTypeTab);
    EXPECT_TRUE(tail->Bold && tail->Underline && !tail->Italic);
    EXPECT_LT(s.Width, 0);
    EXPECT_LT(tail->Width, 0);
}

TEST(TextSegmentTest, PlaceholderBoxColourLabelAndStrictContainment) {
    TextPlaceholder p(10, 5, 11, 3, Color(), Color(), false, false, false);
    EXPECT_EQ(p.placeholderBackgroundColor, Color(0xE9, 0xEF, 0xFA));
    EXPECT_FALSE(p.HasBackgroundColor);
    EXPECT_EQ(p.Type, TextSegment::kTypePlaceholder);
    // A given background colours the placeholder's box and is not kept as BackgroundColor; without
    // one the box gets its own default, as above.
    TextPlaceholder red(10, 5, 11, 3, Color(), Color(200, 0, 0), false, false, false);
    EXPECT_EQ(red.placeholderBackgroundColor, Color(200, 0, 0));
    EXPECT_EQ(red.BackgroundColor, Color());
    TextSegment same(10, 5);
    for (int64_t x = 9; x <= 16; ++x) {
        // The placeholder's own start, 10, is outside it, unlike in a plain segment of the same
        // range; the end is treated alike.
        EXPECT_EQ(p.InRange(x), x >= 11 && x <= 14) << x;
        EXPECT_EQ(same.InRange(x), x >= 10 && x <= 14) << x;
    }
    TextSegmentPtr tail = red.SplitAtLength(2);
    auto tailPlaceholder = std::dynamic_pointer_cast<TextPlaceholder>(tail);
    ASSERT_TRUE(tailPlaceholder);
    // The tail gets its own copy of the whole text range, still at 11 with length 3, so changing
    // one does not alter the other.
    EXPECT_EQ(tailPlaceholder->textRange->Offset(), 11);
    EXPECT_EQ(tailPlaceholder->textRange->Length(), 3);
    EXPECT_NE(tailPlaceholder->textRange, red.textRange);
    EXPECT_EQ(tailPlaceholder->placeholderBackgroundColor, Color(200, 0, 0));
    // Cloning reads the text range to copy it, so a missing one raises.
    red.textRange = nullptr;
    EXPECT_THROW(red.Clone(), NilObjectException);
}

// A cloned line gives up its line type and keeps the range and style.
TEST(TextSegmentTest, LineCloneIsPlainSegment) {
    TextLine line(10, 5, 1, 4, 0, -1);
    line.Bold = true;
    TextSegmentPtr c = line.Clone();
    EXPECT_FALSE(std::dynamic_pointer_cast<TextLine>(c));
    EXPECT_EQ(c->Offset(), 10);
    EXPECT_EQ(c->Length(), 5);
    EXPECT_TRUE(c->Bold);
}
