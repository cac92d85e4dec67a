// Thousands of random edits (ASCII, CR/LF mixes, characters above the basic
// plane) applied to the storage and the line table and, side by side, to a
// plain string; after each step the text and every line's start, length and
// delimiter must agree, and every line's offset must map back to it.
#include "EditorTextTestSupport.h"
#include "editor/text/CodePoints.h"

#include <gtest/gtest.h>

#include <random>

namespace {
const char32_t kPieces[] = {U'a', U'b', U' ', U'\t', U'\r', U'\n', U'\r', U'\n', 0x1F600, 0xE9};

std::u32string RandomText(std::mt19937& rng, int maxLength) {
    std::u32string s;
    int n = int(rng() % unsigned(maxLength + 1));
    for (int i = 0; i < n; ++i)
        s += kPieces[rng() % std::size(kPieces)];
    return s;
}
} // namespace

class LineTableRandomTest : public TextFixture, public ::testing::WithParamInterface<unsigned> {};

TEST_P(LineTableRandomTest, AgreesWithAPlainString) {
    std::mt19937 rng(GetParam());
    std::u32string model = RandomText(rng, 40);
    Load(CodePoints::Encode(model));
    for (int step = 0; step < 3000; ++step) {
        const int64_t size = int64_t(model.size());
        const int64_t offset = size ? int64_t(rng() % uint64_t(size + 1)) : 0;
        const unsigned what = rng() % 4;
        int64_t length = 0;
        std::u32string text;
        if (what == 0 || what == 1) { // typing or deleting one character
            if (what == 0)
                text = std::u32string(1, kPieces[rng() % std::size(kPieces)]);
            else
                length = std::min<int64_t>(1, size - offset);
        } else {
            length = std::min<int64_t>(int64_t(rng() % 8), size - offset);
            text = RandomText(rng, what == 2 ? 6 : 0);
        }
        model.replace(size_t(offset), size_t(length), text);
        Replace(offset, length, CodePoints::Encode(text), rng() % 2 == 0);
        ASSERT_EQ(storage->Length(), int64_t(model.size()));
        ASSERT_EQ(Lines(), ExpectedLines(model)) << "step " << step;
        for (int64_t i = 0; i < table->Count(); ++i)
            ASSERT_EQ(table->findLineNumberForOffset(table->getLine(i)->Offset()), i);
        TextLinePtr longest = table->getLongestLine();
        int64_t maxLength = -1;
        for (int64_t i = 0; i < table->Count(); ++i)
            maxLength = std::max(maxLength, table->getLine(i)->Length());
        if (maxLength > 0) {
            ASSERT_TRUE(longest);
            ASSERT_EQ(longest->Length(), maxLength);
        }
    }
    EXPECT_EQ(CodePoints::Decode(storage->getText(0, storage->Length())), model);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LineTableRandomTest, ::testing::Values(1u, 2u, 3u, 17u));
