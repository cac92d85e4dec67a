/*
 * Drives the schema update that Connect runs through a connection's Updater, with steps chosen by
 * the tests. A round reads the stored version, picks a step for it, runs its script and records
 * the new version; further rounds go on from there until no step applies. The updater must be set
 * before Connect, and a failed update makes Connect return false. The version lives in SQLite's
 * user_version or, with UsePragmaUserVersion off, behind the two version events.
 */
#include "SettingsDbFixture.h"

using Vantor::DBConnection;
using Vantor::DBUpdater;

namespace {

// The settings updater with a script of the test's choosing.
class ScriptedUpdater : public Updater {
public:
    explicit ScriptedUpdater(std::string script) : mScript(std::move(script)) {}
    // Mutable because SchemaScript, which counts its calls here, is const.
    mutable int ScriptRuns = 0;

protected:
    std::string SchemaScript() const override {
        ++ScriptRuns;
        return mScript;
    }

private:
    std::string mScript;
};

// A bare updater whose steps the test supplies through its events.
class StepUpdater : public DBUpdater {
public:
    using DBUpdater::ProcessUpdate;
    using DBUpdater::UpdateDatabase;
};

int64_t StoredUserVersion(DBConnection& conn) {
    return conn.ConnectionForTesting()->SQLSelect("PRAGMA user_version")->IdxField(1).Int64Value();
}

} // namespace

using UpdaterTest = SettingsDbTest;

TEST_F(UpdaterTest, AFailingScriptIsRolledBackReportedOnceAndFailsTheConnect) {
    // The second statement names the column ID twice and fails. The first must then be undone and
    // the third must not run.
    auto updater =
        std::make_shared<ScriptedUpdater>("CREATE TABLE DatabaseInfo (ID INTEGER PRIMARY KEY);\n"
                                          "CREATE TABLE Tab (ID INTEGER PRIMARY KEY, ID);\n"
                                          "CREATE TABLE Never (ID);\n");
    auto conn = std::make_shared<DBConnection>();
    conn->Updater = updater;
    EXPECT_FALSE(conn->Connect("Orvane Lite.sqlite", ""));
    EXPECT_EQ(1, updater->ScriptRuns); // no second round
    EXPECT_TRUE(updater->UpdateFailed());
    EXPECT_EQ(0, StoredUserVersion(*conn));
    EXPECT_EQ(nullptr, conn->ConnectionForTesting()->FieldSchema("DatabaseInfo"));
    EXPECT_EQ(nullptr, conn->ConnectionForTesting()->FieldSchema("Never"));
    EXPECT_FALSE(conn->ConnectionForTesting()->InTransaction());
    ASSERT_EQ(1u, Shown().size());
    EXPECT_EQ(0u, Shown()[0].find("Databasebase Error:"));
    EXPECT_NE(std::string::npos,
              Shown()[0].find("\n\nCommand: \nCREATE TABLE Tab (ID INTEGER PRIMARY KEY, ID)"));

    // The next start tries once more, and fails the same way.
    auto again = std::make_shared<DBConnection>();
    // The same updater is used again, so its counter and the messages add up to two. The version
    // is still 0, which is why the script runs again.
    again->Updater = updater;
    EXPECT_FALSE(again->Connect("Orvane Lite.sqlite", ""));
    EXPECT_EQ(2, updater->ScriptRuns);
    EXPECT_EQ(2u, Shown().size());
}

TEST_F(UpdaterTest, OnlyVersionZeroRunsTheScript) {
    for (int version : {1, 5, -1}) {
        SQLiteDatabase seed;
        // Adding 1 keeps the minus sign out of the file name: -1 gives v0.sqlite, 5 gives
        // v6.sqlite.
        std::string name = "v" + std::to_string(version + 1) + ".sqlite";
        ASSERT_TRUE(AppFolder().CreateAsFolder());
        // The file is seeded in the folder where Connect looks up a bare name, so Connect opens it
        // and finds the version already set.
        seed.DatabaseFile = AppFolder().Child(name);
        ASSERT_TRUE(seed.CreateDatabaseFile());
        seed.SQLExecute("PRAGMA user_version = " + std::to_string(version));
        seed.Close();

        auto updater = std::make_shared<ScriptedUpdater>("CREATE TABLE Marker (x);");
        DBConnection conn;
        conn.Updater = updater;
        EXPECT_TRUE(conn.Connect(name, "")) << version;
        EXPECT_EQ(0, updater->ScriptRuns) << version;
        EXPECT_EQ(version, StoredUserVersion(conn));
        EXPECT_EQ(nullptr, conn.ConnectionForTesting()->FieldSchema("Marker"));
    }
}

TEST_F(UpdaterTest, StepsChainUntilNoneApplies) {
    auto updater = std::make_shared<StepUpdater>();
    std::vector<int64_t> seen;
    updater->Update = [&](DBUpdater& u, DBConnection&, int64_t version) {
        seen.push_back(version);
        // StepUpdater makes the two step methods public. The cast is valid because this handler is
        // set on a StepUpdater.
        auto& steps = static_cast<StepUpdater&>(u);
        if (version == 0)
            steps.ProcessUpdate("CREATE TABLE a (x);", 1);
        else if (version == 1)
            steps.ProcessUpdate("CREATE TABLE b (x);;", 2);
        else
            return;
        // Asks for another round: version 0 makes table a and sets 1, version 1 makes b and sets
        // 2, and version 2 returns above without a step.
        steps.UpdateDatabase();
    };
    DBConnection conn;
    conn.Updater = updater;
    ASSERT_TRUE(conn.Connect("chain.sqlite", ""));
    EXPECT_EQ((std::vector<int64_t>{0, 1, 2}), seen);
    EXPECT_EQ(2, StoredUserVersion(conn));
    EXPECT_NE(nullptr, conn.ConnectionForTesting()->FieldSchema("b"));
}

TEST_F(UpdaterTest, VersionThroughEventsAndUnhandledEvents) {
    // No Update handler: the version is never read.
    auto silent = std::make_shared<StepUpdater>();
    int reads = 0;
    silent->UsePragmaUserVersion = false;
    silent->GetDBVersion = [&](DBUpdater&, DBConnection&) {
        ++reads;
        return int64_t(0);
    };
    DBConnection conn;
    conn.Updater = silent;
    ASSERT_TRUE(conn.Connect("events.sqlite", ""));
    EXPECT_EQ(0, reads);

    // Version kept outside the database through the two events.
    auto external = std::make_shared<StepUpdater>();
    external->UsePragmaUserVersion = false;
    int64_t stored = 0;
    std::vector<int64_t> seen;
    external->GetDBVersion = [&](DBUpdater&, DBConnection&) { return stored; };
    external->UpdateDBVersion = [&](DBUpdater&, DBConnection&, int64_t v) { stored = v; };
    external->Update = [&](DBUpdater& u, DBConnection&, int64_t version) {
        seen.push_back(version);
        if (version == 0) {
            static_cast<StepUpdater&>(u).ProcessUpdate("CREATE TABLE e (x)", 3);
            static_cast<StepUpdater&>(u).UpdateDatabase();
        }
    };
    conn.Updater = external;
    ASSERT_TRUE(conn.Connect("events.sqlite", ""));
    EXPECT_EQ((std::vector<int64_t>{0, 3}), seen);
    EXPECT_EQ(3, stored);
    EXPECT_EQ(0, StoredUserVersion(conn));

    // Without a GetDBVersion handler the version reads 0; without an
    // UpdateDBVersion handler the new one is recorded nowhere.
    auto bare = std::make_shared<StepUpdater>();
    bare->UsePragmaUserVersion = false;
    int runs = 0;
    bare->Update = [&](DBUpdater& u, DBConnection&, int64_t version) {
        EXPECT_EQ(0, version);
        // The version stays 0 here, so the run count has to end the chain. A test for version 0
        // would try to create table f a second time.
        if (++runs == 1) {
            static_cast<StepUpdater&>(u).ProcessUpdate("CREATE TABLE f (x)", 1);
            static_cast<StepUpdater&>(u).UpdateDatabase();
        }
    };
    conn.Updater = bare;
    ASSERT_TRUE(conn.Connect("events.sqlite", ""));
    EXPECT_EQ(2, runs);
    EXPECT_EQ(0, StoredUserVersion(conn));
}
