/*
 * Prepares the statements of a SQL text one after another and turns the engine's refusals into
 * findings. Check walks the text from its start; until a schema change appears it prepares on the
 * file's connection, afterwards on an in-memory copy that MakeCopy builds and CarryOut alters
 * inside a savepoint. The copy is kept between checks and rebuilt when the file's schema version
 * moves. Progress is called by the engine on both connections; it yields, enforces the step budget
 * and notes a kill, which EndIfKilled throws once the engine has returned.
 */
#include "db/StatementCheck.h"

#include "platform/Thread.h"
#include "platform/Yield.h"
#include "sql/SqlTokens.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace {

// The engine calls back after this many instructions.
constexpr int kProgressInstructions = 1000;

// Applied to both connections. With a busy timeout of 0 a locked file answers SQLITE_BUSY at once
// instead of holding up the thread.
void Harden(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_busy_timeout(db, 0);
}

// A failure that would be the same whatever the schema.
bool DependsOnSchema(const std::string& message) {
    // The engine words a syntax error as near "x": syntax error, so that phrase is looked for
    // anywhere in the message; the other two are expected at its start.
    return message.find("syntax error") == std::string::npos &&
           message.rfind("incomplete input", 0) != 0 && message.rfind("unrecognized token", 0) != 0;
}

// "no such table: aux.t" names a database the window's connection may have
// attached.
bool NamesAttached(const std::string& message) {
    // For "no such table: aux.t" the part between the prefix and the first dot is "aux", which is
    // neither main nor temp, so the answer is true. A name without a dot gives false.
    const std::string prefix = "no such table: ";
    if (message.rfind(prefix, 0) != 0)
        return false;
    const size_t dot = message.find('.', prefix.size());
    if (dot == std::string::npos)
        return false;
    const std::string schema = message.substr(prefix.size(), dot - prefix.size());
    return schema != "main" && schema != "temp";
}

// Where a statement names the table of a "no such table: [schema.]name"
// failure, which the engine places at no token: the first name token that
// reads so (npos: none).
size_t NamedTable(std::string_view sql, const std::string& message) {
    // Returns a byte offset within the statement, not within the whole text; Check adds the
    // statement's start.
    const std::string prefix = "no such table: ";
    if (message.rfind(prefix, 0) != 0)
        return std::string_view::npos;
    std::string name = message.substr(prefix.size());
    const size_t dot = name.rfind('.');
    const bool qualified = dot != std::string::npos;
    std::string schema = qualified ? name.substr(0, dot) : std::string();
    if (qualified)
        name = name.substr(dot + 1);
    const auto same = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    const std::vector<SqlTokens::Token> tokens = SqlTokens::Tokenize(sql).tokens;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqlTokens::Token& t = tokens[i];
        if (t.kind != SqlTokens::Kind::Word && t.kind != SqlTokens::Kind::QuotedName)
            continue;
        // A qualified name must match three tokens in a row: schema, dot, table. An unqualified
        // one must have no dot on either side, so that for a missing table t neither the t of
        // "t.x" nor that of "a.t" is blamed.
        if (qualified) {
            if (i + 2 < tokens.size() && same(SqlTokens::NameOf(t), schema) &&
                tokens[i + 1].text == "." && same(SqlTokens::NameOf(tokens[i + 2]), name))
                return t.begin;
        } else if (same(SqlTokens::NameOf(t), name) &&
                   !(i + 1 < tokens.size() && tokens[i + 1].text == ".") &&
                   !(i > 0 && tokens[i - 1].text == ".")) {
            return t.begin;
        }
    }
    return std::string_view::npos;
}

bool IsBusy(int rc) {
    // The low byte holds the primary code, so extended codes match too: SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 0xFF is 5, SQLITE_BUSY.
    rc &= 0xFF;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

} // namespace

int StatementCheck::Progress(void* self) {
    // Lets the other threads run while the engine reads the schema or
    // carries out a change. A kill cannot unwind through the engine: it
    // stops the engine's call, and the check ends after it returns.
    auto& check = *static_cast<StatementCheck*>(self);
    // A nonzero return makes the engine interrupt the running call. Once a kill is noted, later
    // callbacks stop at once without yielding again.
    if (check.mKilled)
        return 1;
    try {
        Cooperative::YieldPoint();
    } catch (const ThreadEndException&) {
        check.mKilled = true;
        return 1;
    }
    // A budget of 1000000 falls by 1000 at each callback: the 1000th leaves 0 and goes on, the
    // 1001st makes it negative and stops the statement. At -1 this block is skipped.
    if (check.mBudget >= 0) {
        check.mBudget -= kProgressInstructions;
        if (check.mBudget < 0)
            return 1;
    }
    return 0;
}

// Must be called after the statement is finalized, because the throw would otherwise leak it. The
// flag is cleared first, so the object can serve another check.
void StatementCheck::EndIfKilled() {
    if (mKilled) {
        mKilled = false;
        throw ThreadEndException();
    }
}

// Each call starts with a full budget. Rows are stepped over and discarded, since a statement's
// effect is complete only at SQLITE_DONE.
bool StatementCheck::CarryOut(std::string_view sql) {
    mBudget = kReplaySteps;
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(mCopy, sql.data(), int(sql.size()), &stmt, nullptr) == SQLITE_OK;
    if (ok && stmt) {
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(stmt);
        ok = rc == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    // Reset before EndIfKilled can throw; otherwise the leftover budget would apply to the next
    // check's prepares.
    mBudget = -1;
    EndIfKilled();
    return ok;
}

StatementCheck::StatementCheck(const FolderItem& file) {
    const int rc = sqlite3_open_v2(file.NativePath().c_str(), &mFile,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close. A failed open
        // can still hand back a handle that has to be closed; without one, the text comes from the
        // result code.
        mError = mFile ? sqlite3_errmsg(mFile) : sqlite3_errstr(rc);
        sqlite3_close_v2(mFile);
        mFile = nullptr;
        return;
    }
    Harden(mFile);
    // The engine keeps this pointer for its callbacks, so the object must stay at its address
    // while the connection is open.
    sqlite3_progress_handler(mFile, kProgressInstructions, &Progress, this);
}

StatementCheck::~StatementCheck() {
    sqlite3_close_v2(mCopy);
    sqlite3_close_v2(mFile);
}

// No value means that the version could not be read, for instance because the file is locked;
// Check then reports nothing.
std::optional<int64_t> StatementCheck::FileSchemaVersion() {
    sqlite3_stmt* stmt = nullptr;
    std::optional<int64_t> version;
    if (sqlite3_prepare_v2(mFile, "PRAGMA schema_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    EndIfKilled();
    return version;
}

bool StatementCheck::MakeCopy() {
    const std::optional<int64_t> version = FileSchemaVersion();
    if (!version)
        return false;
    // A check killed while it changed the copy left its savepoint open.
    if (mCopy && !sqlite3_get_autocommit(mCopy))
        CarryOut("ROLLBACK");
    // The copy can be reused because Check rolls back what it replayed.
    if (mCopy && mCopyVersion == *version)
        return true;
    sqlite3_close_v2(mCopy);
    mCopy = nullptr;
    // Cleared before the rebuild: if opening fails or a kill interrupts the work, no later call
    // takes the unfinished copy for a current one.
    mCopyVersion = -1;
    if (sqlite3_open_v2(":memory:", &mCopy,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(mCopy);
        mCopy = nullptr;
        return false;
    }
    Harden(mCopy);
    sqlite3_progress_handler(mCopy, kProgressInstructions, &Progress, this);
    // The schema's statements in the order they were made; the engine's own
    // objects come by themselves.
    std::vector<std::string> schema;
    sqlite3_stmt* stmt = nullptr;
    // The underscore is escaped because LIKE treats it as any character; unescaped, a user's table
    // "sqliteX1" would be left out as well.
    if (sqlite3_prepare_v2(mFile,
                           "SELECT sql FROM sqlite_schema WHERE sql IS NOT NULL AND name NOT "
                           "LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            schema.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        if (rc != SQLITE_DONE)
            schema.clear(), mCopyWhole = false;
    }
    sqlite3_finalize(stmt);
    EndIfKilled();
    // Twice: an object made before one it names takes the second round.
    std::vector<std::string> left;
    for (int round = 0; round < 2 && !schema.empty(); ++round) {
        left.clear();
        // For a view listed before the view it reads, the order of creation may not suffice; what
        // fails here is kept in left and tried once more.
        for (const std::string& sql : schema) {
            Cooperative::YieldPoint();
            if (!CarryOut(sql)) {
                // A virtual table's shadow tables are made with it.
                const std::string message = sqlite3_errmsg(mCopy);
                if (message.find("already exists") == std::string::npos)
                    left.push_back(sql);
            }
        }
        schema.swap(left);
    }
    mCopyWhole = schema.empty();
    mCopyVersion = *version;
    return true;
}

std::vector<StatementCheck::Finding>
StatementCheck::Check(const std::string& text, size_t from, size_t to,
                      std::optional<int64_t> seenSchemaVersion) {
    std::vector<Finding> findings;
    if (!mFile)
        return findings;
    const std::optional<int64_t> fileVersion = FileSchemaVersion();
    if (!fileVersion)
        return findings;
    // Without a version from the caller the schemas count as different, so failures that depend on
    // the schema become CannotTell.
    const bool sameSchema = seenSchemaVersion && *seenSchemaVersion == *fileVersion;
    sqlite3* target = mFile;
    bool replaying = false;
    // Past an ATTACH or a change the copy could not carry out.
    bool unknown = false;
    for (SqlScript::Range r = SqlScript::NextStatement(text, 0); !r.Empty() && r.begin < to;
         r = SqlScript::NextStatement(text, r.end)) {
        Cooperative::YieldPoint();
        const std::string keyword = SqlScript::LeadingKeyword(text, r.begin);
        const bool changes = keyword == "CREATE" || keyword == "DROP" || keyword == "ALTER";
        // The copy is made at most once in a check, at the first schema change, so text without
        // one never pays for it. If it cannot be made, the file stays the target and unknown is
        // set.
        if (changes && !replaying && !unknown) {
            if (MakeCopy() && CarryOut("SAVEPOINT statement_check")) {
                target = mCopy;
                replaying = true;
            } else {
                unknown = true;
            }
        }
        // The view covers just this statement's bytes, so engine offsets count from r.begin.
        const std::string_view sql(text.data() + r.begin, r.end - r.begin);
        // A pragma may take effect as it is prepared: it is left alone.
        if (r.end > from && keyword != "PRAGMA") {
            sqlite3_stmt* stmt = nullptr;
            const int rc = sqlite3_prepare_v2(target, sql.data(), int(sql.size()), &stmt, nullptr);
            sqlite3_finalize(stmt);
            EndIfKilled();
            if (rc != SQLITE_OK && !IsBusy(rc)) {
                Finding f;
                f.statement = r;
                f.message = sqlite3_errmsg(target);
                const int offset = sqlite3_error_offset(target);
                // The engine puts a missing table at the statement's start.
                const size_t named = NamedTable(sql, f.message);
                // The engine's offset is -1 when it blames no token. For a statement at byte 20
                // whose missing table is named at its byte 14, an offset of 0 or -1 gives 34; a
                // positive offset is preferred over the name search.
                f.at = named != std::string_view::npos && offset <= 0 ? r.begin + named
                       : offset >= 0 && size_t(offset) < sql.size()   ? r.begin + size_t(offset)
                                                                      : r.begin;
                const bool uncertain = unknown || !sameSchema || (replaying && !mCopyWhole) ||
                                       NamesAttached(f.message);
                f.kind = uncertain && DependsOnSchema(f.message) ? Finding::Kind::CannotTell
                                                                 : Finding::Kind::Fails;
                findings.push_back(std::move(f));
            }
        }
        // Runs after the prepare above, so a CREATE is itself checked against the schema before
        // it. Statements before from also reach this point. Once unknown is set nothing more is
        // carried out.
        if (keyword == "ATTACH" || keyword == "DETACH")
            unknown = true;
        else if (changes && replaying && !unknown && !CarryOut(sql))
            unknown = true;
    }
    // ROLLBACK TO undoes the changes but keeps the savepoint; RELEASE then closes it, leaving the
    // copy as MakeCopy built it.
    if (replaying) {
        CarryOut("ROLLBACK TO statement_check");
        CarryOut("RELEASE statement_check");
    }
    return findings;
}
