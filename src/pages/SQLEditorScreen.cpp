#include "pages/SQLEditorScreen.h"

#include "pages/QueryPlanWindow.h"

#include "app/DialogFolders.h"
#include "app/MainMenu.h"
#include "app/Resources.h"
#include "db/GlobalHelpers.h"
#include "db/SchemaHelpers.h"
#include "pages/GridLoader.h"
#include "pages/SqlEditorSetUp.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/TextOutputStream.h"
#include "platform/Yield.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Window.h"
#include "prefs/PreferencesModule.h"
#include "sql/SqlTokens.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

int SQLEditorScreen::sRunsInProgress = 0;

namespace {

const char* const kKeywords =
    "ABORT ACTION ADD AFTER ALL ALTER ANALYZE AND AS ASC ATTACH AUTOINCREMENT BEFORE BEGIN "
    "BETWEEN BY CASCADE CASE CAST CHECK COLLATE COLUMN COMMIT CONFLICT CONSTRAINT CREATE CROSS "
    "CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP DATABASE DEFAULT DEFERRABLE DEFERRED DELETE "
    "DESC DETACH DISTINCT DROP EACH ELSE END ESCAPE EXCEPT EXCLUSIVE EXISTS EXPLAIN FAIL FOR "
    "FOREIGN FROM FULL GLOB GROUP HAVING IF IGNORE IMMEDIATE IN INDEX INDEXED INITIALLY INNER "
    "INSERT INSTEAD INTERSECT INTO IS ISNULL JOIN KEY LEFT LIKE LIMIT MATCH NATURAL NO NOT "
    "NOTNULL NULL OF OFFSET ON OR ORDER OUTER PLAN PRAGMA PRIMARY QUERY RAISE REFERENCES REGEXP "
    "REINDEX RELEASE RENAME REPLACE RESTRICT RIGHT ROLLBACK ROW SAVEPOINT SELECT SET TABLE TEMP "
    "TEMPORARY THEN TO TRANSACTION TRIGGER UNION UNIQUE UPDATE USING VACUUM VALUES VIEW VIRTUAL "
    "WHEN WHERE";

constexpr Color kCaretLineColor = Color::FromRGB(0xFFFEE4);
constexpr Color kCaretLineRuleColor = Color::FromRGB(0xCCCCCC);
// The mark of the part that ran, and the underline of an error's token.
constexpr Color kRunMarkColor = Color::FromRGB(0xCCE4FF);
constexpr Color kErrorUnderlineColor = Color::FromRGB(0xE00000);
constexpr int kRunMarkMs = 700;
// How far around the caret completion reads the text for its statement.
constexpr int64_t kCompletionContextChars = 16000;

// The bytes of the token at at, as the lexer reads it within its line (a
// quoted name or string that does not end there is one character).
size_t TokenLength(const std::string& text, size_t at) {
    if (at >= text.size())
        return 0;
    const size_t eol = text.find('\n', at);
    const std::string_view line =
        std::string_view(text).substr(at, eol == std::string::npos ? std::string::npos : eol - at);
    const SqlTokens::Result lexed = SqlTokens::Tokenize(line);
    if (!lexed.tokens.empty() && lexed.tokens.front().begin == 0)
        return lexed.tokens.front().end;
    return 1;
}

// How often a long load writes its row count to the status bar.
constexpr auto kLoadingStatusInterval = std::chrono::milliseconds(100);

// The page at its design size and its controls in it: the SQL field at the
// top with its vertical scroll bar to the right and its horizontal one
// below, the result grid under them. The page grows with its panel; each
// control keeps its distances to the edges it is locked to.
constexpr Bounds kPageBounds{0, 0, 556, 376};
constexpr Bounds kSQLFieldBounds{0, 0, 538, 136};
constexpr Bounds kVerticalScrollerBounds{538, 0, 16, 136};
constexpr Bounds kHorizontalScrollerBounds{0, 136, 536, 16};
constexpr Bounds kResultListBounds{0, 164, 556, 212};

// The line end of a script's first line; LF when it has none.
std::string FirstLineEnd(const std::string& bytes) {
    const size_t at = bytes.find_first_of("\r\n");
    if (at == std::string::npos || bytes[at] == '\n')
        return "\n";
    return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? "\r\n" : "\r";
}

// The bytes of a script: the editor's text as it stands, with the line ends
// that came with the file kept and those the editor made itself (a lone CR,
// as Return makes) written as the script's own. Nothing is added at the
// end, so an unchanged script is saved as the same bytes.
std::string ScriptBytes(const std::string& text, const std::string& lineEnd, bool bom) {
    std::string out = bom ? "\xEF\xBB\xBF" : "";
    out.reserve(out.size() + text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            out += lineEnd;
        else
            out += text[i];
    }
    return out;
}

void SetUpScroller(ScrollBar& bar) {
    bar.SetMinimum(0);
    bar.SetMaximum(0);
    bar.SetValue(0);
    bar.SetLineStep(1);
    bar.SetPageStep(20);
}

} // namespace

// Marks a run as started for its life: the page's flag, the count of all
// runs, and RunningChanged at both ends (at the end only while the page is
// still there).
class SQLEditorScreen::RunGuard {
public:
    RunGuard(SQLEditorScreen& page, SQLRunPtr run)
        : mPage(page), mAlive(PageLife::WatchOf(page)), mRun(std::move(run)) {
        ++sRunsInProgress;
        mPage.mRunning = true;
        mPage.RunningChanged.Raise();
    }
    ~RunGuard() {
        --sRunsInProgress;
        // The connection is free again (what the run did and did not keep
        // undone) before the page says the run ended.
        mRun.reset();
        if (PageLife::Gone(mAlive))
            return;
        mPage.mRunning = false;
        try {
            mPage.RunningChanged.Raise();
        } catch (...) {
            // A destructor must not throw; the owner's handler only updates
            // its buttons.
        }
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    SQLRun& Run() { return *mRun; }

private:
    SQLEditorScreen& mPage;
    PageLife::Watch mAlive;
    SQLRunPtr mRun;
};

namespace {
// How many objects' words are read before PopulateAutocompleteWords returns,
// and how long each later slice may take.
constexpr size_t kWordObjectsAtOnce = 500;
constexpr auto kWordSlice = std::chrono::milliseconds(8);
} // namespace

struct SQLEditorScreen::WordFill {
    std::optional<int64_t> version;
    // The connection's own list, shared: never none.
    DatabaseController::SharedSchemaObjectsPtr objects =
        std::make_shared<const std::vector<DBObjectPtr>>();
    size_t next = 0;
    std::set<Word> words;
    // Built as the objects are read, so that no slice folds them all.
    SqlCompletion completion;
    void Add(const std::string& word) { words.insert(Word{Text::FoldCase(word), word}); }
};

SQLEditorScreen::SQLEditorScreen() {
    SetPlace(*this, kPageBounds, "LTRB");
    SetTabStop(false);
    CreateControls();
    RaiseOpen();
}

SQLEditorScreen::~SQLEditorScreen() {
    // The page is gone for its run's watch from here on (PageLife). A run
    // still going on ends here: the kill unwinds its thread at once
    // (a statement inside its step is interrupted and undone), before any
    // control of the page goes.
    if (mRunThread) {
        mRunThread->Kill();
        mRunThread.reset();
    }
    if (mOpenThread) {
        mOpenThread->Kill();
        mOpenThread.reset();
    }
    StopSort();
    if (mWordFillTimer)
        mWordFillTimer->SetMode(Timer::kModeOff);
    if (mSetFocusTimer)
        mSetFocusTimer->SetMode(Timer::kModeOff);
    if (mRunMarkTimer)
        mRunMarkTimer->SetMode(Timer::kModeOff);
    // Stops the editor's highlighter and timers before it goes.
    if (mSQLField)
        mSQLField->Event_Close();
}

void SQLEditorScreen::CreateControls() {
    mResultList =
        PlaceIn(*this, std::make_shared<ListboxBase>(), "ResultList", kResultListBounds, "LTRB", 0);
    ListboxBase& grid = *mResultList;
    grid.SetColumnCount(1);
    grid.SetHasHeading(true);
    grid.SetHeading(0, " ");
    grid.AlternateHighlight = true;
    grid.HighlightSelectedCell = true;
    grid.MultilineRows = false;
    grid.SetColumnsResizable(true);
    grid.ApplySetting("ScrollBarHorizontal", Layout::Bool(true));
    grid.ApplySetting("ScrollBarVertical", Layout::Bool(true));
    grid.ApplySetting("Border", Layout::Bool(true));
    grid.SetCellSelection(true);
    grid.CellsAreValues = true;
    grid.SetHeadingsClickable(true);
    grid.HeadingClick = [this](int column) { ResultList_HeadingClick(*mResultList, column); };
    grid.ConstructContextualMenu = [this](const MenuItemPtr& base, int x, int y) {
        return ResultList_ConstructContextualMenu(*mResultList, base, x, y);
    };
    grid.ContextualMenuAction = [this](const MenuItemPtr& item) {
        return ResultList_ContextualMenuAction(*mResultList, item);
    };

    mSQLField =
        PlaceIn(*this, std::make_shared<CodeEditField>(), "SQLField", kSQLFieldBounds, "LTR", 2);
    CodeEditField& field = *mSQLField;
    SqlEditorSetUp::Apply(field, SqlEditorSetUp::ScriptEditor());
    // The Edit menu on the editor, each item to the editor's own handler.
    field.BindMenuHandler("EditClear", [&field] { return field._EditClear_Action(); });
    field.BindMenuHandler("EditCopy", [&field] { return field._EditCopy_Action(); });
    field.BindMenuHandler("EditCut", [&field] { return field._EditCut_Action(); });
    field.BindMenuHandler("EditPaste", [&field] { return field._EditPaste_Action(); });
    field.BindMenuHandler("EditSelectAll", [&field] { return field._EditSelectAll_Action(); });
    field.Open = [this] { SQLField_Open(*mSQLField); };
    field.ShouldTriggerAutocomplete = [this](const std::string& key, bool hasOptions) {
        return SQLField_ShouldTriggerAutocomplete(*mSQLField, key, hasOptions);
    };
    field.UseBackgroundColorForLine = [this](int64_t line, Color& color) {
        return SQLField_UseBackgroundColorForLine(*mSQLField, line, color);
    };
    field.PaintBelowLine = [this](int64_t line, Graphics& g, int x, int y, int w, int h) {
        SQLField_PaintBelowLine(*mSQLField, line, g, x, y, w, h);
    };
    field.PaintAboveLine = [this](int64_t line, Graphics& g, int x, int y, int w, int h) {
        SQLField_PaintAboveLine(*mSQLField, line, g, x, y, w, h);
    };
    // An edit ends the error's underline (the highlighted ranges, the run's
    // mark among them, go by themselves) and has the find bar find again.
    field.TextChanged = [this] {
        ClearErrorMark();
        if (mFindBar)
            mFindBar->RefreshSoon();
    };
    field.ScrollValuesChanged = [this] {
        if (mFindBar && mFindBar->IsOpen())
            mFindBar->HighlightVisible();
    };
    field.KeyDown = [this](const std::string& key) { return SQLField_KeyDown(*mSQLField, key); };
    field.AutocompleteOptionsForPrefix = [this](const std::string& prefix) {
        return SQLField_AutocompleteOptionsForPrefix(*mSQLField, prefix);
    };

    mFindBar = PlaceIn(*this, std::make_shared<FindBar>(), "FindBar",
                       {0, 0, kPageBounds.width, 2 * FindBar::kRowHeight}, "LTR", 1);
    mFindBar->SetVisible(false);
    mFindBar->SetEditor(mSQLField);
    mFindBar->HeightChanged = [this] { LayOutFindBar(); };
    // The find commands reach the page from the editor and from the bar.
    for (const char* item : {"EditFind", "EditFindNext", "EditFindPrevious", "EditReplace"})
        BindMenuHandler(item, [this, name = std::string(item)] {
            FindCommand(name);
            return true;
        });

    mVerticalScroller = PlaceIn(*this, std::make_shared<ScrollBar>(true), "VerticalScroller",
                                kVerticalScrollerBounds, "TR", 3);
    SetUpScroller(*mVerticalScroller);
    mVerticalScroller->ValueChanged = [this] { VerticalScroller_ValueChanged(*mVerticalScroller); };

    mHorizontalScroller = PlaceIn(*this, std::make_shared<ScrollBar>(false), "HorizontalScroller",
                                  kHorizontalScrollerBounds, "LR", 4);
    SetUpScroller(*mHorizontalScroller);
    mHorizontalScroller->ValueChanged = [this] {
        HorizontalScroller_ValueChanged(*mHorizontalScroller);
    };

    mRunMarkTimer = std::make_shared<Timer>();
    mRunMarkTimer->SetPeriod(kRunMarkMs);
    mRunMarkTimer->SetMode(Timer::kModeOff);
    mRunMarkTimer->Action = [this] { mSQLField->ClearHighlightedCharacterRanges(); };

    mSetFocusTimer = std::make_shared<Timer>();
    mSetFocusTimer->SetPeriod(300);
    mSetFocusTimer->SetEnabled(true);
    mSetFocusTimer->SetMode(Timer::kModeOff);
    mSetFocusTimer->Action = [this] { SetFocusTimer_Action(*mSetFocusTimer); };
}

// ---- the main window's calls

void SQLEditorScreen::Constructor(DatabaseControllerPtr controller) {
    if (!controller)
        throw NilObjectException("The SQL editor needs a database controller.");
    mDBController = std::move(controller);
    UpdateAutocompleteWords();
}

void SQLEditorScreen::ProcessCommand(const std::string& command) {
    auto is = [&](const char* name) { return Text::EqualsIgnoreCase(command, name); };
    if (is("RunSQL")) {
        RunSQL(false, RunScope::SelectionOrText);
    } else if (is("RunCurrentStatement")) {
        RunSQL(false, RunScope::CurrentStatement);
    } else if (is("GoToError")) {
        GoToError();
    } else if (is("ToggleComment")) {
        ToggleComment();
    } else if (mRunning && is("ExportData")) {
        // The rows are still loading.
        return;
    } else if (mDBController && mDBController->IsHeld() && (is("Commit") || is("Rollback"))) {
        // They would act on the run's unit.
        MessageBox::Show(RunInProgressMessage(is("Commit") ? "committed" : "rolled back"));
    } else if (is("Commit")) {
        Commit();
    } else if (is("Rollback")) {
        Rollback();
    } else if (is("ExplainSQL")) {
        RunSQL(true, RunScope::SelectionOrText);
    } else if (is("ExplainQueryPlan")) {
        // The plan and index advice of the selection or the caret's statement.
        mQueryPlanWindow = QueryPlanWindow::Open(
            mQueryPlanWindow, mDBController,
            QueryPlanWindow::StatementToExplain(SQLCommand(), mSQLField->SelStart(),
                                                mSQLField->SelLength(), mSQLField->CaretPos()));
    } else if (is("SaveSQL")) {
        SaveSQL();
    } else if (is("OpenSQL")) {
        OpenSQL();
    } else if (is("ExportData")) {
        mResultList->ExportDataAskingForFile(DatabaseFile());
    }
}

void SQLEditorScreen::SetSQLFieldFocus() {
    // At once, inside the command that opened or showed the page: the
    // engine gives each key to the focus as it is delivered, so the keys
    // typed right after it, still waiting in the queue, reach the editor in
    // order. A page not in a shown window yet (it is being made) tries again
    // on the timer.
    mSQLField->SetFocus();
    if (mSQLField->HasFocus()) {
        mSetFocusTimer->SetMode(Timer::kModeOff);
        return;
    }
    mSetFocusTimer->SetEnabled(true);
    mSetFocusTimer->SetMode(Timer::kModeSingle);
}

std::string SQLEditorScreen::SQLCommand() const {
    return mSQLField->Text();
}

void SQLEditorScreen::SetSQLCommand(const std::string& text) {
    mSQLField->SetText(text);
}

void SQLEditorScreen::Event_EnableMenuItems() {
    if (mResultList->RowCount() > 0 && !mRunning) {
        try {
            if (MenuItemPtr item = FileExportData())
                item->Enabled = true;
        } catch (const NilObjectException&) {
            // No application menu bar (a page shown on its own).
        }
    }
    ContainerControl::Event_EnableMenuItems();
}

void SQLEditorScreen::Event_Open() {
    SetSQLFieldFocus();
    ContainerControl::Event_Open();
}

// ---- commit, rollback, reporting

void SQLEditorScreen::Commit() {
    if (!mDBController || !mDBController->IsASQLiteDatabase())
        return;
    // Commands reach here only while no run holds the connection
    // (ProcessCommand refuses them then).
    mDBController->Commit();
    CheckForDBError();
}

void SQLEditorScreen::Rollback() {
    if (!mDBController || !mDBController->IsASQLiteDatabase())
        return;
    mDBController->Rollback();
    CheckForDBError();
}

void SQLEditorScreen::CheckForDBError() {
    if (mDBController && mDBController->IsASQLiteDatabase())
        mDBController->ReportError(StatusText.get());
}

// ---- running SQL

std::string SQLEditorScreen::RunInProgressMessage(const std::string& done) const {
    std::string holder = mDBController ? mDBController->HeldBy() : std::string();
    if (holder.empty())
        holder = "a SQL run";
    holder[0] = char(std::toupper(static_cast<unsigned char>(holder[0])));
    return holder + " is in progress: nothing was " + done +
           ". Wait for it to end, then try again.";
}

void SQLEditorScreen::RunSQL(bool explain, RunScope scope) {
    // A run started from the event loop of another run's load would hold
    // that one until it ended: it is refused instead.
    if (mRunning)
        return;
    if (!mDBController || !mDBController->IsASQLiteDatabase())
        return;
    // What runs is fixed now, from the text and caret as they are when it
    // was asked for. Lone CRs, the editor's line ends, become LF: the
    // database ends a "--" comment only at LF.
    std::string text = Text::LoneCRToLF(SQLCommand());
    SqlScript::Range bytes{0, text.size()};
    CodeEditField& field = *mSQLField;
    if (scope == RunScope::SelectionOrText && field.SelLength() > 0) {
        bytes.begin = SqlScript::ByteOffsetOfChar(text, field.SelStart());
        bytes.end =
            bytes.begin + SqlScript::ByteOffsetOfChar(std::string_view(text).substr(bytes.begin),
                                                      field.SelLength());
    } else if (scope == RunScope::CurrentStatement) {
        bytes = SqlScript::StatementAt(text, SqlScript::ByteOffsetOfChar(text, field.CaretPos()));
        if (bytes.Empty()) {
            if (StatusText)
                StatusText->SetText("There is no statement at the caret");
            return;
        }
    }
    // One unit at a time on the connection: another page's run, a script
    // or a vacuum may hold it.
    SQLRunPtr run;
    if (!RunInProgress())
        run = mDBController->BeginRun("a SQL run", [alive = PageLife::WatchOf(*this), this] {
            if (!PageLife::Gone(alive) && mRunThread) {
                mRunThread->Kill();
                mRunThread.reset();
            }
        });
    if (!run) {
        if (StatusText)
            StatusText->SetText(mDBController->IsHeld() ? mDBController->BusyMessage()
                                                        : "A SQL run is in progress");
        return;
    }
    mRunText = std::move(text);
    mRunBytes = bytes;
    const int64_t first = SqlScript::CharOffsetOfByte(mRunText, bytes.begin);
    mRunChars = {first, SqlScript::CharOffsetOfByte(std::string_view(mRunText).substr(bytes.begin),
                                                    bytes.end - bytes.begin)};
    ClearErrorMark();
    mRunMarkTimer->SetMode(Timer::kModeOff);
    field.ClearHighlightedCharacterRanges();
    if (scope == RunScope::CurrentStatement) {
        field.HighlightCharacterRange(mRunChars.offset, mRunChars.length, kRunMarkColor, false);
        mRunMarkTimer->SetMode(Timer::kModeSingle);
    }
    mRunStartedAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    mRunClock = std::chrono::steady_clock::now();
    StopSort();
    mResultList->Clear();
    // The run is marked at once, so the commands that conflict with it are
    // off before this handler returns; the thread's body releases the mark.
    auto guard = std::make_shared<RunGuard>(*this, std::move(run));
    Window* window = TrueWindow();
    mRunWindow = window ? window->weak_from_this() : std::weak_ptr<Object>();
    mRunHadWindow = !mRunWindow.expired();
    mRunThread = std::make_shared<Thread>();
    mRunThread->RunEvent = [this, explain, guard]() mutable {
        std::shared_ptr<RunGuard> held = std::move(guard);
        Run(held->Run(), explain);
    };
    mRunThread->Run();
}

bool SQLEditorScreen::StopRequested(const PageLife::Watch& alive) const {
    if (PageLife::Gone(alive))
        return true;
    if (mRunHadWindow) {
        std::shared_ptr<Object> window = mRunWindow.lock();
        if (!window || !static_cast<Window&>(*window).IsOpen())
            return true;
    }
    return false;
}

void SQLEditorScreen::ShowNoResult() {
    mResultList->DeleteAllRows();
    mResultList->SetColumnCount(1);
    mResultList->SetHeading(0, "n/a");
}

bool SQLEditorScreen::Run(SQLRun& run, bool explain) {
    const PageLife::Watch alive = PageLife::WatchOf(*this);
    DatabaseController& db = *mDBController;
    // The part of the text fixed when the run was asked for (its lone CRs
    // already LF).
    std::string sql = mRunText.substr(mRunBytes.begin, mRunBytes.end - mRunBytes.begin);
    if (explain)
        sql = "EXPLAIN " + sql;
    const size_t prefix = explain ? 8 : 0;
    // The run's units follow the AutoCommit preference as it stands at each
    // statement (see SQLRun); a run that stops leaves nothing of its units.
    run.Start(std::move(sql), explain, [] { return PreferencesModule::AutoCommit(); });

    bool shownColumns = false;
    int64_t rows = 0;
    while (RecordSetPtr rs = run.Next()) {
        if (rs->FieldCount() > 0 || !shownColumns) {
            if (!LoadRows(*rs, alive))
                return false;
            shownColumns = shownColumns || rs->FieldCount() > 0;
            rows = mResultList->RowCount();
        }
    }
    if (StopRequested(alive))
        return !PageLife::Gone(alive);

    if (!run.Refusal().empty()) {
        const bool undone = run.Undo();
        const std::string refusal = run.Refusal() + (undone ? " (rolled back)" : "");
        if (StatusText)
            StatusText->SetText(refusal);
        ShowNoResult();
        Record(refusal, true, 0);
        return true;
    }
    if (db.Error()) {
        std::string text = FailureText(run, prefix);
        if (run.Undo())
            text += " (rolled back)";
        if (StatusText)
            StatusText->SetText(text);
        run.Keep();
        ShowNoResult();
        Record(text, true, 0);
        return true;
    }
    db.ReportError(StatusText.get());
    if (!run.RanAny()) {
        run.Keep();
        ShowNoResult();
        Record("Command completed successfully", false, 0);
        return true;
    }
    run.Keep();
    const std::string found =
        rows == 0 ? std::string("No rows found")
                  : std::to_string(rows) + (rows == 1 ? " row" : " rows") + " found";
    if (StatusText)
        StatusText->SetText(found);
    run.Commit();
    Record(found, false, rows);
    return true;
}

std::string SQLEditorScreen::FailureText(const SQLRun& run, size_t prefix) {
    const DatabaseController& db = *mDBController;
    const int64_t offset = run.ErrorOffset();
    if (offset < 0)
        return std::to_string(db.ErrorCode()) + ": " + db.ErrorMessage();
    // The offset is into the text that ran; the place is counted in the
    // editor's whole text.
    const size_t at = std::min(
        mRunBytes.begin + size_t(std::max<int64_t>(0, offset - int64_t(prefix))), mRunBytes.end);
    // The underline only while the editor still holds the text that ran.
    if (Text::LoneCRToLF(SQLCommand()) == mRunText) {
        const std::string_view text(mRunText);
        mErrorChars = {SqlScript::CharOffsetOfByte(text, at),
                       SqlScript::CharOffsetOfByte(text.substr(at), TokenLength(mRunText, at))};
        mSQLField->InvalidateAllLines();
        mSQLField->Redraw(false);
    }
    return SqlScript::PositionText(SqlScript::PositionOf(mRunText, at), db.ErrorMessage());
}

void SQLEditorScreen::ClearErrorMark() {
    if (mErrorChars.length == 0)
        return;
    mErrorChars = {};
    mSQLField->InvalidateAllLines();
    mSQLField->Redraw(false);
}

bool SQLEditorScreen::GoToError() {
    if (mErrorChars.length == 0)
        return false;
    const CharRange mark = mErrorChars;
    mSQLField->SetSelStart(mark.offset);
    mSQLField->SetSelLength(mark.length);
    mSQLField->ViewToCharPos(mark.offset);
    mSQLField->SetFocus();
    return true;
}

void SQLEditorScreen::LayOutFindBar() {
    const int h = mFindBar->BarHeight();
    if (h > 0)
        mFindBar->SetBounds(0, 0, Width(), h);
    mSQLField->SetBounds(mSQLField->Left(), h, mSQLField->Width(), int(kSQLFieldBounds.height) - h);
    mVerticalScroller->SetBounds(mVerticalScroller->Left(), h, mVerticalScroller->Width(),
                                 int(kVerticalScrollerBounds.height) - h);
}

void SQLEditorScreen::FindCommand(const std::string& which) {
    mFindBar->Command(which);
}

void SQLEditorScreen::SelectedLines(int64_t& first, int64_t& last) {
    CodeEditField& field = *mSQLField;
    const int64_t start = field.SelStart();
    const int64_t end = start + field.SelLength();
    first = field.LineNumAtCharPos(start);
    last = field.LineNumAtCharPos(end);
    if (field.SelLength() > 0 && last > first && field.CharPosAtLineNum(last) == end)
        --last;
}

void SQLEditorScreen::SelectLines(int64_t first, int64_t last) {
    CodeEditField& field = *mSQLField;
    const int64_t start = field.CharPosAtLineNum(first);
    const int64_t end = field.CharPosAtLineNum(last) + int64_t(Text::Length(field.GetLine(last)));
    field.SetSelStart(start);
    field.SetSelLength(std::max<int64_t>(0, end - start));
}

void SQLEditorScreen::ToggleComment() {
    CodeEditField& field = *mSQLField;
    if (field.ReadOnly())
        return;
    int64_t first = 0, last = 0;
    SelectedLines(first, last);
    const bool hadSelection = field.SelLength() > 0;
    // The blanks before each line's text (ASCII: as many characters as
    // bytes), and whether every line with text is a comment already.
    std::vector<std::string> lines;
    bool allComments = true, anyText = false;
    for (int64_t n = first; n <= last; ++n) {
        lines.push_back(field.GetLine(n));
        const std::string& line = lines.back();
        const size_t text = line.find_first_not_of(" \t\r\n");
        if (text == std::string::npos)
            continue;
        anyText = true;
        allComments = allComments && line.compare(text, 2, "--") == 0;
    }
    if (!anyText)
        return;
    // One undo step for all the lines, apart from the typing around it.
    field.Document()->CurrentEventID = 0;
    {
        EditTransaction edit(*field.Document());
        for (int64_t n = last; n >= first; --n) {
            const std::string& line = lines[size_t(n - first)];
            const size_t text = line.find_first_not_of(" \t\r\n");
            if (text == std::string::npos)
                continue;
            const int64_t at = field.CharPosAtLineNum(n);
            if (allComments) {
                const int64_t marks = line.compare(text, 3, "-- ") == 0 ? 3 : 2;
                field.private_replace(at + int64_t(text), marks, "");
            } else {
                field.private_replace(at, 0, "-- ");
            }
        }
    }
    field.Document()->CurrentEventID = 0;
    if (hadSelection || first != last)
        SelectLines(first, last);
    field.Redraw(false);
}

void SQLEditorScreen::IndentSelectedLines(bool indent) {
    CodeEditField& field = *mSQLField;
    if (field.ReadOnly())
        return;
    int64_t first = 0, last = 0;
    SelectedLines(first, last);
    const bool hadSelection = field.SelLength() > 0;
    const int64_t caretColumn = field.CaretPos() - field.CharPosAtLineNum(first);
    const int64_t before = field.TextLength();
    field.Document()->CurrentEventID = 0;
    field.IndentLines(first, last, indent);
    field.Document()->CurrentEventID = 0;
    if (hadSelection) {
        SelectLines(first, last);
    } else {
        // The caret keeps its place in the line's text.
        const int64_t moved = field.TextLength() - before;
        field.SetSelStart(std::max(field.CharPosAtLineNum(first),
                                   field.CharPosAtLineNum(first) + caretColumn + moved));
        field.SetSelLength(0);
    }
    field.Redraw(false);
}

void SQLEditorScreen::Record(const std::string& outcome, bool failed, int64_t rows) {
    if (!RunRecorded.IsHandled())
        return;
    SqlHistoryEntry run;
    run.DatabasePath = DatabaseFile().IsValid() ? DatabaseFile().NativePath() : std::string();
    run.SQL = mRunText.substr(mRunBytes.begin, mRunBytes.end - mRunBytes.begin);
    run.StartedAt = mRunStartedAt;
    run.DurationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - mRunClock)
                         .count();
    run.Rows = rows;
    run.Outcome = outcome;
    run.Failed = failed;
    RunRecorded.Raise(run);
}

bool SQLEditorScreen::LoadRows(RecordSet& rs, const PageLife::Watch& alive) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastStatus = Clock::now();
    // A new result starts in its own order.
    mSortColumn = -1;
    mSortDirection = 0;
    mResultList->SetSortMark(-1, 0);
    GridLoader::Settings settings;
    settings.replaceRows = true;
    settings.resetColumnWidths = true;
    // Each row's place in the result, for going back to it after a sort.
    settings.tagRowsByPlace = true;
    // The window may have been closed at a yield.
    settings.Stop = [&](int64_t count) {
        return PageLife::Gone(alive) || ((count & 63) == 0 && StopRequested(alive));
    };
    settings.Progress = [&](int64_t count) {
        if (!StatusText)
            return;
        Clock::time_point now = Clock::now();
        if (count == 1024 || now - lastStatus >= kLoadingStatusInterval) {
            lastStatus = now;
            StatusText->SetText("Loading\u2026 " + std::to_string(count) + " rows");
        }
    };
    return GridLoader::Load(*mResultList, rs, settings) && !StopRequested(alive);
}

// ---- sorting the result

void SQLEditorScreen::StopSort() {
    if (mSortThread) {
        mSortThread->Kill();
        mSortThread.reset();
    }
}

void SQLEditorScreen::ResultList_HeadingClick(ListboxBase& grid, int column) {
    if (mRunning || column < 0 || column >= grid.ColumnCount() || grid.RowCount() == 0)
        return;
    // Ascending, descending, then the order the statement gave.
    int direction = 1;
    if (column == mSortColumn)
        direction = mSortDirection > 0 ? -1 : mSortDirection < 0 ? 0 : 1;
    StopSort();
    mSortColumn = direction != 0 ? column : -1;
    mSortDirection = direction;
    grid.SetSortMark(mSortColumn, direction);
    if (StatusText)
        StatusText->SetText("Sorting\u2026");
    // The rows are sorted without running the statement again, on a thread
    // of the page, so the window answers meanwhile; a run or the page's
    // end stops it first.
    mSortThread = std::make_shared<Thread>();
    mSortThread->RunEvent = [this, column, direction] {
        ListboxBase& list = *mResultList;
        // Both steps yield; the list takes the new order in one cheap step.
        const std::vector<int64_t> order = list.SortOrder(column, direction);
        list.ReorderRowsYielding(order);
        if (StatusText) {
            const int64_t rows = list.RowCount();
            StatusText->SetText(std::to_string(rows) + (rows == 1 ? " row" : " rows") + " found");
        }
    };
    mSortThread->Run();
}

namespace {
const char* const kCopy = "Copy";
const char* const kCopyWithHeaders = "Copy with Headers";
} // namespace

bool SQLEditorScreen::ResultList_ConstructContextualMenu(ListboxBase& grid, const MenuItemPtr& base,
                                                         int, int) {
    const bool selection = !grid.SelectedRows().empty();
    for (const char* text : {kCopy, kCopyWithHeaders}) {
        MenuItemPtr item = MenuItem::Create(text);
        item->Enabled = selection;
        base->Append(item);
    }
    return true;
}

bool SQLEditorScreen::ResultList_ContextualMenuAction(ListboxBase& grid, const MenuItemPtr& item) {
    if (!item || !item->Enabled)
        return false;
    if (item->Text == kCopy)
        grid._EditCopy_Action();
    else if (item->Text == kCopyWithHeaders)
        grid.CopySelection(true);
    return false;
}

// ---- the editor's events

void SQLEditorScreen::SQLField_Open(CodeEditField& field) {
    field.SetScrollbars(mHorizontalScroller, mVerticalScroller);
    auto definition = std::make_shared<HighlightDefinition>();
    if (definition->LoadFromXml(Resources::SQLSyntaxDefinition())) {
        field.SetSyntaxDefinition(definition);
        field.Options().EnableAutocomplete = true;
    }
}

bool SQLEditorScreen::SQLField_ShouldTriggerAutocomplete(CodeEditField&, const std::string& key,
                                                         bool hasOptions) {
    return key == std::string(1, Keys::Tab) && hasOptions && !Keyboard::AltKey();
}

bool SQLEditorScreen::SQLField_UseBackgroundColorForLine(CodeEditField& field, int64_t lineIndex,
                                                         Color& lineBackgroundColor) {
    if (lineIndex == field.CaretLine())
        lineBackgroundColor = kCaretLineColor;
    return true;
}

void SQLEditorScreen::SQLField_PaintBelowLine(CodeEditField& field, int64_t lineIndex, Graphics& g,
                                              int x, int y, int width, int height) {
    if (lineIndex != field.CaretLine())
        return;
    g.ForeColor = kCaretLineRuleColor;
    g.DrawLine(x, y + height - 1, x + width, y + height - 1);
    g.DrawLine(x, y, x + width, y);
}

void SQLEditorScreen::SQLField_PaintAboveLine(CodeEditField& field, int64_t lineIndex, Graphics& g,
                                              int x, int, int, int) {
    if (mErrorChars.length == 0 || field.LineNumAtCharPos(mErrorChars.offset) != lineIndex)
        return;
    double left = 0, bottom = 0, right = 0, unused = 0;
    field.XYAtCharPos(mErrorChars.offset, lineIndex, left, bottom);
    field.XYAtCharPos(mErrorChars.offset + mErrorChars.length, lineIndex, right, unused);
    const int x1 = std::max(int(left), x);
    const int x2 = std::max(int(right), x1 + 3);
    g.ForeColor = kErrorUnderlineColor;
    g.DrawLine(x1, int(bottom) - 2, x2, int(bottom) - 2);
    g.DrawLine(x1, int(bottom) - 1, x2, int(bottom) - 1);
}

bool SQLEditorScreen::SQLField_KeyDown(CodeEditField& field, const std::string& key) {
    if ((key == std::string(1, Keys::Return) || key == std::string(1, Keys::Enter)) &&
        Keyboard::ControlKey() && Keyboard::ShiftKey()) {
        RunSQL(false, RunScope::CurrentStatement);
        return true;
    }
    if (key == std::string(1, Keys::Return) && Keyboard::ControlKey()) {
        RunSQL(false);
        return true;
    }
    // The find keys, for a page without the menu bar that holds them.
    if (mFindBar->EditorKey(key))
        return true;
    if (key == "/" && Keyboard::ControlKey() && !Keyboard::AltKey()) {
        ToggleComment();
        return true;
    }
    if (key == std::string(1, Keys::Tab) && !Keyboard::ControlKey() && !Keyboard::AltKey()) {
        // Shift+Tab outdents; Tab indents when the selection covers more
        // than one line (else it types or completes, as before).
        int64_t first = 0, last = 0;
        SelectedLines(first, last);
        if (Keyboard::ShiftKey() || (field.SelLength() > 0 && last > first)) {
            if (StatusText)
                StatusText->SetText("");
            IndentSelectedLines(!Keyboard::ShiftKey());
            return true;
        }
    }
    if (StatusText)
        StatusText->SetText("");
    return false;
}

AutocompleteOptionsPtr
SQLEditorScreen::SQLField_AutocompleteOptionsForPrefix(CodeEditField& field,
                                                       const std::string& prefix) {
    UpdateAutocompleteWords();
    auto options = std::make_shared<AutocompleteOptions>();
    options->Prefix = prefix;
    options->LongestCommonPrefix = "";
    // The statement around the caret, read from a stretch of the text
    // around it only, so a long script costs nothing more.
    const int64_t caret = field.CaretPos();
    const int64_t from = std::max<int64_t>(0, caret - kCompletionContextChars);
    const int64_t to = std::min<int64_t>(field.TextLength(), caret + kCompletionContextChars);
    const std::string before = field.Text(from, caret - from);
    const std::string around = Text::LoneCRToLF(before + field.Text(caret, to - caret));
    size_t wordStart = before.size();
    while (wordStart > 0) {
        const unsigned char c = static_cast<unsigned char>(around[wordStart - 1]);
        if (!(std::isalnum(c) || c == '_' || c == '.' || c >= 0x80))
            break;
        --wordStart;
    }
    if (around.compare(wordStart, prefix.size(), prefix) != 0) {
        // Not the word at the caret: the list's words for it.
        options->Options = GetWords(prefix);
        return options;
    }
    SqlScript::Range statement = SqlScript::StatementAt(around, before.size());
    if (statement.Empty() || statement.begin > wordStart)
        statement = {wordStart, around.size()};
    options->Options = mCompletion.Candidates(
        std::string_view(around).substr(statement.begin, statement.end - statement.begin),
        wordStart - statement.begin, prefix);
    return options;
}

void SQLEditorScreen::VerticalScroller_ValueChanged(ScrollBar& bar) {
    mSQLField->SetScrollPosition(bar.Value());
}

void SQLEditorScreen::HorizontalScroller_ValueChanged(ScrollBar& bar) {
    mSQLField->SetScrollPositionX(bar.Value());
}

void SQLEditorScreen::SetFocusTimer_Action(Timer&) {
    mSQLField->SetFocus();
}

// ---- completion words

void SQLEditorScreen::PopulateAutocompleteWords(std::optional<int64_t> version) {
    auto fill = std::make_unique<WordFill>();
    fill->version = version;
    const std::vector<std::string> keywords = Text::Split(kKeywords, " ");
    for (const std::string& word : keywords)
        fill->Add(word);
    fill->completion.SetKeywords(keywords);
    if (mDBController && mDBController->IsASQLiteDatabase())
        if (auto objects = mDBController->SharedSchemaObjects())
            fill->objects = std::move(objects);
    fill->completion.Reserve(fill->objects->size());
    mWordFill = std::move(fill);
    if (FillWords(kWordObjectsAtOnce, std::chrono::steady_clock::time_point::max()))
        return;
    if (!mWordFillTimer) {
        mWordFillTimer = std::make_shared<Timer>();
        mWordFillTimer->SetPeriod(0);
        mWordFillTimer->Action = [this] {
            // Views are asked for their columns: a slice waits while anyone
            // else uses the connection, and the next update starts again.
            if (!mDBController || mDBController->IsHeld() || mDBController->IsBusy()) {
                mWordFill.reset();
                mWordFillTimer->SetMode(Timer::kModeOff);
                return;
            }
            FillWords(SIZE_MAX, std::chrono::steady_clock::now() + kWordSlice);
        };
    }
    mWordFillTimer->SetMode(Timer::kModeMultiple);
}

bool SQLEditorScreen::FillWords(size_t count, std::chrono::steady_clock::time_point deadline) {
    WordFill& fill = *mWordFill;
    const std::vector<DBObjectPtr>& objects = *fill.objects;
    for (; fill.next < objects.size() && count > 0; --count) {
        const DBObject& object = *objects[fill.next++];
        const bool table = Text::EqualsIgnoreCase(object.Type, "table");
        const bool view = Text::EqualsIgnoreCase(object.Type, "view");
        if (table) {
            fill.Add(object.Name);
            SqlCompletion::Table entry{object.Name, false, {}};
            if (auto columns = mDBController->TableColumnNames(object)) {
                for (const std::string& column : *columns) {
                    fill.Add(object.Name + "." + column);
                    fill.Add(column);
                }
                entry.columns = std::move(*columns);
            }
            fill.completion.AddTable(std::move(entry));
        } else if (view || Text::EqualsIgnoreCase(object.Type, "trigger")) {
            fill.Add(object.Name);
            if (view) {
                SqlCompletion::Table entry{object.Name, true, {}};
                if (auto columns = mDBController->TableColumns(object.Name))
                    for (const DBColumnPtr& column : *columns)
                        entry.columns.push_back(column->Name);
                fill.completion.AddTable(std::move(entry));
            }
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    if (fill.next < objects.size())
        return false;
    mAutocompleteWords = std::move(fill.words);
    mCompletion = std::move(fill.completion);
    mWordsSchemaVersion = fill.version;
    mWordFill.reset();
    if (mWordFillTimer)
        mWordFillTimer->SetMode(Timer::kModeOff);
    return true;
}

void SQLEditorScreen::UpdateAutocompleteWords() {
    if (!mDBController || !mDBController->IsConnected() || mDBController->IsHeld() ||
        mDBController->IsBusy()) {
        if (mAutocompleteWords.empty() && !mWordFill)
            PopulateAutocompleteWords(); // the keywords at least
        return;
    }
    // Reading the version reports nothing, as completion must not.
    std::optional<int64_t> version = mDBController->SchemaVersion();
    if (!version) {
        if (mAutocompleteWords.empty() && !mWordFill)
            PopulateAutocompleteWords();
        return;
    }
    if (mWordsSchemaVersion == version || (mWordFill && mWordFill->version == version))
        return;
    PopulateAutocompleteWords(version);
}

void SQLEditorScreen::AddAutocompleteWord(const std::string& word) {
    mAutocompleteWords.insert(Word{Text::FoldCase(word), word});
}

std::vector<std::string> SQLEditorScreen::GetWords(const std::string& prefix) const {
    std::vector<std::string> result;
    const std::string key = Text::FoldCase(prefix);
    for (auto it = mAutocompleteWords.lower_bound(Word{key, std::string()});
         it != mAutocompleteWords.end() && it->key.compare(0, key.size(), key) == 0; ++it)
        result.push_back(it->word);
    return result;
}

std::vector<std::string> SQLEditorScreen::AutocompleteWords() const {
    std::vector<std::string> words;
    words.reserve(mAutocompleteWords.size());
    for (const Word& w : mAutocompleteWords)
        words.push_back(w.word);
    return words;
}

// ---- script files

void SQLEditorScreen::OpenSQL() {
    // One file at a time: a second Open while one reads does nothing.
    if (IsOpeningFile())
        return;
    OpenDialog dialog;
    dialog.Filter = "SQL";
    dialog.InitialFolder = DialogFolders::InitialFolder(DialogFolders::Kind::SQL, DatabaseFile());
    FolderItem file = dialog.ShowModalWithin(TrueWindow());
    if (!file.IsValid())
        return;
    DialogFolders::Remember(DialogFolders::Kind::SQL, file);
    StartReading(file, WhenMissing::Quiet);
}

void SQLEditorScreen::StartReading(const FolderItem& file, WhenMissing missing) {
    // The file is read on a thread of its own, so that a large file keeps
    // the window answering; the page kills it when it goes.
    mOpenThread = std::make_shared<Thread>();
    mOpenThread->RunEvent = [this, file, missing] { ReadSQLFile(file, missing); };
    mOpenThread->Run();
}

void SQLEditorScreen::ReopenScript(const FolderItem& file, bool readText) {
    if (!file.IsValid())
        return;
    mScriptFile = file;
    if (!readText || IsOpeningFile())
        return;
    // A script of the usual size is in the editor before the next key is
    // handled; a large one is read on the page's thread, as Open SQL reads.
    if (file.Length() <= kReadAtOnceBytes)
        ReadSQLFile(file, WhenMissing::Report);
    else
        StartReading(file, WhenMissing::Report);
}

FolderItem SQLEditorScreen::DatabaseFile() const {
    return mDBController ? mDBController->DatabaseFile() : FolderItem();
}

std::string SQLEditorScreen::ReadFailureMessage(const FolderItem& file, Files::ReadStatus status,
                                                int error) {
    const std::string name = "The file \"" + file.Name() + "\"";
    switch (status) {
    case Files::ReadStatus::NotRegular:
        return name + " is not a regular file (it is a folder, a device or a pipe) and was "
                      "not opened.";
    case Files::ReadStatus::TooLarge:
        return name + " is larger than " + std::to_string(kMaxSQLFileBytes / (1024 * 1024)) +
               " MB and was not opened.";
    case Files::ReadStatus::NotFound:
        return name + " could not be found.";
    default:
        return name + " could not be read: " + Text::SystemErrorText(error) + ".";
    }
}

void SQLEditorScreen::ReadSQLFile(const FolderItem& file, WhenMissing missing) {
    Files::FileReader reader;
    Files::ReadStatus status = reader.Open(file, kMaxSQLFileBytes);
    // A file that went between the dialog and the read is left alone, as a
    // cancelled dialog is; one that went since the editor's last session
    // is told in the status bar, without a message to answer at the start.
    if (status == Files::ReadStatus::NotFound) {
        if (missing == WhenMissing::Report && StatusText)
            StatusText->SetText(ReadFailureMessage(file, status, 0));
        return;
    }
    std::string bytes;
    bool done = false;
    bool progressShown = false;
    const std::string name = file.Name();
    if (status == Files::ReadStatus::OK) {
        bytes.reserve(size_t(reader.Size()) + 1);
        // The first piece read already shows how far the read is.
        auto lastStatus = std::chrono::steady_clock::now() - kLoadingStatusInterval;
        while (!done) {
            status = reader.ReadSome(bytes, size_t(1) << 20, done);
            if (status != Files::ReadStatus::OK)
                break;
            const auto now = std::chrono::steady_clock::now();
            if (!done && StatusText && reader.BytesRead() < reader.Size() &&
                now - lastStatus >= kLoadingStatusInterval) {
                lastStatus = now;
                progressShown = true;
                const int64_t percent =
                    std::min<int64_t>(100, reader.BytesRead() * 100 / reader.Size());
                StatusText->SetText("Reading \u201C" + name + "\u201D\u2026 " +
                                    std::to_string(percent) + "%");
            }
            Cooperative::YieldPoint();
        }
    }
    if (progressShown && StatusText)
        StatusText->SetText("");
    if (status != Files::ReadStatus::OK) {
        bytes.clear();
        bytes.shrink_to_fit();
        MessageBox::ShowError(ReadFailureMessage(file, status, reader.Error()));
        return;
    }
    // A byte-order mark is no part of the SQL.
    const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (bom)
        bytes.erase(0, 3);
    if (!Text::IsValidUtf8(bytes)) {
        MessageBox::ShowError("The file \"" + name +
                              "\" is not a UTF-8 text file and was not opened.");
        return;
    }
    mScriptLineEnd = FirstLineEnd(bytes);
    mScriptHasBOM = bom;
    mSQLField->SetText(bytes);
    mSavedText = SQLCommand();
    mScriptFile = file;
}

bool SQLEditorScreen::SaveSQL() {
    // Saved in the middle of its read, a script would lose its rest.
    if (IsOpeningFile()) {
        if (StatusText)
            StatusText->SetText("The script is still being read; save it when it is in.");
        return false;
    }
    SaveAsDialog dialog;
    dialog.Title = "Save SQL to file";
    dialog.PromptText = "Select a file to save your SQL";
    dialog.SuggestedFileName = mScriptFile.IsValid() ? mScriptFile.Name() : "SQLCommand.sql";
    dialog.InitialFolder = DialogFolders::InitialFolder(DialogFolders::Kind::SQL, DatabaseFile());
    FolderItem file = dialog.ShowModalWithin(TrueWindow());
    if (!file.IsValid())
        return false;
    DialogFolders::Remember(DialogFolders::Kind::SQL, file);
    const std::string text = SQLCommand();
    try {
        std::unique_ptr<TextOutputStream> out = TextOutputStream::Create(file);
        out->Write(ScriptBytes(text, mScriptLineEnd, mScriptHasBOM));
        out->Close();
    } catch (const IOException& e) {
        MessageBox::ShowError("The SQL could not be saved to \"" + file.Name() + "\". " + e.what());
        return false;
    }
    mSavedText = text;
    mScriptFile = file;
    return true;
}

bool SQLEditorScreen::HasUnsavedText() const {
    const std::string text = SQLCommand();
    return !text.empty() && text != mSavedText;
}
