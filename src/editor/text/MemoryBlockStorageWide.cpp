/*
 * Holds text as one 32-bit unit per character, so a write is a decode followed by a plain copy of
 * units. SetStringValue gets its characters from DecodeValue, which the narrow storage calls too.
 * Copy accepts either storage, moving units of equal width and widening bytes. String and copy
 * calls with an offset outside the block do nothing, and counts are clipped to what both sides
 * hold.
 */
#include "editor/text/MemoryBlockStorageWide.h"

#include "editor/text/CodePoints.h"
#include "editor/text/MemoryBlockStorageNarrow.h"

#include <algorithm>
#include <cstring>

MemoryBlockStorageWide::MemoryBlockStorageWide(int64_t size) {
    SetSize(size);
}

void MemoryBlockStorageWide::SetSize(int64_t size) {
    size = std::max<int64_t>(size, 0);
    // Growing again within the allocated room does not clear anything: after going from 100 to 60
    // and then to 80, positions 60 to 79 still hold their old units.
    if (size <= mCapacity && size >= mCapacity / 2) {
        mSize = size;
        return;
    }
    // Not value-initialised: the callers write what they read.
    std::unique_ptr<char32_t[]> block(size ? new char32_t[size_t(size)] : nullptr);
    if (mData && size)
        std::memcpy(block.get(), mData.get(), size_t(std::min(size, mSize)) * 4);
    mData = std::move(block);
    mSize = size;
    mCapacity = size;
}

std::string MemoryBlockStorageWide::StringValue(int64_t offset, int64_t length) const {
    std::string out;
    if (length <= 0 || offset < 0 || offset >= mSize)
        return out;
    int64_t count = std::min(length, mSize - offset);
    CodePoints::Encode(mData.get() + offset, size_t(count), out);
    return out;
}

std::u32string MemoryBlockStorageWide::DecodeValue(int64_t length, std::string_view value,
                                                   TextEncoding encoding) {
    std::u32string chars;
    if (encoding == TextEncoding::UTF32) {
        size_t skip = 0;
        // A mark is looked for only when the byte count differs from length characters. With
        // length 2, 12 bytes starting with a mark give two characters, while exactly 8 bytes are
        // taken wholly as text, even if the first unit looks like a mark.
        if (value.size() != size_t(length) * 4 && value.size() >= 4) {
            const auto* b = reinterpret_cast<const unsigned char*>(value.data());
            bool littleMark = b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0;
            bool bigMark = b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF;
            if (littleMark || bigMark)
                skip = 4;
        }
        // The division drops an incomplete last unit: 10 bytes without a mark give two characters.
        // Copying bytes, rather than reading through a cast pointer, puts no alignment demand on
        // the value.
        chars.resize((value.size() - skip) / 4);
        std::memcpy(chars.data(), value.data() + skip, chars.size() * 4);
    } else if (encoding == TextEncoding::UTF8 || encoding == TextEncoding::None) {
        chars = CodePoints::Decode(value);
    } else {
        // Other encodings go through UTF-8 first, so one decoder serves them all.
        chars = CodePoints::Decode(Text::ConvertEncoding(value, encoding, TextEncoding::UTF8));
    }
    return chars;
}

void MemoryBlockStorageWide::SetStringValue(int64_t offset, int64_t length, std::string_view value,
                                            TextEncoding encoding) {
    if (length <= 0 || offset < 0 || offset >= mSize)
        return;
    const std::u32string chars = DecodeValue(length, value, encoding);
    // Never past the block, never more than the value holds.
    int64_t count = std::min({length, mSize - offset, int64_t(chars.size())});
    std::memcpy(mData.get() + offset, chars.data(), size_t(count) * 4);
}

void MemoryBlockStorageWide::Copy(const IBufferStorage& source, int64_t sourceOffset,
                                  int64_t destOffset, int64_t count) {
    if (source.Size() == 0 || count <= 0)
        return;
    if (!dynamic_cast<const MemoryBlockStorageWide*>(&source) &&
        !dynamic_cast<const MemoryBlockStorageNarrow*>(&source))
        throw IllegalCastException();
    if (sourceOffset < 0 || destOffset < 0 || sourceOffset >= source.Size() || destOffset >= mSize)
        return;
    int64_t n = std::min({count, mSize - destOffset, source.Size() - sourceOffset});
    if (source.Width() == 4) {
        // Source and destination may be the same storage, as when text is shifted within a block,
        // so the move must tolerate overlap.
        std::memmove(mData.get() + destOffset, source.Data() + sourceOffset, size_t(n) * 4);
        return;
    }
    // A narrow source is another object, so the ranges cannot overlap.
    CodePoints::Widen(static_cast<const unsigned char*>(source.Units()) + sourceOffset, size_t(n),
                      mData.get() + destOffset);
}
