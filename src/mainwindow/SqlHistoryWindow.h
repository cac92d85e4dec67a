#pragma once
// SqlHistoryWindow: the SQL run on one database file, newest first, as the
// settings database keeps it (SqlHistory). A filter field above the list
// narrows it to the runs whose SQL holds the filter text; a double click
// on a row (or Return on it) hands that run's SQL to OpenSQL, which the
// main window sets to open it in a new editor. Only texts are shown: the
// time, the duration, the rows, the outcome and the SQL's first line.
#include "db/SqlHistoryEntry.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/TextField.h"
#include "platform/gui/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SqlHistoryWindow : public Window {
public:
    SqlHistoryWindow() : Window(Kind::Document) {}
    const char* ClassName() const override { return "SqlHistoryWindow"; }

    void Layout() override;
    void CreateControls() override;

    // Shows the runs of that file (the filter kept).
    void ShowHistory(const std::string& databasePath);
    // Reads the runs again with the filter as it stands.
    void Reload();
    const std::string& DatabasePath() const { return mDatabasePath; }
    // The runs the list shows, in its order.
    const std::vector<SqlHistoryEntry>& Runs() const { return mRuns; }
    // Hands the run at the row to OpenSQL; false for no such row.
    bool OpenRow(int64_t row);

    std::shared_ptr<TextField> FilterField() const { return mFilter; }
    std::shared_ptr<Listbox> HistoryList() const { return mList; }
    std::function<void(const std::string& sql)> OpenSQL;

    // "2026-12-16 20:31:05" in local time.
    static std::string FormatTime(int64_t millisecondsSince1970);

private:
    std::string mDatabasePath;
    std::vector<SqlHistoryEntry> mRuns;
    std::shared_ptr<TextField> mFilter;
    std::shared_ptr<Listbox> mList;
};
