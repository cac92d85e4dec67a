#pragma once
// Real database files for tests, made fresh in a private folder, and a
// status-bar stand-in that records its texts.
#include "platform/SQLiteDatabase.h"
#include "platform/StatusTextSink.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TestSupport {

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
