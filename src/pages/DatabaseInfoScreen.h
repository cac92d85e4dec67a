#pragma once
// DatabaseInfoScreen: the page of a main window's fixed first tab. A
// two-column list of facts about the open database file (name, size, the
// engine's version) and the values of a fixed list of PRAGMA settings, under
// two group headers. It only reads the database.
//
// The main window loads it: set DBController (none while the window has no
// database), then LoadProperties. It reads the file through the controller.
#include "db/DatabaseController.h"
#include "platform/gui/Listbox.h"

#include <memory>
#include <string>

class DBProperty : public Object {
public:
    enum class PropertyType : int64_t { GeneralProperty = 0, PragmaValue = 1, GroupHeader = 2 };

    explicit DBProperty(DatabaseControllerPtr db = nullptr) { Constructor(std::move(db)); }
    const char* ClassName() const override { return "DBProperty"; }
    virtual void Constructor(DatabaseControllerPtr db) { mDBController = std::move(db); }

    PropertyType Type = PropertyType::GeneralProperty;
    bool Editable = false;
    bool ReqEmptyDB = false;
    bool EditableNow() const;

private:
    DatabaseControllerPtr mDBController;
};
using DBPropertyPtr = std::shared_ptr<DBProperty>;

class DatabaseInfoScreen : public ContainerControl {
public:
    DatabaseInfoScreen();
    const char* ClassName() const override { return "DatabaseInfoScreen"; }

    DatabaseControllerPtr DBController;
    void LoadProperties();

    std::shared_ptr<Listbox> PropertyList() const { return mPropertyList; }
    virtual bool PropertyList_CellBackgroundPaint(Listbox& list, Graphics& g, int64_t row,
                                                  int column);
    virtual bool PropertyList_CellClick(Listbox& list, int64_t row, int column, int x, int y);

    // The pragmas listed, in their order, and whether each is an on/off one.
    static const std::vector<std::pair<const char*, bool>>& PragmaList();

private:
    void AddGeneralProperty(const std::string& label, const std::string& value);
    void AddGroupHeader(const std::string& name);
    void AddPragma(const std::string& name, bool boolean);
    void AddPragmaValue(const std::string& name, const std::string& value);

    std::shared_ptr<Listbox> mPropertyList;
};
using DatabaseInfoScreenPtr = std::shared_ptr<DatabaseInfoScreen>;

// One row whose cells hold the texts (none: one empty cell).
void AddRowOfCells(Listbox& list, const std::vector<std::string>* cells);
// True when sqlite_master holds no rows.
bool IsSchemaEmpty(const DatabaseControllerPtr& db);
// The engine's version text, or "<Unknown>".
std::string GetSQLiteVersion(const DatabaseControllerPtr& db);
// The file size in megabytes, as "1,234.56 MB".
std::string FormatMegabytes(uint64_t bytes);
