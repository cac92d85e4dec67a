#pragma once
// Real database files for the db tests, made fresh in a private folder.
#include "platform/SQLiteDatabase.h"
#include "platform/StatusTextSink.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DBTest {

// A new file "test.sqlite" in a fresh folder, not yet created.
inline FolderItem NewFile(const std::string& name = "test.sqlite") {
    return TestSupport::NewTempFolder("db").Child(name);
}

// Creates a database file, runs the script on it and commits; the returned
// connection stays open. `pre` runs before anything is written (for PRAGMA
// encoding).
inline SQLiteDatabasePtr NewDatabase(const std::string& script, const std::string& pre = "",
                                     FolderItem file = FolderItem()) {
    auto db = std::make_shared<SQLiteDatabase>();
    db->DatabaseFile = file.IsValid() ? file : NewFile();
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
    std::vector<std::string> Texts;
};

// A connection of another kind than SQLite: it records what it is asked to
// run and has no rows.
class OtherDatabase : public Database {
public:
    bool Connect() override { return true; }
    void Close() override {}
    void SQLExecute(const std::string& sql) override { Executed.push_back(sql); }
    RecordSetPtr SQLSelect(const std::string& sql) override {
        Executed.push_back(sql);
        return nullptr;
    }
    void Commit() override {}
    void Rollback() override {}
    std::vector<std::string> Executed;
};

} // namespace DBTest
