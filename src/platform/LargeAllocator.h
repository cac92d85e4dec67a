#pragma once
// LargeAllocator: memory for arrays of many megabytes (the keys of a sort
// of a million rows). Most of what such an array costs is the kernel
// supplying its pages, one fault per 4 KB page as it is first written, and
// a fault costs tens of microseconds on a virtual machine; so an array of
// 2 MB or more is aligned to 2 MB and offered to the kernel for huge pages,
// one fault per 2 MB. Smaller arrays come from malloc as usual.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace LargeMemory {
constexpr size_t kHugePage = size_t(2) << 20;

inline void* Allocate(size_t bytes) {
    void* p = nullptr;
    if (bytes >= kHugePage) {
        p = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
#ifdef MADV_HUGEPAGE
        if (p)
            madvise(p, (bytes + kHugePage - 1) / kHugePage * kHugePage, MADV_HUGEPAGE);
#endif
    } else {
        p = std::malloc(bytes ? bytes : 1);
    }
    if (!p)
        throw std::bad_alloc();
    return p;
}
} // namespace LargeMemory

template <class T> struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(LargeMemory::Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t) { std::free(p); }
    template <class U> bool operator==(const LargeAllocator<U>&) const { return true; }
};

template <class T> using LargeVector = std::vector<T, LargeAllocator<T>>;
