#pragma once
// StatementCheck: the statements of a SQL text checked against a database's
// schema before they run, as the SQL editor does while the user types.
//
// It holds a read-only connection of its own to the file
// (SQLITE_OPEN_READONLY, defensive, untrusted schema, no extensions, no
// busy wait), which never writes it: each statement is prepared
// (sqlite3_prepare_v2) and finalized, never stepped. A statement that the
// engine cannot prepare is a finding, placed at the token the engine blames
// (sqlite3_error_offset) or at the statement's start.
//
// A statement above that changes the schema (CREATE, DROP, ALTER) is taken
// into account: from the first one on, the statements are prepared on an
// in-memory copy of the file's schema on which those statements are
// carried out (each within a step budget, all undone after the check), so
// "CREATE TABLE t ...; SELECT x FROM t" is checked against the new t. Where
// the check cannot know the schema a statement would meet, a failure that
// depends on the schema is reported as cannot-tell instead: after an
// ATTACH or DETACH, after a schema change that the copy could not carry
// out, when the copy could not take the whole schema, when the window's
// connection sees another schema version than the file (its own changes,
// not committed), and for a name of an attached database. A syntax error
// never depends on the schema. A file that is locked or busy gives no
// findings.
//
// Checks run on the caller's cooperative thread: it yields between
// statements and while the engine reads the schema.
#include "platform/FolderItem.h"
#include "sql/SqlScript.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

class StatementCheck {
public:
    struct Finding {
        enum class Kind { Fails, CannotTell };
        Kind kind = Kind::Fails;
        // The statement's bytes in the text.
        SqlScript::Range statement;
        // The byte the engine blames (the statement's first when it names
        // none).
        size_t at = 0;
        std::string message;
        bool operator==(const Finding&) const = default;
    };

    // Opens the file read-only; Error() tells why it could not.
    explicit StatementCheck(const FolderItem& file);
    ~StatementCheck();
    StatementCheck(const StatementCheck&) = delete;
    StatementCheck& operator=(const StatementCheck&) = delete;

    bool IsOpen() const { return mFile != nullptr; }
    const std::string& Error() const { return mError; }

    // Checks the statements of text that overlap its bytes [from, to); the
    // statements above from only count for the schema changes they make.
    // seenSchemaVersion: the schema version the window's connection sees
    // (none: unknown).
    std::vector<Finding> Check(const std::string& text, size_t from, size_t to,
                               std::optional<int64_t> seenSchemaVersion);

    // The engine's steps (virtual machine instructions) a schema change
    // carried out on the copy may take: a CREATE TABLE ... AS SELECT with a
    // query that never ends is stopped there.
    static constexpr int64_t kReplaySteps = 1000000;

private:
    static int Progress(void* self);
    // A kill heard inside the engine ends the check once the engine's call
    // has returned.
    void EndIfKilled();
    // Carries out one statement on the copy, within kReplaySteps; false
    // when it failed or was stopped.
    bool CarryOut(std::string_view sql);
    bool MakeCopy();
    std::optional<int64_t> FileSchemaVersion();

    sqlite3* mFile = nullptr;
    sqlite3* mCopy = nullptr;
    // The file's schema version the copy was made at; whether it took all.
    int64_t mCopyVersion = -1;
    bool mCopyWhole = false;
    bool mKilled = false;
    // The steps a change carried out on the copy has left (-1: no budget).
    int64_t mBudget = -1;
    std::string mError;
};
