#pragma once
// A fresh per-user folder for each test (the executable's name is replaced,
// so each test has its own settings folder), recorded messages, a
// logging connection as the Default, and the three record classes in the
// factory.
#include "platform/FolderItem.h"
#include "platform/SQLiteDatabase.h"
#include "settingsdb/DBConnection.h"
#include "settingsdb/DBObject.h"
#include "settingsdb/DBObjectFactory.h"
#include "settingsdb/Messages.h"
#include "settingsdb/SettingsRecords.h"
#include "settingsdb/Updater.h"
#include "support/SettingsCacheReset.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class SettingsDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int sCounter = 0;
        mAppName = "OrvaneTest" + std::to_string(++sCounter);
        SetExecutableFileForTesting(FolderItem::FromPath("/opt/" + mAppName + ".exe"));
        sShown.clear();
        Vantor::SetMessageHandler([](const std::string& text) { sShown.push_back(text); });
        Vantor::DBObject::ClearCacheForTesting();
        auto factory = std::make_shared<Vantor::DBObjectFactory>();
        factory->AddClassToMap(Tab::TypeInfo());
        factory->AddClassToMap(DatabaseInfo::TypeInfo());
        factory->AddClassToMap(SqlHistory::TypeInfo());
        Vantor::DBObject::Factory = factory;
    }

    void TearDown() override {
        Vantor::DBConnection::Default.reset();
        Vantor::DBObject::Factory.reset();
        Vantor::SetMessageHandler(nullptr);
    }

    FolderItem AppFolder() const { return SpecialFolder::ApplicationData().Child(mAppName); }

    // The settings database as the start-up makes it: a logging Default
    // with the schema updater, connected to "Orvane Lite.sqlite".
    Vantor::DBConnectionPtr ConnectSettings() {
        auto conn = std::make_shared<Vantor::DBConnection>();
        conn->Updater = std::make_shared<Updater>();
        conn->SingleDatabase = true;
        conn->EnableLogging = true;
        EXPECT_TRUE(conn->Connect("Orvane Lite.sqlite", ""));
        Vantor::DBConnection::Default = conn;
        return conn;
    }

    // The statements logged since the last ClearLog.
    static std::vector<std::string> Logged(const Vantor::DBConnection& conn) {
        std::vector<std::string> out;
        for (const Vantor::SQLLog& entry : conn.Log())
            out.push_back(entry.SQL);
        return out;
    }

    // The messages the settings layer showed in this test.
    static std::vector<std::string> Shown() { return sShown; }

    static int64_t Count(const Vantor::DBConnection& conn, const std::string& sql) {
        RecordSetPtr rs = conn.ConnectionForTesting()->SQLSelect(sql);
        return rs && !rs->IsEOF() ? rs->IdxField(1).Int64Value() : -1;
    }

    std::string mAppName;
    static inline std::vector<std::string> sShown;
};
