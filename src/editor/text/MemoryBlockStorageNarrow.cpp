/*
 * Keeps text as one byte per code point and converts to or from wider characters only when strings
 * go in or out. Ranges are clipped to the block, and an offset outside it makes a call do nothing.
 * Writes check that the characters fit before touching the block, and decoding is shared with the
 * wide storage.
 */
#include "editor/text/MemoryBlockStorageNarrow.h"

#include "editor/text/CodePoints.h"
#include "editor/text/MemoryBlockStorageWide.h"

#include <algorithm>
#include <cstring>

MemoryBlockStorageNarrow::MemoryBlockStorageNarrow(int64_t size) {
    SetSize(size);
}

void MemoryBlockStorageNarrow::SetSize(int64_t size) {
    size = std::max<int64_t>(size, 0);
    // With 100 bytes allocated, sizes 50 to 100 only move mSize, while 49 or 101 allocate a new
    // block and copy what fits.
    if (size <= mCapacity && size >= mCapacity / 2) {
        mSize = size;
        return;
    }
    // Not value-initialised: the callers write what they read.
    std::unique_ptr<unsigned char[]> block(size ? new unsigned char[size_t(size)] : nullptr);
    if (mData && size)
        std::memcpy(block.get(), mData.get(), size_t(std::min(size, mSize)));
    mData = std::move(block);
    mSize = size;
    mCapacity = size;
}

std::string MemoryBlockStorageNarrow::StringValue(int64_t offset, int64_t length) const {
    std::string out;
    if (length <= 0 || offset < 0 || offset >= mSize)
        return out;
    std::u32string chars(size_t(std::min(length, mSize - offset)), U'\0');
    CodePoints::Widen(mData.get() + offset, chars.size(), chars.data());
    CodePoints::Encode(chars.data(), chars.size(), out);
    return out;
}

void MemoryBlockStorageNarrow::SetStringValue(int64_t offset, int64_t length,
                                              std::string_view value, TextEncoding encoding) {
    if (length <= 0 || offset < 0 || offset >= mSize)
        return;
    const std::u32string chars = MemoryBlockStorageWide::DecodeValue(length, value, encoding);
    const int64_t count = std::min({length, mSize - offset, int64_t(chars.size())});
    // Only the characters that will be written are checked, so one too large beyond the clipped
    // count does not raise.
    if (!CodePoints::FitsNarrow(chars.data(), size_t(count)))
        throw IllegalCastException("A character does not fit a narrow storage");
    CodePoints::Narrow(chars.data(), size_t(count), mData.get() + offset);
}

void MemoryBlockStorageNarrow::Copy(const IBufferStorage& source, int64_t sourceOffset,
                                    int64_t destOffset, int64_t count) {
    if (source.Size() == 0 || count <= 0)
        return;
    // Comes after the test for an empty source, so copying nothing from a wide storage does not
    // raise.
    if (!dynamic_cast<const MemoryBlockStorageNarrow*>(&source))
        throw IllegalCastException();
    if (sourceOffset < 0 || destOffset < 0 || sourceOffset >= source.Size() || destOffset >= mSize)
        return;
    const int64_t n = std::min({count, mSize - destOffset, source.Size() - sourceOffset});
    // The source may be this same storage with overlapping ranges, which memmove allows and memcpy
    // does not.
    std::memmove(mData.get() + destOffset,
                 static_cast<const unsigned char*>(source.Units()) + sourceOffset, size_t(n));
}
