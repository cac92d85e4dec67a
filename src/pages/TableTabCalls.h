#pragma once
// TableTabCalls: what a main window asks of the page in one of its table
// tabs. TableDetailsScreen answers these; a test stands in a page of its own
// that records what it is asked (a container control that also implements
// this interface).
#include "db/DBObject.h"
#include "platform/StatusTextSink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a table page shows of its rows, by names and values only, so that a
// window can go back to it (Back and Forward) or have a page show another
// table's rows (a foreign key followed): the table, its tab, the Data tab's
// filter (on or off, its column and value, the fields under the headings
// by column name), its sort, and the cell cursor (by rowid where the rows
// have one, else by place) and the first row shown.
struct TableView {
    std::string table;
    int tab = 1;
    bool filterOn = false;
    std::string filterColumn;
    std::string filterText;
    std::vector<std::pair<std::string, std::string>> columnFilters;
    std::string sortColumn;
    int sortDirection = 0;
    int64_t scroll = 0;
    int64_t row = -1;
    std::optional<int64_t> rowid;
    std::string column;
};

class TableTabCalls {
public:
    virtual ~TableTabCalls() = default;
    // Keeps the object and a copy of the list, and fills the page from the
    // object.
    virtual void Load(const DBObjectPtr& table, const std::vector<DBObjectPtr>& objects) = 0;
    // "Load", "Edit", "ExportData" (without regard to case); other strings
    // are ignored.
    virtual void ProcessCommand(const std::string& command) = 0;
    // Loads the object and its rows again (Refresh), the rows shown where
    // they were: their sort, filters, scroll position and selected row kept.
    virtual void Refresh(const DBObjectPtr& table, const std::vector<DBObjectPtr>& objects) {
        Load(table, objects);
    }
    // Where the page writes its messages.
    virtual void SetStatusText(const std::shared_ptr<StatusTextSink>& status) = 0;
    // True while the page's rows load (its status then follows).
    virtual bool IsLoading() const { return false; }
    // The object the page shows (none before the first Load).
    virtual DBObjectPtr Table() const = 0;
    // Before its tab or window closes: ends an open cell edit and inserts a
    // typed new row, as leaving the row would; False when what was typed
    // could not be saved. Without report nothing is shown or committed.
    virtual bool FinishTypedInput(bool report = true) {
        (void)report;
        return true;
    }
    // Cell writes another program's lock kept out of the file, which the
    // page keeps pending (shown in their cells) until they go in.
    virtual int64_t BlockedWriteCount() const { return 0; }
    // Writes them now, waiting for the lock as a write waits (wait) or not
    // at all; True when none is left.
    virtual bool WriteBlockedWrites(bool wait = true) {
        (void)wait;
        return true;
    }
    // Drops them: their cells show what the file holds.
    virtual void DiscardBlockedWrites() {}
    // The preferences changed: a row limit that still shows the default the
    // page was given takes the new default (one the user typed stays).
    virtual void PreferencesChanged() {}
    // What the page shows now (none before its first Load), and the page
    // made to show a view of its object: typed input is finished first (the
    // page stays as it is when that fails: False), then the rows load anew.
    virtual std::optional<TableView> CurrentView() const { return std::nullopt; }
    virtual bool ShowView(const TableView& view) {
        (void)view;
        return false;
    }
    // Whether the window's Back and Forward have a view to go to.
    virtual void ShowWalkState(bool back, bool forward) {
        (void)back;
        (void)forward;
    }
    // Called when the user follows a foreign key to the view of another
    // table's rows (or of this one's), and with -1 or 1 for the page's Back
    // and Forward buttons.
    std::function<void(const TableView& target)> FollowLink;
    std::function<void(int step)> WalkLinks;
    // Called when the page changed the schema itself (it created or dropped
    // an index or dropped a trigger), once its tabs show it.
    std::function<void()> SchemaChanged;
    // Called when a write of the page was kept pending or a pending one
    // ended.
    std::function<void()> PendingChanged;
};
