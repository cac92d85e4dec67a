// The table designer's controls that edit the whole definition: a
// column's definition, dropping and reordering columns, the table options,
// and the statements shown before they run.
#include "dialogs/ColumnEditorWindow.h"
#include "dialogs/ReportWindow.h"
#include "dialogs/TableDesignerWindow.h"

#include "db/ChangeHistory.h"
#include "db/GlobalHelpers.h"
#include "db/TableRebuild.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/gui/MessageBox.h"

#include <map>

// Places the controls from left to right with one running position, so the order of the calls
// below is the order on screen. The left group starts at 20 and ends at 393.
void TableDesignerWindow::CreateRedesignControls() {
    // One line under the list's bar: the commands on the selected column
    // at the left, the table's options and SQL... at the right, each part
    // keeping to its edge when the window is resized.
    constexpr int kTop = 302, kHeight = 22, kGap = 5;
    int left = 20;
    // Takes left by reference and moves it on by the width and the gap: after the first button it
    // is 20 + 104 + 5 = 129.
    auto place = [&](const ControlPtr& c, const char* name, int width, bool right) {
        AddControlTo(*this, c, name, left, kTop, width, kHeight, 4);
        c->LockTop = false;
        c->LockBottom = true;
        c->LockLeft = !right;
        c->LockRight = right;
        left += width + kGap;
    };
    auto button = [&](const char* name, const char* caption, int width, bool right = false) {
        auto b = std::make_shared<PushButton>();
        place(b, name, width, right);
        b->SetCaption(caption);
        return b;
    };
    auto check = [&](const char* name, const char* caption, int width) {
        auto c = std::make_shared<CheckBox>();
        place(c, name, width, true);
        c->SetCaption(caption);
        return c;
    };
    mEditColumnButton = button("EditColumnButton", "Edit Column...", 104);
    mDropColumnButton = button("DropColumnButton", "Drop Column", 96);
    mMoveUpButton = button("MoveUpButton", "Move Up", 72);
    mMoveDownButton = button("MoveDownButton", "Move Down", 86);
    constexpr int kRowidWidth = 114, kStrictWidth = 62, kSQLWidth = 66;
    // Works back from the right edge at 744: 744 - 66 - 62 - 114 - 10 = 492, so the last button,
    // placed at 678, ends exactly at 744.
    left = 744 - kSQLWidth - kStrictWidth - kRowidWidth - 2 * kGap;
    mWithoutRowidCheck = check("WithoutRowidCheck", "Without Rowid", kRowidWidth);
    mStrictCheck = check("StrictCheck", "Strict", kStrictWidth);
    mSQLButton = button("SQLButton", "SQL...", kSQLWidth, true);

    // The handlers capture plain pointers: a shared pointer to a button inside its own Action
    // would keep the button alive for good.
    PushButton* edit = mEditColumnButton.get();
    edit->Action = [this, edit] { EditColumnButton_Action(*edit); };
    PushButton* drop = mDropColumnButton.get();
    drop->Action = [this, drop] { DropColumnButton_Action(*drop); };
    PushButton* up = mMoveUpButton.get();
    up->Action = [this, up] { MoveButton_Action(*up, -1); };
    PushButton* down = mMoveDownButton.get();
    down->Action = [this, down] { MoveButton_Action(*down, 1); };
    PushButton* sql = mSQLButton.get();
    sql->Action = [this, sql] { SQLButton_Action(*sql); };
    // A changed option counts as a redesign, which makes DesignedDefinition choose the Quoted
    // style.
    mWithoutRowidCheck->Action = [this] { mRedesigned = true; };
    mStrictCheck->Action = [this] { mRedesigned = true; };
}

void TableDesignerWindow::EnableRedesignControls() {
    // In alter mode they need the table's definition; without it only the
    // rename and added columns are offered.
    bool on = !mTable || mOriginal.has_value();
    // The SQL button is left out on purpose: StatementsText answers with a note when it has no
    // statements to show.
    for (const auto& c :
         std::vector<ControlPtr>{mEditColumnButton, mDropColumnButton, mMoveUpButton,
                                 mMoveDownButton, mWithoutRowidCheck, mStrictCheck})
        c->SetEnabled(on);
}

// Gives the definition of one list row from two sources. A row marked in mRowEdited is taken whole
// from mRowDefs and its cells are ignored. For another row the cells are laid over the stored
// definition, so what the cells don't show, such as Origin, is kept. A row beyond the end of
// mRowDefs starts from a blank definition.
ColumnDef TableDesignerWindow::RowDefinition(int64_t row) const {
    ColumnDef c = size_t(row) < mRowDefs.size() ? mRowDefs[size_t(row)] : ColumnDef();
    bool edited = size_t(row) < mRowEdited.size() && mRowEdited[size_t(row)];
    if (edited)
        return c;
    // A row as the group made it: its cells, the default a string literal.
    c.Name = mColumnList->Cell(row, NameColumn);
    c.Type = mColumnList->Cell(row, TypeColumn);
    c.NotNull = mColumnList->CellCheck(row, NotNullColumn);
    // A cell with 5 becomes the literal '5', not the number. A default that is already SQL text
    // must therefore belong to a row marked as edited, or it would be quoted a second time.
    std::string defaultValue = mColumnList->Cell(row, DefaultColumn);
    // In alter mode a NOT NULL column is added with a default, an empty
    // one too, as the Part's ADD COLUMN writes it.
    c.Default = defaultValue.empty() && !(c.NotNull && mTable)
                    ? std::string()
                    : GlobalHelpers::SingleQuote(GlobalHelpers::EscapeSingleQuotes(defaultValue));
    // In alter mode the tick is not read back: ShowRowDefinition also sets it for a key declared
    // on the table, and copying it here would add a second key on the column.
    if (!mTable)
        c.PrimaryKey = mColumnList->CellCheck(row, KeyColumn);
    return c;
}

// Writes the stored definition into the cells. The row must exist in mRowDefs; it is not checked
// here.
void TableDesignerWindow::ShowRowDefinition(int64_t row) {
    const ColumnDef& c = mRowDefs[size_t(row)];
    bool key = c.PrimaryKey;
    // The table's key is matched by Origin, not by Name, so a key column renamed from id to code
    // keeps its tick.
    if (mOriginal && !c.Origin.empty())
        for (const std::string& k : mOriginal->PrimaryKeyColumns())
            key = key || Text::EqualsIgnoreCase(k, c.Origin);
    mColumnList->SetCell(row, NameColumn, c.Name);
    mColumnList->SetCell(row, TypeColumn, c.Type);
    mColumnList->SetCellCheck(row, KeyColumn, key);
    mColumnList->SetCellCheck(row, NotNullColumn, c.NotNull);
    // A generated column has no default: the cell shows its expression.
    mColumnList->SetCell(row, DefaultColumn,
                         c.Generated.empty() ? c.Default
                                             : "AS (" + c.Generated + ")" +
                                                   (c.GeneratedStored ? " STORED" : " VIRTUAL"));
}

void TableDesignerWindow::EditColumnButton_Action(PushButton&) {
    int64_t row = mColumnList->ListIndex();
    // With no row selected the index is negative; testing that first keeps the cast to size_t from
    // turning it into a huge number.
    if (row < 0 || size_t(row) >= mRowDefs.size())
        return;
    // Goes through RowDefinition so that the editor starts with what the cells hold now, not with
    // an older stored definition.
    ColumnDef current = RowDefinition(row);
    auto editor = Window::New<ColumnEditorWindow>(current);
    editor->ShowModalOver(*this);
    if (editor->Cancelled)
        return;
    mRowDefs[size_t(row)] = editor->Column;
    // From here on the cells are for display: ShowRowDefinition puts the default's SQL text into
    // its cell, and RowDefinition must not read that back.
    mRowEdited[size_t(row)] = true;
    ShowRowDefinition(row);
    mRedesigned = true;
}

void TableDesignerWindow::DropColumnButton_Action(PushButton&) {
    int64_t row = mColumnList->ListIndex();
    if (row < 0 || size_t(row) >= mRowDefs.size())
        return;
    // The list and both vectors are matched by row number and have to shrink together: when row 1
    // of three goes, row 2 becomes row 1 in all of them. The drop itself is recorded by absence,
    // since DesignedDefinition collects the columns from the rows that are left.
    mColumnList->RemoveRow(row);
    mRowDefs.erase(mRowDefs.begin() + row);
    mRowEdited.erase(mRowEdited.begin() + row);
    mRedesigned = true;
}

// Exchanges everything kept for two rows: texts, ticks, tags, definitions and edited flags. Both
// rows must exist in the list and in the two vectors, which MoveButton_Action checks for mRowDefs.
// The values of both rows are read before the first cell is written, or one row would overwrite
// the other.
void TableDesignerWindow::SwapRows(int64_t a, int64_t b) {
    std::vector<std::string> ta, tb;
    for (int c = 0; c < 5; ++c) {
        ta.push_back(mColumnList->Cell(a, c));
        tb.push_back(mColumnList->Cell(b, c));
    }
    bool ka = mColumnList->CellCheck(a, KeyColumn), kb = mColumnList->CellCheck(b, KeyColumn);
    bool na = mColumnList->CellCheck(a, NotNullColumn),
         nb = mColumnList->CellCheck(b, NotNullColumn);
    Variant taga = mColumnList->RowTag(a), tagb = mColumnList->RowTag(b);
    for (int c = 0; c < 5; ++c) {
        mColumnList->SetCell(a, c, tb[size_t(c)]);
        mColumnList->SetCell(b, c, ta[size_t(c)]);
    }
    mColumnList->SetCellCheck(a, KeyColumn, kb);
    mColumnList->SetCellCheck(b, KeyColumn, ka);
    mColumnList->SetCellCheck(a, NotNullColumn, nb);
    mColumnList->SetCellCheck(b, NotNullColumn, na);
    mColumnList->SetRowTag(a, tagb);
    mColumnList->SetRowTag(b, taga);
    std::swap(mRowDefs[size_t(a)], mRowDefs[size_t(b)]);
    // The flag has to travel with its definition, because it tells RowDefinition whether to trust
    // the cells or mRowDefs.
    bool ea = mRowEdited[size_t(a)];
    mRowEdited[size_t(a)] = mRowEdited[size_t(b)];
    mRowEdited[size_t(b)] = ea;
}

// Moves the selected row by -1 or 1.
void TableDesignerWindow::MoveButton_Action(PushButton&, int by) {
    int64_t row = mColumnList->ListIndex();
    int64_t to = row + by;
    // Testing row as well as to matters: with nothing selected, -1 + 1 gives 0, which would pass
    // as a target. Moving row 0 up gives -1 and moving the last of four rows down gives 4, and
    // both are refused.
    if (row < 0 || to < 0 || to >= mColumnList->RowCount() || size_t(to) >= mRowDefs.size())
        return;
    SwapRows(row, to);
    // The selection follows the column, so pressing the button again moves the same one further.
    mColumnList->SetListIndex(to);
    mRedesigned = true;
}

// Builds the definition from the controls without changing any state. Changing, creating and the
// SQL preview all use it, so the preview shows the same design that is run. In alter mode it
// starts from mBefore, which carries along the parts that have no control here.
TableDefinition TableDesignerWindow::DesignedDefinition() const {
    TableDefinition d = mTable ? mBefore : TableDefinition();
    d.Name = mTableNameField->Text();
    // A design of the group alone is written as the designer's own text.
    d.Writing = mRedesigned ? TableDefinition::Style::Quoted : TableDefinition::Style::Bracketed;
    d.WithoutRowid = mWithoutRowidCheck->Value();
    d.Strict = mStrictCheck->Value();
    d.Columns.clear();
    // Holds every column that came from the table and is still listed, renamed or not. Id shown as
    // code gives id -> code; a dropped column has no entry, and an added one has no Origin to
    // enter.
    std::map<std::string, std::string> renamed; // old name (lower case) -> new
    std::vector<std::string> keys;
    for (int64_t row = 0; row < mColumnList->RowCount(); ++row) {
        ColumnDef c = RowDefinition(row);
        if (!c.Origin.empty())
            renamed[Text::Lowercase(c.Origin)] = c.Name;
        // An AUTOINCREMENT key stays on its column, since SQLite accepts that keyword only in a
        // column's own INTEGER PRIMARY KEY.
        if (!mTable && c.PrimaryKey && !c.AutoIncrement) {
            keys.push_back(c.Name);
            c.PrimaryKey = false;
        }
        d.Columns.push_back(c);
    }
    // A key of the new table is one constraint over every ticked column, as
    // the Part's create statement writes it.
    if (!keys.empty()) {
        TableConstraintDef pk;
        pk.ConstraintKind = TableConstraintDef::Kind::PrimaryKey;
        for (const auto& k : keys)
            pk.Columns.push_back({k, "", false});
        d.Constraints.push_back(pk);
    }
    // The table constraints follow renamed columns and lose dropped ones.
    auto follow = [&](std::string& name) {
        // Looked up in lower case because SQLite compares column names without regard to case.
        // False means that the column is gone.
        auto at = renamed.find(Text::Lowercase(name));
        if (at == renamed.end())
            return false;
        name = at->second;
        return true;
    };
    std::vector<TableConstraintDef> kept;
    for (TableConstraintDef t : d.Constraints) {
        using K = TableConstraintDef::Kind;
        // The key built above for a new table must pass untouched: new rows have no Origin, so
        // follow would find none of its columns and the key would be lost.
        if (!mOriginal) {
            kept.push_back(t);
            continue;
        }
        // Keys and unique constraints shrink: UNIQUE (a, b) without b becomes UNIQUE (a), and the
        // constraint goes once no column is left.
        if (t.ConstraintKind == K::PrimaryKey || t.ConstraintKind == K::Unique) {
            std::vector<IndexedColumnDef> cols;
            for (auto ic : t.Columns)
                if (follow(ic.Name))
                    cols.push_back(ic);
            if (cols.empty())
                continue;
            t.Columns = cols;
        } else if (t.ConstraintKind == K::ForeignKey) {
            // A foreign key is kept whole or not at all, because its columns pair by position with
            // those of the parent table.
            bool all = true;
            for (auto& c : t.ForeignKey.Columns)
                all = follow(c) && all;
            if (!all)
                continue;
        }
        kept.push_back(t);
    }
    d.Constraints = kept;
    return d;
}

// Runs the change and makes its result the new starting point. A false return comes before mBefore
// and the row vectors are touched, so the user can correct the design and press again.
bool TableDesignerWindow::ChangeDesignedTable() {
    TableDefinition after = DesignedDefinition();
    const bool bracketed = after.Writing == TableDefinition::Style::Bracketed;
    if (bracketed && !CheckTypes(true))
        return false;
    if (!mDBController || !mDBController->IsASQLiteDatabase()) {
        ShowFailure();
        return false;
    }
    // A change of the table's definition ends the change history: asked
    // first when that would take changes from Undo.
    if (!HistoryEndingAccepted("Would you like to change the table?", "Change Table", [&] {
            // An empty plan alters nothing, so the history is not ended and there is nothing to
            // ask.
            return !mDBController->PlanTableChange(mBefore, after).Statements.empty();
        }))
        return false;
    TableRebuild::Outcome outcome = mDBController->ChangeTable(mBefore, after);
    if (!outcome.Ok) {
        // The designer's own statements report the engine's message alone,
        // with the column it refused selected.
        if (bracketed && !outcome.EngineMessage.empty()) {
            // Rows with a tag are already columns of the table and are passed over. The loop runs
            // to the end, so of two added rows with the same name the last is selected.
            for (int64_t row = 0; row < mColumnList->RowCount(); ++row)
                if (!outcome.FailedColumn.empty() && !mColumnList->HasRowTag(row) &&
                    mColumnList->Cell(row, NameColumn) == outcome.FailedColumn)
                    mColumnList->SetListIndex(row);
            MessageBox::ShowError(outcome.EngineMessage);
        } else {
            MessageBox::ShowError(outcome.Message);
        }
        return false;
    }
    // The table is now what was designed: a second press starts from there,
    // the added rows as columns of the table like the others.
    std::string error;
    // Read under the new name, as the change may have renamed the table.
    std::optional<TableDefinition> now = mDBController->ReadTableDefinition(after.Name, error);
    if (now) {
        mOriginal = now;
        mBefore = *now;
    } else {
        // When the table can't be read back, the design itself becomes the starting point. Each
        // Origin is set to the current name, which is the old name as far as the next change is
        // concerned.
        mBefore = after;
        mBefore.Writing = TableDefinition::Style::Quoted;
        for (ColumnDef& c : mBefore.Columns)
            c.Origin = c.Name;
    }
    mRowDefs = mBefore.Columns;
    // All rows count as edited now, so RowDefinition uses these definitions and does not quote the
    // default cells again.
    mRowEdited.assign(mRowDefs.size(), true);
    // Rows added in this session get their tag here, which marks them as existing columns from now
    // on.
    for (int64_t row = 0; row < mColumnList->RowCount(); ++row) {
        if (mColumnList->HasRowTag(row))
            continue;
        auto column = std::make_shared<DBColumn>();
        column->Name = mColumnList->Cell(row, NameColumn);
        column->Type = mColumnList->Cell(row, TypeColumn);
        column->NotNull = mColumnList->CellCheck(row, NotNullColumn);
        column->DefaultValue = mColumnList->Cell(row, DefaultColumn);
        mColumnList->SetRowTag(row, std::make_shared<DBColumnTag>(column));
    }
    mCurrentName = after.Name;
    return true;
}

// Checks the design before asking about the history, so the user is not asked to give up Undo for
// a table that can't be made. Creating a table is a change in any case, hence the constant answer
// passed to the question.
bool TableDesignerWindow::CreateDesignedTable() {
    TableDefinition d = DesignedDefinition();
    if (d.Writing == TableDefinition::Style::Bracketed && !CheckTypes(false))
        return false;
    if (std::string why = d.Problem(); !why.empty()) {
        MessageBox::Show(why);
        return false;
    }
    if (!HistoryEndingAccepted("Would you like to create the table?", "Create Table",
                               [] { return true; }))
        return false;
    if (!Run(d.CreateSQL())) {
        ShowFailure();
        return false;
    }
    return true;
}

// True when nothing would be lost or the user agrees. Without a controller, a history or an ending
// text it returns at once, and changes is called only after that, so the plan is not worked out
// needlessly.
bool TableDesignerWindow::HistoryEndingAccepted(const std::string& question,
                                                const std::string& action,
                                                const std::function<bool()>& changes) {
    ChangeHistory* history = mDBController ? mDBController->History() : nullptr;
    const std::string ending = history ? history->EndingText() : "";
    return ending.empty() || !changes() ||
           MessageBox::AskAction(question, action, ending) == MessageBox::Button::OK;
}

// Gives the text for the preview and runs nothing. Problems and empty plans come back as lines
// starting with --, which SQL reads as comments.
std::string TableDesignerWindow::StatementsText() {
    TableDefinition d = DesignedDefinition();
    if (!mTable) {
        std::string why = d.Problem();
        // CreateDesignedTable runs the same CreateSQL text; the semicolon is added just for
        // display.
        return why.empty() ? d.CreateSQL() + ";\n" : "-- " + why + "\n";
    }
    if (!mDBController || !mDBController->IsASQLiteDatabase())
        return "-- there is no table to change\n";
    TableRebuild::Plan plan = mDBController->PlanTableChange(mBefore, d);
    if (!plan.Problem.empty())
        return "-- " + plan.Problem + "\n";
    return plan.Statements.empty() ? "-- nothing to change\n" : plan.Text();
}

void TableDesignerWindow::SQLButton_Action(PushButton&) {
    // The first line becomes the heading when the window is used. It and the final break count
    // towards the limit: 18 lines of statements still fit the message box, 19 open the window.
    ReportWindow::Show(this, "SQL", "The statements that will run:\n" + StatementsText());
}
