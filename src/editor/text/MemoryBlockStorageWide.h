#pragma once
// MemoryBlockStorageWide: every character one 32-bit code unit (UTF-32 in
// the machine's byte order) in one block, so position i is at element i and
// any range is read or written without scanning. Positions that nothing has
// written hold no defined value; the gap buffer reads only its text.
#include "editor/text/IBufferStorage.h"

#include <memory>

class MemoryBlockStorageWide : public IBufferStorage {
public:
    explicit MemoryBlockStorageWide(int64_t size = 0);

    void Copy(const IBufferStorage& source, int64_t sourceOffset, int64_t destOffset,
              int64_t count) override;
    int64_t Size() const override { return mSize; }
    void SetSize(int64_t size) override;
    std::string StringValue(int64_t offset, int64_t length) const override;
    void SetStringValue(int64_t offset, int64_t length, std::string_view value,
                        TextEncoding encoding = TextEncoding::UTF8) override;
    char32_t* Data() override { return mData.get(); }
    const char32_t* Data() const override { return mData.get(); }

private:
    std::unique_ptr<char32_t[]> mData;
    int64_t mSize = 0;
    // Elements allocated; a block shrunk by less than half keeps its room.
    int64_t mCapacity = 0;
};
