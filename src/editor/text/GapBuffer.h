#pragma once
// GapBuffer: the whole text of one editor, as code points in one storage
// with a movable stretch of free positions (the gap) at the last edit.
//
// Layout: storage positions [0, gapStart) hold text [0, gapStart); the gap
// is [gapStart, gapEnd); [gapEnd, Size) holds text [gapStart, Length).
// Text offset i lives at storage position i below gapStart, else at
// i + GapLength. 0 <= gapStart <= gapEnd <= Size.
//
// Gap sizing: the gap is resized when it is shorter than the text about to
// be written or than a minimum, and shrunk after it has grown far beyond a
// maximum. For small texts the minimum is 32, the grown gap 256 and the
// maximum 256; for large texts all three scale with the text length (1/16,
// 1/8 and 1/2 of it), so a large text grows by a factor and typing into it
// reallocates only now and then. Moving the gap is one memmove.
//
// setText puts the text behind a gap of the grown size (the first edits
// after a load, at the start where the caret is, copy nothing), decodes the
// text a piece at a time and splits each piece into
// lines while it is fresh in the cache (see LineSplit); the line table takes
// that split for its own first split of the whole text, which then needs no
// second pass over the text. Any edit drops it.
//
// Strings in and out are UTF-8; the line model reads code points directly.
// Offsets outside the text raise OutOfBoundsException where noted; reads
// past the end are cut at the end.
#include "editor/text/IBufferStorage.h"
#include "editor/text/LineSplit.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/Variant.h"

#include <memory>
#include <string>
#include <string_view>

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

    int64_t Length() const { return buffer->Size() - GapLength(); }
    int64_t GapLength() const { return mgapEnd - gapStart; }
    int64_t GapStart() const { return gapStart; }
    int64_t StorageSize() const { return buffer->Size(); }

    // Code-point access for the line model. CharAt answers 0 outside the
    // text. Chars answers the characters of the range (cut to the text) as
    // one contiguous run: inside the storage when the range does not span
    // the gap, else copied into scratch; count receives their number.
    char32_t CharAt(int64_t index) const;
    const char32_t* Chars(int64_t offset, int64_t length, std::u32string& scratch,
                          int64_t& count) const;
    // The line split of the whole text made by the last setText: swapped
    // into split (which gives its room in exchange) when no edit came
    // since, and then gone; false, with split untouched, when there is none.
    bool TakeLineSplit(LineSplit& split);

protected:
    // Raises unless 0 <= index <= Length.
    void checkBounds(int64_t index) const;
    // Makes room for n characters in the gap (see the sizing rule above).
    void ensureBufferSize(int64_t n);
    std::unique_ptr<IBufferStorage> getBufferStorage(int64_t size) const;
    // Moves the gap to start at text offset position.
    void placeGap(int64_t position);
    int64_t gapEnd() const { return mgapEnd; }
    void setGapEnd(int64_t value);

    std::unique_ptr<IBufferStorage> buffer;
    int64_t gapStart = 0;
    int64_t mgapEnd = 0;
    LineSplit mSplit;
    bool mSplitValid = false;
};
using GapBufferPtr = std::shared_ptr<GapBuffer>;
