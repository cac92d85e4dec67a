#include "dialogs/ViewEditorWindow.h"
#include "platform/gui/MessageBox.h"

#include "db/GlobalHelpers.h"
#include "pages/SqlEditorSetUp.h"
#include "platform/Text.h"
#include "prefs/PreferencesModule.h"
#include "sql/SqlTokens.h"

using GlobalHelpers::BracketIdentifier;

std::string ViewEditorWindow::ViewQuery(const std::string& sql) {
    // The text after the first AS outside parentheses after VIEW (a column
    // list's parentheses come between); a string, name or comment that does
    // not end ends the search.
    const SqlTokens::Result lexed = SqlTokens::Tokenize(sql);
    bool afterView = false;
    int depth = 0;
    for (const SqlTokens::Token& t : lexed.tokens) {
        if (!afterView) {
            afterView = SqlTokens::IsKeyword(t, "VIEW");
        } else if (t.kind == SqlTokens::Kind::Punctuation && t.text == "(") {
            ++depth;
        } else if (t.kind == SqlTokens::Kind::Punctuation && t.text == ")") {
            --depth;
        } else if (depth == 0 && SqlTokens::IsKeyword(t, "AS")) {
            size_t start = t.end;
            while (start < sql.size() && SqlTokens::IsBlank(sql[start]))
                ++start;
            return sql.substr(start);
        }
    }
    return sql;
}

ViewEditorWindow::ViewEditorWindow(DatabaseControllerPtr controller, std::string sql)
    : mDBController(std::move(controller)), mStartSQL(std::move(sql)) {}

// A window dropped without closing still closes its editor, which takes it
// off the message bus and stops its timers.
ViewEditorWindow::~ViewEditorWindow() {
    if (mViewSQLField && !mViewSQLField->IsClosing())
        mViewSQLField->Event_Close();
}

void ViewEditorWindow::Event_Close() {
    if (mViewSQLField && !mViewSQLField->IsClosing())
        mViewSQLField->Event_Close();
    SchemaDialog::Event_Close();
}

void ViewEditorWindow::Constructor() {
    SchemaDialog::Constructor();
    mViewSQLField->SetText(mStartSQL);
}

void ViewEditorWindow::Layout() {
    SetTitle("Untitled");
    SetBounds(100, 100, 736, 526);
    SetMinimumSize(64, 64);
    SetMaximumSize(32000, 32000);
    SetFrameButtons(true, true, false);
}

void ViewEditorWindow::CreateControls() {
    auto place = [this](const ControlPtr& c, const char* name, int left, int top, int width,
                        int height, int tabIndex) {
        c->Name = name;
        AddControl(c);
        c->SetBounds(left, top, width, height);
        c->SetTabIndex(tabIndex);
    };
    mLabel1 = std::make_shared<::Label>();
    place(mLabel1, "Label1", 20, 14, 100, 20, 0);
    mLabel1->SetText("View Name:");

    mViewNameField = std::make_shared<TextField>();
    place(mViewNameField, "ViewNameField", 111, 12, 605, 22, 1);
    mViewNameField->LockRight = true;
    mLabel1->SetBuddy(mViewNameField);

    mViewSQLField = std::make_shared<CodeEditField>();
    place(mViewSQLField, "ViewSQLField", 20, 55, 680, 386, 2);
    mViewSQLField->LockRight = mViewSQLField->LockBottom = true;
    // Without syntax colouring or completion.
    SqlEditorSetUp::Apply(*mViewSQLField, SqlEditorSetUp::ViewEditor());

    AddOKCancelControl(524, 472, 3);

    // The error area fills the room left of the buttons and goes with them.
    mErrorArea = std::make_shared<TextArea>();
    place(mErrorArea, "ErrorArea", 20, 472, 492, 48, 4);
    mErrorArea->SetReadOnly(true);
    mErrorArea->SetAccessibleName("Error");
    mErrorArea->SetVisible(false);
    mErrorArea->LockTop = false;
    mErrorArea->LockRight = mErrorArea->LockBottom = true;

    // The bars stand against the editor's right and bottom edges.
    mVerticalScroller = std::make_shared<ScrollBar>(true);
    place(mVerticalScroller, "VerticalScroller", 700, 55, 16, 386, 5);
    mVerticalScroller->LockLeft = false;
    mVerticalScroller->LockRight = mVerticalScroller->LockBottom = true;
    mHorizontalScroller = std::make_shared<ScrollBar>(false);
    place(mHorizontalScroller, "HorizontalScroller", 20, 441, 680, 16, 6);
    mHorizontalScroller->LockTop = false;
    mHorizontalScroller->LockRight = mHorizontalScroller->LockBottom = true;
    for (ScrollBar* bar : {mVerticalScroller.get(), mHorizontalScroller.get()}) {
        bar->SetMinimum(0);
        bar->SetMaximum(0);
        bar->SetValue(0);
        bar->SetLineStep(1);
        bar->SetPageStep(20);
    }

    // The find bar over the SQL: the editor's find keys and the Edit menu's
    // find items open it.
    mFindBar = std::make_shared<FindBar>();
    place(mFindBar, "FindBar", 20, 55, 696, FindBar::kRowHeight, 7);
    mFindBar->LockRight = true;
    mFindBar->SetEditor(mViewSQLField);
    mFindBar->ShiftWhenOpen({mViewSQLField, mVerticalScroller});
    mFindBar->TakeEditorEvents();
    for (const char* item : {"EditFind", "EditFindNext", "EditFindPrevious", "EditReplace"})
        BindMenuHandler(item, [this, name = std::string(item)] { return mFindBar->Command(name); });

    CodeEditField* field = mViewSQLField.get();
    field->Open = [this, field] { ViewSQLField_Open(*field); };
    ScrollBar* v = mVerticalScroller.get();
    v->ValueChanged = [this, v] { VerticalScroller_ValueChanged(*v); };
    ScrollBar* h = mHorizontalScroller.get();
    h->ValueChanged = [this, h] { HorizontalScroller_ValueChanged(*h); };
}

void ViewEditorWindow::ViewSQLField_Open(CodeEditField& sender) {
    sender.SetScrollbars(mHorizontalScroller, mVerticalScroller);
}

void ViewEditorWindow::OKCancelControl1_Open(OKCancelControl& sender) {
    sender.SetActionButtonText("Create");
}

void ViewEditorWindow::OKCancelControl1_OKAction(OKCancelControl&) {
    if (CreateView(mView != nullptr))
        CloseDialog();
}

void ViewEditorWindow::VerticalScroller_ValueChanged(ScrollBar& sender) {
    mViewSQLField->SetScrollPosition(sender.Value());
}

void ViewEditorWindow::HorizontalScroller_ValueChanged(ScrollBar& sender) {
    mViewSQLField->SetScrollPositionX(sender.Value());
}

void ViewEditorWindow::SetView(const DBObjectPtr& view) {
    mView = view;
    mViewNameField->SetText(view ? view->Name : std::string());
    mViewSQLField->SetText(view ? ViewQuery(view->SQL) : std::string());
    OKCancelControl1()->SetActionButtonText("Alter");
}

void ViewEditorWindow::ShowError(const std::string& message) {
    mErrorArea->SetText(message);
    mErrorArea->SetVisible(true);
}

bool ViewEditorWindow::AutoCommit() {
    return PreferencesModule::AutoCommit();
}

bool ViewEditorWindow::CreateView(bool alter) {
    if (!mDBController || !mDBController->IsASQLiteDatabase()) {
        ShowError("There is no database to change.");
        return false;
    }
    DatabaseController& db = *mDBController;
    const std::string name = BracketIdentifier(mViewNameField->Text());
    const std::string create =
        "CREATE VIEW " + name + " AS " + Text::LoneCRToLF(mViewSQLField->Text());
    if (!alter) {
        if (!db.SQLExecuteOne(create)) {
            ShowError(db.ErrorMessage());
            return false;
        }
    } else {
        // The drop and the create go together, as one unit that a failing
        // create undoes, which brings the old view back. SQLite accepts a
        // view whose query names what is not there, so the new view must
        // also answer a query before it replaces the old one. A transaction
        // the unit opened for that alone ends with a failure, so no lock
        // outlives the dialog; a kept unit leaves the change pending in the
        // transaction, for the commit below or the user's own.
        DatabaseController::Unit unit(db);
        if (!unit.IsActive()) {
            ShowError(db.ErrorMessage());
            return false;
        }
        auto fail = [&] {
            std::string message = db.ErrorMessage();
            unit.Undo();
            ShowError(message);
            return false;
        };
        // A view that is gone already does not stop the new definition.
        db.SQLExecuteOne("DROP VIEW " + BracketIdentifier(mView->Name));
        if (!db.SQLExecuteOne(create))
            return fail();
        if (!db.SQLSelectOne("SELECT * FROM " + name + " LIMIT 0") || db.Error())
            return fail();
        unit.Keep();
    }
    if (AutoCommit()) {
        mDBController->Commit();
        // The view is made; only its commit waits (another program reads).
        if (mDBController->Error())
            MessageBox::Ask(mDBController->CommitFailureMessage(),
                            DatabaseController::CommitFailureExplanation, {MessageBox::Button::OK},
                            MessageBox::Kind::Caution);
    }
    return true;
}
