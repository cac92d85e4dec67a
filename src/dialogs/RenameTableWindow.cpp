#include "dialogs/RenameTableWindow.h"

#include "platform/Text.h"

void RenameTableWindow::Layout() {
    SetTitle("Untitled");
    SetBounds(100, 100, 525, 101);
    SetMinimumSize(64, 64);
    SetMaximumSize(32000, 32000);
    SetFrameButtons(true, true, false);
}

void RenameTableWindow::CreateControls() {
    AddOKCancelControl(313, 47, 0);
    mStaticText1 = std::make_shared<Label>();
    mStaticText1->Name = "StaticText1";
    AddControl(mStaticText1);
    mStaticText1->SetBounds(20, 14, 185, 20);
    mStaticText1->SetText("Enter the new table name:");
    mStaticText1->SetTabIndex(1);
    mNameField = std::make_shared<TextField>();
    mNameField->Name = "NameField";
    AddControl(mNameField);
    mNameField->SetBounds(217, 13, 288, 22);
    mNameField->LockRight = true;
    mNameField->SetTabIndex(2);
    mStaticText1->SetBuddy(mNameField);
}

void RenameTableWindow::SetTableName(const std::string& name) {
    mNameField->SetText(name);
    mNameField->SetSelStart(0);
    mNameField->SetSelLength(int(Text::Length(name)));
    // What the user types is the new name: the field has the keyboard, not
    // the first button of the tab order (where typing went nowhere and
    // Return renamed the table to its own name).
    mNameField->SetFocus();
    mTableName = name;
}

void RenameTableWindow::OKCancelControl1_OKAction(OKCancelControl&) {
    mTableName = mNameField->Text();
    CloseDialog();
}

void RenameTableWindow::OKCancelControl1_Open(OKCancelControl& sender) {
    sender.SetActionButtonText("Rename");
}
