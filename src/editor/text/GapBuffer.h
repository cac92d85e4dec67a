#pragma once
// GapBuffer: the whole text of one editor, as code points in a row of
// blocks, each a small gap buffer of its own, so that an edit anywhere moves
// characters inside one block only, never across the whole text.
//
// Layout: block k holds the text [Starts[k], Starts[k] + length of k), in
// order and without holes. In a block, storage positions [0, gapStart) hold
// its first characters, [gapStart, gapEnd) are free (its gap), [gapEnd,
// size) the rest. 0 <= gapStart <= gapEnd <= size. There is always at least
// one block; no block is empty unless it is the only one. Every block holds
// at most kMaxBlock characters after an edit (a larger one is split).
//
// The gap of the buffer as its users see it is that of the block of the last
// edit (GapStart, as a text offset); GapLength counts the free positions of
// all blocks, so Length = StorageSize - GapLength.
//
// Gap sizing: a block's gap grows when it is shorter than the text about to
// be written, to that text's length or to a grown size, whichever is more,
// and it shrinks after it has grown far beyond a maximum. For small texts the
// grown gap is 256 and the maximum 256, the shrunk gap 32; for large texts
// they scale with the text length (1/8, 1/2 and 1/16 of it), the grown gap
// up to kMaxBlock; so typing into a block reallocates only now and then, and
// only that block.
//
// setText cuts the text into blocks of about kBlock characters and gives
// them free room of 1/8 of the text (at least 256) between them, in
// proportion to their length: the first block has its gap at its start, the
// others at their end. So the first edits after a load, wherever they are,
// write into room that the block already has, move at most one block's
// characters and touch no fresh memory beyond a page or two. It decodes the
// text a piece at a time and splits each piece into lines while it is fresh
// in the cache (see LineSplit); the line table takes that split for its own
// first split of the whole text, which then needs no second pass over the
// text. Any edit drops it.
//
// Storage width: a block holds one byte per character (narrow) while every
// character in it is below U+0100, and four (wide) once one is not: an edit
// that brings such a character into a narrow block widens that block first.
// Widened blocks stay wide. Readers see code points either way: Chars
// answers a wide block's characters in place and a narrow block's widened
// into the scratch; CharAt widens the one character.
//
// Strings in and out are UTF-8; the line model reads code points directly.
// Offsets outside the text raise OutOfBoundsException where noted; reads
// past the end are cut at the end.
#include "editor/text/IBufferStorage.h"
#include "editor/text/LineSplit.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/Variant.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// setText was given text that carries no encoding.
class TextHasNoEncodingException : public RuntimeException {
public:
    TextHasNoEncodingException() : RuntimeException() {}
    const char* ClassName() const override { return "TextHasNoEncodingException"; }
};

class GapBuffer : public Object {
public:
    GapBuffer();
    const char* ClassName() const override { return "GapBuffer"; }

    // Replaces the whole text; TextEncoding::None raises
    // TextHasNoEncodingException and keeps the old text.
    void setText(std::string_view text, TextEncoding encoding = TextEncoding::UTF8);
    // The characters offset .. offset + length - 1 as UTF-8 (cut at the end
    // of the text); empty when length <= 0 or the text is empty; an offset
    // below 0 or past Length raises OutOfBoundsException.
    std::string getText(int64_t offset, int64_t length) const;
    // The one character at index; empty outside the text.
    std::string getCharAt(int64_t index) const;
    void insert(int64_t offset, std::string_view text) { replace(offset, 0, text); }
    // Removes length characters at offset (cut at the end of the text) and
    // puts text there; a bad offset raises OutOfBoundsException before
    // anything changes.
    void replace(int64_t offset, int64_t length, std::string_view text);
    // False, with nothing changed, for a bad offset or an empty text.
    bool remove(int64_t offset, int64_t length);

    // Characters in a block that setText makes, and the most a block holds
    // after an edit.
    static constexpr int64_t kBlock = 16384;
    static constexpr int64_t kMaxBlock = 16 * kBlock;

    int64_t Length() const { return mSize - mRoom; }
    int64_t GapLength() const { return mRoom; }
    int64_t GapStart() const;
    int64_t StorageSize() const { return mSize; }
    int64_t BlockCount() const { return int64_t(mBlocks.size()); }
    // How many of the blocks are wide.
    int64_t WideBlockCount() const;

    // Code-point access for the line model. CharAt answers 0 outside the
    // text. Chars answers the characters of the range (cut to the text) as
    // one contiguous run: inside the storage when the range lies in a wide
    // block and does not span its gap, else copied into scratch (which then
    // holds exactly them); count receives their number.
    char32_t CharAt(int64_t index) const;
    const char32_t* Chars(int64_t offset, int64_t length, std::u32string& scratch,
                          int64_t& count) const;
    // One stretch of the text as it is stored: count characters from text
    // offset `offset` on, in place, one byte each (narrow, wide null) or
    // four (wide, narrow null).
    struct StoredRun {
        int64_t offset = 0;
        int64_t count = 0;
        const unsigned char* narrow = nullptr;
        const char32_t* wide = nullptr;
    };
    // Calls visit(run) for each stored stretch of the text from offset
    // `from` on (the first one starting there), in order and without
    // copying, while visit answers true. Valid until the text changes.
    template <typename Visit> void ForEachStored(int64_t from, Visit visit) const {
        if (from < 0 || from >= Length())
            return;
        size_t k = BlockAt(from);
        int64_t local = from - BlockStart(k);
        for (; k < mBlocks.size(); ++k, local = 0) {
            const Block& b = mBlocks[k];
            const int64_t start = BlockStart(k);
            const int64_t length = b.Length();
            while (local < length) {
                const bool before = local < b.gapStart;
                const int64_t stop = before ? b.gapStart : length;
                const int64_t at = local + (before ? 0 : b.gapEnd - b.gapStart);
                StoredRun run{start + local, stop - local, nullptr, nullptr};
                if (b.width == 1)
                    run.narrow = b.units + at;
                else
                    run.wide = b.Wide() + at;
                if (!visit(run))
                    return;
                local = stop;
            }
        }
    }
    // The line split of the whole text made by the last setText: swapped
    // into split (which gives its room in exchange) when no edit came
    // since, and then gone; false, with split untouched, when there is none.
    bool TakeLineSplit(LineSplit& split);

protected:
    struct Block {
        std::unique_ptr<IBufferStorage> store;
        // Mirrors of the store's, refreshed whenever it changes: its units
        // and their width in bytes (1 narrow, 4 wide).
        unsigned char* units = nullptr;
        int width = 1;
        int64_t size = 0;
        int64_t gapStart = 0;
        int64_t gapEnd = 0;
        int64_t Length() const { return size - (gapEnd - gapStart); }
        char32_t* Wide() { return reinterpret_cast<char32_t*>(units); }
        const char32_t* Wide() const { return reinterpret_cast<const char32_t*>(units); }
        // The character at storage position `position`.
        char32_t At(int64_t position) const {
            return width == 1 ? char32_t(units[position]) : Wide()[position];
        }
        // Writes the count characters from storage position `from` on to
        // out as code points.
        void Read(int64_t from, int64_t count, char32_t* out) const;
        // Writes count code points at storage position `at` (each must fit
        // the width).
        void Write(int64_t at, const char32_t* chars, int64_t count);
        // Moves count characters between storage positions.
        void Move(int64_t to, int64_t from, int64_t count);
    };

    // Raises unless 0 <= index <= Length.
    void checkBounds(int64_t index) const;
    // A storage of size characters, narrow (width 1) or wide (width 4).
    std::unique_ptr<IBufferStorage> getBufferStorage(int64_t size, int width) const;
    Block MakeBlock(int64_t size, int width) const;
    // The block holding text offset `offset`; the last block for Length.
    size_t BlockAt(int64_t offset) const;
    // Moves block b's gap to start at its position `local`.
    static void PlaceGap(Block& b, int64_t local);
    // Makes room for n characters in block k's gap (see the sizing rule),
    // widening the block first when width is 4 and the block is narrow.
    void EnsureRoom(size_t k, int64_t n, int width);
    // Cuts block k into blocks of kBlock characters with room at their end;
    // answers the block that holds text offset `keep`.
    size_t SplitBlock(size_t k, int64_t keep);
    // Recomputes the block starts and the totals; the step is empty after.
    void Recount();
    // The text offset where block k starts (see mStarts).
    int64_t BlockStart(size_t k) const { return mStarts[k] + (k >= mStepBlock ? mStepDelta : 0); }
    // Moves the step to block `to`, keeping every start as it is.
    void MoveStep(size_t to);
    // Calls read(block, storage position, count) for each stretch of the
    // count characters from position `local` of block k's text on (which
    // must lie in the text), in order.
    template <typename Read>
    void ForEachStretch(size_t k, int64_t local, int64_t count, Read read) const {
        for (int64_t done = 0; done < count; ++k, local = 0) {
            const Block& b = mBlocks[k];
            const int64_t blockLength = b.Length();
            while (local < blockLength && done < count) {
                const bool before = local < b.gapStart;
                const int64_t stop = before ? b.gapStart : blockLength;
                const int64_t n = std::min(stop - local, count - done);
                read(b, local + (before ? 0 : b.gapEnd - b.gapStart), n);
                done += n;
                local += n;
            }
        }
    }

    std::vector<Block> mBlocks;
    // The starts of the blocks, kept lazily: blocks before mStepBlock hold
    // their true start, those from it on are short of it by mStepDelta. An
    // edit inside one block moves the step to the block after it and adds
    // its change in length to the delta, so typing at one place touches no
    // other block's entry however many there are; an edit that erases or
    // splits blocks recounts them all.
    std::vector<int64_t> mStarts;
    size_t mStepBlock = 0;
    int64_t mStepDelta = 0;
    int64_t mSize = 0;
    int64_t mRoom = 0;
    // The block of the last edit.
    size_t mActive = 0;
    LineSplit mSplit;
    bool mSplitValid = false;
    // The code points of the text an edit puts in.
    std::u32string mDecoded;
};
using GapBufferPtr = std::shared_ptr<GapBuffer>;
