#pragma once
// Real database files for the db tests, made fresh in a private folder.
#include "platform/SQLiteDatabase.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DBTest {

// The shared database helpers under the names the db tests use.
using TestSupport::NewDatabase;
using TestSupport::RecordingSink;

// A new file "test.sqlite" in a fresh folder, not yet created.
inline FolderItem NewFile(const std::string& name = "test.sqlite") {
    return TestSupport::NewDatabaseFile(name, "db");
}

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
