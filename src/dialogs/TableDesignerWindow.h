#pragma once
// TableDesignerWindow: the sheet in which the user designs a new table
// (create mode) or renames an existing one and adds columns to it (alter
// mode, entered by setting Table). Columns are composed one at a time in
// the "Add Column" group and appended to ColumnList; columns added in the
// dialog carry no row tag and can be removed again, loaded ones carry their
// DBColumn and cannot.
//
// The window edits a TableDefinition (DesignedDefinition): the rows of the
// list with their definitions, the table's name and options. The action
// button writes and runs it on one path: a new table is made by the
// definition's CREATE TABLE statement, an existing one is changed through
// the controller's ChangeTable (TableRebuild: ALTER TABLE where that
// suffices, else the rebuild as one unit), and SQL... shows the statements
// of that same writer and plan. A design made in the "Add Column" group
// alone is written in the designer's own bracketed text (TableDefinition's
// Bracketed writing: names with BracketIdentifier, defaults as quoted
// literals), so the stored SQL is the statement the user composed; types
// are checked first (TableSQL::IsTypeName), and the engine's refusal is
// shown with its own message. A failure is shown in a message box and the
// dialog stays open with the design as it was, so nothing the user composed
// is lost; the dialog closes once everything has run. A change is one unit:
// after a failure nothing of it is left, and a second press starts again.
//
// Beyond that, the designer edits everything a CREATE TABLE holds: Edit
// Column... opens a column's whole definition (ColumnEditorWindow), Drop
// Column drops a column of the table, Move Up and Move Down reorder, and
// the WITHOUT ROWID and STRICT options change the table. In alter mode the
// table's definition is read (TableDefinition) when it opens and the list
// shows its columns, generated ones too (their expression in the Default
// cell, as "AS (price * qty) STORED"); once any of these was used, the
// design is written with double-quoted names (TableDefinition's Quoted
// writing), and a refusal shows TableRebuild's message.
//
// Layout: the commands on the columns sit in a line under the list; the
// Add Column group, then Drop Table and the closing buttons (last in the
// tab order, at the bottom right) follow. A window narrower than its
// design (one fitted to a small screen at a large scale) keeps every
// control whole: the group's Default field gives up width first.
//
// Results read by the caller after closing: Cancelled, DropTable, TableName.
#include "db/DBObject.h"
#include "db/DatabaseController.h"
#include "db/TableDefinition.h"
#include "dialogs/SchemaDialog.h"
#include "platform/gui/BevelButton.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/CheckBoxListbox.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/TextField.h"
#include "widgets/ActionBar.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// A column of the existing table, as a row tag of the column list.
class DBColumnTag : public Object {
public:
    explicit DBColumnTag(DBColumnPtr column) : Value(std::move(column)) {}
    const char* ClassName() const override { return "DBColumnTag"; }
    const DBColumnPtr Value;
};

class TableDesignerWindow : public SchemaDialog {
public:
    // Builds the window and stores the controller (create mode).
    explicit TableDesignerWindow(DatabaseControllerPtr controller = nullptr);
    const char* ClassName() const override { return "TableDesignerWindow"; }

    void Layout() override;
    void CreateControls() override;

    // Alter mode for that table.
    void SetTable(const DBObjectPtr& table);

    bool DropTable = false;
    // Always the text of TableNameField.
    std::string TableName;

    // The list's columns.
    enum Column { NameColumn = 0, TypeColumn, KeyColumn, NotNullColumn, DefaultColumn };

    std::shared_ptr<TextField> TableNameField() const { return mTableNameField; }
    std::shared_ptr<CheckBoxListbox> ColumnList() const { return mColumnList; }
    std::shared_ptr<ActionBar> TableActionBar() const { return mTableActionBar; }
    std::shared_ptr<GroupBox> GroupBox1() const { return mGroupBox1; }
    std::shared_ptr<TextField> ColumnNameField() const { return mColumnNameField; }
    std::shared_ptr<ComboBox> ColumnTypeCombo() const { return mColumnTypeCombo; }
    std::shared_ptr<CheckBox> PrimaryKeyCheck() const { return mPrimaryKeyCheck; }
    std::shared_ptr<CheckBox> NotNullCheck() const { return mNotNullCheck; }
    std::shared_ptr<TextField> DefaultValueField() const { return mDefaultValueField; }
    std::shared_ptr<BevelButton> AddColumnButton() const { return mAddColumnButton; }
    std::shared_ptr<PushButton> DropButton() const { return mDropButton; }
    std::shared_ptr<PushButton> EditColumnButton() const { return mEditColumnButton; }
    std::shared_ptr<PushButton> DropColumnButton() const { return mDropColumnButton; }
    std::shared_ptr<PushButton> MoveUpButton() const { return mMoveUpButton; }
    std::shared_ptr<PushButton> MoveDownButton() const { return mMoveDownButton; }
    std::shared_ptr<CheckBox> WithoutRowidCheck() const { return mWithoutRowidCheck; }
    std::shared_ptr<CheckBox> StrictCheck() const { return mStrictCheck; }
    std::shared_ptr<PushButton> SQLButton() const { return mSQLButton; }

    virtual void EditColumnButton_Action(PushButton& sender);
    virtual void DropColumnButton_Action(PushButton& sender);
    virtual void MoveButton_Action(PushButton& sender, int by);
    virtual void SQLButton_Action(PushButton& sender);
    // The statements the action button would run now, one a line; or why
    // it would refuse.
    std::string StatementsText();
    // The definition the design stands for (names and cells as they are).
    TableDefinition DesignedDefinition() const;
    // True once Edit Column, Drop Column, a move or a table option changed
    // the design: it is then written in the Quoted way.
    bool Redesigned() const { return mRedesigned; }

    virtual void TableNameField_TextChange(TextField& sender);
    virtual void ColumnList_Open(CheckBoxListbox& sender);
    virtual void ColumnList_Change(CheckBoxListbox& sender);
    void OKCancelControl1_Open(OKCancelControl& sender) override;
    void OKCancelControl1_OKAction(OKCancelControl& sender) override;
    virtual void TableActionBar_RemoveButtonPressed(ActionBar& sender);
    virtual void DropButton_Action(PushButton& sender);
    virtual void AddColumnButton_Action(BevelButton& sender);
    // Return in the column-name field or the type box adds the column.
    virtual bool ColumnNameField_KeyDown(const std::string& key);
    virtual void PrimaryKeyCheck_Action(CheckBox& sender);

    void AddColumn();

    // The CREATE TABLE statement of the design as it stands, with its ";".
    std::string CreateTableStatement() const;

private:
    // The first row to be sent whose type is refused, shown; false then.
    bool CheckTypes(bool newRowsOnly);
    bool Run(const std::string& sql);
    void ShowFailure();
    void AddControlTo(Control& container, const ControlPtr& c, const char* name, int left, int top,
                      int width, int height, int tabIndex);

    // The new controls and what they do (TableDesignerRedesign.cpp).
    void CreateRedesignControls();
    void EnableRedesignControls();
    // Run the design; false (after showing why) when the dialog must stay
    // open.
    bool ChangeDesignedTable();
    bool CreateDesignedTable();
    // A change of the schema ends the change history: when that would take
    // changes from Undo and the change does something (changes()), the
    // question is asked; false when it is cancelled.
    bool HistoryEndingAccepted(const std::string& question, const std::string& action,
                               const std::function<bool()>& changes);
    ColumnDef RowDefinition(int64_t row) const;
    void ShowRowDefinition(int64_t row);
    void SwapRows(int64_t a, int64_t b);

    DatabaseControllerPtr mDBController;
    // Per row of ColumnList, in its order: the column's definition (read
    // from the table for a loaded row) and whether the column editor has
    // set it (a row that was not edited takes its name, type, flags and
    // default from its cells, as the Part's statements do).
    std::vector<ColumnDef> mRowDefs;
    std::vector<bool> mRowEdited;
    // In alter mode: the table's definition as read when the designer
    // opened; none when it could not be read (then only rename and added
    // columns are offered).
    std::optional<TableDefinition> mOriginal;
    // In alter mode: the table as the change starts from, mOriginal when it
    // was read, else its columns as the engine lists them (enough for a
    // rename and added columns).
    TableDefinition mBefore;
    bool mRedesigned = false;
    std::shared_ptr<PushButton> mEditColumnButton, mDropColumnButton, mMoveUpButton,
        mMoveDownButton, mSQLButton;
    std::shared_ptr<CheckBox> mWithoutRowidCheck, mStrictCheck;
    DBObjectPtr mTable;
    // In alter mode: the table's name in the database now (after a rename
    // that succeeded, the new one).
    std::string mCurrentName;

    std::shared_ptr<::Label> mLabel1;
    std::shared_ptr<TextField> mTableNameField;
    std::shared_ptr<CheckBoxListbox> mColumnList;
    std::shared_ptr<ActionBar> mTableActionBar;
    std::shared_ptr<GroupBox> mGroupBox1;
    std::shared_ptr<TextField> mColumnNameField;
    std::shared_ptr<ComboBox> mColumnTypeCombo;
    std::shared_ptr<CheckBox> mPrimaryKeyCheck;
    std::shared_ptr<CheckBox> mNotNullCheck;
    std::shared_ptr<TextField> mDefaultValueField;
    std::shared_ptr<BevelButton> mAddColumnButton;
    std::shared_ptr<PushButton> mDropButton;
};
