#pragma once
// RenameTableWindow: asks for a table's new name. The caller sets TableName
// to the current name (the field shows it, all selected, and has the
// keyboard focus), shows the dialog
// and then reads Cancelled and, when that is False, TableName: the text as
// typed. The dialog itself checks nothing and runs nothing.
#include "dialogs/SchemaDialog.h"
#include "platform/gui/Label.h"
#include "platform/gui/TextField.h"

#include <memory>
#include <string>

class RenameTableWindow : public SchemaDialog {
public:
    RenameTableWindow() = default;
    const char* ClassName() const override { return "RenameTableWindow"; }

    void Layout() override;
    void CreateControls() override;

    std::shared_ptr<Label> StaticText1() const { return mStaticText1; }
    std::shared_ptr<TextField> NameField() const { return mNameField; }

    std::string TableName() const { return mTableName; }
    void SetTableName(const std::string& name);

    void OKCancelControl1_OKAction(OKCancelControl& sender) override;
    void OKCancelControl1_Open(OKCancelControl& sender) override;

private:
    std::string mTableName;
    std::shared_ptr<Label> mStaticText1;
    std::shared_ptr<TextField> mNameField;
};
