#pragma once
// Damage of the kind a failing disk or a crashed writer leaves: garbage over
// one table's root page of a real SQLite file, the schema left intact.
#include "platform/FolderItem.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace TestSupport {

// Overwrites the table's root page with bytes no b-tree page begins with,
// and moves the file's change counter on, so that a connection that keeps
// the file open reads the page again instead of its cached copy.
inline void WriteGarbageOverTablePage(const FolderItem& file, const std::string& table) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.NativePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT rootpage, (SELECT page_size FROM pragma_page_size) "
                                 "FROM sqlite_schema WHERE name = ?",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW) << table;
    const int64_t root = sqlite3_column_int64(stmt, 0);
    const int64_t pageSize = sqlite3_column_int64(stmt, 1);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    ASSERT_GT(root, 1);

    std::fstream f(file.NativePath(), std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f);
    f.seekp((root - 1) * pageSize);
    const std::string garbage(size_t(pageSize), '\x7f');
    f.write(garbage.data(), std::streamsize(garbage.size()));
    // The change counter (offset 24) and the version it is valid for (92).
    unsigned char counter[4];
    f.seekg(24);
    f.read(reinterpret_cast<char*>(counter), 4);
    uint32_t n = (uint32_t(counter[0]) << 24) | (uint32_t(counter[1]) << 16) |
                 (uint32_t(counter[2]) << 8) | uint32_t(counter[3]);
    ++n;
    const char next[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    for (std::streamoff at : {24, 92}) {
        f.seekp(at);
        f.write(next, 4);
    }
    ASSERT_TRUE(f.good());
}

} // namespace TestSupport
