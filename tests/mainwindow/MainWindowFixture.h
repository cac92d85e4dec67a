#pragma once
// The fixture of the main-window tests: a fresh per-user folder with its
// preferences and settings database, scripted message boxes, file dialogs
// and pop-up menus, the application object made the way the program makes
// it, which makes the main windows.
// Databases are real files made in a temporary folder. The windows get the
// fixture's page and dialog factories: table and SQL editor pages are
// recording stand-ins, so the tests see what the window asks of them, unless
// a test asks for the real ones; a dialog a test gives an answer for is
// answered so, the others are the real dialogs.
#include "mainwindow/MainWindow.h"
#include "platform/FolderItem.h"
#include "platform/SQLiteDatabase.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Ticks.h"
#include "prefs/PreferencesModule.h"
#include "settingsdb/DBConnection.h"
#include "settingsdb/DBObject.h"
#include "shell/App.h"
#include "shell/StartupWindow.h"
#include "support/Desktop.h"
#include "support/SettingsCacheReset.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/SimulatedInput.h"
#include "testkit/TestSupport.h"
#include "widgets/SourceListTitle.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The window's connection, for looking at the file behind the window's back;
// none for a blank window.
inline SQLiteDatabasePtr Connection(const MainWindow& w) {
    return w.DBController() ? w.DBController()->ConnectionForTesting() : nullptr;
}

// A TableDetailsScreen that records what it is asked.
class RecordingTableDetailsScreen : public ContainerControl, public TableTabCalls {
public:
    static inline int Loads = 0;
    static inline std::vector<std::string> Commands;

    const char* ClassName() const override { return "RecordingTableDetailsScreen"; }
    void Load(const DBObjectPtr& table, const std::vector<DBObjectPtr>&) override {
        mTable = table;
        ++Loads;
    }
    void ProcessCommand(const std::string& command) override { Commands.push_back(command); }
    void SetStatusText(const std::shared_ptr<StatusTextSink>& status) override { mStatus = status; }
    DBObjectPtr Table() const override { return mTable; }

    DBObjectPtr mTable;
    std::shared_ptr<StatusTextSink> mStatus;
};

class RecordingSQLEditorPage : public ContainerControl, public SQLEditorPage {
public:
    static inline std::vector<std::string> Commands;
    static inline std::string Text;
    static inline bool Running = false;

    const char* ClassName() const override { return "RecordingSQLEditorPage"; }
    void ProcessCommand(const std::string& command) override { Commands.push_back(command); }
    void SetStatusText(const std::shared_ptr<StatusTextSink>&) override {}
    void SetSQLFieldFocus() override { Commands.push_back("focus"); }
    void ReopenScript(const std::string& path, bool readText) override {
        Commands.push_back("reopen " + FolderItem(path).Name() + (readText ? " read" : ""));
    }
    std::string SQLCommand() const override { return Text; }
    bool IsRunning() const override { return Running; }
};

// The pages the fixture's windows make: the recording stand-ins, or the page
// library's for a kind a test asks for.
class StandInPages : public WindowPages {
public:
    bool RealTableDetailsScreens = false;
    bool RealSQLEditorPages = false;

    ControlPtr MakeTableDetailsScreen(const DatabaseControllerPtr& controller) override {
        if (RealTableDetailsScreens)
            return WindowPages::Library()->MakeTableDetailsScreen(controller);
        return std::make_shared<RecordingTableDetailsScreen>();
    }
    ControlPtr MakeSQLEditorScreen(const DatabaseControllerPtr& controller) override {
        if (RealSQLEditorPages)
            return WindowPages::Library()->MakeSQLEditorScreen(controller);
        return std::make_shared<RecordingSQLEditorPage>();
    }
};

// The dialogs the fixture's windows open: a test's answer where it set
// one, else the dialog library's.
class StandInDialogs : public MainWindowDialogs {
public:
    std::function<std::optional<std::string>(Window& parent, const std::string& oldName)>
        OnRenameTable;
    std::function<TableDesignerResult(Window& parent, const DatabaseControllerPtr& controller,
                                      const DBObjectPtr& table)>
        OnTableDesigner;
    std::function<bool(Window& parent, const DatabaseControllerPtr& controller,
                       const DBObjectPtr& view, const std::string& sql)>
        OnViewEditor;

    std::optional<std::string> RenameTable(Window& parent, const std::string& oldName) override {
        return OnRenameTable ? OnRenameTable(parent, oldName)
                             : Library()->RenameTable(parent, oldName);
    }
    TableDesignerResult TableDesigner(Window& parent, const DatabaseControllerPtr& controller,
                                      const DBObjectPtr& table) override {
        return OnTableDesigner ? OnTableDesigner(parent, controller, table)
                               : Library()->TableDesigner(parent, controller, table);
    }
    bool ViewEditor(Window& parent, const DatabaseControllerPtr& controller,
                    const DBObjectPtr& view, const std::string& sql) override {
        return OnViewEditor ? OnViewEditor(parent, controller, view, sql)
                            : Library()->ViewEditor(parent, controller, view, sql);
    }

    std::function<std::optional<CsvImportOptions>(Window& parent, const FolderItem& file,
                                                  const std::vector<std::string>& tables)>
        OnImportCSV;
    std::function<std::optional<ImportExportDialogs::ExportChoice>(
        Window& parent, ExportDataWindow::Kind kind, const std::vector<std::string>& tables,
        const std::vector<std::string>& ticked)>
        OnExportData;

    std::optional<CsvImportOptions> ImportCSV(Window& parent, const FolderItem& file,
                                              const std::vector<std::string>& tables,
                                              const std::string& selected) override {
        ImportSelected = selected;
        return OnImportCSV ? OnImportCSV(parent, file, tables)
                           : Library()->ImportCSV(parent, file, tables, selected);
    }
    // The table the last import dialog was to start on.
    std::string ImportSelected;
    std::optional<ImportExportDialogs::ExportChoice>
    ExportData(Window& parent, ExportDataWindow::Kind kind, const std::vector<std::string>& tables,
               const std::vector<std::string>& ticked) override {
        return OnExportData ? OnExportData(parent, kind, tables, ticked)
                            : Library()->ExportData(parent, kind, tables, ticked);
    }
};

class MainWindowTest : public testing::Test {
protected:
    std::shared_ptr<StandInPages> mPages = std::make_shared<StandInPages>();
    std::shared_ptr<StandInDialogs> mDialogs = std::make_shared<StandInDialogs>();
    FolderItem mHome;
    FolderItem mData;
    std::shared_ptr<App> mApp;
    std::vector<std::shared_ptr<MainWindow>> mWindows;
    std::vector<std::string> mMenuShown;
    std::string mMenuChoice;
    int64_t mClock = 0;

    void SetUp() override {
        mHome = TestSupport::UseFreshUserFolder();
        mData = TestSupport::NewTempFolder("data");
        TestSupport::UseOneScreen();
        MessageBox::BeginScript();
        FileDialogs::BeginScript();
        MenuItem::SetPopUpChooserForTesting([this](MenuItem& menu, int, int) {
            mMenuShown.clear();
            MenuItemPtr chosen;
            for (size_t i = 0; i < menu.Count(); ++i) {
                mMenuShown.push_back(menu.Item(i)->Text);
                if (!mMenuChoice.empty() && menu.Item(i)->Text == mMenuChoice)
                    chosen = menu.Item(i);
            }
            return chosen;
        });
        Ticks::SetClockForTesting([this] { return mClock; });
        Ticks::SetWaitHookForTesting([this] { ++mClock; });
        RecordingTableDetailsScreen::Loads = 0;
        RecordingTableDetailsScreen::Commands.clear();
        RecordingSQLEditorPage::Commands.clear();
        RecordingSQLEditorPage::Text.clear();
        RecordingSQLEditorPage::Running = false;
        // Every main window of the test, also those the application makes
        // for a file it opens, gets the fixture's pages and dialogs.
        App::SetMainWindowMakerForTesting([pages = mPages, dialogs = mDialogs] {
            return Window::New<MainWindow>(pages, dialogs);
        });
        mApp = App::Create();
        FileOpenRecent()->RemoveAll();
        PreferencesModule::InitializePrefs();
        mApp->InitializePreferenceValues();
        ASSERT_TRUE(mApp->InitializeVantor());
    }

    void TearDown() override {
        // Also the windows never shown: their Window-menu entries go with
        // them, so the shared menu bar starts the next test as it was. Typed
        // SQL left in an editor is given up.
        MessageBox::BeginScript(std::vector<MessageBox::Button>(64, MessageBox::Button::DontSave));
        for (auto& w : mWindows)
            w->CloseWindow(true);
        mWindows.clear();
        mApp->Quit();
        GuiTest::ProcessEvents();
        if (mApp->mStartupWindow)
            mApp->mStartupWindow->CloseWindow(true);
        mApp->mStartupWindow = nullptr;
        mApp.reset();
        App::SetMainWindowMakerForTesting(nullptr);
        MessageBox::EndScript();
        FileDialogs::EndScript();
        Vantor::DBConnection::Default = nullptr;
        Vantor::DBObject::Factory = nullptr;
        PreferencesModule::AppPrefs = nullptr;
    }

    // A database file made from the statements.
    FolderItem MakeDatabase(const std::string& name, const std::vector<std::string>& statements) {
        FolderItem file = mData.Child(name);
        SQLiteDatabase db;
        db.DatabaseFile = file;
        EXPECT_TRUE(db.CreateDatabaseFile());
        for (const std::string& sql : statements) {
            db.SQLExecute(sql);
            EXPECT_FALSE(db.Error()) << sql << ": " << db.ErrorMessage();
        }
        db.Commit();
        db.Close();
        return file;
    }

    FolderItem MusicDatabase(const std::string& name = "music.db") {
        return MakeDatabase(name, {"CREATE TABLE Customers (Id INTEGER PRIMARY KEY, Name TEXT)",
                                   "CREATE TABLE Albums (Id INTEGER PRIMARY KEY, Title TEXT)",
                                   "CREATE TABLE artists (Id INTEGER PRIMARY KEY, Name TEXT)",
                                   "CREATE INDEX IdxTitle ON Albums (Title)",
                                   "CREATE VIEW Totals AS SELECT COUNT(*) AS n FROM Albums",
                                   "CREATE TRIGGER Trg AFTER INSERT ON Albums BEGIN SELECT 1; END",
                                   "INSERT INTO Albums (Title) VALUES ('One')"});
    }

    std::shared_ptr<MainWindow> NewWindow() {
        auto w = std::static_pointer_cast<MainWindow>(App::NewMainWindow());
        mWindows.push_back(w);
        return w;
    }

    std::shared_ptr<MainWindow> Opened(const FolderItem& file) {
        auto w = NewWindow();
        EXPECT_TRUE(w->OpenDatabase(file));
        w->Show();
        GuiTest::ProcessEvents();
        return w;
    }

    // A script (the sample database's) runs on the window's thread, which
    // the event loop's turns drive.
    static void WaitForScript(MainWindow* w) {
        for (int i = 0; i < 20000000 && w && w->IsRunningScript(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        GuiTest::ProcessEvents();
    }

    // Vacuum, Analyze and the integrity check run on the window's thread;
    // their report follows once the connection is free.
    static void WaitForTool(MainWindow* w) {
        for (int i = 0; i < 20000000 && w && w->IsRunningTool(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        GuiTest::ProcessEvents();
    }

    // The names under the title at index (0 tables, 1 views).
    static std::vector<std::string> Names(MainWindow& w, int64_t index) {
        std::vector<std::string> out;
        auto title = std::dynamic_pointer_cast<SourceListTitle>(w.DBSourceList()->Item(index));
        for (int64_t i = 0; title && i < title->ListCount(); ++i)
            out.push_back(std::static_pointer_cast<SourceListItem>(title->Child(i))->text());
        return out;
    }

    static SourceListItemPtr ItemNamed(MainWindow& w, const std::string& name) {
        for (int64_t t = 0; t < 2; ++t) {
            auto title = std::dynamic_pointer_cast<SourceListTitle>(w.DBSourceList()->Item(t));
            for (int64_t i = 0; title && i < title->ListCount(); ++i) {
                auto item = std::static_pointer_cast<SourceListItem>(title->Child(i));
                if (item->text() == name)
                    return item;
            }
        }
        return nullptr;
    }

    static std::vector<std::string> Captions(MainWindow& w) {
        std::vector<std::string> out;
        auto tabs = w.Tabs();
        for (int64_t i = 0; i < tabs->tabCount(); ++i)
            out.push_back(tabs->caption(i));
        return out;
    }

    static std::string CurrentCaption(MainWindow& w) {
        return w.Tabs()->caption(w.Tabs()->value());
    }

    // A click on the source-list row (its middle), as the user makes it.
    void ClickRow(MainWindow& w, const SourceListItemPtr& item, bool twice = false) {
        auto list = w.DBSourceList();
        list->BringRowTopsUpToDate();
        int y = int(item->rowTop) + 10;
        mClock += 1000; // well apart from any earlier click
        SimulatedInput::Click(*list, 60, y);
        if (twice) {
            mClock += 1;
            SimulatedInput::DoubleClickPress(*list, 60, y);
            SimulatedInput::MouseUp(*list, 60, y);
        }
        GuiTest::ProcessEvents();
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& m : MessageBox::ShownMessages())
            out.push_back(m.message);
        return out;
    }

    // Values of one column of a settings table, in ID order.
    static std::vector<std::string> SettingsColumn(const std::string& sql) {
        std::vector<std::string> out;
        RecordSetPtr rs = Vantor::DBConnection::Default->ConnectionForTesting()->SQLSelect(sql);
        for (; rs && !rs->IsEOF(); rs->MoveNext())
            out.push_back(rs->IdxField(1).StringValue());
        return out;
    }
};
