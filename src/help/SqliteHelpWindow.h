#pragma once
// SqliteHelpWindow: the SQL reference window, a small browser on the SQLite
// project's documentation site: an HTML viewer under a toolbar with Back,
// Forward and three page buttons (home, SQL language, PRAGMA). There is at
// most one; it is made on first use and from then on only hidden and shown
// again until the program quits, so its page and history survive. Every
// page it asks for is https, on the documentation host of the settings.
#include "app/WindowBase.h"
#include "platform/gui/HtmlViewer.h"
#include "platform/gui/Toolbar.h"

#include <memory>
#include <string>

class SQLiteHelpToolbar : public Toolbar {
public:
    SQLiteHelpToolbar() = default;
    const char* ClassName() const override { return "SQLiteHelpToolbar"; }
    // Makes and appends the six items.
    virtual void Constructor();

    ToolItemPtr BackButton, ForwardButton, ToolItem1, SQLiteHomeButton, LangRefButton,
        PragmaRefButton;
};

class SqliteHelpWindow : public WindowBase {
public:
    SqliteHelpWindow() = default;
    const char* ClassName() const override { return "SqliteHelpWindow"; }

    // The documentation addresses.
    static std::string FirstPageAddress();
    static std::string HomeAddress();
    static std::string LangRefAddress();
    static std::string PragmaRefAddress();

    void Layout() override;
    void CreateControls() override;
    void Constructor() override;

    std::shared_ptr<HtmlViewer> SqliteHtmlViewer() const;
    std::shared_ptr<SQLiteHelpToolbar> SQLiteHelpToolbar1() const;

    virtual void SQLiteHelpToolbar1_Action(SQLiteHelpToolbar& toolbar, const ToolItemPtr& item);
    // Loads the address in the viewer; the empty address is the first page.
    virtual void LoadPage(const std::string& address);

    // The one window: the existing one (shown or hidden), else a new one.
    static std::shared_ptr<SqliteHelpWindow> Instance();
    // As the application quits: lets go of the window, so that it goes
    // with the other windows and not when the process ends.
    static void ReleaseInstance();
    // Tests forget the window between cases, and point the window at a
    // site of their own ("host:port"; "" restores the settings' host).
    static void ForgetInstanceForTesting();
    static void SetDocumentationSiteForTesting(const std::string& site);
};
