#pragma once
// Vantor::DBUpdater: the base of a database's schema updater.
//
// The connection calls UpdateDatabase(connection) after every successful
// connect. When the Update event has a handler, the updater reads the schema
// version (PRAGMA user_version, or the GetDBVersion event) and raises Update
// with it. A step that knows the version runs its script with ProcessUpdate,
// which applies the whole script in one transaction and records the new
// version, and then calls UpdateDatabase() so that the next step can run.
//
// A script that fails is rolled back and reported once; the updater then
// marks the update as failed and raises Update no more, so a step that asks
// for the next round after a failure never runs its script again. The
// connection turns that mark into a failed Connect.
#include "platform/Event.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantor {

class DBConnection;

class DBUpdater {
public:
    DBUpdater() = default;
    virtual ~DBUpdater() = default;
    // Handlers capture the instance, so an updater is never copied.
    DBUpdater(const DBUpdater&) = delete;
    DBUpdater& operator=(const DBUpdater&) = delete;

    // The version is the database's user_version; when False the events
    // GetDBVersion and UpdateDBVersion read and record it.
    bool UsePragmaUserVersion = true;

    // Events; each handler receives the updater itself first.
    Event<int64_t(DBUpdater&, DBConnection&)> GetDBVersion;
    Event<void(DBUpdater&, DBConnection&, int64_t)> Update;
    Event<void(DBUpdater&, DBConnection&, int64_t)> UpdateDBVersion;

    // Stores the connection and starts the chain of update steps.
    virtual void UpdateDatabase(DBConnection& connection);
    // True when a script of the last UpdateDatabase(connection) failed.
    bool UpdateFailed() const { return mUpdateFailed; }

protected:
    // Runs the script's ";"-separated statements in one transaction and,
    // when all succeed, records the version. True when it did.
    virtual bool ProcessUpdate(const std::string& script, int64_t version);
    // Reads the version again and raises Update with it, on the stored
    // connection; does nothing after a failed script.
    virtual void UpdateDatabase();

private:
    bool IsEventImplemented(const std::string& name) const;
    int64_t GetPragmaDBVersion();
    bool ProcessSQLCommands(const std::vector<std::string>& statements);
    void UpdatePragmaDBVersion(int64_t version);
    void RaiseUpdate();

    // The connection of the last UpdateDatabase(connection); it owns this
    // updater, so it outlives every use of the link.
    DBConnection* mDBConn = nullptr;
    bool mUpdateFailed = false;
};

} // namespace Vantor
