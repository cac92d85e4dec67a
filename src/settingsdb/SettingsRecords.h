#pragma once
// The records of the settings database "Orvane Lite.sqlite": one DatabaseInfo
// row per database file a main window has opened (the File > Open Recent
// list comes from them) and the Tab rows that remember which tabs were open
// on each file. SqlHistory is registered but nothing makes one.
//
// The classes declare no attributes, so each keys on "ID" and has no
// time-stamp column; their table names are their class names.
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
    // empty for none.
    struct Entry {
        std::string TabName;
        std::string TabType;
        bool Selected = false;
        std::string Draft = "";
    };
    // Replaces the database's saved tabs (and their drafts) by one row per
    // entry, in order, all in one transaction: when any step fails the
    // earlier rows stay as they were. False when the id is not positive or a
    // step failed (a failed row is reported by Save). A draft is kept in the
    // table TabDraft, keyed by the ID of its Tab row; the table is made when
    // the first draft is written.
    static bool ReplaceAll(int64_t databaseID, const std::vector<Entry>& tabs);
    // The draft kept for the Tab row with this ID; empty when there is none.
    static std::string Draft(int64_t tabID);
};

class SqlHistory : public Vantor::DBObject {
public:
    using DBObject::DBObject;
    static const Vantor::ClassInfo& TypeInfo();
    const Vantor::ClassInfo& ClassType() const override { return TypeInfo(); }
};
