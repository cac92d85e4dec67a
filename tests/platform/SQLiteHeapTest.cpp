#include "platform/SQLiteHeap.h"
#include "platform/SQLiteDatabase.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Sizes around each edge: the header, the class steps, the largest slot
// and the first allocation from malloc.
const size_t kSizes[] = {0,  1,  7,   8,   9,    15,   16,   17,   24,
                         25, 40, 100, 500, 1015, 1016, 1017, 4096, 70000};

unsigned char Pattern(size_t i, size_t n) {
    return static_cast<unsigned char>((i * 31 + n * 7) & 0xFF);
}
} // namespace

// Every byte the heap says an allocation has is its own: allocations of
// every size, filled to their usable size side by side, keep their bytes.
TEST(SQLiteHeap, AllocationsHoldTheirUsableSize) {
    std::vector<std::pair<unsigned char*, size_t>> live;
    for (int round = 0; round < 50; ++round)
        for (size_t n : kSizes) {
            auto* p = static_cast<unsigned char*>(SQLiteHeap::Allocate(n));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << n;
            const size_t usable = SQLiteHeap::Size(p);
            EXPECT_GE(usable, n);
            EXPECT_EQ(usable, SQLiteHeap::Roundup(n)) << n;
            for (size_t i = 0; i < usable; ++i)
                p[i] = Pattern(i, usable);
            live.emplace_back(p, usable);
        }
    for (auto [p, usable] : live) {
        for (size_t i = 0; i < usable; ++i)
            ASSERT_EQ(p[i], Pattern(i, usable)) << "size " << usable << " byte " << i;
        SQLiteHeap::Free(p);
    }
}

// A reallocation keeps the bytes the smaller of both sizes holds, between
// slots of one class, of two classes, and allocations from malloc.
TEST(SQLiteHeap, ReallocationKeepsTheContents) {
    for (size_t from : kSizes)
        for (size_t to : kSizes) {
            if (from == 0 || to == 0)
                continue;
            auto* p = static_cast<unsigned char*>(SQLiteHeap::Allocate(from));
            for (size_t i = 0; i < from; ++i)
                p[i] = Pattern(i, from);
            auto* q = static_cast<unsigned char*>(SQLiteHeap::Reallocate(p, to));
            ASSERT_NE(q, nullptr);
            EXPECT_GE(SQLiteHeap::Size(q), to);
            for (size_t i = 0; i < std::min(from, to); ++i)
                ASSERT_EQ(q[i], Pattern(i, from)) << from << " -> " << to << " byte " << i;
            SQLiteHeap::Free(q);
        }
}

// Blocks whose slots are all free go back: a big batch freed leaves no
// more than one empty block per class behind, and freeing and allocating
// again in turn does not take new blocks.
TEST(SQLiteHeap, EmptyBlocksGoBack) {
    const size_t before = SQLiteHeap::BlocksHeld();
    std::vector<void*> many;
    for (int i = 0; i < 200000; ++i)
        many.push_back(SQLiteHeap::Allocate(size_t(24 + i % 3 * 16)));
    EXPECT_GT(SQLiteHeap::BlocksHeld(), before + 100);
    for (size_t i = 0; i < many.size(); i += 2)
        SQLiteHeap::Free(many[i]);
    for (size_t i = 1; i < many.size(); i += 2)
        SQLiteHeap::Free(many[i]);
    EXPECT_LE(SQLiteHeap::BlocksHeld(), before + 3);
    const size_t settled = SQLiteHeap::BlocksHeld();
    for (int i = 0; i < 10000; ++i)
        SQLiteHeap::Free(SQLiteHeap::Allocate(40));
    EXPECT_EQ(SQLiteHeap::BlocksHeld(), settled);
}

// The engine allocates from the heap once a connection has been opened:
// its own allocations take blocks and give them back, and the schema of a
// file of many tables lives there while the file is open and leaves
// nothing behind when it closes.
TEST(SQLiteHeap, TheEngineUsesIt) {
    FolderItem file = TestSupport::NewTempFolder("heap").Child("many.sqlite");
    {
        SQLiteDatabase db;
        db.DatabaseFile = file;
        ASSERT_TRUE(db.CreateDatabaseFile());
        db.SQLExecute("BEGIN");
        for (int i = 0; i < 2000; ++i)
            db.SQLExecute("CREATE TABLE t" + std::to_string(i) + " (a INTEGER PRIMARY KEY, b)");
        db.SQLExecute("COMMIT");
        ASSERT_FALSE(db.Error()) << db.ErrorMessage();
    }
    if (!SQLiteHeap::Install())
        GTEST_SKIP() << "the engine keeps malloc in this build";
    const size_t idle = SQLiteHeap::BlocksHeld();
    std::vector<void*> engine;
    for (int i = 0; i < 20000; ++i)
        engine.push_back(sqlite3_malloc(40));
    EXPECT_GE(SQLiteHeap::BlocksHeld(), idle + 10);
    EXPECT_EQ(SQLiteHeap::Size(engine.front()), SQLiteHeap::Roundup(40));
    for (void* p : engine)
        sqlite3_free(p);
    EXPECT_LE(SQLiteHeap::BlocksHeld(), idle + 1);

    auto read = [&file] {
        SQLiteDatabase db;
        db.DatabaseFile = file;
        ASSERT_TRUE(db.Connect());
        auto rs = db.SQLSelect("SELECT count(*) FROM sqlite_master WHERE type = 'table'");
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->IdxField(1).Int64Value(), 2000);
        rs->Close();
    };
    // The first read leaves each class it used its one empty block.
    read();
    const size_t before = SQLiteHeap::BlocksHeld();
    read();
    EXPECT_LE(SQLiteHeap::BlocksHeld(), before);
}
