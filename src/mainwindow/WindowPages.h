#pragma once
// What the main window asks of the pages in its tabs, and where it gets
// them. The database page is the page library's DatabaseInfoScreen, which
// the window drives directly. A table page and a SQL editor page the window
// talks to only through the operations below (it hands a table page the
// object to show and its commands, and a SQL editor page its commands), so
// that a test can stand in a page that records what it is asked: such a
// page is a container control that also implements one of the interfaces.
//
// The window gets its pages from a WindowPages factory it is given; the
// default, WindowPages::Library(), makes the page library's. A test hands
// the window a factory of its own, whose pages record what they are asked.
#include "db/DBObject.h"
#include "db/DatabaseController.h"
#include "db/SqlHistoryEntry.h"
#include "db/StatusTextSink.h"
#include "platform/gui/Control.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The page of one table or view.
class TableDetailsPage {
public:
    virtual ~TableDetailsPage() = default;
    // Keeps the object and a copy of the list, and fills the page from the
    // object.
    virtual void Load(const DBObjectPtr& table, const std::vector<DBObjectPtr>& objects) = 0;
    // "Load", "Edit", "ExportData"; other strings are ignored.
    virtual void ProcessCommand(const std::string& command) = 0;
    // Loads the object and its rows again (Refresh), the rows shown where
    // they were: their sort, filters, scroll position and selected row kept.
    virtual void Refresh(const DBObjectPtr& table, const std::vector<DBObjectPtr>& objects) {
        Load(table, objects);
    }
    // Where the page writes its messages.
    virtual void SetStatusText(const std::shared_ptr<StatusTextSink>& status) = 0;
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
    // Writes them now, waiting for the lock as a write waits; True when
    // none is left.
    virtual bool WriteBlockedWrites() { return true; }
    // Drops them: their cells show what the file holds.
    virtual void DiscardBlockedWrites() {}
    // Called when the page changed the schema itself (it created or dropped
    // an index or dropped a trigger).
    std::function<void()> SchemaChanged;
    // Called when a write of the page was kept pending or a pending one
    // ended.
    std::function<void()> PendingChanged;
};

// The page of a SQL editor tab.
class SQLEditorPage {
public:
    virtual ~SQLEditorPage() = default;
    // "RunSQL", "RunCurrentStatement", "ExplainSQL", "OpenSQL", "SaveSQL",
    // "ExportData", "Commit", "Rollback", "GoToError"; other strings are
    // ignored.
    virtual void ProcessCommand(const std::string& command) = 0;
    virtual void SetStatusText(const std::shared_ptr<StatusTextSink>& status) = 0;
    // Gives the page's SQL field the keyboard focus (on a one-shot timer).
    virtual void SetSQLFieldFocus() = 0;
    // The whole text of the page's SQL field.
    virtual std::string SQLCommand() const = 0;
    // True while a run loads its rows: Run SQL and Explain SQL wait for it.
    virtual bool IsRunning() const = 0;
    // True when the field holds text that was neither opened from nor saved
    // to a file as it is now (an empty field holds none).
    virtual bool HasUnsavedText() const { return false; }
    // Saves the text through the save dialog; False when it was not saved.
    virtual bool SaveText() { return true; }
    // Puts text in the field that is not in any file (a kept draft): the
    // field holds unsaved text from then on.
    virtual void SetUnsavedText(const std::string&) {}
    // The path of the file the text was last opened from or saved to;
    // empty when there is none.
    virtual std::string ScriptFile() const { return ""; }
    // Makes the file at the path the page's script again (its tab comes
    // back at a start): with readText the field gets the file's text, read
    // as Open SQL reads it; else only the file is kept (a draft is the
    // field's text).
    virtual void ReopenScript(const std::string& path, bool readText) {
        (void)path;
        (void)readText;
    }
    // True when the field has a selection: Run SQL then runs only it.
    virtual bool HasSelection() const { return false; }
    // Called when a run starts and when it ends.
    std::function<void()> RunningChanged;
    // Called with every run that ended, for the history.
    std::function<void(const SqlHistoryEntry&)> RunRecorded;
};

// Makes the pages of a window's tabs; each returns a control implementing
// the matching interface above.
class WindowPages {
public:
    virtual ~WindowPages() = default;
    virtual ControlPtr MakeTableDetailsScreen(const DatabaseControllerPtr& controller) = 0;
    virtual ControlPtr MakeSQLEditorScreen(const DatabaseControllerPtr& controller) = 0;

    // The page library's table and SQL editor pages.
    static std::shared_ptr<WindowPages> Library();
};
