#pragma once
// LargeAllocator: memory for arrays of many megabytes (the keys of a sort
// of a million rows, the blocks of a grid's rows). Most of what such an
// array costs is the kernel supplying its pages, one fault per 4 KB page as
// it is first written, and a fault costs tens of microseconds on a virtual
// machine; so an array of 2 MB or more is rounded up to whole 2 MB pages,
// aligned to them and offered to the kernel for huge pages, one fault per
// 2 MB. Smaller arrays come from malloc as usual.
//
// Blocks of whole huge pages that are let go wait in a pool (up to
// kPoolBytes in all) for the next request of the same size: a grid loaded
// again, or the next sort, then writes into memory the kernel has supplied
// already instead of having fresh pages faulted in and zeroed, which is a
// large part of a big load's time. The pool is shared by every thread and
// never destroyed, so blocks let go late at exit still have somewhere to go.
#include <cstddef>
#include <vector>

namespace LargeMemory {
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kPoolBytes = size_t(128) << 20;

// `bytes` bytes, uninitialised; throws std::bad_alloc when there are none.
void* Allocate(size_t bytes);
// Gives back memory Allocate gave for the same number of bytes.
void Free(void* p, size_t bytes);
// The bytes of the blocks waiting in the pool.
size_t PooledBytes();
} // namespace LargeMemory

template <class T> struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(LargeMemory::Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { LargeMemory::Free(p, n * sizeof(T)); }
    template <class U> bool operator==(const LargeAllocator<U>&) const { return true; }
};

template <class T> using LargeVector = std::vector<T, LargeAllocator<T>>;
