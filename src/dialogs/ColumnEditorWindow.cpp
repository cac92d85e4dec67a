/*
 * Builds a form for one column definition, fills it from Column and writes it back on OK.
 * CreateControls makes the controls in tab order and ends with Fill, which needs them all to
 * exist. The OK action works on a copy of Column and assigns it just before closing, so a
 * definition is replaced as a whole. Fill and the OK action mirror each other: a setting added to
 * one needs its counterpart in the other.
 */
#include "dialogs/ColumnEditorWindow.h"

#include "platform/Text.h"

ColumnEditorWindow::ColumnEditorWindow(ColumnDef column) : Column(std::move(column)) {}

void ColumnEditorWindow::Layout() {
    SetTitle("Edit Column");
    SetBounds(100, 100, 560, 420);
    SetMinimumSize(64, 64);
    SetMaximumSize(32000, 32000);
    SetFrameButtons(true, false, false);
}

// Returns the label so that the caller can tie it to its control with SetBuddy, once that control
// has been added.
std::shared_ptr<::Label> ColumnEditorWindow::AddLabel(const char* text, int left, int top,
                                                      int width) {
    auto l = std::make_shared<::Label>();
    AddControl(l);
    l->SetBounds(left, top, width, 20);
    l->SetText(text);
    return l;
}

void ColumnEditorWindow::CreateControls() {
    int tab = 0;
    // The helpers share tab by reference, so the order of the calls below is the tab order. A
    // field spans 160 to 540, which leaves 20 free at the right of the 560 wide window.
    auto field = [&](const char* name, const char* label, int top) {
        auto l = AddLabel(label, 20, top + 1, 130);
        auto f = std::make_shared<TextField>();
        f->Name = name;
        AddControl(f);
        l->SetBuddy(f);
        f->SetBounds(160, top, 380, 22);
        f->LockRight = true;
        f->SetTabIndex(tab++);
        return f;
    };
    auto combo = [&](const char* name, const char* label, int left, int top, int width,
                     std::initializer_list<const char*> items) {
        // A label at the left edge takes the field labels' width; one
        // further right only what its text needs.
        const int labelWidth = left == 20 ? 130 : 80;
        // At left 20 the combo box starts at 20 + 130 + 10 = 160, in line with the text fields. At
        // left 300 it starts at 300 + 80 + 10 = 390, and a width of 150 ends it at 540, as the
        // fields do.
        auto l = AddLabel(label, left, top + 1, labelWidth);
        auto c = std::make_shared<ComboBox>();
        c->Name = name;
        AddControl(c);
        l->SetBuddy(c);
        c->SetBounds(left + labelWidth + 10, top, width, 22);
        for (const char* item : items)
            c->AddRow(item);
        c->SetTabIndex(tab++);
        return c;
    };
    auto check = [&](const char* name, const char* caption, int left, int top, int width) {
        auto c = std::make_shared<CheckBox>();
        c->Name = name;
        AddControl(c);
        c->SetBounds(left, top, width, 20);
        c->SetCaption(caption);
        c->SetTabIndex(tab++);
        return c;
    };
    mName = field("NameField", "Name:", 14);
    // The rows are only suggestions: Fill writes the column's own type as text, and OK reads the
    // text back, not a row number.
    mType = combo("TypeCombo", "Type:", 20, 44, 200,
                  {"TEXT", "INTEGER", "REAL", "NUMERIC", "BLOB", "ANY", "FLOAT"});
    mPrimaryKey = check("PrimaryKeyCheck", "Primary Key", 160, 74, 110);
    mAutoIncrement = check("AutoIncrementCheck", "Autoincrement", 280, 74, 130);
    mNotNull = check("NotNullCheck", "Not Null", 160, 98, 110);
    mUnique = check("UniqueCheck", "Unique", 280, 98, 110);
    mDefault = field("DefaultField", "Default (SQL):", 126);
    mCheck = field("CheckField", "Check:", 156);
    // The empty first row lets the user go back to no collation; the two action lists below start
    // with one for the same reason.
    mCollate = combo("CollateCombo", "Collate:", 20, 186, 200, {"", "BINARY", "NOCASE", "RTRIM"});
    mGenerated = field("GeneratedField", "Generated as:", 216);
    mStored = check("StoredCheck", "Stored", 160, 242, 110);
    mRefTable = field("ReferencesTableField", "References table:", 268);
    mRefColumn = field("ReferencesColumnField", "Referenced column:", 298);
    // The two actions share a line; the closing buttons come under it, at
    // the bottom right.
    mOnDelete = combo("OnDeleteCombo", "On delete:", 20, 328, 130,
                      {"", "NO ACTION", "RESTRICT", "SET NULL", "SET DEFAULT", "CASCADE"});
    mOnUpdate = combo("OnUpdateCombo", "On update:", 300, 328, 150,
                      {"", "NO ACTION", "RESTRICT", "SET NULL", "SET DEFAULT", "CASCADE"});
    AddOKCancelControl(348, 366, tab++);
    Fill();
}

void ColumnEditorWindow::Fill() {
    const ColumnDef& c = Column;
    mName->SetText(c.Name);
    mType->SetText(c.Type);
    mPrimaryKey->SetValue(c.PrimaryKey);
    mAutoIncrement->SetValue(c.AutoIncrement);
    mNotNull->SetValue(c.NotNull);
    mUnique->SetValue(c.Unique);
    mDefault->SetText(c.Default);
    // Several constraints are shown as one expression. Each is put in parentheses so that an OR
    // inside it keeps its meaning: "a > 0" and "b = 1 OR b = 2" become "(a > 0) AND (b = 1 OR b =
    // 2)". A single one is shown bare.
    std::string checks;
    for (const CheckDef& ch : c.Checks)
        checks += (checks.empty() ? "" : " AND ") +
                  (c.Checks.size() > 1 ? "(" + ch.Expression + ")" : ch.Expression);
    mCheck->SetText(checks);
    mCollate->SetText(c.Collate);
    mGenerated->SetText(c.Generated);
    mStored->SetValue(c.GeneratedStored);
    mRefTable->SetText(c.References ? c.References->ParentTable : std::string());
    // A REFERENCES clause on a single column names at most one parent column, so one field is
    // enough; it stays empty when the key names none.
    mRefColumn->SetText(c.References && !c.References->ParentColumns.empty()
                            ? c.References->ParentColumns[0]
                            : std::string());
    mOnDelete->SetText(c.References ? c.References->OnDelete : std::string());
    mOnUpdate->SetText(c.References ? c.References->OnUpdate : std::string());
}

void ColumnEditorWindow::OKCancelControl1_Open(OKCancelControl& sender) {
    sender.SetActionButtonEnabled(true);
    sender.SetActionButtonText("OK");
}

void ColumnEditorWindow::OKCancelControl1_OKAction(OKCancelControl&) {
    // Starting from a copy keeps whatever the definition holds that has no control here.
    ColumnDef c = Column;
    // The name is taken as typed, blanks included, unlike the other texts, which are trimmed.
    c.Name = mName->Text();
    c.Type = Text::Trim(mType->Text());
    c.PrimaryKey = mPrimaryKey->Value();
    // AUTOINCREMENT is valid in SQLite only on a primary key, so a tick left behind after Primary
    // Key was cleared is dropped.
    c.AutoIncrement = c.PrimaryKey && mAutoIncrement->Value();
    c.NotNull = mNotNull->Value();
    c.Unique = mUnique->Value();
    c.Default = Text::Trim(mDefault->Text());
    // One CHECK text: the constraints it was read from become one when it
    // was edited, and stay as they were otherwise.
    std::string check = Text::Trim(mCheck->Text());
    // Column still holds the definition as given, so this is the text Fill showed. The joining
    // must stay the same in both places, or constraints nobody edited would be merged into one.
    std::string before;
    for (const CheckDef& ch : Column.Checks)
        before += (before.empty() ? "" : " AND ") +
                  (Column.Checks.size() > 1 ? "(" + ch.Expression + ")" : ch.Expression);
    // An emptied field removes the constraints altogether.
    if (check != before)
        c.Checks = check.empty() ? std::vector<CheckDef>{} : std::vector<CheckDef>{{"", check}};
    c.Collate = Text::Trim(mCollate->Text());
    c.Generated = Text::Trim(mGenerated->Text());
    // Stored means something only for a generated column, so without an expression the tick is
    // ignored.
    c.GeneratedStored = !c.Generated.empty() && mStored->Value();
    std::string parent = Text::Trim(mRefTable->Text());
    // The parent table decides whether there is a foreign key: with it empty, the referenced
    // column and both actions are discarded.
    if (parent.empty()) {
        c.References.reset();
    } else {
        // An existing key is changed rather than built anew, so its other settings carry over.
        ForeignKeyDef fk = c.References.value_or(ForeignKeyDef{});
        fk.ParentTable = parent;
        std::string column = Text::Trim(mRefColumn->Text());
        fk.ParentColumns =
            column.empty() ? std::vector<std::string>{} : std::vector<std::string>{column};
        // The text can be typed as well as picked, so "set null" is stored as "SET NULL", the
        // spelling of the list.
        fk.OnDelete = Text::Uppercase(Text::Trim(mOnDelete->Text()));
        fk.OnUpdate = Text::Uppercase(Text::Trim(mOnUpdate->Text()));
        c.References = fk;
    }
    Column = c;
    CloseDialog();
}
