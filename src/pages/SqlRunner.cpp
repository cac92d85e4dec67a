#include "pages/SqlRunner.h"

#include "db/DatabaseCompare.h"
#include "db/SQLRun.h"
#include "editor/control/CodeEditField.h"
#include "pages/PageLife.h"
#include "pages/SqlResultGrid.h"
#include "pages/SqlResultTabs.h"
#include "platform/Text.h"
#include "platform/Timer.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/Window.h"
#include "prefs/PreferencesModule.h"

#include <algorithm>
#include <cctype>

int SqlRunner::sRunsInProgress = 0;

namespace {
// The mark of the part that ran, and how long it shows.
constexpr int kRunMarkMs = 700;
} // namespace

// Marks a run as started for its life: the runner's flag, the count of all
// runs, and runningChanged at both ends (at the end only while the page is
// still there).
class SqlRunner::Guard {
public:
    Guard(SqlRunner& runner, SQLRunPtr run)
        : mRunner(runner), mAlive(PageLife::WatchOf(runner.mParts.page)), mRun(std::move(run)) {
        ++sRunsInProgress;
        mRunner.mRunning = true;
        mRunner.mParts.runningChanged.Raise();
    }
    ~Guard() {
        --sRunsInProgress;
        // The connection is free again (what the run did and did not keep
        // undone) before the page says the run ended.
        mRun.reset();
        if (PageLife::Gone(mAlive))
            return;
        mRunner.mRunning = false;
        try {
            mRunner.mParts.runningChanged.Raise();
        } catch (...) {
            // A destructor must not throw; the owner's handler only updates
            // its buttons.
        }
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    SQLRun& Run() { return *mRun; }

private:
    SqlRunner& mRunner;
    PageLife::Watch mAlive;
    SQLRunPtr mRun;
};

SqlRunner::SqlRunner(const Parts& parts) : mParts(parts) {
    mRunMarkTimer = std::make_shared<Timer>();
    mRunMarkTimer->SetPeriod(kRunMarkMs);
    mRunMarkTimer->SetMode(Timer::kModeOff);
    mRunMarkTimer->Action = [this] { mParts.field.ClearHighlightedCharacterRanges(); };
}

SqlRunner::~SqlRunner() {
    Stop();
}

void SqlRunner::Stop() {
    // The kill unwinds the thread at once (a statement inside its step is
    // interrupted and undone).
    if (mRunThread) {
        mRunThread->Kill();
        mRunThread.reset();
    }
    mRunMarkTimer->SetMode(Timer::kModeOff);
}

std::string SqlRunner::InProgressMessage(const std::string& done) const {
    std::string holder = mDBController ? mDBController->HeldBy() : std::string();
    if (holder.empty())
        holder = "a SQL run";
    holder[0] = char(std::toupper(static_cast<unsigned char>(holder[0])));
    return holder + " is in progress: nothing was " + done +
           ". Wait for it to end, then try again.";
}

void SqlRunner::Start(bool explain, SqlRunScope scope) {
    // A run started from the event loop of another run's load would hold
    // that one until it ended: it is refused instead.
    if (mRunning)
        return;
    if (!mDBController || !mDBController->IsASQLiteDatabase())
        return;
    const std::shared_ptr<StatusTextSink>& status = mParts.status;
    CodeEditField& field = mParts.field;
    // What runs is fixed now, from the text and caret as they are when it
    // was asked for. Lone CRs, the editor's line ends, become LF: the
    // database ends a "--" comment only at LF.
    std::string text = Text::LoneCRToLF(field.Text());
    SqlScript::Range bytes{0, text.size()};
    if (scope == SqlRunScope::SelectionOrText && field.SelLength() > 0) {
        bytes.begin = SqlScript::ByteOffsetOfChar(text, field.SelStart());
        bytes.end =
            bytes.begin + SqlScript::ByteOffsetOfChar(std::string_view(text).substr(bytes.begin),
                                                      field.SelLength());
    } else if (scope == SqlRunScope::CurrentStatement) {
        bytes = SqlScript::StatementAt(text, SqlScript::ByteOffsetOfChar(text, field.CaretPos()));
        if (bytes.Empty()) {
            if (status)
                status->SetText("There is no statement at the caret");
            return;
        }
    }
    // A comparison's script names the file it changes: on another it does
    // not run, in part or whole.
    if (const std::string refusal =
            DatabaseCompare::ScriptRefusal(text, mDBController->DatabaseFile());
        !refusal.empty()) {
        if (status)
            status->SetText(refusal);
        return;
    }
    // One unit at a time on the connection: another page's run, a script
    // or a vacuum may hold it.
    SQLRunPtr run;
    if (!AnyRunning())
        run = mDBController->BeginRun("a SQL run", [alive = PageLife::WatchOf(mParts.page), this] {
            if (!PageLife::Gone(alive) && mRunThread) {
                mRunThread->Kill();
                mRunThread.reset();
            }
        });
    if (!run) {
        if (status)
            status->SetText(mDBController->IsHeld() ? mDBController->BusyMessage()
                                                    : "A SQL run is in progress");
        return;
    }
    mRunText = std::move(text);
    mRunBytes = bytes;
    const int64_t first = SqlScript::CharOffsetOfByte(mRunText, bytes.begin);
    mRunChars = {first, SqlScript::CharOffsetOfByte(std::string_view(mRunText).substr(bytes.begin),
                                                    bytes.end - bytes.begin)};
    mParts.errorMark.Clear();
    mRunMarkTimer->SetMode(Timer::kModeOff);
    field.ClearHighlightedCharacterRanges();
    if (scope == SqlRunScope::CurrentStatement) {
        field.HighlightCharacterRange(mRunChars.offset, mRunChars.length,
                                      ColorScheme::Current().runMark, false);
        mRunMarkTimer->SetMode(Timer::kModeSingle);
    }
    mHistory.Begin();
    mParts.results.Clear();
    // The run is marked at once, so the commands that conflict with it are
    // off before this handler returns; the thread's body releases the mark.
    auto guard = std::make_shared<Guard>(*this, std::move(run));
    Window* window = mParts.page.TrueWindow();
    mRunWindow = window ? window->weak_from_this() : std::weak_ptr<Object>();
    mRunHadWindow = !mRunWindow.expired();
    mRunThread = std::make_shared<Thread>();
    mRunThread->RunEvent = [this, explain, guard]() mutable {
        std::shared_ptr<Guard> held = std::move(guard);
        Run(held->Run(), explain);
    };
    mRunThread->Run();
}

bool SqlRunner::StopRequested(const PageLife::Watch& alive) const {
    if (PageLife::Gone(alive))
        return true;
    if (mRunHadWindow) {
        std::shared_ptr<Object> window = mRunWindow.lock();
        if (!window || !static_cast<Window&>(*window).IsOpen())
            return true;
    }
    return false;
}

bool SqlRunner::Run(SQLRun& run, bool explain) {
    const PageLife::Watch alive = PageLife::WatchOf(mParts.page);
    DatabaseController& db = *mDBController;
    const std::shared_ptr<StatusTextSink>& status = mParts.status;
    SqlResultGrid& results = mParts.results;
    // The part of the text fixed when the run was asked for (its lone CRs
    // already LF).
    std::string sql = mRunText.substr(mRunBytes.begin, mRunBytes.end - mRunBytes.begin);
    if (explain)
        sql = "EXPLAIN " + sql;
    const size_t prefix = explain ? 8 : 0;
    // The run's units follow the AutoCommit preference as it stands at each
    // statement (see SQLRun); a run that stops leaves nothing of its units.
    // A text of more than one statement keeps each one's result in a tab.
    SqlResultTabs& tabs = mParts.tabs;
    tabs.Begin(!explain && SqlScript::Statements(sql).size() > 1);
    run.Start(std::move(sql), explain, [] { return PreferencesModule::AutoCommit(); });

    bool shownColumns = false;
    int64_t rows = 0;
    // The window may have been closed at a yield.
    const auto stop = [&](int64_t count) {
        return PageLife::Gone(alive) || ((count & 63) == 0 && StopRequested(alive));
    };
    while (RecordSetPtr rs = run.Next()) {
        const std::string_view statement = StatementText(run.Text(), run.StatementRange());
        ListboxBase* own = nullptr;
        if (rs->FieldCount() > 0) {
            own = tabs.AddRowsTab(statement);
        } else {
            const int64_t changed = run.StatementChanges();
            const std::string keyword = SqlScript::LeadingKeyword(statement);
            const bool writes = changed > 0 || keyword == "INSERT" || keyword == "UPDATE" ||
                                keyword == "DELETE" || keyword == "REPLACE";
            tabs.AddNoteTab(statement, writes ? std::to_string(changed) +
                                                    (changed == 1 ? " row" : " rows") + " changed"
                                              : std::string("Command completed successfully"));
        }
        if (rs->FieldCount() > 0 || !shownColumns) {
            if (!results.Load(*rs, stop, own) || StopRequested(alive))
                return false;
            shownColumns = shownColumns || rs->FieldCount() > 0;
            rows = results.RowCount();
        }
    }
    if (StopRequested(alive))
        return !PageLife::Gone(alive);

    // The statement that failed or was refused: the one after the last
    // that ran, unless the failure was that one's own (its record set
    // never came).
    const auto failedStatement = [&] { return StatementText(run.Text(), run.StatementRange()); };
    if (!run.Refusal().empty()) {
        const bool undone = run.Undo();
        const std::string refusal = run.Refusal() + (undone ? " (rolled back)" : "");
        if (status)
            status->SetText(refusal);
        const SqlScript::Range last = run.StatementRange();
        tabs.AddNoteTab(StatementText(run.Text(), SqlScript::NextStatement(run.Text(), last.end)),
                        refusal);
        tabs.End();
        results.ShowNoResult();
        Record(refusal, true, 0);
        return true;
    }
    if (db.Error()) {
        std::string text = FailureText(run, prefix);
        if (run.Undo())
            text += " (rolled back)";
        if (status)
            status->SetText(text);
        tabs.AddNoteTab(failedStatement(), text);
        tabs.End();
        run.Keep();
        results.ShowNoResult();
        Record(text, true, 0);
        return true;
    }
    db.ReportError(status.get());
    tabs.End();
    if (!run.RanAny()) {
        run.Keep();
        results.ShowNoResult();
        Record("Command completed successfully", false, 0);
        return true;
    }
    run.Keep();
    const std::string found =
        rows == 0 ? std::string("No rows found")
                  : std::to_string(rows) + (rows == 1 ? " row" : " rows") + " found";
    if (status)
        status->SetText(found);
    run.Commit();
    Record(found, false, rows);
    return true;
}

std::string_view SqlRunner::StatementText(const std::string& sql, SqlScript::Range range) {
    range.end = std::min(range.end, sql.size());
    range.begin = std::min(range.begin, range.end);
    return std::string_view(sql).substr(range.begin, range.end - range.begin);
}

std::string SqlRunner::FailureText(const SQLRun& run, size_t prefix) {
    const DatabaseController& db = *mDBController;
    const int64_t offset = run.ErrorOffset();
    if (offset < 0)
        return std::to_string(db.ErrorCode()) + ": " + db.ErrorMessage();
    // The offset is into the text that ran; the place is counted in the
    // editor's whole text.
    const size_t at = std::min(
        mRunBytes.begin + size_t(std::max<int64_t>(0, offset - int64_t(prefix))), mRunBytes.end);
    // The underline only while the editor still holds the text that ran.
    if (Text::LoneCRToLF(mParts.field.Text()) == mRunText)
        mParts.errorMark.Place(mRunText, at);
    return SqlScript::PositionText(SqlScript::PositionOf(mRunText, at), db.ErrorMessage());
}

void SqlRunner::Record(const std::string& outcome, bool failed, int64_t rows) {
    if (!mParts.recorded.IsHandled())
        return;
    const FolderItem file = mDBController->DatabaseFile();
    mParts.recorded.Raise(
        mHistory.Entry(mRunText.substr(mRunBytes.begin, mRunBytes.end - mRunBytes.begin),
                       file.IsValid() ? file.NativePath() : std::string(), outcome, failed, rows));
}
