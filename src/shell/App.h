#pragma once
// App: the application object. Start-up (Open) makes the preferences and
// reads them over their defaults, opens or creates the settings database
// and registers its record classes, rebuilds the recent list and runs a
// quiet update check; then the start-up window shows (NewDocument) or the
// file handed over opens in a new main window (OpenDocument). Close saves
// the preferences. An exception that nothing caught shows a fixed message
// and quits.
//
// App also serves the menu commands that work whatever window is in front
// (new database, open, check for updates, the Help menu), keeps the list of
// recently opened databases behind File > Open Recent, and owns the start-up
// window. It makes the main windows, and serves the windows' calls to the
// shell (AppShell).
#include "app/AppShell.h"
#include "app/DatabaseWindow.h"
#include "platform/FolderItem.h"
#include "platform/gui/Application.h"
#include "platform/gui/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class StartupWindow;

class App : public Application, public AppShell {
public:
    App() = default;
    const char* ClassName() const override { return "App"; }

    // The application object; NilObjectException when there is none.
    static App& Instance();
    // Makes the application object: version record, the shared menu bar,
    // registration, and its menu handlers bound by item name.
    static std::shared_ptr<App> Create();
    // The process: reads the command line (CommandLine: --help and
    // --version print and return 0, a wrong line prints why and the usage
    // on standard error and returns 2), declares the document types, makes
    // the application object and runs it with the files named. Returns the
    // exit code.
    static int Main(int argc, char** argv);
    // The files that the start (Run, Start) is handed open with this
    // request; other files opened later, without.
    void TakeCommandLine(const std::vector<std::string>& files, const OpenRequest& request);

    // A new main window, fully constructed (controls built, Open raised,
    // geometry restored) and not yet shown.
    static WindowPtr NewMainWindow();
    // Makes the windows that NewMainWindow returns in place of the main
    // window (a stand-in implementing DatabaseWindow); none: the main window.
    static void SetMainWindowMakerForTesting(std::function<WindowPtr()> maker);
    // Runs in place of the version checker's request when CheckForUpdates
    // runs (the shell's tests reach no update server); none: the checker.
    static void SetUpdateCheckForTesting(std::function<void(bool quiet)> check);

    // Newest first, at most five, no two with equal paths (letter case
    // ignored).
    std::vector<FolderItem> mRecentItems;
    std::shared_ptr<StartupWindow> mStartupWindow;
    // The folder of this run's settings file, when the per-user folder
    // cannot be written; removed at the end of the run.
    FolderItem mRunSettingsFolder;
    // The command line's request, for the files it named that have not
    // opened yet (their absolute paths).
    OpenRequest mCommandLineRequest;
    std::vector<std::string> mCommandLineFiles;

    void Event_Close() override;
    void Event_NewDocument() override;
    void Event_Open() override;
    void Event_OpenDocument(const FolderItem& file) override;
    bool Event_UnhandledException(std::exception_ptr error) override;

    virtual bool _EditPreferences_Action();
    // What the Preferences window's OK brings: every open editor and
    // database window takes the preferences at once.
    static void PreferencesApplied();
    // Puts the "ColorScheme" preference in force.
    static void ApplyColorScheme();
    virtual bool _FileCheckforUpdates_Action();
    virtual bool _FileNewDatabase_Action();
    virtual bool _FileOpen_Action();
    // File > Open Read-Only...: the chosen file in a new window, opened
    // read-only.
    virtual bool _FileOpenReadOnly_Action();
    virtual bool _HelpAboutTarnwick_Action();
    virtual bool _HelpSQLiteSQLReference_Action();
    virtual bool _HelpVisitChinookDatabase_Action();
    virtual bool _HelpVisitCaldermontSoftware_Action();
    virtual bool _HelpVisitSQLiteSite_Action();

    void AddRecentItem(const FolderItem& file) override;
    void HideStartupWindow() override;
    void OpenFile(Window* parent) override;
    // Opens a newly created, empty database in a new main window and fills
    // it from the sample script.
    virtual void OpenSampleDatabase(const FolderItem& file);
    void ShowSQLiteReference(const std::string& address) override;
    void ShowStartupWindow() override;

    // A new main window on file, or none when it cannot be opened.
    void OpenInNewWindow(const FolderItem& file, const OpenRequest& request);
    void AddDBObjectsToFactory();
    void CheckForUpdates(bool quiet);
    void InitializePreferenceValues();
    // Opens the settings database (a damaged one is moved aside and made
    // anew, with a message); when its folder cannot be written, opens one of
    // this run only and says once that nothing of the session is kept; when
    // it cannot be opened otherwise, shows why and quits.
    bool InitializeVantor();
    void LoadRecentItems();
};
