#pragma once
// SQLEditorScreen: the page of a "SQLEditor" tab. A SQL editor (SQLField,
// with its two scroll bars and the find bar above it) over a result grid
// (ResultList); the outcome of each run goes to the main window's status
// bar (StatusText).
//
// The main window makes the page, calls Constructor with its database
// controller, embeds it, sets StatusText and gives it its bounds; then it
// sends page commands through ProcessCommand and calls SetSQLFieldFocus.
//
// The page keeps its layout, its controls' events and its commands; the
// work is done by units of its own, each in its file:
//   SqlRunner           the runs: what runs, the thread, the run's units
//                       and statements that must run outside them, the
//                       outcome in the status bar (see SqlRunner.h)
//   SqlResultGrid       the results: loading rows, "n/a", sorting by a
//                       heading, the grid's context menu
//   SqlResultTabs       a tab for each statement's result of a run of
//                       several, beside the result grid's "Result" tab
//   SqlResultChart      the "Chart" tab: a chart of the result's rows
//   SqlErrorMark        the underline under an error's token, Go to Error
//   SqlLiveCheck        the statements in view checked while typing
//   SqlRunHistory       what each run tells the history (RunRecorded)
//   SqlCompletionWords  the completion words and candidates
//   SqlScriptFile       Open SQL, Save SQL and a script brought back
//
// Running: the editor text (UTF-8, unchanged) runs statement by statement on
// the controller's connection. The grid shows the rows of the last statement
// that returns columns (a run of several statements also keeps each one's
// result in a tab of its own); the first failing statement stops the run, and its
// error code and message go to the status bar. Explain runs "EXPLAIN " and
// the first statement only, so nothing is carried out by an explanation.
// With AutoCommit on a run is one unit, committed when it succeeds and
// rolled back whole when a statement fails (the status bar says so after
// the error); with it off, what ran before the failing statement stays in
// the open transaction, and each statement is a unit of its own, so one
// that fails or is stopped is undone alone. The statements that cannot run
// in a transaction (VACUUM, ATTACH, DETACH, BEGIN, and the journal_mode,
// foreign_keys, legacy_alter_table and synchronous pragmas that set a
// value) run outside the unit when nothing is pending and are refused with
// a message naming them when something is (the run's own earlier changes
// too).
//
// While a run goes on (in this page or any other), Commit and Rollback say
// that a run is in progress and do nothing, Export Data of the page does
// nothing, and IsRunning is true; RunningChanged is raised when a run
// starts and ends.
//
// What runs: Ctrl+Return runs the whole text; Run SQL (and Explain SQL)
// the selection when there is one, else the whole text; Run Current
// Statement (Ctrl+Shift+Return) the statement at the caret. When a
// statement fails where the engine names the token, the status bar says
// "line L, column C: message", counted in the editor's whole text, and the
// token is underlined in red until the next edit; GoToError puts the caret
// there. An error without a place is reported as "code: message". Every
// run is told to RunRecorded (its text and outcome, for the history).
#include "db/DatabaseController.h"
#include "db/SqlHistoryEntry.h"
#include "db/StatusTextSink.h"
#include "editor/control/CodeEditField.h"
#include "editor/control/FindBar.h"
#include "editor/text/SqlCompletion.h"
#include "pages/ListboxBase.h"
#include "pages/SqlErrorMark.h"
#include "pages/SqlRunner.h"
#include "pages/SqlScriptFile.h"
#include "platform/Thread.h"
#include "platform/Timer.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/ScrollBar.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QueryPlanView;
class SqlCompletionWords;
class SqlResultChart;
class SqlResultGrid;
class SqlLiveCheck;
class SqlResultTabs;

class SQLEditorScreen : public ContainerControl {
public:
    // Makes the page's controls and raises their Open events.
    SQLEditorScreen();
    ~SQLEditorScreen() override;
    const char* ClassName() const override { return "SQLEditorScreen"; }

    // The main window's calls.
    virtual void Constructor(DatabaseControllerPtr controller);
    // "RunSQL", "RunCurrentStatement", "Commit", "Rollback", "ExplainSQL",
    // "ExplainQueryPlan" (the Query Plan tab, QueryPlanView),
    // "SaveSQL", "OpenSQL", "ExportData", "GoToError", "ToggleComment",
    // "FormatSQL" (without regard to case); other strings are ignored.
    virtual void ProcessCommand(const std::string& command);
    // Focuses the editor at once; one not in a shown window yet 300 ms from
    // now.
    virtual void SetSQLFieldFocus();
    std::shared_ptr<StatusTextSink> StatusText;

    // The editor's whole text, UTF-8.
    std::string SQLCommand() const;
    void SetSQLCommand(const std::string& text);

    // The controls.
    ListboxBasePtr ResultList() const { return mResultList; }
    // The tabs that keep each statement's result of a run of several, and
    // where further views of a result join them (SqlResultTabs).
    SqlResultTabs& ResultTabs() const { return *mResultTabs; }
    // The chart of the result, the tab beside it (SqlResultChart).
    SqlResultChart& Chart() const { return *mChart; }
    // The Query Plan tab's view; none before Explain Query Plan was asked for.
    QueryPlanView* QueryPlan() const { return mQueryPlan.get(); }
    // The check of the statements in view while typing (SqlLiveCheck).
    SqlLiveCheck& LiveCheck() const { return *mLiveCheck; }
    CodeEditFieldPtr SQLField() const { return mSQLField; }
    // The find and replace bar above the editor (Edit > Find..., Find
    // Next, Find Previous, Replace...; Ctrl+F, F3, Shift+F3, Ctrl+H).
    FindBarPtr FindBarControl() const { return mFindBar; }
    std::shared_ptr<ScrollBar> VerticalScroller() const { return mVerticalScroller; }
    std::shared_ptr<ScrollBar> HorizontalScroller() const { return mHorizontalScroller; }
    std::shared_ptr<Timer> SetFocusTimer() const { return mSetFocusTimer; }

    // Handlers, bound to the controls' events.
    virtual void SQLField_Open(CodeEditField& field);
    virtual bool SQLField_ShouldTriggerAutocomplete(CodeEditField& field, const std::string& key,
                                                    bool hasOptions);
    virtual bool SQLField_UseBackgroundColorForLine(CodeEditField& field, int64_t lineIndex,
                                                    Color& lineBackgroundColor);
    virtual void SQLField_PaintBelowLine(CodeEditField& field, int64_t lineIndex, Graphics& g,
                                         int x, int y, int width, int height);
    virtual void SQLField_PaintAboveLine(CodeEditField& field, int64_t lineIndex, Graphics& g,
                                         int x, int y, int width, int height);
    virtual bool SQLField_KeyDown(CodeEditField& field, const std::string& key);
    virtual AutocompleteOptionsPtr SQLField_AutocompleteOptionsForPrefix(CodeEditField& field,
                                                                         const std::string& prefix);
    virtual void VerticalScroller_ValueChanged(ScrollBar& bar);
    virtual void HorizontalScroller_ValueChanged(ScrollBar& bar);
    virtual void SetFocusTimer_Action(Timer& timer);
    // A heading click sorts the rows the grid holds by its column
    // (ascending, descending, then the statement's order), on a thread.
    virtual void ResultList_HeadingClick(ListboxBase& grid, int column);
    // A right click on the results (read-only) offers Copy and Copy with
    // Headers for the selected cells.
    virtual bool ResultList_ConstructContextualMenu(ListboxBase& grid, const MenuItemPtr& base,
                                                    int x, int y);
    virtual bool ResultList_ContextualMenuAction(ListboxBase& grid, const MenuItemPtr& item);
    bool IsSorting() const;
    void Event_EnableMenuItems() override;
    void Event_Open() override;

    // What a run covers.
    using RunScope = SqlRunScope;
    // Runs the editor text, or the part of it the scope names (explain: its
    // first statement behind "EXPLAIN ").
    void RunSQL(bool explain, RunScope scope = RunScope::WholeText);
    // True when the editor has a selection (Run SQL runs only it).
    bool HasSelection() const { return mSQLField->SelLength() > 0; }
    // The editor's character range the last run covered, and that of the
    // token its error was placed at (length 0: none, or gone after an
    // edit).
    using CharRange = SqlCharRange;
    CharRange LastRunRange() const { return mRunner->LastRunRange(); }
    CharRange ErrorMark() const { return mErrorMark->Range(); }
    // Selects the error's token and scrolls to it; false when there is none.
    bool GoToError();
    // Ctrl+/: comments the selected lines (the caret's line without a
    // selection) out with "-- " at their start, or, when every line that
    // is not blank is a "--" comment already, takes the comment marks away.
    // Tab with a selection over more than one line, and Shift+Tab, indent
    // and outdent the selected lines by one level. Each is one undo step;
    // the lines stay selected. Both are the editor's commands
    // (CodeEditField::ToggleLineComments, ShiftSelectedLines).
    void ToggleComment();
    void IndentSelectedLines(bool indent);
    // SQL > Format (Ctrl+Shift+F): lays out the selection, or the whole text
    // without one, by SqlFormat with the "SQLKeywordCase" preference, as one
    // undo step (the new text selected when there was a selection). Text
    // with an unterminated string, name or comment is left as it is, and
    // the status bar says why. True when the text changed.
    bool FormatSQL();
    // Told at the end of every run.
    Event<void(const SqlHistoryEntry&)> RunRecorded;
    void Commit();
    void Rollback();
    void CheckForDBError();
    // Asks for a script and reads it into the editor on a thread of its own
    // (OpenThread), with its progress in the status bar. Only a regular file
    // of at most kMaxSQLFileBytes is read; anything else is refused with a
    // message that says why.
    void OpenSQL();
    static constexpr int64_t kMaxSQLFileBytes = SqlScriptFile::kMaxBytes;
    // True while a script file is being read.
    bool IsOpeningFile() const { return mScript->IsOpening(); }
    ThreadPtr OpenThread() const { return mScript->ReadThread(); }
    // The message for a file that could not be read (with the errno value of
    // a failed read).
    static std::string ReadFailureMessage(const FolderItem& file, Files::ReadStatus status,
                                          int error) {
        return SqlScriptFile::ReadFailureMessage(file, status, error);
    }
    // True when the text was written to the file chosen (the dialog
    // suggests the name of the page's script file, when it has one). While
    // a script is read nothing is saved (the status bar says so).
    bool SaveSQL();
    // The file the text was last opened from or saved to (none: invalid).
    FolderItem ScriptFile() const { return mScript->File(); }
    // Makes the file the page's script again, as at a start that brings
    // its tab back: with readText its text is read into the editor as Open
    // SQL reads it, at once up to kReadAtOnceBytes, else on the page's
    // thread (a file gone meanwhile leaves the editor empty and says so in
    // the status bar); without, only the file is kept (the editor holds a
    // draft of it).
    void ReopenScript(const FolderItem& file, bool readText);
    static constexpr int64_t kReadAtOnceBytes = SqlScriptFile::kReadAtOnceBytes;
    // True when the field holds text other than what was last opened or
    // saved (an empty field holds none).
    bool HasUnsavedText() const { return mScript->HasUnsavedText(); }

    // Completion words (SqlCompletionWords): the keywords and the schema's
    // names, read at the schema version given (none: not known). A schema
    // of a few hundred objects is read before this returns; the rest of a
    // bigger one a slice at a time from the event loop, completion offering
    // the words read before until all are in (IsFillingWords).
    void PopulateAutocompleteWords(std::optional<int64_t> version = std::nullopt);
    // Reads the words again when the connection is free and the schema has
    // changed since they were read (or they never were).
    void UpdateAutocompleteWords();
    bool IsFillingWords() const;
    void AddAutocompleteWord(const std::string& word);
    // The words that begin with the prefix (compared without regard to
    // case), in the list's order.
    std::vector<std::string> GetWords(const std::string& prefix) const;
    // The whole list, in order.
    std::vector<std::string> AutocompleteWords() const;
    // The schema-aware completion over the names read last.
    const SqlCompletion& Completion() const;

    // True while a run of this page goes on.
    bool IsRunning() const { return mRunner->IsRunning(); }
    // The thread of the last run (none before the first).
    ThreadPtr RunThread() const { return mRunner->RunThread(); }
    // True while any page's run loads.
    static bool RunInProgress() { return SqlRunner::AnyRunning(); }
    Event<void()> RunningChanged;

private:
    void CreateControls();
    // The controller's database file, if any.
    FolderItem DatabaseFile() const;

    DatabaseControllerPtr mDBController;

    // The Query Plan tab's view, once it was asked for.
    std::shared_ptr<QueryPlanView> mQueryPlan;
    void ExplainQueryPlan();
    ListboxBasePtr mResultList;
    CodeEditFieldPtr mSQLField;
    FindBarPtr mFindBar;
    void LayOutFindBar();
    void FindCommand(const std::string& which);
    std::shared_ptr<ScrollBar> mVerticalScroller;
    std::shared_ptr<ScrollBar> mHorizontalScroller;
    std::shared_ptr<Timer> mSetFocusTimer;

    // The page's units (made with the controls they act on).
    std::unique_ptr<SqlResultGrid> mResults;
    std::unique_ptr<SqlResultTabs> mResultTabs;
    std::unique_ptr<SqlResultChart> mChart;
    std::unique_ptr<SqlErrorMark> mErrorMark;
    std::unique_ptr<SqlRunner> mRunner;
    std::unique_ptr<SqlCompletionWords> mWords;
    std::unique_ptr<SqlScriptFile> mScript;
    std::unique_ptr<SqlLiveCheck> mLiveCheck;
};
using SQLEditorScreenPtr = std::shared_ptr<SQLEditorScreen>;
