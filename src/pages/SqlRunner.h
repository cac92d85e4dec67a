#pragma once
// SqlRunner: the SQL page's runs of its editor's text.
//
// What runs is fixed when the run is asked for: the whole text, the
// selection when there is one (else the whole text), or the statement at
// the caret, its bounds found by the engine's own rule (SqlScript); the
// editor's lone CRs become LF, so a "--" comment ends where the editor's
// line does. The part that ran is marked in the editor for a moment.
// Explain runs "EXPLAIN " and the first statement only.
//
// A run goes on on a cooperative thread of its own: Start begins it and
// returns, so the handler that asked for it ends at once and the window
// keeps answering. The statements and their units are the controller's run
// (SQLRun), which holds the controller's connection for its life: while it
// goes on no other run starts (in this page or any other), and IsRunning is
// true; runningChanged is raised when a run starts and ends. A window
// closed during the run stops it at the next row; a page released during
// its run kills the thread (the page's destructor stops the runner), which
// interrupts a statement in its step and touches nothing of the page.
//
// The rows of the last statement that returns columns go to the result
// grid; the outcome goes to the status bar: the rows found, "Command
// completed successfully", a refusal, or the error ("line L, column C:
// message" where the engine names the token, which the error mark then
// underlines, else "code: message"), with " (rolled back)" when the run's
// unit was undone. Every run is told to recorded, for the history.
#include "db/DatabaseController.h"
#include "db/SqlHistoryEntry.h"
#include "pages/SqlErrorMark.h"
#include "pages/SqlRunHistory.h"
#include "platform/Event.h"
#include "platform/StatusTextSink.h"
#include "platform/Thread.h"
#include "sql/SqlScript.h"

#include <memory>
#include <string>

class CodeEditField;
class Control;
class SQLRun;
class SqlResultGrid;
class Timer;

// What a run covers.
enum class SqlRunScope { WholeText, SelectionOrText, CurrentStatement };

class SqlRunner {
public:
    // What of the page a run reads and tells.
    struct Parts {
        Control& page;
        CodeEditField& field;
        SqlResultGrid& results;
        SqlErrorMark& errorMark;
        // The page's status sink (set after the page is made).
        const std::shared_ptr<StatusTextSink>& status;
        Event<void()>& runningChanged;
        Event<void(const SqlHistoryEntry&)>& recorded;
    };
    explicit SqlRunner(const Parts& parts);
    ~SqlRunner();
    SqlRunner(const SqlRunner&) = delete;
    SqlRunner& operator=(const SqlRunner&) = delete;

    void SetController(DatabaseControllerPtr controller) { mDBController = std::move(controller); }
    // Runs the editor's text, or the part of it the scope names (explain:
    // its first statement behind "EXPLAIN "). Nothing starts while a run of
    // this page goes on; another's, or a hold of the connection, is told in
    // the status bar.
    void Start(bool explain, SqlRunScope scope);
    bool IsRunning() const { return mRunning; }
    // The thread of the last run (none before the first).
    ThreadPtr RunThread() const { return mRunThread; }
    // The editor's character range the last run covered.
    SqlCharRange LastRunRange() const { return mRunChars; }
    // True while any page's run loads.
    static bool AnyRunning() { return sRunsInProgress > 0; }
    // Why a command that would act on the connection's unit did nothing
    // (done: what it would have done, "committed").
    std::string InProgressMessage(const std::string& done) const;
    // Kills a run going on and ends the mark of the part that ran (the
    // page is going).
    void Stop();

private:
    class Guard;

    // The run itself; false when the page was released meanwhile (nothing
    // of the page may be touched then).
    bool Run(SQLRun& run, bool explain);
    // The status text of the failed statement (its place when known) and
    // the error mark; prefix is the bytes put before the editor's text.
    std::string FailureText(const SQLRun& run, size_t prefix);
    bool StopRequested(const std::weak_ptr<const Object>& alive) const;
    void Record(const std::string& outcome, bool failed, int64_t rows);

    Parts mParts;
    DatabaseControllerPtr mDBController;
    bool mRunning = false;
    // The window the page stood in when its run began, if any.
    std::weak_ptr<Object> mRunWindow;
    bool mRunHadWindow = false;
    ThreadPtr mRunThread;
    // What the run covers: its LF-ended text (the editor's, lone CRs made
    // LF, so byte offsets stay those of the editor's UTF-8 text) and the
    // byte range of it that runs.
    std::string mRunText;
    SqlScript::Range mRunBytes;
    SqlCharRange mRunChars;
    SqlRunHistory mHistory;
    // Clears the mark of the part that ran.
    std::shared_ptr<Timer> mRunMarkTimer;
    static int sRunsInProgress;
};
