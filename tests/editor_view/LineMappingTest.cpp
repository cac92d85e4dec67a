// Characters to pixels and back within a line, without an editor control.
#include "editor/view/LineMapping.h"
#include "editor_text/EditorTextTestSupport.h"
#include "platform/gui/Picture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
class LineMappingTest : public TextFixture {
protected:
    PicturePtr picture = std::make_shared<Picture>(10, 10);
    Graphics& G() { return picture->GetGraphics(); }
    TextLinePtr Line(const std::string& text, int64_t index = 0) {
        Load(text);
        TextLinePtr line = table->getLine(index);
        line->ParseLine(storage.get(), Color());
        return line;
    }
    LineMapping mapping;
};
} // namespace

TEST_F(LineMappingTest, OffsetsAndPixelsRoundTrip) {
    const TextLinePtr line = Line("ab\tcd xyz\r\nnext");
    const LineMapping::Setting plain{{false, 4}, false};
    double last = -1;
    for (int64_t offset = 0; offset <= 9; ++offset) {
        const double x = mapping.XForOffset(line, *storage, G(), plain, offset);
        EXPECT_GT(x, last) << offset; // boundaries grow from left to right
        last = x;
        EXPECT_EQ(mapping.OffsetForX(line, *storage, G(), plain, int(std::ceil(x)), false), offset)
            << offset;
    }
    EXPECT_EQ(mapping.XForOffset(line, *storage, G(), plain, 0), 0);
    // Left of the text and far right of it: its ends, never past the text
    // into the line end.
    EXPECT_EQ(mapping.OffsetForX(line, *storage, G(), plain, -50, false), 0);
    EXPECT_EQ(mapping.OffsetForX(line, *storage, G(), plain, 100000, false), 9);
    // A later line answers absolute offsets.
    const TextLinePtr second = table->getLine(1);
    second->ParseLine(storage.get(), Color());
    EXPECT_EQ(mapping.OffsetForX(second, *storage, G(), plain, 0, false), 11);
    EXPECT_THROW(mapping.XForOffset(nullptr, *storage, G(), plain, 0), NilObjectException);
}

TEST_F(LineMappingTest, AVisualIndentShiftsTheText) {
    const TextLinePtr line = Line("abc");
    line->setIndent(40);
    const LineMapping::Setting plain{{false, 4}, false}, visual{{false, 4}, true};
    const double x = mapping.XForOffset(line, *storage, G(), plain, 2);
    EXPECT_EQ(mapping.XForOffset(line, *storage, G(), visual, 2), x + 40);
    EXPECT_EQ(mapping.OffsetForX(line, *storage, G(), visual, int(std::ceil(x)) + 40, false), 2);
    EXPECT_EQ(mapping.OffsetForX(line, *storage, G(), visual, 20, false), 0); // inside the indent
    EXPECT_EQ(mapping.Geometry().CachedLines(), 1u);
}
