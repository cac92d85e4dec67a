/*
 * Creates the document types once and keeps each in two places that share one object: a slot of
 * its own, which the named accessor returns, and the list that All returns. Declare has to run
 * first, since until then the slots are null and the list is empty.
 */
#include "app/FileTypes.h"

namespace FileTypes {
namespace {
std::vector<FileTypePtr> gAll;
FileTypePtr gSql, gSqlitedb, gSqlite, gDb, gRdb, gRsd, gSdb, gSqlite3;

void DeclareOne(FileTypePtr& slot, const char* name, const char* extension, const char* macType,
                const char* macCreator) {
    slot = std::make_shared<FileType>();
    slot->Name = name;
    slot->Extensions = extension;
    slot->MacType = macType;
    slot->MacCreator = macCreator;
    slot->MIMEType = "";
    slot->Imported = true;
    slot->ConformsTo = ", public.data";
    slot->UTI = "caldermont.orvane";
    gAll.push_back(slot);
    FileType::Register(slot);
}
} // namespace

void Declare() {
    // The filled list marks the work as done, so a second call neither registers duplicates nor
    // replaces objects that callers already hold.
    if (!gAll.empty())
        return;
    DeclareOne(gSql, "sql", ".sql", "", "");
    DeclareOne(gSqlitedb, "sqlitedb", ".sqlitedb", "", "");
    DeclareOne(gSqlite, "sqlite", ".sqlite", "SQL", "Orvn");
    DeclareOne(gDb, "db", ".db", "", "");
    DeclareOne(gRdb, "rdb", ".rdb", "", "");
    DeclareOne(gRsd, "rsd", ".rsd", "", "");
    DeclareOne(gSdb, "sdb", ".sdb", "", "");
    DeclareOne(gSqlite3, "sqlite3", ".sqlite3", "", "");
}

FileTypePtr Sql() {
    return gSql;
}
FileTypePtr Sqlitedb() {
    return gSqlitedb;
}
FileTypePtr Sqlite() {
    return gSqlite;
}
FileTypePtr Db() {
    return gDb;
}
FileTypePtr Rdb() {
    return gRdb;
}
FileTypePtr Rsd() {
    return gRsd;
}
FileTypePtr Sdb() {
    return gSdb;
}
FileTypePtr Sqlite3() {
    return gSqlite3;
}
const std::vector<FileTypePtr>& All() {
    return gAll;
}
} // namespace FileTypes
