#pragma once
// What the import and export suites share: files written and read whole,
// and a table's rows as exact values (type and bytes), read back with the
// sqlite3 C API.
#include "platform/FolderItem.h"
#include "platform/SQLiteDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace ImportExportTest {

inline void WriteBytes(const FolderItem& f, const std::string& bytes) {
    std::ofstream out(f.NativePath(), std::ios::binary);
    out << bytes;
}

inline std::string ReadBytes(const FolderItem& f) {
    std::ifstream in(f.NativePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One value as its storage class and exact bytes: "i:42", "r:<8 bytes>",
// "t:text", "b:bytes", "null".
inline std::string ExactValue(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return "i:" + std::to_string(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT: {
        double d = sqlite3_column_double(s, i);
        char bits[sizeof d];
        std::memcpy(bits, &d, sizeof d);
        return "r:" + std::string(bits, sizeof bits);
    }
    case SQLITE_TEXT:
        return "t:" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                  size_t(sqlite3_column_bytes(s, i)));
    case SQLITE_BLOB: {
        const char* b = static_cast<const char*>(sqlite3_column_blob(s, i));
        return "b:" + std::string(b ? b : "", size_t(sqlite3_column_bytes(s, i)));
    }
    default:
        return "null";
    }
}

// Every row of the query, each value exact.
inline std::vector<std::vector<std::string>> ExactRows(sqlite3* db, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            row.push_back(ExactValue(s, i));
        rows.push_back(row);
    }
    sqlite3_finalize(s);
    return rows;
}

inline std::string I(int64_t v) {
    return "i:" + std::to_string(v);
}
inline std::string R(double d) {
    char bits[sizeof d];
    std::memcpy(bits, &d, sizeof d);
    return "r:" + std::string(bits, sizeof bits);
}
inline std::string T(const std::string& t) {
    return "t:" + t;
}
inline const std::string Null = "null";

} // namespace ImportExportTest
