#pragma once
// The fixture of the application-shell tests: a fresh per-user folder, a
// first screen of 1920 x 1080 with a 40-pixel panel along its top, scripted
// message boxes, file dialogs, pop-ups and web addresses, and a new App
// made the way the program makes it. FakeMainWindow stands in for the main
// window: the shell makes it in place of the main window.
#include "app/DatabaseWindow.h"
#include "app/MainMenu.h"
#include "app/WindowBase.h"
#include "platform/FolderItem.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ShowURL.h"
#include "prefs/PreferencesModule.h"
#include "settingsdb/DBConnection.h"
#include "settingsdb/DBObject.h"
#include "settingsdb/Messages.h"
#include "shell/App.h"
#include "shell/StartupWindow.h"
#include "support/Desktop.h"
#include "support/SettingsCacheReset.h"
#include "support/ShownMessages.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/TestHooks.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// A main window as far as the shell sees one: numbered title, Window-menu
// entry, stored geometry, and the calls the shell makes, recorded.
class FakeMainWindow : public WindowBase, public DatabaseWindow {
public:
    static inline std::vector<std::string> Calls;

    void Layout() override {
        SetMenuBar(MainMenu::SharedInstance());
        SetTitle("Orvane");
        SetBounds(30, 60, 700, 450);
    }
    void CreateControls() override {
        BindWindowMenuHandlers();
        Open = [] { App::Instance().HideStartupWindow(); };
        CancelClose = [this](bool quitting) {
            bool other = false;
            for (Window* w : Window::WindowList())
                other = other || (w != this && dynamic_cast<DatabaseWindow*>(w));
            if (!other && !quitting)
                App::Instance().ShowStartupWindow();
            return false;
        };
    }
    bool OpenDatabase(const FolderItem& file, const OpenRequest& request) override {
        mFile = file;
        std::string call = "OpenDatabase " + file.Name();
        if (request.ReadOnly)
            call += " read-only";
        if (!request.Table.empty())
            call += " table " + request.Table;
        if (request.Script.IsValid())
            call += " script " + request.Script.Name();
        if (request.ImportCsv.IsValid())
            call += " csv " + request.ImportCsv.Name();
        Calls.push_back(call);
        return true;
    }
    void CreateSampleDatabase() override { Calls.push_back("CreateSampleDatabase"); }
    bool Blank() const override { return !mFile.IsValid(); }
    void Show() override {
        Calls.push_back("Show");
        WindowBase::Show();
    }

    FolderItem mFile;
};

// The shell's hooks end with each test (TestHooks).
inline const bool kShellHooksReset = TestHooks::ResetAfterEachTest([] {
    App::SetMainWindowMakerForTesting(nullptr);
    App::SetUpdateCheckForTesting(nullptr);
});

class AppTest : public testing::Test {
protected:
    // Minimize, Zoom and the separator under them.
    static constexpr size_t kWindowMenuCommands = 3;
    FolderItem mHome;
    std::shared_ptr<App> mApp;
    std::vector<std::string> mURLs;
    std::vector<std::pair<int, int>> mPopUps;
    // The update checks asked for (quiet or not).
    std::vector<bool> mUpdateChecks;

    void SetUp() override {
        mHome = TestSupport::UseFreshUserFolder();
        TestSupport::UseOneScreen(40);
        MessageBox::BeginScript();
        FileDialogs::BeginScript();
        SetShowURLHandlerForTesting([this](const std::string& url) { mURLs.push_back(url); });
        MenuItem::SetPopUpChooserForTesting([this](MenuItem&, int x, int y) {
            mPopUps.push_back({x, y});
            return MenuItemPtr();
        });
        FakeMainWindow::Calls.clear();
        App::SetUpdateCheckForTesting([this](bool quiet) { mUpdateChecks.push_back(quiet); });
        mApp = App::Create();
        // The shared bar outlives each test's App: start each with an empty
        // recent submenu, as a new process has, and with no window listed in
        // the Window menu (a window built and never shown stays listed).
        FileOpenRecent()->RemoveAll();
        MenuItemPtr windows = WindowMenu();
        while (windows->Count() > kWindowMenuCommands)
            windows->Remove(windows->Count() - 1);
    }

    void TearDown() override {
        mApp->Quit();
        GuiTest::ProcessEvents();
        // Windows made and never shown keep their Window-menu entries in the
        // shared bar: drop them, so every test starts with the bar as built.
        MenuItemPtr windows = WindowMenu();
        while (windows->Count() > 0 && windows->Item(windows->Count() - 1)->Name.empty())
            windows->Remove(windows->Count() - 1);
        mApp.reset();
        MessageBox::EndScript();
        FileDialogs::EndScript();
        Vantor::DBConnection::Default = nullptr;
        Vantor::DBObject::Factory = nullptr;
        Vantor::SetMessageHandler(nullptr);
        PreferencesModule::AppPrefs = nullptr;
    }

    // Start-up as the program runs it, without a file or with one.
    bool Start(const std::string& file = "") {
        std::string arg0 = "orvane";
        std::vector<char*> argv = {arg0.data()};
        std::string arg1 = file;
        if (!file.empty())
            argv.push_back(arg1.data());
        argv.push_back(nullptr);
        return mApp->Start(int(argv.size()) - 1, argv.data());
    }

    void UseFakeMainWindows() {
        App::SetMainWindowMakerForTesting([] { return Window::New<FakeMainWindow>(); });
    }

    // The program keeps its files in a folder named after its executable:
    // the test program's own name here (test_app, test_shell).
    FolderItem UserFolder() const { return mHome.Child(ExecutableFile().Name()); }

    std::vector<std::string> Messages() const { return TestSupport::ShownMessageTexts(); }
};
