#pragma once
// The records of the settings database "Orvane Lite.sqlite": one DatabaseInfo
// row per database file a main window has opened (the File > Open Recent
// list comes from them) and the Tab rows that remember which tabs were open
// on each file, and the SqlHistory rows: the SQL run from the editors, per
// database file, the newest kHistoryKept of each file kept.
//
// The classes declare no attributes, so each keys on "ID" and has no
// time-stamp column; their table names are their class names.
#include "db/SqlHistoryEntry.h"
#include "settingsdb/DBObject.h"

#include <cstdint>
#include <string>
#include <vector>

class DatabaseInfo : public Vantor::DBObject {
public:
    using DBObject::DBObject;
    static const Vantor::ClassInfo& TypeInfo();
    const Vantor::ClassInfo& ClassType() const override { return TypeInfo(); }
};

class Tab : public Vantor::DBObject {
public:
    using DBObject::DBObject;
    static const Vantor::ClassInfo& TypeInfo();
    const Vantor::ClassInfo& ClassType() const override { return TypeInfo(); }

    // Deletes every Tab row of the database on the Default connection,
    // unlogged, and commits unless the connection has a transaction of its
    // own open (ReplaceAll's). False, with nothing deleted or committed,
    // when the id is not positive or the statement fails.
    static bool DeleteAll(int64_t databaseID);

    // One tab as a closing window records it. Draft: the unsaved SQL of an
    // editor kept for the next start (a quit that could not ask about it);
    // empty for none. File: the path of the script file an editor's text
    // was last opened from or saved to; empty for none.
    struct Entry {
        std::string TabName;
        std::string TabType;
        bool Selected = false;
        std::string Draft = "";
        std::string File = "";
    };
    // Replaces the database's saved tabs (and their drafts and files) by
    // one row per entry, in order, all in one transaction: when any step
    // fails the earlier rows stay as they were. False when the id is not
    // positive or a step failed (a failed row is reported by Save). A draft
    // is kept in the table TabDraft, a file in TabFile, each keyed by the
    // ID of its Tab row; each table is made when its first row is written.
    static bool ReplaceAll(int64_t databaseID, const std::vector<Entry>& tabs);
    // The draft kept for the Tab row with this ID; empty when there is none.
    static std::string Draft(int64_t tabID);
    // The script file kept for the Tab row with this ID; empty for none.
    static std::string File(int64_t tabID);
};

class SqlHistory : public Vantor::DBObject {
public:
    using DBObject::DBObject;
    static const Vantor::ClassInfo& TypeInfo();
    const Vantor::ClassInfo& ClassType() const override { return TypeInfo(); }

    static constexpr int64_t kHistoryKept = 1000;
    // Records the run as a new row on the Default connection (making the
    // table the first time), then deletes the rows of its file beyond the
    // newest kHistoryKept, all in one transaction. Only the text and the
    // outcome are kept. False, with nothing kept, when there is no
    // connection, no file or SQL, or a step failed.
    static bool Record(const SqlHistoryEntry& run);
    // The runs kept for the file, newest first; with a filter only those
    // whose SQL holds it (without regard to ASCII case). Empty when there
    // is no connection or no table yet.
    static std::vector<SqlHistoryEntry> List(const std::string& databasePath,
                                             const std::string& filter = "");
};
