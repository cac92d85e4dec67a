// The gap buffer and its storages (32-bit, and 8-bit for code points below
// 256): growth and gap moves with the worked sizes, reads around the gap,
// edits across block borders and across blocks of both widths, bounds,
// encodings.
#include "editor/text/GapBuffer.h"
#include "editor/text/CodePoints.h"
#include "editor/text/MemoryBlockStorageNarrow.h"
#include "editor/text/MemoryBlockStorageWide.h"

#include <gtest/gtest.h>

#include <string>

TEST(GapBufferTest, NewBufferAndFirstInsert) {
    GapBuffer b;
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.GapLength(), 0);
    EXPECT_EQ(b.getText(0, 5), "");
    EXPECT_EQ(b.getCharAt(0), "");
    EXPECT_FALSE(b.remove(0, 1));
    b.insert(0, "abc");
    EXPECT_EQ(b.StorageSize(), 256);
    EXPECT_EQ(b.Length(), 3);
    EXPECT_EQ(b.GapLength(), 253);
    EXPECT_EQ(b.getText(0, 3), "abc");
}

TEST(GapBufferTest, SetTextLeavesAGrownGapAtTheStart) {
    GapBuffer b;
    for (auto [text, gap] : {std::pair<std::string, int64_t>{"0123456789", 256},
                             {"h\xC3\xA9", 256},
                             {std::string(100000, 'x'), 12500}}) {
        b.setText(text);
        EXPECT_EQ(b.GapStart(), 0);
        EXPECT_EQ(b.GapLength(), gap);
        EXPECT_EQ(b.StorageSize(), gap + b.Length());
        EXPECT_EQ(b.getText(0, b.Length()), text);
    }
    // The first keystrokes at the start, and then one further on, write into
    // that gap: the storage is not made anew.
    const int64_t size = b.StorageSize();
    b.insert(0, "ab");
    b.insert(50000, "c");
    EXPECT_EQ(b.StorageSize(), size);
    EXPECT_EQ(b.getText(0, 3), "abx");
    EXPECT_EQ(b.getText(49999, 3), "xcx");
    b.setText("");
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.GapStart(), 0);
}

TEST(GapBufferTest, TextWithoutEncodingIsRefused) {
    GapBuffer b;
    b.setText("keep");
    EXPECT_THROW(b.setText("new", TextEncoding::None), TextHasNoEncodingException);
    EXPECT_EQ(b.getText(0, 4), "keep");
    b.setText(Text::ConvertEncoding("h\xC3\xA9", TextEncoding::UTF8, TextEncoding::UTF16LE),
              TextEncoding::UTF16LE);
    EXPECT_EQ(b.getText(0, 2), "h\xC3\xA9");
}

TEST(GapBufferTest, BoundsAndCuts) {
    GapBuffer b;
    b.setText("hello");
    b.insert(5, "!");
    EXPECT_EQ(b.getText(0, 6), "hello!");
    for (int64_t bad : {int64_t(-1), int64_t(7)}) {
        try {
            b.insert(bad, "x");
            FAIL() << "no error for " << bad;
        } catch (const OutOfBoundsException& e) {
            std::string expected = "Logic length = 6, index = " + std::to_string(bad);
            EXPECT_EQ(e.Message.substr(e.Message.size() - expected.size()), expected);
        }
    }
    EXPECT_EQ(b.getText(0, 6), "hello!");
    EXPECT_THROW(b.getText(-1, 2), OutOfBoundsException);
    EXPECT_EQ(b.getText(4, 100), "o!");
    EXPECT_EQ(b.getCharAt(-3), "");
    EXPECT_EQ(b.getCharAt(99), "");
    b.setText("abcde");
    b.replace(2, 100, "t");
    EXPECT_EQ(b.getText(0, 10), "abt");
    EXPECT_TRUE(b.remove(b.Length(), 3));
    EXPECT_EQ(b.getText(0, 10), "abt");
    EXPECT_FALSE(b.remove(-1, 1));
    GapBuffer empty;
    EXPECT_FALSE(empty.remove(0, 0));
}

TEST(GapBufferTest, ReadsAroundTheGapMatchAPlainRead) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    GapBuffer b;
    b.setText(text);
    b.insert(10, ""); // puts a real gap at 10
    b.replace(10, 0, "X");
    b.remove(10, 1);
    ASSERT_GT(b.GapLength(), 0);
    ASSERT_EQ(b.GapStart(), 10);
    for (auto [off, len] : {std::pair<int64_t, int64_t>{3, 7}, {10, 5}, {4, 12}, {0, 43}, {9, 1}}) {
        EXPECT_EQ(b.getText(off, len), text.substr(size_t(off), size_t(len))) << off << "," << len;
    }
    for (int64_t i = 0; i < int64_t(text.size()); ++i)
        EXPECT_EQ(b.getCharAt(i), std::string(1, text[size_t(i)]));
}

TEST(GapBufferTest, GapShrinksAfterALargeRemoval) {
    GapBuffer b;
    std::string text(1200, 'a');
    b.setText(text);
    b.remove(100, 1000);
    EXPECT_GE(b.GapLength(), 1000);
    EXPECT_EQ(b.Length(), 200);
    b.insert(100, "xy");
    EXPECT_EQ(b.GapLength(), 32 - 2);
    EXPECT_EQ(b.getText(98, 6), "aaxyaa");
}

TEST(GapBufferTest, LargeTextsGrowByAFactor) {
    GapBuffer b;
    b.setText(std::string(1 << 20, 'x'));
    b.insert(500000, "y");
    EXPECT_GE(b.GapLength(), (1 << 20) / 8 - 1);
    // Typing many characters reallocates only a few times.
    int64_t reallocations = 0, size = b.StorageSize();
    for (int i = 0; i < 100000; ++i) {
        b.insert(500001 + i, "z");
        if (b.StorageSize() != size) {
            ++reallocations;
            size = b.StorageSize();
        }
    }
    EXPECT_LE(reallocations, 2);
    EXPECT_EQ(b.getText(500000, 3), "yzz");
}

TEST(GapBufferTest, CharactersAboveTheBasicPlaneCountOnce) {
    GapBuffer b;
    b.setText("a\xF0\x9F\x98\x80"
              "b");
    EXPECT_EQ(b.Length(), 3);
    EXPECT_EQ(b.getCharAt(1), "\xF0\x9F\x98\x80");
    b.insert(2, "\xF0\x90\x8D\x88");
    EXPECT_EQ(b.getText(1, 2), "\xF0\x9F\x98\x80\xF0\x90\x8D\x88");
    EXPECT_EQ(b.CharAt(2), char32_t(0x10348));
}

// setText decodes in pieces of 8192 bytes: sequences (whole, cut short or
// malformed) and CR LF pairs at every place around a piece's end come out
// as one decoding of the whole text would give them, and so does the line
// split made on the way.
TEST(GapBufferTest, TextsLongerThanAPieceDecodeAndSplitAsAWhole) {
    const std::string tails[] = {"\xF0\x9F\x98\x80"
                                 "b",
                                 "\xE2\x82\r\nc", "\x80\x80\x80\x80\xC3", "\r\n\r", "\xC3\xA9\r"};
    GapBuffer b;
    for (const std::string& tail : tails) {
        for (size_t before = 8185; before <= 8193; ++before) {
            const std::string text = std::string(before, 'a') + tail + "\nz" + tail;
            b.setText(text);
            const std::u32string whole = CodePoints::Decode(text);
            ASSERT_EQ(CodePoints::Decode(b.getText(0, b.Length())), whole) << before;
            LineSplit split, expected;
            expected.Add(whole.data(), whole.size());
            expected.Finish();
            ASSERT_TRUE(b.TakeLineSplit(split));
            EXPECT_EQ(split.lengths, expected.lengths) << before;
            EXPECT_EQ(split.delimiters, expected.delimiters) << before;
            EXPECT_EQ(split.first, expected.first);
            EXPECT_FALSE(b.TakeLineSplit(split)); // taken
        }
    }
}

// Loading copies ASCII and splits it into lines in one pass and decodes the
// rest: each text below, after an ASCII run of every length that puts its
// line ends and its first byte past ASCII on each side of the 64-byte
// chunks the pass reads, and repeated past a piece, loads the characters and
// lines that decoding it whole and splitting the code points give.
TEST(GapBufferTest, LoadingGivesTheCharactersAndLinesOfADecodeOfTheWhole) {
    const std::string texts[] = {
        "select 1;\nselect 2;\n",               // LF, a line end last
        "a\r\nb\r\n\r\nc",                      // CR LF, an empty line, none last
        "x\ry\r\rz\r",                          // CR, a CR last
        "caf\xC3\xA9\nna\xC3\xAFve\r\n",        // Latin-1
        "\xE2\x82\xAC 5\r\n\xF0\x9F\x98\x80\n", // wide
        "\n\n\r\n\r\r\n",                       // line ends only
        "\x80\xC3\n\xFF",                       // not UTF-8
        std::string(300, 'q') + "\r" + "\n",    // one long line
    };
    GapBuffer b;
    for (const std::string& text : texts) {
        for (size_t before = 0; before <= 140; ++before) {
            for (const size_t times : {size_t(1), size_t(9000 / (before + text.size()) + 1)}) {
                std::string whole;
                for (size_t k = 0; k < times; ++k)
                    whole += std::string(before, 'a') + text;
                b.setText(whole);
                const std::u32string chars = CodePoints::Decode(whole);
                ASSERT_EQ(CodePoints::Decode(b.getText(0, b.Length())), chars) << before;
                LineSplit split, expected;
                expected.Add(chars.data(), chars.size());
                expected.Finish();
                ASSERT_TRUE(b.TakeLineSplit(split));
                ASSERT_EQ(split.lengths, expected.lengths) << text << " " << before << " " << times;
                ASSERT_EQ(split.delimiters, expected.delimiters) << before << " " << times;
                ASSERT_EQ(split.first, expected.first) << before << " " << times;
            }
        }
    }
}

TEST(GapBufferTest, AnEditDropsTheSplitOfSetText) {
    GapBuffer b;
    LineSplit split;
    b.setText("a\nb");
    EXPECT_THROW(b.insert(9, "x"), OutOfBoundsException); // changes nothing
    EXPECT_TRUE(b.TakeLineSplit(split));
    b.setText("a\nb");
    b.insert(1, "\n");
    EXPECT_FALSE(b.TakeLineSplit(split));
    b.setText("a\nb");
    EXPECT_TRUE(b.remove(0, 1));
    EXPECT_FALSE(b.TakeLineSplit(split));
    b.setText("");
    ASSERT_TRUE(b.TakeLineSplit(split));
    EXPECT_EQ(split.lengths, std::vector<int64_t>{0});
}

TEST(WideStorageTest, ReadWriteCopy) {
    MemoryBlockStorageWide empty(0);
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_EQ(empty.StringValue(0, 5), "");
    MemoryBlockStorageWide s(3);
    s.SetStringValue(0, 3, "a\xC3\xA9z");
    EXPECT_EQ(s.StringValue(0, 3), "a\xC3\xA9z");
    EXPECT_EQ(s.StringValue(1, 10), "\xC3\xA9z");
    EXPECT_EQ(s.StringValue(3, 1), "");
    // A byte-order mark in front of UTF-32 text is not stored.
    std::u32string withMark = U"\uFEFFxy";
    MemoryBlockStorageWide m(2);
    m.SetStringValue(0, 2, std::string(reinterpret_cast<const char*>(withMark.data()), 12),
                     TextEncoding::UTF32);
    EXPECT_EQ(m.StringValue(0, 2), "xy");
    MemoryBlockStorageWide big(10);
    big.SetStringValue(0, 10, "0123456789");
    big.Copy(empty, 0, 0, 5);
    big.Copy(s, 0, 0, 0);
    EXPECT_EQ(big.StringValue(0, 10), "0123456789");
    big.Copy(s, 0, 0, s.Size());
    EXPECT_EQ(big.StringValue(0, 4), "a\xC3\xA9z3");
    big.Copy(big, 0, 2, 8); // overlapping
    EXPECT_EQ(big.StringValue(0, 10), "a\xC3\xA9"
                                      "a\xC3\xA9z34567");
}

namespace {

// The buffer's text read three ways (whole, in short ranges everywhere,
// one character at a time) against a plain string.
void ExpectText(const GapBuffer& b, const std::u32string& expected, const std::string& what) {
    ASSERT_EQ(b.Length(), int64_t(expected.size())) << what;
    EXPECT_EQ(b.Length(), b.StorageSize() - b.GapLength()) << what;
    std::u32string scratch;
    int64_t count = 0;
    const char32_t* all = b.Chars(0, b.Length(), scratch, count);
    ASSERT_EQ(std::u32string(all, size_t(count)), expected) << what;
    // Overlapping reads, so that every block border lies inside some.
    for (int64_t from = 0; from < b.Length(); from += 7) {
        const char32_t* part = b.Chars(from, 9, scratch, count);
        ASSERT_EQ(std::u32string(part, size_t(count)), expected.substr(size_t(from), 9))
            << what << " at " << from;
        ASSERT_EQ(b.CharAt(from), expected[size_t(from)]) << what << " at " << from;
    }
    EXPECT_LE(b.BlockCount(), b.Length() / (GapBuffer::kBlock / 2) + 2) << what;
}

} // namespace

// A text of several blocks through edits at and across the block borders:
// inserts at a border, inside and at both ends, an insert larger than a
// block may hold, removals inside one block, across a border, over whole
// blocks and of everything; each leaves the text a plain string would hold.
TEST(GapBufferTest, BlocksKeepTheTextThroughEditsAcrossTheirBorders) {
    const int64_t B = GapBuffer::kBlock;
    std::u32string model;
    for (int64_t i = 0; int64_t(model.size()) < 3 * B + B / 2; ++i)
        model += (i % 7 == 0) ? U'\u00e9' : char32_t(U'a' + i % 26);
    GapBuffer b;
    b.setText(CodePoints::Encode(model));
    EXPECT_GE(b.BlockCount(), 3);
    ExpectText(b, model, "loaded");
    struct Edit {
        const char* what;
        int64_t offset, length;
        std::u32string text;
    } edits[] = {
        {"insert at a border", B, 0, U"<border>"},
        {"insert just before a border", B - 1, 0, U"[\u00fc]"},
        {"insert at the start", 0, 0, U"start"},
        {"insert at the end", -1, 0, U"end"},
        {"remove inside a block", B / 2, 100, U""},
        {"replace across a border", 2 * B - 10, 20, U"across"},
        {"remove over a whole block", B / 3, 2 * B, U""},
        {"insert more than a block holds", B + 5, 0, std::u32string(size_t(5 * B), U'x')},
        {"remove most of the big insert and more", B, 4 * B + 7, U""},
        {"replace everything", 0, -2, U"short"},
        {"remove everything", 0, -2, U""},
        {"insert into the empty buffer", 0, 0, std::u32string(size_t(B + 3), U'y')},
    };
    for (const Edit& e : edits) {
        const int64_t offset = e.offset < 0 ? int64_t(model.size()) : e.offset;
        const int64_t length = e.length == -2 ? int64_t(model.size()) : e.length;
        b.replace(offset, length, CodePoints::Encode(e.text));
        model.replace(size_t(offset), size_t(length), e.text);
        ExpectText(b, model, e.what);
        // Typing goes on where the edit ended.
        b.insert(offset + int64_t(e.text.size()), "k");
        model.insert(size_t(offset) + e.text.size(), U"k");
        ExpectText(b, model, std::string(e.what) + ", then a key");
    }
}

// The first keystroke after a load finds room in its block wherever it is:
// nothing is reallocated, and the gap is where the keystroke went.
TEST(GapBufferTest, AFirstEditAnywhereInALoadedTextWritesIntoRoomItHas) {
    const int64_t B = GapBuffer::kBlock;
    const std::string text(size_t(10 * B + 123), 'q');
    for (int64_t at : {int64_t(0), B, 5 * B + 17, 10 * B, 10 * B + 123}) {
        GapBuffer b;
        b.setText(text);
        const int64_t size = b.StorageSize();
        b.insert(at, "x");
        EXPECT_EQ(b.StorageSize(), size) << at;
        EXPECT_EQ(b.GapStart(), at + 1) << at;
        EXPECT_EQ(b.getText(at, 2), at < int64_t(text.size()) ? "xq" : "x") << at;
    }
}

// A block holds one byte per character while all of its characters are
// below U+0100; a character past that widens its block only, and every
// read answers the same code points either way (U+00FF included, which a
// signed byte would turn into a negative value).
TEST(GapBufferTest, ABlockWidensAloneForACharacterPastTheNarrowRange) {
    const int64_t B = GapBuffer::kBlock;
    std::u32string model;
    for (int64_t i = 0; int64_t(model.size()) < 4 * B; ++i)
        model += (i % 11 == 0) ? U'\u00ff' : char32_t(U'a' + i % 26);
    GapBuffer b;
    b.setText(CodePoints::Encode(model));
    ASSERT_GE(b.BlockCount(), 3);
    EXPECT_EQ(b.WideBlockCount(), 0);
    EXPECT_EQ(b.CharAt(0), U'\u00ff');
    EXPECT_EQ(b.getText(0, 2), "\xC3\xBF"
                               "b");
    ExpectText(b, model, "narrow");
    const int64_t at = 2 * B + 5;
    b.insert(at, "\xE2\x82\xAC");
    model.insert(size_t(at), U"\u20ac");
    EXPECT_EQ(b.WideBlockCount(), 1);
    ExpectText(b, model, "one block widened");
    // Narrow text typed into the wide block and next to it.
    for (int64_t pos : {at + 1, at - 3, int64_t(0), int64_t(model.size())}) {
        b.insert(pos, "x\xC3\xA9");
        model.insert(size_t(pos), U"x\u00e9");
    }
    EXPECT_EQ(b.WideBlockCount(), 1);
    ExpectText(b, model, "typed around");
}

// Edits over blocks of both widths: each leaves the text a plain string
// would hold; narrow text widens nothing, and a character past U+00FF put
// into a narrow block widens that block.
TEST(GapBufferTest, EditsAcrossBlocksOfDifferentWidths) {
    const int64_t B = GapBuffer::kBlock;
    constexpr int64_t kUnchecked = -1;
    std::u32string model;
    for (int64_t i = 0; i < 4 * B; ++i)
        model += char32_t(U'a' + i % 26);
    model[size_t(B + B / 2)] = U'\u4e2d'; // the second block is wide
    GapBuffer b;
    b.setText(CodePoints::Encode(model));
    ASSERT_GE(b.BlockCount(), 4);
    ASSERT_EQ(b.WideBlockCount(), 1);
    struct Edit {
        const char* what;
        int64_t offset, length;
        std::u32string text;
        int64_t widened; // blocks widened by the edit
    } edits[] = {
        {"narrow text across the narrow-wide border", B - 10, 30, U"nn\u00e9", 0},
        {"wide text across the wide-narrow border", 2 * B - 40, 80, U"\U0001F600w", kUnchecked},
        {"remove from a narrow block over the wide one", B / 2, 2 * B, U"", kUnchecked},
        {"wide text into a narrow block", 10, 0, U"\u0416", 1},
        {"more than a block holds, wide, into the last block", B + 100, 0,
         std::u32string(size_t(GapBuffer::kMaxBlock + 7), U'\u03bb'), kUnchecked},
        {"remove across the split pieces", B + 97, GapBuffer::kMaxBlock, U"", kUnchecked},
        {"replace everything with narrow text", 0, -2, U"plain", kUnchecked},
    };
    for (const Edit& e : edits) {
        const int64_t length = e.length == -2 ? int64_t(model.size()) : e.length;
        const int64_t wideBefore = b.WideBlockCount();
        b.replace(e.offset, length, CodePoints::Encode(e.text));
        model.replace(size_t(e.offset), size_t(length), e.text);
        ExpectText(b, model, e.what);
        if (e.widened != kUnchecked) {
            EXPECT_EQ(b.WideBlockCount(), wideBefore + e.widened) << e.what;
        }
        b.insert(e.offset + int64_t(e.text.size()), "k");
        model.insert(size_t(e.offset) + e.text.size(), U"k");
        ExpectText(b, model, std::string(e.what) + ", then a key");
    }
}

// A text with no character below U+0100 but its line ends: every block
// wide, its split as a whole decoding gives, edits as in a plain string.
TEST(GapBufferTest, ATextOfAllNonAsciiCharacters) {
    std::u32string model;
    for (int64_t i = 0; int64_t(model.size()) < 3 * GapBuffer::kBlock; ++i)
        model += i % 40 == 39 ? U'\n' : (i % 3 ? char32_t(0x430 + i % 32) : U'\U0001F642');
    const std::string text = CodePoints::Encode(model);
    GapBuffer b;
    b.setText(text);
    EXPECT_EQ(b.WideBlockCount(), b.BlockCount());
    ExpectText(b, model, "loaded");
    LineSplit split, expected;
    expected.Add(model.data(), model.size());
    expected.Finish();
    ASSERT_TRUE(b.TakeLineSplit(split));
    EXPECT_EQ(split.lengths, expected.lengths);
    EXPECT_EQ(split.delimiters, expected.delimiters);
    b.replace(100, 2 * GapBuffer::kBlock, "\xD1\x8F");
    model.replace(100, size_t(2 * GapBuffer::kBlock), U"\u044f");
    ExpectText(b, model, "replaced across blocks");
}

// Small edits hopping between the blocks of a large text, forwards and
// back, with and without characters past U+00FF: the block starts, kept
// lazily, stay true (every read goes through them).
TEST(GapBufferTest, EditsHoppingBetweenBlocksKeepTheirStartsTrue) {
    const int64_t B = GapBuffer::kBlock;
    std::u32string model(size_t(6 * B), U'.');
    for (size_t i = 0; i < model.size(); i += 97)
        model[i] = char32_t(U'a' + i % 26);
    GapBuffer b;
    b.setText(CodePoints::Encode(model));
    const std::u32string pieces[] = {U"", U"x", U"yz", U"\u00e9", U"\u4e2d\u4e2d"};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    for (int step = 0; step < 400; ++step) {
        const auto offset = int64_t(next(uint32_t(model.size() + 1)));
        const int64_t length = std::min<int64_t>(next(4), int64_t(model.size()) - offset);
        const std::u32string& piece = pieces[next(5)];
        b.replace(offset, length, CodePoints::Encode(piece));
        model.replace(size_t(offset), size_t(length), piece);
        ASSERT_EQ(b.Length(), int64_t(model.size())) << step;
        for (int64_t probe : {offset - 1, offset, offset + int64_t(piece.size())}) {
            if (probe >= 0 && probe < b.Length()) {
                ASSERT_EQ(b.CharAt(probe), model[size_t(probe)]) << step << " at " << probe;
            }
        }
        if (step % 50 == 0)
            ExpectText(b, model, "step " + std::to_string(step));
    }
    ExpectText(b, model, "after the edits");
}

// The narrow storage holds code points below 256 one byte each; the wide
// one copies from it by widening; it refuses what does not fit.
TEST(NarrowStorageTest, ReadWriteCopyAndWiden) {
    MemoryBlockStorageNarrow s(4);
    EXPECT_EQ(s.Width(), 1);
    s.SetStringValue(0, 4, "a\xC3\xA9z\xC3\xBF");
    EXPECT_EQ(s.StringValue(0, 4), "a\xC3\xA9z\xC3\xBF");
    EXPECT_EQ(s.StringValue(2, 10), "z\xC3\xBF");
    EXPECT_THROW(s.SetStringValue(0, 2, "q\xE2\x82\xAC"), IllegalCastException);
    EXPECT_EQ(s.StringValue(0, 4), "a\xC3\xA9z\xC3\xBF"); // nothing written
    s.Copy(s, 0, 1, 3);                                   // overlapping
    EXPECT_EQ(s.StringValue(0, 4), "aa\xC3\xA9z");
    MemoryBlockStorageWide wide(5);
    wide.SetStringValue(0, 5,
                        "\xE2\x82\xAC"
                        "1234");
    wide.Copy(s, 1, 1, 10);
    EXPECT_EQ(wide.StringValue(0, 5), "\xE2\x82\xAC"
                                      "a\xC3\xA9z4");
    EXPECT_EQ(wide.Data()[2], U'\u00e9');
    EXPECT_THROW(s.Copy(wide, 0, 0, 1), IllegalCastException);
}
