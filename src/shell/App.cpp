#include "shell/App.h"

#include "app/AppSettings.h"
#include "app/DatabaseWindow.h"
#include "app/DialogFolders.h"
#include "app/FileTypes.h"
#include "app/MainMenu.h"
#include "app/Resources.h"
#include "dialogs/PreferencesWindow.h"
#include "help/AboutWindow.h"
#include "help/SqliteHelpWindow.h"
#include "mainwindow/MainWindow.h"
#include "pages/SqlEditorSetUp.h"
#include "platform/Exceptions.h"
#include "platform/NamedResources.h"
#include "platform/Text.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ShowURL.h"
#include "prefs/PreferencesModule.h"
#include "settingsdb/DBConnection.h"
#include "settingsdb/DBObjectFactory.h"
#include "settingsdb/Messages.h"
#include "settingsdb/SettingsFile.h"
#include "settingsdb/SettingsRecords.h"
#include "settingsdb/Updater.h"
#include "shell/CommandLine.h"
#include "shell/RecentFileMenu.h"
#include "shell/StartupWindow.h"
#include "update/UpdaterWindow.h"
#include "update/VersionChecker.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace {

// An argument's file as the engine's start makes it: absolute when it can
// be.
std::filesystem::path AbsolutePath(const std::string& arg) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(arg, ec);
    return ec ? std::filesystem::path(arg) : p;
}

std::function<WindowPtr()>& MainWindowMaker() {
    static std::function<WindowPtr()> maker;
    return maker;
}

std::function<void(bool quiet)>& UpdateCheck() {
    static std::function<void(bool quiet)> check;
    return check;
}

DatabaseWindow* AsDatabaseWindow(const WindowPtr& w) {
    auto* d = dynamic_cast<DatabaseWindow*>(w.get());
    if (w && !d)
        throw TypeMismatchException("The main window maker made a window of another kind");
    return d;
}

} // namespace

WindowPtr App::NewMainWindow() {
    if (MainWindowMaker())
        return MainWindowMaker()();
    return Window::New<MainWindow>();
}

void App::SetMainWindowMakerForTesting(std::function<WindowPtr()> maker) {
    MainWindowMaker() = std::move(maker);
}

void App::SetUpdateCheckForTesting(std::function<void(bool quiet)> check) {
    UpdateCheck() = std::move(check);
}

App& App::Instance() {
    auto* app = dynamic_cast<App*>(Application::Instance());
    if (!app)
        throw NilObjectException("There is no application object");
    return *app;
}

std::shared_ptr<App> App::Create() {
    auto app = std::make_shared<App>();
    app->Name = AppSettings::ProductName;
    app->MajorVersion = AppSettings::MajorVersion;
    app->MinorVersion = AppSettings::MinorVersion;
    app->BugVersion = AppSettings::BugVersion;
    app->NonReleaseVersion = 71;
    app->StageCode = 3;
    app->ShortVersion = AppSettings::Version;
    app->LongVersion = AppSettings::ProductName + " " + AppSettings::Version +
                       " \xC2\xA9 Caldermont Software. All rights reserved.";
    app->PackageInfo = app->LongVersion;
    app->SetMenuBar(MainMenu::SharedInstance());
    app->Register();

    App* a = app.get();
    a->BindMenuHandler("FileCheckforUpdates", [a] { return a->_FileCheckforUpdates_Action(); });
    a->BindMenuHandler("FileNewDatabase", [a] { return a->_FileNewDatabase_Action(); });
    a->BindMenuHandler("EditPreferences", [a] { return a->_EditPreferences_Action(); });
    a->BindMenuHandler("FileOpen", [a] { return a->_FileOpen_Action(); });
    a->BindMenuHandler("FileOpenReadOnly", [a] { return a->_FileOpenReadOnly_Action(); });
    a->BindMenuHandler("HelpAboutTarnwick", [a] { return a->_HelpAboutTarnwick_Action(); });
    a->BindMenuHandler("HelpSQLiteSQLReference",
                       [a] { return a->_HelpSQLiteSQLReference_Action(); });
    a->BindMenuHandler("HelpVisitChinookDatabase",
                       [a] { return a->_HelpVisitChinookDatabase_Action(); });
    a->BindMenuHandler("HelpVisitCaldermontSoftware",
                       [a] { return a->_HelpVisitCaldermontSoftware_Action(); });
    a->BindMenuHandler("HelpVisitSQLiteSite", [a] { return a->_HelpVisitSQLiteSite_Action(); });
    return app;
}

int App::Main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc && argv && argv[i]; ++i)
        args.emplace_back(argv[i]);
    const CommandLine line = CommandLine::Parse(args);
    if (line.What != CommandLine::Action::Run)
        return line.Answer(stdout, stderr);
    OpenRequest request;
    request.ReadOnly = line.ReadOnly;
    request.Table = line.Table;
    if (!line.SqlFile.empty())
        request.Script = FolderItem(AbsolutePath(line.SqlFile));
    if (!line.ImportCsv.empty())
        request.ImportCsv = FolderItem(AbsolutePath(line.ImportCsv));
    FileTypes::Declare();
    std::shared_ptr<App> app = Create();
    app->TakeCommandLine(line.Files, request);
    // The engine's start opens every argument after the program's name as a
    // document: it is handed the files only.
    std::vector<std::string> storage{argc > 0 && argv && argv[0] ? argv[0] : "orvane"};
    storage.insert(storage.end(), line.Files.begin(), line.Files.end());
    std::vector<char*> args2;
    for (std::string& arg : storage)
        args2.push_back(arg.data());
    args2.push_back(nullptr);
    return app->Run(int(storage.size()), args2.data());
}

void App::TakeCommandLine(const std::vector<std::string>& files, const OpenRequest& request) {
    mCommandLineRequest = request;
    mCommandLineFiles.clear();
    for (const std::string& file : files)
        mCommandLineFiles.push_back(FolderItem(AbsolutePath(file)).NativePath());
}

// ---- application events ----

void App::Event_Open() {
    PreferencesModule::InitializePrefs();
    InitializePreferenceValues();
    PreferencesModule::AppPrefs->Load(AppSettings::ProductName);
    ApplyColorScheme();
    if (!InitializeVantor())
        return;
    LoadRecentItems();
    // What an installer download of an earlier run left in the temporary
    // folder.
    UpdaterWindow::RemoveStaleDownloadFolders();
    if (PreferencesModule::CheckForUpdatesAtStart())
        CheckForUpdates(true);
}

void App::Event_NewDocument() {
    ShowStartupWindow();
}

void App::Event_OpenDocument(const FolderItem& file) {
    if (!file.IsValid())
        return;
    // A file the command line named opens with its request, once.
    OpenRequest request;
    auto named = std::find(mCommandLineFiles.begin(), mCommandLineFiles.end(), file.NativePath());
    if (named != mCommandLineFiles.end()) {
        mCommandLineFiles.erase(named);
        request = mCommandLineRequest;
    }
    OpenInNewWindow(file, request);
}

void App::OpenInNewWindow(const FolderItem& file, const OpenRequest& request) {
    WindowPtr w = NewMainWindow();
    if (!w)
        return;
    // A file that cannot be opened leaves no window behind; closing the one
    // made for it brings the start-up window back when no other is open.
    if (!AsDatabaseWindow(w)->OpenDatabase(file, request)) {
        w->CloseWindow();
        return;
    }
    w->Show();
}

void App::Event_Close() {
    // The windows closed as the quit began; the reference window, kept for
    // the whole run, is let go now, while the engine can still destroy it.
    SqliteHelpWindow::ReleaseInstance();
    // A save that fails leaves the old file as it was; the user is told,
    // since what was changed in this run is not kept.
    if (PreferencesModule::AppPrefs && !PreferencesModule::AppPrefs->Save())
        MessageBox::ShowError("The preferences could not be saved to \"" +
                              PreferencesModule::Prefs::PreferencesFile().NativePath() + "\".");
    SettingsFile::RemoveRunFolder(mRunSettingsFolder);
}

bool App::Event_UnhandledException(std::exception_ptr e) {
    // A file the program needs that cannot be read is no internal error:
    // the user is told which one and why (also on the standard error
    // output, for a start from a terminal), and the program ends.
    try {
        std::rethrow_exception(e);
    } catch (const ResourceUnreadableException& unreadable) {
        std::cerr << "orvane: " << unreadable.Message << std::endl;
        MessageBox::ShowError(unreadable.Message + " Orvane cannot go on and will now quit.");
        SetExitCode(1);
        Quit();
        return true;
    } catch (...) {
    }
    MessageBox::ShowError("Orvane has encountered an internal error and will now quit.");
    Quit();
    return false;
}

// ---- start-up steps ----

void App::InitializePreferenceValues() {
    PreferencesModule::AppPrefs->Operator_Lookup("AutoCommit", Variant(true));
}

bool App::InitializeVantor() {
    // The settings layer shows no window itself: its messages come here.
    Vantor::SetMessageHandler([](const std::string& text) { MessageBox::ShowError(text); });
    auto connection = std::make_shared<Vantor::DBConnection>();
    Vantor::DBConnection::Default = connection;
    connection->Updater = std::make_shared<Updater>();
    connection->SingleDatabase = true;
    // Connects, and makes sure no settings file can block every start: a
    // damaged one is moved aside and made anew; one in use or that cannot
    // be written is named in the message with the reason.
    SettingsFile::Outcome outcome = SettingsFile::Open(*connection, "Orvane Lite.sqlite");
    if (!outcome.Connected && outcome.Why == SettingsFile::Problem::Unwritable) {
        // A per-user folder that cannot be written (a read-only home) keeps
        // no file from opening: the settings live in a file of this run, and
        // the user is told once that nothing of the session is kept.
        mRunSettingsFolder = SettingsFile::OpenForThisRun(*connection, "Orvane Lite.sqlite");
        if (mRunSettingsFolder.IsValid()) {
            outcome.Connected = true;
            outcome.Message = SettingsFile::NotKeptMessage(connection->AppFolder());
            PreferencesModule::Prefs::KeepNothing();
        }
    }
    if (!outcome.Message.empty())
        MessageBox::ShowError(outcome.Message);
    if (outcome.Connected) {
        AddDBObjectsToFactory();
        return true;
    }
    Quit();
    return false;
}

void App::AddDBObjectsToFactory() {
    auto factory = std::make_shared<Vantor::DBObjectFactory>();
    factory->AddClassToMap(Tab::TypeInfo());
    factory->AddClassToMap(DatabaseInfo::TypeInfo());
    factory->AddClassToMap(SqlHistory::TypeInfo());
    Vantor::DBObject::Factory = factory;
}

void App::CheckForUpdates(bool quiet) {
    if (UpdateCheck()) {
        UpdateCheck()(quiet);
        return;
    }
    auto checker = std::make_shared<VersionChecker>(
        AppSettings::ProductName, AppSettings::UpdateServerAddress, Resources::kservices64());
    checker->CheckForNewVersion(quiet);
}

// ---- the start-up window ----

void App::ShowStartupWindow() {
    if (!mStartupWindow)
        mStartupWindow = Window::New<StartupWindow>();
    Screen screen = Screen::At(0);
    int left = int(double(screen.Width - mStartupWindow->Width()) / 2.0);
    int top = int(double(screen.Height - mStartupWindow->Height()) / 2.0);
    mStartupWindow->SetBounds(left, top, mStartupWindow->Width(), mStartupWindow->Height());
    mStartupWindow->Show();
}

void App::HideStartupWindow() {
    if (mStartupWindow)
        mStartupWindow->Hide();
}

// ---- commands ----

void App::OpenFile(Window* parent) {
    OpenDialog dialog;
    dialog.Title = "Select a SQLite database file";
    dialog.InitialFolder = DialogFolders::InitialFolder(DialogFolders::Kind::Database);
    FolderItem file = parent ? dialog.ShowModalWithin(parent) : dialog.ShowModal();
    DialogFolders::Remember(DialogFolders::Kind::Database, file);
    if (file.IsValid())
        RequestOpenDocument(file);
}

void App::OpenSampleDatabase(const FolderItem& file) {
    if (!file.IsValid())
        return;
    WindowPtr w = NewMainWindow();
    if (!w)
        return;
    DatabaseWindow* main = AsDatabaseWindow(w);
    if (!main->OpenDatabase(file)) {
        w->CloseWindow();
        return;
    }
    main->CreateSampleDatabase();
    w->Show();
}

void App::ShowSQLiteReference(const std::string&) {
    // The reference window keeps its own page; it shows the project's home
    // page when it is new.
    SqliteHelpWindow::Instance()->Show();
}

bool App::_EditPreferences_Action() {
    Window* front = nullptr;
    for (Window* w : Window::WindowList())
        if (w->IsVisible() && !front)
            front = w;
    PreferencesWindow::Open(front, [] { PreferencesApplied(); });
    return true;
}

void App::ApplyColorScheme() {
    // The SQL editors keep their colours: they take the new ones at a change.
    static const int listener = ColorScheme::AddListener([] { SqlEditorSetUp::ReapplyColors(); });
    (void)listener;
    ColorScheme::SetChoice(ColorScheme::ChoiceNamed(PreferencesModule::ColorSchemeName()));
}

void App::PreferencesApplied() {
    ApplyColorScheme();
    SqlEditorSetUp::ReapplyPreferences();
    for (Window* w : Window::WindowList())
        if (auto* database = dynamic_cast<DatabaseWindow*>(w))
            database->PreferencesChanged();
}

bool App::_FileCheckforUpdates_Action() {
    CheckForUpdates(false);
    return true;
}

bool App::_FileNewDatabase_Action() {
    RequestNewDocument();
    return true;
}

bool App::_FileOpen_Action() {
    OpenFile(nullptr);
    return false;
}

bool App::_FileOpenReadOnly_Action() {
    OpenDialog dialog;
    dialog.Title = "Select a SQLite database file to open read-only";
    dialog.InitialFolder = DialogFolders::InitialFolder(DialogFolders::Kind::Database);
    FolderItem file = dialog.ShowModal();
    DialogFolders::Remember(DialogFolders::Kind::Database, file);
    if (!file.IsValid())
        return true;
    OpenRequest request;
    request.ReadOnly = true;
    OpenInNewWindow(file, request);
    return true;
}

bool App::_HelpAboutTarnwick_Action() {
    AboutWindow::Instance()->Show();
    return true;
}

bool App::_HelpSQLiteSQLReference_Action() {
    ShowSQLiteReference(AppSettings::SQLiteLanguagePage);
    return true;
}

bool App::_HelpVisitChinookDatabase_Action() {
    ShowURL(AppSettings::ChinookWebSite);
    return true;
}

bool App::_HelpVisitCaldermontSoftware_Action() {
    ShowURL(AppSettings::MakerWebSite);
    return true;
}

bool App::_HelpVisitSQLiteSite_Action() {
    ShowURL(AppSettings::SQLiteHomePage);
    return true;
}

// ---- recent files ----

void App::AddRecentItem(const FolderItem& file) {
    if (!file.IsValid())
        return;
    mRecentItems.insert(mRecentItems.begin(), file);
    for (size_t i = 1; i < mRecentItems.size(); ++i) {
        if (Text::EqualsIgnoreCase(mRecentItems[i].NativePath(), file.NativePath())) {
            mRecentItems.erase(mRecentItems.begin() + ptrdiff_t(i));
            break;
        }
    }
    if (mRecentItems.size() >= 6)
        mRecentItems.pop_back();

    MenuItemPtr menu = FileOpenRecent();
    for (size_t i = menu->Count(); i > 0; --i)
        menu->Remove(i - 1);
    for (size_t i = 0; i < mRecentItems.size(); ++i) {
        auto entry = std::make_shared<RecentFileMenu>(mRecentItems[i]);
        entry->KeyboardShortcut = "Cmd+" + std::to_string(i + 1);
        menu->Append(entry);
    }
}

void App::LoadRecentItems() {
    auto probe = Vantor::DBObject::New<DatabaseInfo>();
    std::vector<Vantor::DBObjectPtr> rows = probe->GetAll("", "LastAccessedTimestamp DESC");
    int64_t last = int64_t(rows.size()) - 1;
    int64_t n = std::min<int64_t>(4, last);
    for (int64_t i = n; i >= 0; --i) {
        std::string saveInfo =
            Text::DecodeBase64(rows[size_t(i)]->Operator_Lookup("SaveInfo").StringValue());
        FolderItem file = FolderItem::FromSaveInfo(saveInfo);
        if (file.IsValid() && file.Exists())
            AddRecentItem(file);
    }
}
