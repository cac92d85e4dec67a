/*
 * Shows the stored SQL snippets as a list beside a name field and a code editor, and hands the
 * chosen text to the InsertSQL callback. Reload copies the stored snippets into mSnippets, whose
 * order matches the list rows, and ShowSelected fills the fields from that copy. mShownID ties the
 * fields to one snippet, so edits must be saved before it changes. A rename is stored at each
 * change, while text waits for a timer or for SaveEdits, which runs before the selection, the list
 * or the window's state changes. mFilling marks the code's own updates, so that they are not taken
 * for the user's.
 */
#include "mainwindow/SnippetsWindow.h"

#include "editor/control/CodeEditField.h"
#include "pages/SqlEditorSetUp.h"
#include "platform/Timer.h"
#include "platform/VisibleText.h"
#include "platform/gui/Label.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/TextField.h"
#include "settingsdb/SqlSnippets.h"

namespace {

constexpr int kWidth = 680;
constexpr int kHeight = 420;
constexpr int kMargin = 12;
constexpr int kListWidth = 200;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kFieldHeight = 22;
// Thickness of both scroll bars. It is taken off the editor's width and height, so that the bars
// fit beside and below it.
constexpr int kBar = 16;
// The pause after typing before the text is kept.
constexpr int kSavePauseMs = 500;

const char* const kNewName = "New Snippet";

} // namespace

// The timer's action holds a bare this, so the timer is stopped before the window goes.
SnippetsWindow::~SnippetsWindow() {
    if (mSaveTimer)
        mSaveTimer->SetMode(Timer::kModeOff);
}

void SnippetsWindow::Layout() {
    SetTitle("SQL Snippets");
    SetBounds(140, 140, kWidth, kHeight);
    // At the least width of 420, Insert has moved to left 328 and still clears Delete, which ends
    // at 180.
    SetMinimumSize(420, 240);
    SetMaximumSize(32000, 32000);
    SetMenuBarVisible(false);
}

void SnippetsWindow::CreateControls() {
    auto place = [this](const ControlPtr& c, const char* name, int left, int top, int width,
                        int height, int tabIndex) {
        c->Name = name;
        AddControl(c);
        c->SetBounds(left, top, width, height);
        c->SetTabIndex(tabIndex);
    };
    // Positions are worked out for the starting size, and the locks adapt them later. Here the
    // buttons start at 420 - 12 - 24 = 384, and the list, 360 high from 12, ends one margin above
    // them at 372.
    const int buttonsTop = kHeight - kMargin - kButtonHeight;

    mList = std::make_shared<Listbox>();
    place(mList, "SnippetList", kMargin, kMargin, kListWidth, buttonsTop - 2 * kMargin, 0);
    mList->LockBottom = true;
    mList->SetColumnCount(1);
    mList->SetHasHeading(true);
    mList->SetHeading(0, "Name");
    mList->Change = [this] { ShowSelected(); };
    mList->DoubleClick = [this] { InsertSelected(); };
    mList->CellKeyDown = [this](int64_t, int, const std::string& key) {
        return (key == "\r" || key == "\x03") && InsertSelected();
    };

    const int right = kMargin + kListWidth + kMargin;
    const int fieldsWidth = kWidth - right - kMargin;
    mNameLabel = std::make_shared<Label>();
    place(mNameLabel, "NameLabel", right, kMargin + 2, 50, 20, 1);
    mNameLabel->SetText("Name:");
    mName = std::make_shared<TextField>();
    place(mName, "SnippetNameField", right + 56, kMargin, fieldsWidth - 56, kFieldHeight, 2);
    mName->LockRight = true;
    mNameLabel->SetBuddy(mName);
    mName->TextChanged = [this] { NameChanged(); };

    const int textTop = kMargin * 2 + kFieldHeight;
    // 384 - 12 - 46 - 16 = 310, so the editor ends at 356 and the horizontal bar below it at 372,
    // level with the list.
    const int textHeight = buttonsTop - kMargin - textTop - kBar;
    mText = std::make_shared<CodeEditField>();
    place(mText, "SnippetTextField", right, textTop, fieldsWidth - kBar, textHeight, 3);
    mText->LockRight = mText->LockBottom = true;
    SqlEditorSetUp::Apply(*mText, SqlEditorSetUp::ViewEditor());
    mText->TextChanged = [this] { TextChanged(); };
    mVertical = std::make_shared<ScrollBar>(true);
    place(mVertical, "SnippetVerticalScroller", right + fieldsWidth - kBar, textTop, kBar,
          textHeight, 4);
    // Locked to the right edge only, the bar moves with the window's side instead of growing
    // wider. The horizontal bar does the same with the bottom edge.
    mVertical->LockLeft = false;
    mVertical->LockRight = mVertical->LockBottom = true;
    mHorizontal = std::make_shared<ScrollBar>(false);
    place(mHorizontal, "SnippetHorizontalScroller", right, textTop + textHeight, fieldsWidth - kBar,
          kBar, 5);
    mHorizontal->LockTop = false;
    mHorizontal->LockRight = mHorizontal->LockBottom = true;
    for (ScrollBar* bar : {mVertical.get(), mHorizontal.get()}) {
        bar->SetMinimum(0);
        bar->SetMaximum(0);
        bar->SetValue(0);
        bar->SetLineStep(1);
        bar->SetPageStep(20);
    }
    mText->Open = [this] { mText->SetScrollbars(mHorizontal, mVertical); };
    mVertical->ValueChanged = [this] { mText->SetScrollPosition(mVertical->Value()); };
    mHorizontal->ValueChanged = [this] { mText->SetScrollPositionX(mHorizontal->Value()); };

    auto button = [&](std::shared_ptr<PushButton>& b, const char* name, const char* caption,
                      int left, int tabIndex) {
        b = std::make_shared<PushButton>();
        place(b, name, left, buttonsTop, kButtonWidth, kButtonHeight, tabIndex);
        b->SetCaption(caption);
        b->LockTop = false;
        b->LockBottom = true;
    };
    button(mAdd, "AddButton", "Add", kMargin, 6);
    mAdd->Action = [this] { AddSnippet(); };
    button(mDelete, "DeleteButton", "Delete", kMargin + kButtonWidth + 8, 7);
    mDelete->Action = [this] { DeleteSelected(); };
    button(mInsert, "InsertButton", "Insert", kWidth - kMargin - kButtonWidth, 8);
    mInsert->LockLeft = false;
    mInsert->LockRight = true;
    mInsert->SetDefault(true);
    mInsert->Action = [this] { InsertSelected(); };

    mSaveTimer = std::make_shared<Timer>();
    mSaveTimer->SetPeriod(kSavePauseMs);
    mSaveTimer->SetMode(Timer::kModeOff);
    mSaveTimer->Action = [this] { SaveEdits(); };

    // Comes last, because filling the list leads to ShowSelected, which sets and enables the
    // controls made above.
    Reload();
}

// Returns 0 when no row is selected or the row has no entry in mSnippets. Callers take an id of 0
// or less as no snippet.
int64_t SnippetsWindow::SelectedID() const {
    const int64_t row = mList ? mList->ListIndex() : -1;
    return row >= 0 && row < int64_t(mSnippets.size()) ? mSnippets[size_t(row)].id : 0;
}

void SnippetsWindow::Reload() {
    // Pending text has to be stored before the list is read again, or the old text would come back
    // and replace it in the editor.
    SaveEdits();
    const int64_t keep = mShownID;
    mSnippets.clear();
    for (SqlSnippets::Snippet& s : SqlSnippets::List())
        mSnippets.push_back({s.ID, std::move(s.Name), std::move(s.Text)});
    // Emptying and refilling the rows may report selection changes while the list is half built;
    // ShowSelected ignores them until the flag is cleared.
    mFilling = true;
    mList->DeleteAllRows();
    int64_t select = mSnippets.empty() ? -1 : 0;
    for (size_t i = 0; i < mSnippets.size(); ++i) {
        mList->AddRow({VisibleText::Of(mSnippets[i].name)});
        if (mSnippets[i].id == keep)
            select = int64_t(i);
    }
    mFilling = false;
    // The fields are filled anew when the snippet they show has gone or was
    // changed elsewhere; else they keep their caret and undo.
    const bool same = select >= 0 && mSnippets[size_t(select)].id == keep &&
                      mSnippets[size_t(select)].name == mName->Text() &&
                      mSnippets[size_t(select)].text == mText->Text();
    // No snippet has the id -1, so ShowSelected cannot return early as if the right one were
    // shown, and SaveEdits writes nothing under it.
    if (!same)
        mShownID = -1;
    mList->SetListIndex(select);
    // Still -1 means that setting the index did not lead to ShowSelected, for instance because the
    // index stayed the same. With an empty list this call clears and disables the fields.
    if (mShownID == -1)
        ShowSelected();
}

void SnippetsWindow::ShowSelected() {
    if (mFilling)
        return;
    // Must run while mShownID and the editor still belong to the snippet being left; later the old
    // text would be stored under the new id.
    SaveEdits();
    const int64_t row = mList->ListIndex();
    const bool any = row >= 0 && row < int64_t(mSnippets.size());
    const int64_t id = any ? mSnippets[size_t(row)].id : 0;
    if (id == mShownID)
        return;
    mShownID = id;
    // Setting the texts can call NameChanged and TextChanged, which would otherwise write the
    // snippet back as if the user had edited it.
    mFilling = true;
    mName->SetText(any ? mSnippets[size_t(row)].name : std::string());
    mText->SetText(any ? mSnippets[size_t(row)].text : std::string());
    // Undo goes back no further than the snippet as it was shown.
    mText->ResetUndo();
    mFilling = false;
    mTextEdited = false;
    mName->SetEnabled(any);
    mText->SetEnabled(any);
    mDelete->SetEnabled(any);
    mInsert->SetEnabled(any);
}

void SnippetsWindow::NameChanged() {
    if (mFilling || mShownID <= 0)
        return;
    const std::string name = mName->Text();
    // When the rename fails, the list keeps the former name. The field then differs from it, and
    // the next Reload fills the field again.
    if (!SqlSnippets::Rename(mShownID, name))
        return;
    for (size_t i = 0; i < mSnippets.size(); ++i)
        if (mSnippets[i].id == mShownID) {
            mSnippets[i].name = name;
            mList->SetCell(int64_t(i), 0, VisibleText::Of(name));
        }
}

void SnippetsWindow::TextChanged() {
    if (mFilling || mShownID <= 0)
        return;
    mTextEdited = true;
    // Kept a pause after the last key, so typing never waits for a write.
    mSaveTimer->SetMode(Timer::kModeOff);
    // Switching off and on restarts the wait: keys at 0, 300 and 600 ms give one write at about
    // 1100 ms.
    mSaveTimer->SetMode(Timer::kModeSingle);
}

void SnippetsWindow::SaveEdits() {
    if (mSaveTimer)
        mSaveTimer->SetMode(Timer::kModeOff);
    if (!mTextEdited || mShownID <= 0)
        return;
    // Cleared before the write, so a nested call, such as one from the window losing its front
    // place to the error message, does not write again.
    mTextEdited = false;
    const std::string text = mText->Text();
    if (!SqlSnippets::SetText(mShownID, text)) {
        MessageBox::ShowError("The snippet could not be saved in the settings database.");
        return;
    }
    // ShowSelected fills the editor from this copy, not from the database, so without the update a
    // return to this row would show the old text.
    for (Shown& s : mSnippets)
        if (s.id == mShownID)
            s.text = text;
}

void SnippetsWindow::AddSnippet() {
    SaveEdits();
    const int64_t id = SqlSnippets::Add(kNewName, "");
    if (id <= 0) {
        MessageBox::ShowError("The snippet could not be saved in the settings database.");
        return;
    }
    // Reload selects the row whose id is mShownID, so the new snippet is chosen wherever the list
    // places it.
    mShownID = id;
    Reload();
    mName->SetFocus();
    // The whole name is selected, so that typing replaces the placeholder.
    mName->SetSelStart(0);
    mName->SetSelLength(int(mName->Text().size()));
}

// Returns false only when no snippet is selected; a cancelled question also gives true. Of three
// rows, deleting row 1 moves to the former row 2, deleting row 2 moves back to row 1, and deleting
// a sole row leaves the id 0.
bool SnippetsWindow::DeleteSelected() {
    const int64_t row = mList->ListIndex();
    const int64_t id = SelectedID();
    if (id <= 0)
        return false;
    SaveEdits();
    if (MessageBox::AskAction("Delete the snippet \"" +
                                  VisibleText::Of(mSnippets[size_t(row)].name) + "\"?",
                              "Delete") != MessageBox::Button::OK)
        return true;
    if (!SqlSnippets::Delete(id))
        MessageBox::ShowError("The snippet could not be deleted from the settings database.");
    // The next one takes its place in the list.
    mShownID = row + 1 < int64_t(mSnippets.size()) ? mSnippets[size_t(row + 1)].id
               : row > 0                           ? mSnippets[size_t(row - 1)].id
                                                   : 0;
    Reload();
    return true;
}

// The result tells the list's key handler whether there was a snippet to insert.
bool SnippetsWindow::InsertSelected() {
    if (SelectedID() <= 0)
        return false;
    SaveEdits();
    // The text as the field holds it, kept or not.
    const std::string text = mText->Text();
    if (InsertSQL)
        InsertSQL(text);
    return true;
}

void SnippetsWindow::Event_Activate() {
    // Another window may have changed the snippets meanwhile.
    if (mList)
        Reload();
    Window::Event_Activate();
}

void SnippetsWindow::Event_Deactivate() {
    // Stores the text without waiting for the timer, so that a window coming to the front can read
    // it.
    SaveEdits();
    Window::Event_Deactivate();
}

void SnippetsWindow::Event_Close() {
    SaveEdits();
    Window::Event_Close();
}
