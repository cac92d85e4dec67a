#include "pages/SQLEditorScreen.h"

#include "app/MainMenu.h"
#include "app/Resources.h"
#include "editor/control/SqlEditorStyle.h"
#include "pages/FollowKey.h"
#include "pages/QueryPlanView.h"
#include "pages/SqlCompletionWords.h"
#include "pages/SqlEditorSetUp.h"
#include "pages/SqlLiveCheck.h"
#include "pages/SqlResultChart.h"
#include "pages/SqlResultGrid.h"
#include "pages/SqlResultTabs.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MessageBox.h"
#include "prefs/PreferencesModule.h"
#include "sql/SqlFormat.h"

#include <algorithm>

namespace {

// The page at its design size and its controls in it: the SQL field at the
// top with its vertical scroll bar to the right and its horizontal one
// below, the result grid under them. The page grows with its panel; each
// control keeps its distances to the edges it is locked to.
constexpr Bounds kPageBounds{0, 0, 556, 376};
constexpr Bounds kSQLFieldBounds{0, 0, 538, 136};
constexpr Bounds kVerticalScrollerBounds{538, 0, 16, 136};
constexpr Bounds kHorizontalScrollerBounds{0, 136, 536, 16};
constexpr Bounds kResultListBounds{0, 164, 556, 212};

void SetUpScroller(ScrollBar& bar) {
    bar.SetMinimum(0);
    bar.SetMaximum(0);
    bar.SetValue(0);
    bar.SetLineStep(1);
    bar.SetPageStep(20);
}

} // namespace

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
    mRunner->Stop();
    mScript->Stop();
    mResults->StopSort();
    mResultTabs->StopSorts();
    mChart->Stop();
    if (mQueryPlan)
        mQueryPlan->StopWork();
    mLiveCheck->Stop();
    mWords->Stop();
    if (mSetFocusTimer)
        mSetFocusTimer->SetMode(Timer::kModeOff);
    // Stops the editor's highlighter and timers before it goes.
    if (mSQLField)
        mSQLField->Event_Close();
}

void SQLEditorScreen::ExplainQueryPlan() {
    // The plan and index advice of the selection or the caret's statement,
    // in a tab of its own beside the results, made the first time.
    if (!mQueryPlan) {
        const std::shared_ptr<ContainerControl> tab = mResultTabs->AddView("Query Plan");
        const int top = mResultTabs->TopOfPages();
        mQueryPlan = std::make_shared<QueryPlanView>();
        mQueryPlan->Name = "QueryPlan";
        mQueryPlan->LockRight = mQueryPlan->LockBottom = true;
        tab->AddControl(mQueryPlan);
        mQueryPlan->SetBounds(0, top, tab->Width(), std::max(0, tab->Height() - top));
        mQueryPlan->CreateControls();
    }
    mResultTabs->ShowView(*mQueryPlan);
    mQueryPlan->Explain(mDBController, QueryPlanView::StatementToExplain(
                                           SQLCommand(), mSQLField->SelStart(),
                                           mSQLField->SelLength(), mSQLField->CaretPos()));
}

void SQLEditorScreen::CreateControls() {
    mResultList =
        PlaceIn(*this, std::make_shared<ListboxBase>(), "ResultList", kResultListBounds, "LTRB", 0);
    ListboxBase& grid = *mResultList;
    grid.SetAccessibleName("Results");
    SqlResultGrid::SetUp(grid);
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
    // The units that act on the grid and the editor, made before any of
    // their events can come.
    mResults = std::make_unique<SqlResultGrid>(grid, StatusText);
    mResults->KeysOf = [this](const std::string& table) {
        return mDBController ? RowLinks::KeysOf(*mDBController, table)
                             : std::vector<RowLinks::Link>();
    };
    mResults->Follow = [this](const RowLinks::Target& target) {
        if (!mDBController)
            return;
        const auto status = [this](const std::string& text) {
            if (StatusText)
                StatusText->SetText(text);
        };
        // A run's unit holds the connection: the key is followed after it.
        if (mDBController->IsHeld()) {
            status(mDBController->BusyMessage());
            return;
        }
        if (const std::optional<TableView> view = FollowKey::ViewOf(*mDBController, target, status))
            if (FollowLink)
                FollowLink(*view);
    };
    grid.CellClick = [this](int64_t row, int column, int, int) {
        return mResults->CellClick(row, column);
    };
    grid.CursorShortcut = [this](int64_t row, int column, const std::string& shortcut) {
        return mResults->CursorShortcut(row, column, shortcut);
    };
    mErrorMark = std::make_unique<SqlErrorMark>(field);
    mResultTabs = std::make_unique<SqlResultTabs>(
        SqlResultTabs::Parts{*this, mResultList, StatusText, [this] { return IsRunning(); }});
    mChart = std::make_unique<SqlResultChart>(*mResultTabs, *mResultList,
                                              [this] { return IsRunning(); });
    mRunner = std::make_unique<SqlRunner>(SqlRunner::Parts{*this, field, *mResults, *mResultTabs,
                                                           *mErrorMark, StatusText, RunningChanged,
                                                           RunRecorded});
    mWords = std::make_unique<SqlCompletionWords>();
    mLiveCheck = std::make_unique<SqlLiveCheck>(*this, field);
    mScript = std::make_unique<SqlScriptFile>(*this, field, StatusText);
    SqlEditorSetUp::Apply(field, SqlEditorSetUp::ScriptEditor());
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
        mErrorMark->Clear();
        mLiveCheck->TextChanged();
        if (mFindBar)
            mFindBar->RefreshSoon();
    };
    field.MouseMove = [this](int x, int y) { mLiveCheck->MouseMove(x, y); };
    field.ScrollValuesChanged = [this] {
        mLiveCheck->ViewChanged();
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
    mRunner->SetController(mDBController);
    mWords->SetController(mDBController);
    mLiveCheck->SetController(mDBController);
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
    } else if (is("FormatSQL")) {
        FormatSQL();
    } else if (IsRunning() && is("ExportData")) {
        // The rows are still loading.
        return;
    } else if (mDBController && mDBController->IsHeld() && (is("Commit") || is("Rollback"))) {
        // They would act on the run's unit.
        MessageBox::Show(mRunner->InProgressMessage(is("Commit") ? "committed" : "rolled back"));
    } else if (is("Commit")) {
        Commit();
    } else if (is("Rollback")) {
        Rollback();
    } else if (is("ExplainSQL")) {
        RunSQL(true, RunScope::SelectionOrText);
    } else if (is("ExplainQueryPlan")) {
        ExplainQueryPlan();
    } else if (is("SaveSQL")) {
        SaveSQL();
    } else if (is("OpenSQL")) {
        OpenSQL();
    } else if (is("ExportData")) {
        mResultTabs->ShownGrid().ExportDataAskingForFile(DatabaseFile());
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
    if (mResultTabs->ShownGrid().RowCount() > 0 && !IsRunning()) {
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

// ---- running SQL, the results and the error mark

void SQLEditorScreen::RunSQL(bool explain, RunScope scope) {
    mRunner->Start(explain, scope);
}

bool SQLEditorScreen::GoToError() {
    return mErrorMark->GoTo();
}

bool SQLEditorScreen::IsSorting() const {
    return mResults->IsSorting();
}

void SQLEditorScreen::ResultList_HeadingClick(ListboxBase&, int column) {
    if (!IsRunning())
        mResults->HeadingClick(column);
}

bool SQLEditorScreen::ResultList_ConstructContextualMenu(ListboxBase&, const MenuItemPtr& base, int,
                                                         int) {
    return mResults->ConstructContextualMenu(base);
}

bool SQLEditorScreen::ResultList_ContextualMenuAction(ListboxBase&, const MenuItemPtr& item) {
    return mResults->ContextualMenuAction(item);
}

// ---- the find bar and the editor commands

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

void SQLEditorScreen::ToggleComment() {
    mSQLField->ToggleLineComments("--");
}

bool SQLEditorScreen::FormatSQL() {
    SqlFormat::Options options;
    const std::string keywordCase = PreferencesModule::SqlKeywordCase();
    options.keywordCase = keywordCase == "lower"      ? SqlFormat::KeywordCase::Lower
                          : keywordCase == "as typed" ? SqlFormat::KeywordCase::AsTyped
                                                      : SqlFormat::KeywordCase::Upper;
    bool broken = false;
    const bool changed = mSQLField->RewriteSelectionOrText([&](const std::string& text) {
        // The engine ends a "--" comment only at LF, as a run reads it.
        SqlFormat::Result r = SqlFormat::Format(Text::LoneCRToLF(text), options);
        broken = !r.ok;
        return r.ok ? std::move(r.text) : text;
    });
    if (broken && StatusText)
        StatusText->SetText("The SQL was not formatted: a string, quoted name or comment in it "
                            "does not end");
    return changed;
}

void SQLEditorScreen::InsertAtCaret(const std::string& text) {
    mSQLField->SetSelText(text);
    mSQLField->InvalidateAllLines();
    mSQLField->Redraw(false);
}

void SQLEditorScreen::IndentSelectedLines(bool indent) {
    mSQLField->ShiftSelectedLines(indent);
}

// ---- the editor's events

void SQLEditorScreen::SQLField_Open(CodeEditField& field) {
    field.SetScrollbars(mHorizontalScroller, mVerticalScroller);
    auto definition = std::make_shared<HighlightDefinition>();
    if (definition->LoadFromXml(Resources::SQLSyntaxDefinition())) {
        ApplySqlSyntaxColors(*definition);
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
        lineBackgroundColor = ColorScheme::Current().caretLine;
    return true;
}

void SQLEditorScreen::SQLField_PaintBelowLine(CodeEditField& field, int64_t lineIndex, Graphics& g,
                                              int x, int y, int width, int height) {
    if (lineIndex != field.CaretLine())
        return;
    g.ForeColor = ColorScheme::Current().caretLineRule;
    g.DrawLine(x, y + height - 1, x + width, y + height - 1);
    g.DrawLine(x, y, x + width, y);
}

void SQLEditorScreen::SQLField_PaintAboveLine(CodeEditField&, int64_t lineIndex, Graphics& g, int x,
                                              int, int, int) {
    mLiveCheck->Paint(lineIndex, g, x);
    mErrorMark->Paint(lineIndex, g, x);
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
        const EditorEditing::LineRange lines = field.SelectedLineRange();
        if (Keyboard::ShiftKey() || (field.SelLength() > 0 && lines.last > lines.first)) {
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
    return mWords->OptionsAt(field, prefix);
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
    mWords->Populate(version);
}

void SQLEditorScreen::UpdateAutocompleteWords() {
    mWords->Update();
}

bool SQLEditorScreen::IsFillingWords() const {
    return mWords->IsFilling();
}

void SQLEditorScreen::AddAutocompleteWord(const std::string& word) {
    mWords->Add(word);
}

std::vector<std::string> SQLEditorScreen::GetWords(const std::string& prefix) const {
    return mWords->Words(prefix);
}

std::vector<std::string> SQLEditorScreen::AutocompleteWords() const {
    return mWords->All();
}

const SqlCompletion& SQLEditorScreen::Completion() const {
    return mWords->Completion();
}

// ---- script files

void SQLEditorScreen::OpenSQL() {
    mScript->Open(DatabaseFile());
}

bool SQLEditorScreen::SaveSQL() {
    return mScript->Save(DatabaseFile());
}

void SQLEditorScreen::ReopenScript(const FolderItem& file, bool readText) {
    mScript->Reopen(file, readText);
}

FolderItem SQLEditorScreen::DatabaseFile() const {
    return mDBController ? mDBController->DatabaseFile() : FolderItem();
}
