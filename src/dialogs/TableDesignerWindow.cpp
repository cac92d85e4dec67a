/*
 * Builds the sheet for composing a table column by column, and fills it from an existing table
 * through SetTable. CreateControls must run first, because SetTable and the handlers use the
 * controls it makes. mRowDefs and mRowEdited hold one entry per list row at the same index, so
 * code that adds, removes or moves rows must keep all three in step. A row tag marks a column
 * loaded from the table. The action button takes the alter path when mTable is set and the create
 * path otherwise; false from either keeps the sheet open.
 */
#include "dialogs/TableDesignerWindow.h"

#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MessageBox.h"

#include <vector>

TableDesignerWindow::TableDesignerWindow(DatabaseControllerPtr controller)
    : mDBController(std::move(controller)) {}

void TableDesignerWindow::Layout() {
    SetTitle("Create Table");
    // The Part's 470 pixels and a row for the commands on the columns.
    SetBounds(100, 100, 764, 502);
    SetMinimumSize(64, 64);
    SetMaximumSize(32000, 32000);
    SetFrameButtons(true, true, false);
}

// Left and top count from the container's own corner. The Lock flags are not set here; callers set
// them afterwards where a control must follow an edge.
void TableDesignerWindow::AddControlTo(Control& container, const ControlPtr& c, const char* name,
                                       int left, int top, int width, int height, int tabIndex) {
    c->Name = name;
    container.AddControl(c);
    c->SetBounds(left, top, width, height);
    c->SetTabIndex(tabIndex);
}

void TableDesignerWindow::CreateControls() {
    // The controls are made in their tab order: the name, the column list
    // with the commands on its columns, the Add Column group, then Drop
    // Table and the window's closing buttons, last and at the bottom right.
    mLabel1 = std::make_shared<::Label>();
    AddControlTo(*this, mLabel1, "Label1", 20, 14, 100, 20, 0);
    mLabel1->SetText("Table Name:");

    mTableNameField = std::make_shared<TextField>();
    AddControlTo(*this, mTableNameField, "TableNameField", 132, 13, 612, 22, 1);
    mTableNameField->LockRight = true;
    mLabel1->SetBuddy(mTableNameField);

    mColumnList = std::make_shared<CheckBoxListbox>();
    AddControlTo(*this, mColumnList, "ColumnList", 20, 47, 724, 228, 2);
    mColumnList->LockRight = mColumnList->LockBottom = true;
    mColumnList->SetColumnCount(5);
    mColumnList->SetHasHeading(true);
    const char* headings[] = {"Name", "Type", "Key", "NotNull", "Default"};
    for (int i = 0; i < 5; ++i)
        mColumnList->SetHeading(i, headings[i]);
    mColumnList->SetColumnsResizable(false);
    mColumnList->SetAccessibleName("Columns");

    // The bar stays under the list, which grows with the window.
    mTableActionBar = std::make_shared<ActionBar>();
    // The list ends at 47 + 228 = 275 and the bar starts at 274, so they overlap by one pixel.
    // Locked to the bottom and not the top, the bar moves without changing its height.
    AddControlTo(*this, mTableActionBar, "TableActionBar", 20, 274, 724, 22, 3);
    mTableActionBar->LockTop = false;
    mTableActionBar->LockRight = mTableActionBar->LockBottom = true;
    mTableActionBar->hasRemovebutton = true;

    CreateRedesignControls();

    // The group's controls are placed in its own pixels (20, 341 in the
    // window). When the window is narrower than its design, the Default
    // field gives up its width and Add Column keeps to the right edge.
    constexpr int kGroupTop = 341;
    mGroupBox1 = std::make_shared<GroupBox>();
    AddControlTo(*this, mGroupBox1, "GroupBox1", 20, kGroupTop, 724, 90, 5);
    mGroupBox1->SetCaption("Add Column");
    mGroupBox1->LockTop = false;
    mGroupBox1->LockRight = mGroupBox1->LockBottom = true;
    GroupBox& g = *mGroupBox1;
    const int labelTop = 27, fieldTop = 57, checkTop = 58;
    // Lefts are written in window pixels and the group's own left, 20, is taken off: the label at
    // 31 lands at 11 inside the group. The label is returned so that its field can be made its
    // buddy.
    auto label = [&](const char* name, int left, int width, const char* text) {
        auto l = std::make_shared<::Label>();
        AddControlTo(g, l, name, left - 20, labelTop, width, 20, 0);
        l->SetText(text);
        return l;
    };
    auto nameLabel = label("Label2", 31, 51, "Name:");
    mColumnNameField = std::make_shared<TextField>();
    AddControlTo(g, mColumnNameField, "ColumnNameField", 31 - 20, fieldTop, 150, 22, 0);
    nameLabel->SetBuddy(mColumnNameField);
    auto typeLabel = label("Label3", 193, 58, "Type:");
    mColumnTypeCombo = std::make_shared<ComboBox>();
    AddControlTo(g, mColumnTypeCombo, "ColumnTypeCombo", 193 - 20, fieldTop, 112, 22, 1);
    typeLabel->SetBuddy(mColumnTypeCombo);
    for (const char* type : {"TEXT", "INTEGER", "FLOAT", "BLOB"})
        mColumnTypeCombo->AddRow(type);
    mColumnTypeCombo->SetListIndex(0);
    auto keyLabel = label("Label5", 317, 32, "PK:");
    mPrimaryKeyCheck = std::make_shared<CheckBox>();
    AddControlTo(g, mPrimaryKeyCheck, "PrimaryKeyCheck", 317 - 20, checkTop, 25, 20, 2);
    keyLabel->SetBuddy(mPrimaryKeyCheck);
    auto notNullLabel = label("Label6", 355, 68, "Not Null:");
    mNotNullCheck = std::make_shared<CheckBox>();
    AddControlTo(g, mNotNullCheck, "NotNullCheck", 367 - 20, checkTop, 25, 20, 5);
    notNullLabel->SetBuddy(mNotNullCheck);
    auto defaultLabel = label("Label4", 435, 85, "Default:");
    mDefaultValueField = std::make_shared<TextField>();
    AddControlTo(g, mDefaultValueField, "DefaultValueField", 435 - 20, fieldTop, 167, 22, 3);
    defaultLabel->SetBuddy(mDefaultValueField);
    // The field ends at 415 + 167 = 582 and the button starts at 594. The field stretches while
    // the button only moves, so the gap of 12 stays and a change of width goes into the field.
    mDefaultValueField->LockRight = true;
    mAddColumnButton = std::make_shared<BevelButton>();
    AddControlTo(g, mAddColumnButton, "AddColumnButton", 614 - 20, fieldTop, 119, 22, 4);
    mAddColumnButton->SetCaption("Add Column");
    mAddColumnButton->SetTabStop(false);
    mAddColumnButton->LockLeft = false;
    mAddColumnButton->LockRight = true;

    // The bottom line: Drop Table at the left, the closing buttons at the
    // right, level with it.
    mDropButton = std::make_shared<PushButton>();
    AddControlTo(*this, mDropButton, "DropButton", 20, 462, 125, 20, 6);
    mDropButton->SetCaption("Drop Table");
    mDropButton->SetEnabled(false);
    mDropButton->LockTop = false;
    mDropButton->LockBottom = true;

    AddOKCancelControl(552, 448, 7);

    // The handlers; the window owns its controls, so plain pointers do.
    TextField* name = mTableNameField.get();
    name->TextChanged = [this, name] { TableNameField_TextChange(*name); };
    CheckBoxListbox* list = mColumnList.get();
    list->Open = [this, list] { ColumnList_Open(*list); };
    list->Change = [this, list] { ColumnList_Change(*list); };
    ActionBar* bar = mTableActionBar.get();
    bar->RemoveButtonPressed = [this, bar] { TableActionBar_RemoveButtonPressed(*bar); };
    PushButton* drop = mDropButton.get();
    drop->Action = [this, drop] { DropButton_Action(*drop); };
    BevelButton* add = mAddColumnButton.get();
    add->Action = [this, add] { AddColumnButton_Action(*add); };
    mColumnNameField->KeyDown = [this](const std::string& key) {
        return ColumnNameField_KeyDown(key);
    };
    mColumnTypeCombo->KeyDown = [this](const std::string& key) {
        return ColumnNameField_KeyDown(key);
    };
    CheckBox* pk = mPrimaryKeyCheck.get();
    pk->Action = [this, pk] { PrimaryKeyCheck_Action(*pk); };
}

// ---- handlers

void TableDesignerWindow::TableNameField_TextChange(TextField& sender) {
    TableName = sender.Text();
}

void TableDesignerWindow::ColumnList_Open(CheckBoxListbox& sender) {
    sender.SetColumnType(KeyColumn, CheckBoxListbox::TypeCheckbox);
    sender.SetColumnType(NotNullColumn, CheckBoxListbox::TypeCheckbox);
}

void TableDesignerWindow::ColumnList_Change(CheckBoxListbox& sender) {
    // An untagged row was added in this sheet and may be removed; for a tagged one the bar loses
    // its remove button. With no row selected the bar stays as it was.
    int64_t row = sender.ListIndex();
    if (row < 0)
        return;
    mTableActionBar->hasRemovebutton = !sender.HasRowTag(row);
    mTableActionBar->Refresh(true);
}

void TableDesignerWindow::OKCancelControl1_Open(OKCancelControl& sender) {
    sender.SetActionButtonEnabled(true);
    sender.SetActionButtonText("Create");
}

void TableDesignerWindow::OKCancelControl1_OKAction(OKCancelControl&) {
    bool done = mTable ? ChangeDesignedTable() : CreateDesignedTable();
    if (done)
        CloseDialog();
}

void TableDesignerWindow::TableActionBar_RemoveButtonPressed(ActionBar&) {
    int64_t row = mColumnList->ListIndex();
    // A column of the existing table is never removed.
    if (row >= 0 && !mColumnList->HasRowTag(row)) {
        mColumnList->RemoveRow(row);
        // The index was read before RemoveRow and still names the entries to erase. Removing row 2
        // of 4 moves row 3 to index 2 in the list, and the erases do the same here; without them
        // later rows would get a neighbour's definition.
        if (size_t(row) < mRowDefs.size()) {
            mRowDefs.erase(mRowDefs.begin() + row);
            mRowEdited.erase(mRowEdited.begin() + row);
        }
    }
}

void TableDesignerWindow::DropButton_Action(PushButton&) {
    // Nothing is dropped here: the flag tells the caller to do it once the sheet has closed.
    DropTable = true;
    CloseDialog();
}

void TableDesignerWindow::AddColumnButton_Action(BevelButton&) {
    AddColumn();
}

bool TableDesignerWindow::ColumnNameField_KeyDown(const std::string& key) {
    // The size test comes first, so an empty string never reaches key[0]. Return and Enter give
    // true even when AddColumn found no name and added nothing.
    if (key.size() != 1 || (key[0] != Keys::Return && key[0] != Keys::Enter))
        return false;
    AddColumn();
    return true;
}

void TableDesignerWindow::PrimaryKeyCheck_Action(CheckBox& sender) {
    // Ticking the key ticks Not Null as well; clearing the key leaves Not Null as it is.
    if (sender.Value())
        mNotNullCheck->SetValue(true);
}

// ---- the design

void TableDesignerWindow::SetTable(const DBObjectPtr& table) {
    mTable = table;
    // Kept apart from TableName, which follows the field while the user types a new name for the
    // table.
    mCurrentName = table ? table->Name : std::string();
    mTableNameField->SetText(table ? table->Name : std::string());
    mTableActionBar->hasRemovebutton = false;
    mDropButton->SetEnabled(true);
    // SQLite's ALTER TABLE cannot add a PRIMARY KEY column, so the group does not offer one here.
    mPrimaryKeyCheck->SetEnabled(false);
    // OKCancelControl1_Open sets the caption to "Create", so SetTable has to come after it for
    // "Alter" to stay.
    OKCancelControl1()->SetActionButtonText("Alter");
    SetTitle("Alter Table");
    if (!table)
        return;
    // Without a controller there is no value at all, which differs from an empty list: the loops
    // below treat it as empty through value_or, and the last part returns on it.
    std::optional<std::vector<DBColumnPtr>> columns =
        mDBController ? mDBController->ObjectColumns(*table) : std::nullopt;
    std::string error;
    if (mDBController)
        mOriginal = mDBController->ReadTableDefinition(table->Name, error);
    // The definition lists every column, generated ones too (which the
    // table's plain column list leaves out); it must hold each of those.
    if (mOriginal && columns)
        for (const DBColumnPtr& c : *columns)
            if (!mOriginal->Column(c->Name))
                mOriginal.reset();
    if (mOriginal) {
        mBefore = *mOriginal;
        mWithoutRowidCheck->SetValue(mOriginal->WithoutRowid);
        mStrictCheck->SetValue(mOriginal->Strict);
    } else {
        // The columns as the engine lists them, each kept as it is.
        mBefore = TableDefinition();
        mBefore.Name = table->Name;
        for (const DBColumnPtr& c : columns.value_or(std::vector<DBColumnPtr>())) {
            ColumnDef d;
            d.Name = d.Origin = c->Name;
            d.Type = c->Type;
            d.NotNull = c->NotNull;
            d.Default = c->DefaultValue;
            mBefore.Columns.push_back(d);
        }
    }
    // The definitions are stored in the order in which the loops below add the rows, so entry i
    // belongs to row i. Marked as edited, a row is taken from its definition and not from its
    // cells, which show less.
    mRowDefs = mBefore.Columns;
    mRowEdited.assign(mRowDefs.size(), true);
    EnableRedesignControls();
    if (mOriginal) {
        // The rows follow the definition, and the DBColumn for each is found by name without
        // regard to case, as SQLite compares column names.
        for (size_t i = 0; i < mRowDefs.size(); ++i) {
            const ColumnDef& d = mRowDefs[i];
            DBColumnPtr c;
            for (const DBColumnPtr& listed : columns.value_or(std::vector<DBColumnPtr>()))
                if (Text::EqualsIgnoreCase(listed->Name, d.Name))
                    c = listed;
            // The engine's list leaves out generated columns, so a DBColumn is made from the
            // definition. The row needs it for its tag: untagged, it would pass for a column added
            // in the sheet and could be removed.
            if (!c) {
                c = std::make_shared<DBColumn>();
                c->CID = int64_t(i);
                c->Name = d.Name;
                c->Type = d.Type;
                c->NotNull = d.NotNull;
            }
            mColumnList->AddRow(d.Name);
            int64_t row = mColumnList->LastIndex();
            mColumnList->SetRowTag(row, std::make_shared<DBColumnTag>(c));
            ShowRowDefinition(row);
        }
        return;
    }
    // Reached when there is no definition to show; without listed columns either, the list stays
    // empty.
    if (!columns)
        return;
    for (const DBColumnPtr& c : *columns) {
        mColumnList->AddRow(c->Name);
        int64_t row = mColumnList->LastIndex();
        mColumnList->SetRowTag(row, std::make_shared<DBColumnTag>(c));
        mColumnList->SetCell(row, TypeColumn, c->Type);
        mColumnList->SetCellCheck(row, KeyColumn, c->PrimaryKey);
        mColumnList->SetCellCheck(row, NotNullColumn, c->NotNull);
        mColumnList->SetCell(row, DefaultColumn, c->DefaultValue);
    }
}

void TableDesignerWindow::AddColumn() {
    std::string name = mColumnNameField->Text();
    if (name.empty())
        return;
    std::string type = mColumnTypeCombo->Text();
    std::string defaultValue = mDefaultValueField->Text();
    bool key = mPrimaryKeyCheck->Value();
    bool notNull = mNotNullCheck->Value();
    // SQLite refuses to add a NOT NULL column without a default, as existing rows would have no
    // value for it. In a new table the default may stay empty. The test comes before any change,
    // so what the user entered is kept.
    if (notNull && mTable && defaultValue.empty()) {
        MessageBox::Show("You must specify a default value when adding a Not Null column "
                         "to an existing table.");
        mDefaultValueField->SetFocus();
        return;
    }
    mColumnList->AddRow({name, type, "", "", defaultValue});
    int64_t row = mColumnList->LastIndex();
    // With three loaded columns the new row is row 3 and mRowDefs holds three entries, so a fourth
    // is appended at index 3. It is blank and marked as not edited, which makes the cells the
    // source of the column's definition.
    if (mRowDefs.size() == size_t(row)) {
        mRowDefs.emplace_back();
        mRowEdited.push_back(false);
    }
    mColumnList->SetCellCheck(row, KeyColumn, key);
    mColumnList->SetCellCheck(row, NotNullColumn, notNull);

    mColumnNameField->SetText("");
    mColumnTypeCombo->SetText("TEXT");
    mDefaultValueField->SetText("");
    mPrimaryKeyCheck->SetValue(false);
    mNotNullCheck->SetValue(false);
    mColumnNameField->SetFocus();
    mColumnList->SetListIndex(row);
}

std::string TableDesignerWindow::CreateTableStatement() const {
    return DesignedDefinition().CreateSQL() + ";";
}

bool TableDesignerWindow::CheckTypes(bool newRowsOnly) {
    // Stops at the first refused type and selects its row, so the user deals with one at a time.
    // With newRowsOnly, tagged rows are passed over, as their types are already in the table. An
    // empty list passes.
    for (int64_t row = 0; row < mColumnList->RowCount(); ++row) {
        if (newRowsOnly && mColumnList->HasRowTag(row))
            continue;
        std::string type = mColumnList->Cell(row, TypeColumn);
        if (TableSQL::IsTypeName(type))
            continue;
        MessageBox::Show("The type \"" + VisibleText::Of(type) + "\" of the column \"" +
                         VisibleText::Of(mColumnList->Cell(row, NameColumn)) +
                         "\" is not a type name. Use a name such as TEXT, INTEGER, "
                         "VARCHAR(20) or DECIMAL(10, 2).");
        mColumnList->SetListIndex(row);
        return false;
    }
    return true;
}

bool TableDesignerWindow::Run(const std::string& sql) {
    // False stands for two cases: no SQLite database, where nothing is run, and a statement that
    // failed, whose reason ShowFailure takes from the controller.
    if (!mDBController || !mDBController->IsASQLiteDatabase())
        return false;
    return mDBController->SQLExecuteOne(sql);
}

void TableDesignerWindow::ShowFailure() {
    // The controller's message is read at this moment, so call this right after the failure,
    // before the controller runs anything else. The fixed text serves when there is no controller
    // to ask.
    MessageBox::ShowError(mDBController ? mDBController->ErrorMessage()
                                        : std::string("There is no database to change."));
}
