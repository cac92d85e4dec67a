#pragma once
// What the main window asks of the pages in its tabs, and where it gets
// them. The database page is the page library's DatabaseInfoScreen, which
// the window drives directly. A TableDetailsScreen and a SQL editor page the
// window talks to only through their interfaces (TableTabCalls, in the page
// library: it hands the page the object to show and its commands; and
// SQLEditorPage below: its commands), so that a test can stand in a page
// that records what it is asked: such a page is a container control that
// also implements one of the interfaces.
//
// The window gets its pages from a WindowPages factory it is given; the
// default, WindowPages::Library(), makes the page library's. A test hands
// the window a factory of its own, whose pages record what they are asked.
#include "db/DBObject.h"
#include "db/DatabaseController.h"
#include "db/SqlHistoryEntry.h"
#include "db/StatusTextSink.h"
#include "pages/TableTabCalls.h"
#include "platform/gui/Control.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    // Puts text at the caret, in place of the selection, as one undo step.
    virtual void InsertAtCaret(const std::string&) {}
    // True when the field has a selection: Run SQL then runs only it.
    virtual bool HasSelection() const { return false; }
    // Called when a run starts and when it ends.
    std::function<void()> RunningChanged;
    // Called with every run that ended, for the history.
    std::function<void(const SqlHistoryEntry&)> RunRecorded;
    // Called when the user follows a foreign key from a result's cell to
    // the view of a table's rows.
    std::function<void(const TableView& target)> FollowLink;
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
