/*
 * Serves memory by size: a request of kHugePage bytes or more is rounded up and taken from a
 * mutex-guarded list of freed blocks, or from aligned_alloc when none fits, while a smaller one
 * goes to malloc. Free repeats the rounding on the caller's byte count to decide whether a block
 * may enter the list, so it must be given the count that Allocate got.
 */
#include "platform/LargeAllocator.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace LargeMemory {
namespace {
size_t Rounded(size_t bytes) {
    // A request of 3 MB becomes 4 MB and one of exactly 2 MB stays as it is.
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

struct Pool {
    std::mutex lock;
    std::vector<std::pair<size_t, void*>> blocks;
    size_t bytes = 0;
};
Pool& ThePool() {
    static Pool& pool = *new Pool;
    return pool;
}
} // namespace

void* Allocate(size_t bytes) {
    void* p = nullptr;
    if (bytes >= kHugePage) {
        const size_t size = Rounded(bytes);
        {
            Pool& pool = ThePool();
            std::lock_guard<std::mutex> hold(pool.lock);
            // The block let go last is the likeliest to be in the cache.
            for (size_t i = pool.blocks.size(); i-- > 0;)
                if (pool.blocks[i].first == size) {
                    p = pool.blocks[i].second;
                    pool.blocks.erase(pool.blocks.begin() + long(i));
                    pool.bytes -= size;
                    return p;
                }
        }
        p = std::aligned_alloc(kHugePage, size);
#ifdef MADV_HUGEPAGE
        if (p)
            madvise(p, size, MADV_HUGEPAGE);
#endif
    } else {
        // malloc(0) may return null, which the check below would take for memory having run out.
        p = std::malloc(bytes ? bytes : 1);
    }
    if (!p)
        throw std::bad_alloc();
    return p;
}

void Free(void* p, size_t bytes) {
    if (!p)
        return;
    if (bytes >= kHugePage) {
        const size_t size = Rounded(bytes);
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> hold(pool.lock);
        if (pool.bytes + size <= kPoolBytes) {
            pool.blocks.emplace_back(size, p);
            pool.bytes += size;
            return;
        }
    }
    std::free(p);
}

size_t PooledBytes() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    return pool.bytes;
}
} // namespace LargeMemory
