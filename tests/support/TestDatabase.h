#pragma once
// Real database files for tests, made fresh in a private folder, and a
// status-bar stand-in that records its texts.
#include "platform/SQLiteDatabase.h"
#include "platform/StatusTextSink.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace TestSupport {

// Every row of a query on a plain connection of SQLite's own, its values as
// text ("NULL" for none) joined by "|", rows by ";". An error reads
// "error: <message>".
inline std::string SqliteRows(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return std::string("error: ") + sqlite3_errmsg(db);
    std::string out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (!out.empty())
            out += ";";
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            auto* v = sqlite3_column_text(st, i);
            out += (i ? "|" : "") + std::string(v ? reinterpret_cast<const char*>(v) : "NULL");
        }
    }
    if (rc != SQLITE_DONE)
        out = std::string("error: ") + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return out;
}

// A new file of that name in a fresh folder (named after hint), not yet
// created.
inline FolderItem NewDatabaseFile(const std::string& name = "test.sqlite",
                                  const std::string& hint = "db") {
    return NewTempFolder(hint).Child(name);
}

// Creates the database file (a new one when none is given), runs the script
// on it and commits; the returned connection stays open. `pre` runs before
// anything is written (for PRAGMA encoding).
inline SQLiteDatabasePtr NewDatabase(const std::string& script, const std::string& pre = "",
                                     FolderItem file = FolderItem()) {
    auto db = std::make_shared<SQLiteDatabase>();
    db->DatabaseFile = file.IsValid() ? file : NewDatabaseFile();
    EXPECT_TRUE(db->CreateDatabaseFile()) << db->ErrorMessage();
    if (!pre.empty()) {
        db->SQLExecute(pre);
        EXPECT_FALSE(db->Error()) << db->ErrorMessage();
    }
    if (!script.empty()) {
        db->SQLExecute(script);
        EXPECT_FALSE(db->Error()) << db->ErrorMessage();
    }
    db->Commit();
    return db;
}

// A status bar stand-in that records every text it is given.
class RecordingSink : public StatusTextSink {
public:
    void SetText(const std::string& text) override { Texts.push_back(text); }
    std::string Last() const { return Texts.empty() ? std::string() : Texts.back(); }
    std::vector<std::string> Texts;
};

} // namespace TestSupport
