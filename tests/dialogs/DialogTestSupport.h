#pragma once
// Shared by the dialog tests: a real database file in a temporary folder on
// a connected controller, scripted message boxes, and the dialogs made the
// way the main window makes them, shown (not modally) so that keys and
// clicks go through the real dispatch.
#include "db/DBObject.h"
#include "db/DatabaseController.h"
#include "platform/FolderItem.h"
#include "platform/SQLiteDatabase.h"
#include "platform/gui/MessageBox.h"
#include "support/ShownMessages.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/SimulatedInput.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class DialogTest : public testing::Test {
protected:
    FolderItem mFolder;
    DatabaseControllerPtr mController;
    std::vector<std::shared_ptr<Window>> mWindows;

    void SetUp() override {
        mFolder = TestSupport::NewTempFolder("dialogs");
        MessageBox::BeginScript();
    }
    void TearDown() override {
        for (auto& w : mWindows)
            if (w->IsOpen())
                w->CloseWindow(true);
        mWindows.clear();
        GuiTest::ProcessEvents();
        if (mController)
            mController->Close();
        mController.reset();
        MessageBox::EndScript();
    }

    // A database made from the statements, connected.
    void OpenDatabase(const std::vector<std::string>& statements) {
        FolderItem file = mFolder.Child("test.db");
        {
            SQLiteDatabase db;
            db.DatabaseFile = file;
            ASSERT_TRUE(db.CreateDatabaseFile());
            for (const std::string& sql : statements) {
                db.SQLExecute(sql);
                ASSERT_FALSE(db.Error()) << sql << ": " << db.ErrorMessage();
            }
            db.Commit();
            db.Close();
        }
        mController = std::make_shared<DatabaseController>();
        ASSERT_TRUE(mController->ConnectToSQLite(file));
    }

    SQLiteDatabase& DB() { return *mController->ConnectionForTesting(); }

    // The one value of a query, as text ("" for none).
    std::string Value(const std::string& sql) {
        RecordSetPtr rs = DB().SQLSelect(sql);
        if (!rs || rs->IsEOF())
            return "";
        return rs->IdxField(1).StringValue();
    }

    // The schema object of that name, as the main window holds it.
    DBObjectPtr Object(const std::string& name) {
        RecordSetPtr rs = DB().SQLSelectBound(
            "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name = ?", {name});
        if (!rs || rs->IsEOF())
            return nullptr;
        auto o = std::make_shared<DBObject>();
        o->Type = rs->IdxField(1).StringValue();
        o->Name = rs->IdxField(2).StringValue();
        o->TableName = rs->IdxField(3).StringValue();
        o->SQL = rs->IdxField(4).StringValue();
        return o;
    }

    template <class T> std::shared_ptr<T> Shown(std::shared_ptr<T> w) {
        mWindows.push_back(w);
        w->Show();
        GuiTest::ProcessEvents();
        return w;
    }

    static std::vector<std::string> Messages() { return TestSupport::ShownMessageTexts(); }

    // The close box, as the engine reports it.
    static void CloseBox(Window& w) {
        bool accept = false;
        w.NativeCloseRequested(accept);
        EXPECT_TRUE(accept);
    }
};
