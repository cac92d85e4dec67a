#pragma once
// The SQLite engine's own heap.
//
// Reading a big schema is mostly the engine walking the chains of its name
// hashes (a table of 100,000 names has chains of some 1,500 entries, each
// entry and its name a separate allocation), so its speed is that of the
// memory those allocations land in. From the process's heap they land in
// whatever holes the program's own frees left there, scattered over many
// pages: the same read then ran a third slower inside the program than in
// a fresh process. Here the engine's small allocations come from blocks of
// their own, one size per block, so the entries of one kind lie packed
// together whatever the rest of the program did before.
//
// Allocations up to kLargest bytes are slots in 64 KB blocks (one size class
// per block, a free list and a count of slots in use per block); a block
// whose slots are all free goes back to the process (each class keeps one).
// Bigger ones (page buffers, long texts) come from malloc. Every allocation
// has an 8-byte header before it naming its class, or its size for a big
// one. The heap takes a lock of its own: the engine calls it from any
// thread it is used on.
#include <cstddef>

namespace SQLiteHeap {
// Installs the heap as the engine's allocator once, before the engine's
// first use in the process (it cannot change afterwards): true when the
// engine uses it. Later calls return what the first one did. Builds with
// AddressSanitizer leave the engine on malloc.
bool Install();

// Test seams over the allocator the engine is given.
void* Allocate(size_t bytes);
void Free(void* p);
void* Reallocate(void* p, size_t bytes);
size_t Size(const void* p);
size_t Roundup(size_t bytes);
// The blocks held now (in use or kept empty), over every size class.
size_t BlocksHeld();
} // namespace SQLiteHeap
