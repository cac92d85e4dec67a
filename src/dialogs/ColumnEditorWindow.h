#pragma once
// ColumnEditorWindow: the sheet in which the table designer edits one
// column's whole definition: name, type, primary key (with AUTOINCREMENT),
// NOT NULL, UNIQUE, DEFAULT, CHECK, COLLATE, a generated column's
// expression (stored or virtual) and a foreign key with its ON DELETE and
// ON UPDATE actions. It edits a copy: Column holds the result once the
// user pressed OK; the designer checks the whole table before anything runs.
//
// DEFAULT, CHECK and the generated expression are SQL text ('abc', 0,
// CURRENT_TIMESTAMP, price > 0), written into the statement between
// parentheses where they need them.
#include "db/TableDefinition.h"
#include "dialogs/SchemaDialog.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/TextField.h"

#include <memory>
#include <string>

class ColumnEditorWindow : public SchemaDialog {
public:
    explicit ColumnEditorWindow(ColumnDef column = {});
    const char* ClassName() const override { return "ColumnEditorWindow"; }

    void Layout() override;
    void CreateControls() override;
    void OKCancelControl1_Open(OKCancelControl& sender) override;
    void OKCancelControl1_OKAction(OKCancelControl& sender) override;

    // The column as edited; the one given until OK was pressed.
    ColumnDef Column;

    std::shared_ptr<TextField> NameField() const { return mName; }
    std::shared_ptr<ComboBox> TypeCombo() const { return mType; }
    std::shared_ptr<CheckBox> PrimaryKeyCheck() const { return mPrimaryKey; }
    std::shared_ptr<CheckBox> AutoIncrementCheck() const { return mAutoIncrement; }
    std::shared_ptr<CheckBox> NotNullCheck() const { return mNotNull; }
    std::shared_ptr<CheckBox> UniqueCheck() const { return mUnique; }
    std::shared_ptr<TextField> DefaultField() const { return mDefault; }
    std::shared_ptr<TextField> CheckField() const { return mCheck; }
    std::shared_ptr<ComboBox> CollateCombo() const { return mCollate; }
    std::shared_ptr<TextField> GeneratedField() const { return mGenerated; }
    std::shared_ptr<CheckBox> StoredCheck() const { return mStored; }
    std::shared_ptr<TextField> ReferencesTableField() const { return mRefTable; }
    std::shared_ptr<TextField> ReferencesColumnField() const { return mRefColumn; }
    std::shared_ptr<ComboBox> OnDeleteCombo() const { return mOnDelete; }
    std::shared_ptr<ComboBox> OnUpdateCombo() const { return mOnUpdate; }

private:
    void Fill();
    std::shared_ptr<::Label> AddLabel(const char* text, int left, int top, int width);

    std::shared_ptr<TextField> mName, mDefault, mCheck, mGenerated, mRefTable, mRefColumn;
    std::shared_ptr<ComboBox> mType, mCollate, mOnDelete, mOnUpdate;
    std::shared_ptr<CheckBox> mPrimaryKey, mAutoIncrement, mNotNull, mUnique, mStored;
};
