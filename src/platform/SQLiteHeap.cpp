#include "platform/SQLiteHeap.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sys/mman.h>

// GCC names AddressSanitizer builds with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define ORV_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_HEAP_ASAN 1
#endif
#endif

namespace SQLiteHeap {
namespace {

constexpr size_t kBlockSize = size_t(64) << 10;
constexpr size_t kHeader = 8;
constexpr size_t kStep = 16;
// Slots of 16 to 1024 bytes, the header included.
constexpr size_t kClasses = 64;
constexpr size_t kLargest = kClasses * kStep - kHeader;
// The header of an allocation from malloc: this bit and its size.
constexpr uint64_t kBig = uint64_t(1) << 63;

struct Block {
    Block* prev = nullptr;
    Block* next = nullptr;
    char* free = nullptr; // freed slots, linked through their first word
    char* bump = nullptr; // the first slot never handed out
    char* end = nullptr;
    uint32_t cls = 0;
    uint32_t used = 0;
    bool listed = false; // in its class's list of blocks with room
};
static_assert(sizeof(Block) <= 64);
constexpr size_t kFirstSlot = 64;

struct SizeClass {
    Block* room = nullptr; // blocks with a free slot
    size_t empty = 0;      // blocks with no slot in use
};

std::mutex gLock;
SizeClass gClasses[kClasses];
size_t gBlocks = 0;

constexpr size_t SlotSize(uint32_t cls) {
    return (size_t(cls) + 1) * kStep;
}
constexpr uint32_t ClassOf(size_t bytes) {
    return uint32_t((bytes + kHeader + kStep - 1) / kStep - 1);
}

Block* BlockOf(const void* p) {
    return reinterpret_cast<Block*>(reinterpret_cast<uintptr_t>(p) & ~(kBlockSize - 1));
}

void Link(SizeClass& c, Block* b) {
    b->prev = nullptr;
    b->next = c.room;
    if (c.room)
        c.room->prev = b;
    c.room = b;
    b->listed = true;
}

void Unlink(SizeClass& c, Block* b) {
    if (b->prev)
        b->prev->next = b->next;
    else
        c.room = b->next;
    if (b->next)
        b->next->prev = b->prev;
    b->prev = b->next = nullptr;
    b->listed = false;
}

// A block aligned to its size, so that a slot finds its block by its
// address: twice the size is mapped and the ends around it given back.
Block* NewBlock(uint32_t cls) {
    void* mapped =
        mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const uintptr_t at = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (at + kBlockSize - 1) & ~(kBlockSize - 1);
    if (aligned > at)
        munmap(mapped, aligned - at);
    if (aligned + kBlockSize < at + 2 * kBlockSize)
        munmap(reinterpret_cast<void*>(aligned + kBlockSize), at + kBlockSize - aligned);
    auto* b = new (reinterpret_cast<void*>(aligned)) Block;
    b->cls = cls;
    b->bump = reinterpret_cast<char*>(aligned) + kFirstSlot;
    b->end = reinterpret_cast<char*>(aligned) + kBlockSize;
    ++gBlocks;
    return b;
}

void ReleaseBlock(Block* b) {
    --gBlocks;
    munmap(b, kBlockSize);
}

void* AllocateSlot(uint32_t cls) {
    SizeClass& c = gClasses[cls];
    Block* b = c.room;
    if (!b) {
        b = NewBlock(cls);
        if (!b)
            return nullptr;
        Link(c, b);
        ++c.empty;
    }
    const size_t size = SlotSize(cls);
    char* slot;
    if (b->free) {
        slot = b->free;
        std::memcpy(&b->free, slot, sizeof(char*));
    } else {
        slot = b->bump;
        b->bump += size;
    }
    if (b->used++ == 0)
        --c.empty;
    if (!b->free && b->bump + size > b->end)
        Unlink(c, b);
    const uint64_t header = cls;
    std::memcpy(slot, &header, kHeader);
    return slot + kHeader;
}

void FreeSlot(void* p, uint32_t cls) {
    SizeClass& c = gClasses[cls];
    Block* b = BlockOf(p);
    char* slot = static_cast<char*>(p) - kHeader;
    std::memcpy(slot, &b->free, sizeof(char*));
    b->free = slot;
    if (!b->listed)
        Link(c, b);
    if (--b->used > 0)
        return;
    // One empty block stays for the class's next allocations, so that one
    // allocation freed and made again does not map and unmap a block.
    if (c.empty == 0) {
        ++c.empty;
        return;
    }
    Unlink(c, b);
    ReleaseBlock(b);
}

uint64_t HeaderOf(const void* p) {
    uint64_t header;
    std::memcpy(&header, static_cast<const char*>(p) - kHeader, kHeader);
    return header;
}

// A big allocation: its size in the header, which sits 8 bytes into the
// 16 before it (the pointer keeps malloc's alignment).
void* AllocateBig(size_t bytes) {
    bytes = (bytes + 7) & ~size_t(7);
    auto* raw = static_cast<char*>(std::malloc(bytes + 2 * kHeader));
    if (!raw)
        return nullptr;
    const uint64_t header = kBig | bytes;
    std::memcpy(raw + kHeader, &header, kHeader);
    return raw + 2 * kHeader;
}

int EngineSize(void* p) {
    return int(Size(p));
}
void* EngineMalloc(int bytes) {
    return Allocate(size_t(bytes));
}
void* EngineRealloc(void* p, int bytes) {
    return Reallocate(p, size_t(bytes));
}
int EngineRoundup(int bytes) {
    return int(Roundup(size_t(bytes)));
}
int EngineInit(void*) {
    return SQLITE_OK;
}
void EngineShutdown(void*) {}

const sqlite3_mem_methods kMethods = {EngineMalloc,  Free,       EngineRealloc,  EngineSize,
                                      EngineRoundup, EngineInit, EngineShutdown, nullptr};

} // namespace

void* Allocate(size_t bytes) {
    if (bytes > kLargest)
        return AllocateBig(bytes);
    std::lock_guard<std::mutex> hold(gLock);
    return AllocateSlot(ClassOf(bytes ? bytes : 1));
}

void Free(void* p) {
    if (!p)
        return;
    const uint64_t header = HeaderOf(p);
    if (header & kBig) {
        std::free(static_cast<char*>(p) - 2 * kHeader);
        return;
    }
    std::lock_guard<std::mutex> hold(gLock);
    FreeSlot(p, uint32_t(header));
}

size_t Size(const void* p) {
    if (!p)
        return 0;
    const uint64_t header = HeaderOf(p);
    return header & kBig ? size_t(header & ~kBig) : SlotSize(uint32_t(header)) - kHeader;
}

size_t Roundup(size_t bytes) {
    if (bytes > kLargest)
        return (bytes + 7) & ~size_t(7);
    return SlotSize(ClassOf(bytes ? bytes : 1)) - kHeader;
}

void* Reallocate(void* p, size_t bytes) {
    if (!p)
        return Allocate(bytes);
    const uint64_t header = HeaderOf(p);
    if ((header & kBig) && bytes > kLargest) {
        bytes = (bytes + 7) & ~size_t(7);
        auto* raw = static_cast<char*>(
            std::realloc(static_cast<char*>(p) - 2 * kHeader, bytes + 2 * kHeader));
        if (!raw)
            return nullptr;
        const uint64_t resized = kBig | bytes;
        std::memcpy(raw + kHeader, &resized, kHeader);
        return raw + 2 * kHeader;
    }
    const size_t had = Size(p);
    if (!(header & kBig) && bytes <= kLargest && ClassOf(bytes ? bytes : 1) == uint32_t(header))
        return p;
    void* moved = Allocate(bytes);
    if (!moved)
        return nullptr;
    std::memcpy(moved, p, had < bytes ? had : bytes);
    Free(p);
    return moved;
}

size_t BlocksHeld() {
    std::lock_guard<std::mutex> hold(gLock);
    return gBlocks;
}

bool Install() {
#ifdef ORV_HEAP_ASAN
    // Under AddressSanitizer the engine keeps malloc, whose every block the
    // sanitizer guards.
    return false;
#else
    static const bool installed = [] {
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &kMethods) == SQLITE_OK;
    }();
    return installed;
#endif
}

} // namespace SQLiteHeap
