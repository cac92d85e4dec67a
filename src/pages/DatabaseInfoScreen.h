#pragma once
// DatabaseInfoScreen: the page of a main window's fixed first tab. A
// two-column list of facts about the open database file (name, size, the
// engine's version) and the values of a fixed list of PRAGMA settings, under
// two group headers, which it only reads; then, under a third, the settings
// users change (PragmaSettings::All), each with its current value, which a
// click on the value changes. Each pragma shows once, and its value in one
// spelling: ON or OFF, a choice's name in upper case.
//
// The main window loads it: set DBController (none while the window has no
// database), then LoadProperties. It reads the file through the controller.
//
// Changing a setting: a switch or a choice offers its values in a pop-up
// menu, a number opens its cell for editing (Return applies it). The value
// is checked and applied outside any transaction (refused, with the reason,
// while changes are pending or a run holds the connection) and then read
// back, so the row shows what SQLite keeps, with a note when that is not
// what was asked. page_size and a change of auto_vacuum take effect
// through a VACUUM, which runs on the page's thread holding the connection
// so that the window answers on a big file. The whole page loads again
// afterwards.
//
// Space: the last section lists each table and index by its size (bytes,
// pages, share of the file, rows or entries), biggest first, then the free
// pages and what a VACUUM would give back (FileSpace). It is read on the
// page's thread, which holds the connection, with its progress in the
// section's first row, when that row is clicked; a file of up to
// kSpaceAtOnceBytes is read at once as the page loads, as the pragmas are.
// A connection held by other work is read once it is free; a change of a
// setting stops the read. Once read, the space is read again whenever the
// page loads again for the same connection.
//
// Staying current: the page keeps the connection's ChangeStamp it was
// loaded at; LoadIfChanged loads it again when the connection has changed
// the file since (rows, schema, a transaction's end, the file's length).
// The window calls it as the page comes to the front and, while it is in
// front, as it looks for pending changes, so a change made anywhere in the
// window shows, and a page behind others costs nothing while cells are
// edited.
#include "db/DatabaseController.h"
#include "db/PragmaSettings.h"
#include "platform/Thread.h"
#include "platform/gui/Listbox.h"

#include <memory>
#include <optional>
#include <string>

namespace FileSpace {
struct Report;
}

class DBProperty : public Object {
public:
    enum class PropertyType : int64_t {
        GeneralProperty = 0,
        PragmaValue = 1,
        GroupHeader = 2,
        // A setting of PragmaSettings, which the page changes.
        PragmaSetting = 3,
        // A row of the space section.
        SpaceRow = 4
    };

    explicit DBProperty(DatabaseControllerPtr db = nullptr) { Constructor(std::move(db)); }
    const char* ClassName() const override { return "DBProperty"; }
    virtual void Constructor(DatabaseControllerPtr db) { mDBController = std::move(db); }

    PropertyType Type = PropertyType::GeneralProperty;
    // The pragma's name, for a PragmaSetting.
    std::string Name;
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
    ~DatabaseInfoScreen() override;
    const char* ClassName() const override { return "DatabaseInfoScreen"; }

    DatabaseControllerPtr DBController;
    void LoadProperties();
    // Loads the page again, its list scrolled where it was, when the
    // connection changed the file since the page was loaded; nothing while
    // the connection is held or the page's own work runs. True when it
    // loaded.
    bool LoadIfChanged();

    std::shared_ptr<Listbox> PropertyList() const { return mPropertyList; }
    virtual bool PropertyList_CellBackgroundPaint(Listbox& list, Graphics& g, int64_t row,
                                                  int column);
    virtual bool PropertyList_CellClick(Listbox& list, int64_t row, int column, int x, int y);
    virtual void PropertyList_CellAction(Listbox& list, int64_t row, int column);

    // The header of the settings users change.
    static constexpr const char* SettingsHeader = "Pragma Settings";
    // Applies a setting as a change on the page does (the value as typed or
    // chosen), reporting a refusal, and loads the page again.
    void ChangeSetting(const std::string& name, const std::string& value);
    // True while a setting's VACUUM runs on the page's thread.
    bool IsApplying() const { return mApplyThread != nullptr; }

    static constexpr const char* SpaceHeader = "Space";
    static constexpr int64_t kSpaceAtOnceBytes = int64_t(16) << 20;
    // Reads the space section again (on the page's thread).
    void ReadSpace();
    bool IsReadingSpace() const { return mSpaceThread != nullptr; }

    // The pragmas listed read-only, in their order, and whether each is an
    // on/off one; a setting is not among them.
    static const std::vector<std::pair<const char*, bool>>& PragmaList();

private:
    void AddGeneralProperty(const std::string& label, const std::string& value);
    void AddGroupHeader(const std::string& name);
    void AddPragma(const std::string& name, bool boolean);
    void AddPragmaValue(const std::string& name, const std::string& value);
    void AddSetting(const std::string& name);
    // Shows how a change went, once it has: a refusal or SQLite's note.
    void SettingApplied(const std::string& name, const PragmaSettings::Result& result);

    // The space section: its header and first row, and its rows once read.
    void AddSpaceSection();
    void StopSpace();
    void ShowSpace(const FileSpace::Report& report);
    void AddSpaceRow(const std::string& label, const std::string& value);
    int64_t SpaceStatusRow() const;

    std::shared_ptr<Listbox> mPropertyList;
    // The connection's state the page shows; none when it was not read.
    std::optional<DatabaseController::ChangeStamp> mShownStamp;
    // The connection whose space was read on the page's thread.
    std::weak_ptr<DatabaseController> mSpaceReadFor;
    ThreadPtr mApplyThread;
    ThreadPtr mSpaceThread;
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
