#pragma once
// Application: the one application object of the process. The program
// derives its own class from it and handles the five application events:
//   Open               once, when Run starts;
//   NewDocument        after Open, when no file was named on the command line,
//                      and whenever RequestNewDocument is called;
//   OpenDocument(file) after Open, for each file named on the command line,
//                      and whenever RequestOpenDocument is called;
//   Close              once, when the application quits;
//   UnhandledException for an exception that escaped program code at a
//                      dispatch point; True when the program handled it.
//
// Quitting is one-way once it has begun: Quit closes every window (each is
// told that the application is quitting), raises Close and ends the event
// loop. A window that refuses to close stops the quit, and the application
// runs on. While the event loop runs, the application quits by itself when
// its last visible window has closed.
//
// Menu commands that the application serves are bound by item name, as on
// controls and windows; the menu dispatch asks the application last.
#include "platform/Event.h"
#include "platform/FolderItem.h"
#include "platform/Thread.h"
#include "platform/Variant.h"
#include "platform/gui/MenuItem.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Window;

class Application : public Object {
public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    const char* ClassName() const override { return "Application"; }

    // The registered application object, or none.
    static Application* Instance();
    // Makes this object the application object and routes every unhandled
    // exception of the dispatch points to its UnhandledException.
    void Register();

    // The program's name as the user reads it (the title of its message
    // boxes); empty: the engine's name for the process.
    std::string Name;
    // The version record.
    int MajorVersion = 0;
    int MinorVersion = 0;
    int BugVersion = 0;
    int NonReleaseVersion = 0;
    int StageCode = 0;
    std::string ShortVersion;
    std::string LongVersion;
    std::string PackageInfo;

    // The menu bar windows show when they have none of their own.
    MenuItemPtr MenuBar() const { return mMenuBar; }
    void SetMenuBar(const MenuItemPtr& bar) { mMenuBar = bar; }

    Event<void()> Open;
    Event<void()> NewDocument;
    Event<void(const FolderItem& file)> OpenDocument;
    Event<void()> Close;
    Event<bool(std::exception_ptr error)> UnhandledException;

    virtual void Event_Open() { Open.Raise(); }
    virtual void Event_NewDocument() { NewDocument.Raise(); }
    virtual void Event_OpenDocument(const FolderItem& file) { OpenDocument.Raise(file); }
    virtual void Event_Close() { Close.Raise(); }
    virtual bool Event_UnhandledException(std::exception_ptr e) {
        return UnhandledException.Raise(e);
    }

    // Raise NewDocument / OpenDocument on request (guarded dispatch points).
    void RequestNewDocument();
    void RequestOpenDocument(const FolderItem& file);

    // Runs the application: Open, then OpenDocument for each file named on
    // the command line (every argument is a document; the engine is given
    // only the program's name) or NewDocument, then the event loop until the
    // application quits. Returns the process's exit code.
    int Run(int argc, char** argv);
    bool Running() const { return mRunning; }
    // The part of Run before the event loop: Open, then the document or
    // NewDocument. False when the application quit meanwhile. Needs the
    // engine's application object (Run makes it).
    bool Start(int argc, char** argv);

    // Asks the application to quit (see above). True when it quit.
    bool Quit();
    // From now on SIGTERM, SIGINT and SIGHUP (a session's log-out, Ctrl+C, a
    // closed terminal) make the application quit from the event loop
    // (QuitFromSignal). Run calls it; needs the engine's application object.
    static void QuitOnSignals();
    // Quits as the Exit command does, but waiting for nobody: a modal
    // session shown now (a message, a dialog) is ended as by its Cancel and
    // the quit goes on once it has returned; from then on QuitsUnasked is
    // True, the windows ask nothing as they close and a message shown is
    // written to the standard error output instead.
    void QuitFromSignal();
    // True once a quit that asks nothing has begun.
    bool QuitsUnasked() const { return mQuitUnasked; }
    bool Quitting() const { return mQuitting; }
    // True once Close has been raised.
    bool HasQuit() const { return mClosed; }
    // The exit code Run will return (1 after an unhandled exception); a
    // handler that ends the run for a cause it told the user sets its own.
    int ExitCode() const { return mExitCode; }
    void SetExitCode(int code) { mExitCode = code; }

    static FolderItem ExecutableFile();

    // The cooperative thread that runs now; none on the main thread.
    Thread* CurrentThread() const { return Thread::Current(); }

    // The open windows, front to back.
    size_t WindowCount() const;
    Window* WindowAt(size_t index) const; // none when out of range

    // Menu commands served by the application, bound by item name.
    void BindMenuHandler(const std::string& itemName, std::function<bool()> handler);
    bool HasMenuHandler(const std::string& itemName) const;
    bool HandleMenuAction(const std::string& itemName);

    // Called by the platform when a window has closed while the loop runs.
    void WindowClosed();
    // Called by the guard for an exception that escaped program code.
    void ReportUnhandled(std::exception_ptr e);

private:
    MenuItemPtr mMenuBar;
    std::map<std::string, std::function<bool()>> mMenuHandlers;
    bool mRunning = false;
    bool mQuitting = false;
    bool mClosed = false;
    bool mInUnhandled = false;
    bool mQuitUnasked = false;
    bool mQuitRetryPending = false;
    int mExitCode = 0;
};
