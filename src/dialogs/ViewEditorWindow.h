#pragma once
// ViewEditorWindow: the sheet in which the user creates a view, or replaces
// one (alter mode, entered by setting View). The action button runs
// CREATE VIEW with the name field and the SQL field; in alter mode the old
// view is dropped first, inside a savepoint, so a CREATE VIEW that fails
// rolls back to the old view, and so does a new view that cannot be queried
// (SQLite accepts a view on a column that is not there). A failure shows the
// database's message in the
// error area and the window stays open; success closes it, committing at
// once when the "AutoCommit" preference is on (otherwise the change stays in
// the open transaction like any other statement).
//
// The query of an existing view is taken from its stored statement by
// tokens: what follows the first AS at the top level after the view's name.
//
// The SQL field is an editable source-code editor without syntax colouring,
// driven by the window's two scroll bars, with a find bar above it (Ctrl+F,
// Ctrl+H, F3 and the Edit menu's find items). Its text goes to the database with
// LF line ends (the editor may end lines with CR, which would not end a "--"
// comment).
#include "db/DBObject.h"
#include "db/DatabaseController.h"
#include "dialogs/SchemaDialog.h"
#include "editor/control/CodeEditField.h"
#include "editor/control/FindBar.h"
#include "platform/gui/Label.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/TextArea.h"
#include "platform/gui/TextField.h"

#include <memory>
#include <string>

class ViewEditorWindow : public SchemaDialog {
public:
    ViewEditorWindow(DatabaseControllerPtr controller, std::string sql);
    ~ViewEditorWindow() override;
    const char* ClassName() const override { return "ViewEditorWindow"; }

    // The window's construction, then the starting SQL in the SQL field.
    void Constructor() override;
    void Layout() override;
    void CreateControls() override;
    void Event_Close() override;

    // Alter mode for that view.
    void SetView(const DBObjectPtr& view);

    std::shared_ptr<::Label> Label1() const { return mLabel1; }
    std::shared_ptr<TextField> ViewNameField() const { return mViewNameField; }
    CodeEditFieldPtr ViewSQLField() const { return mViewSQLField; }
    FindBarPtr FindBarControl() const { return mFindBar; }
    std::shared_ptr<TextArea> ErrorArea() const { return mErrorArea; }
    std::shared_ptr<ScrollBar> VerticalScroller() const { return mVerticalScroller; }
    std::shared_ptr<ScrollBar> HorizontalScroller() const { return mHorizontalScroller; }

    virtual void ViewSQLField_Open(CodeEditField& sender);
    void OKCancelControl1_Open(OKCancelControl& sender) override;
    void OKCancelControl1_OKAction(OKCancelControl& sender) override;
    virtual void VerticalScroller_ValueChanged(ScrollBar& sender);
    virtual void HorizontalScroller_ValueChanged(ScrollBar& sender);

    // Creates (or, in alter mode, replaces) the view; True when done.
    bool CreateView(bool alter);

    // The query of a CREATE VIEW statement: the text after the first AS at
    // the top level that follows the view's name (leading blanks dropped);
    // the whole statement when there is none.
    static std::string ViewQuery(const std::string& createViewSQL);

private:
    void ShowError(const std::string& message);
    static bool AutoCommit();

    DatabaseControllerPtr mDBController;
    std::string mStartSQL;
    DBObjectPtr mView;

    std::shared_ptr<::Label> mLabel1;
    std::shared_ptr<TextField> mViewNameField;
    CodeEditFieldPtr mViewSQLField;
    FindBarPtr mFindBar;
    std::shared_ptr<TextArea> mErrorArea;
    std::shared_ptr<ScrollBar> mVerticalScroller;
    std::shared_ptr<ScrollBar> mHorizontalScroller;
};
