#include "platform/gui/Application.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/gui/ControlLocator.h"
#include "platform/gui/Guard.h"
#include "platform/gui/MenuBridge.h"
#include "platform/gui/Window.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
Application* gInstance = nullptr;
// Counts the registrations, so that a retry meant for one application
// object is not taken by the next.
uint64_t gGeneration = 0;

void ReportOnStderr(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const RuntimeException& ex) {
        std::fprintf(stderr, "unhandled %s: %s\n", ex.ClassName(), ex.Message.c_str());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "unhandled exception: %s\n", ex.what());
    } catch (...) {
        std::fprintf(stderr, "unhandled exception\n");
    }
}
// The quit signals reach the event loop through a pipe: the handler only
// writes a byte (all a signal handler may safely do), and the loop reads it
// and quits as the Exit command does.
int gQuitSignalPipe[2] = {-1, -1};

void OnQuitSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(gQuitSignalPipe[1], &byte, 1);
    errno = saved;
}
} // namespace

void Application::QuitOnSignals() {
    // One pipe and one reader for the process; the handlers are (re)installed.
    if (gQuitSignalPipe[0] < 0) {
        if (pipe(gQuitSignalPipe) != 0)
            return;
        for (int fd : gQuitSignalPipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
        auto* notifier = new QSocketNotifier(gQuitSignalPipe[0], QSocketNotifier::Read,
                                             QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [] {
            char bytes[64];
            while (read(gQuitSignalPipe[0], bytes, sizeof bytes) > 0) {
            }
            if (Application* app = Application::Instance())
                Guard::RunGuarded([app] { app->QuitFromSignal(); });
        });
    }
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

void Application::QuitFromSignal() {
    mQuitUnasked = true;
    if (mClosed || mQuitRetryPending)
        return;
    // A modal session runs a loop of its own inside the code that showed it:
    // it is ended, and the quit waits until that code has gone on. A quit
    // under way (an Exit whose question was that session, and whose Cancel
    // then stops it) is waited for too: the signal's quit follows it unless
    // it closed everything.
    const bool modal = Window::EndModalSession() || QApplication::activeModalWidget();
    if (modal || mQuitting) {
        mQuitRetryPending = true;
        // Only for this application object: a test may have made another.
        QTimer::singleShot(10, QCoreApplication::instance(), [generation = gGeneration] {
            if (Application* app = Application::Instance(); app && generation == gGeneration) {
                app->mQuitRetryPending = false;
                Guard::RunGuarded([app] { app->QuitFromSignal(); });
            }
        });
        return;
    }
    Quit();
}

Application::Application() = default;

Application::~Application() {
    if (gInstance == this) {
        gInstance = nullptr;
        Guard::SetUnhandledExceptionHandler(nullptr);
    }
}

Application* Application::Instance() {
    return gInstance;
}

void Application::Register() {
    gInstance = this;
    ++gGeneration;
    Guard::SetUnhandledExceptionHandler([](std::exception_ptr e) {
        if (gInstance)
            gInstance->ReportUnhandled(e);
        else
            ReportOnStderr(e);
    });
}

void Application::ReportUnhandled(std::exception_ptr e) {
    // An exception thrown while the handler itself runs is only reported.
    if (mInUnhandled) {
        ReportOnStderr(e);
        return;
    }
    mInUnhandled = true;
    bool handled = false;
    try {
        handled = Event_UnhandledException(e);
    } catch (...) {
        ReportOnStderr(std::current_exception());
    }
    mInUnhandled = false;
    if (handled)
        return;
    ReportOnStderr(e);
    mExitCode = 1;
    Quit();
}

void Application::RequestNewDocument() {
    Guard::RunGuarded([this] { Event_NewDocument(); });
}

void Application::RequestOpenDocument(const FolderItem& file) {
    Guard::RunGuarded([this, file] { Event_OpenDocument(file); });
}

int Application::Run(int argc, char** argv) {
    // The engine's application object lives until the process ends: windows
    // that program objects still hold are destroyed after Run returns, and
    // their widgets need it then.
    // The engine sees only the program's name: the program reads its own
    // options before it runs, and every other argument is a document, so
    // the engine must not take "-reverse", "-style" or any other argument as
    // one of its own options.
    static std::string sName;
    static char* sArgv[2] = {nullptr, nullptr};
    static int sArgc = 1;
    if (!QApplication::instance()) {
        sName = argc > 0 && argv && argv[0] ? argv[0] : "orvane";
        sArgv[0] = sName.data();
        new QApplication(sArgc, sArgv);
    }
    // The platform's own rule decides when the last window has gone.
    QApplication::setQuitOnLastWindowClosed(false);
    QuitOnSignals();
    ControlLocator::StartIfAsked();
    if (Start(argc, argv)) {
        mRunning = true;
        QApplication::exec();
        mRunning = false;
    }
    if (!mClosed)
        Quit();
    // Every window goes while the engine's application object still works.
    if (mClosed)
        Window::ReleaseWindows();
    return mExitCode;
}

bool Application::Start(int argc, char** argv) {
    if (gInstance != this)
        Register();
    MenuBridge::InstallShortcutDispatcher();
    Guard::RunGuarded([this] { Event_Open(); });
    if (!mQuitting) {
        bool opened = false;
        for (int i = 1; i < argc && argv && argv[i] && !mQuitting; ++i) {
            if (!*argv[i])
                continue;
            std::error_code ec;
            std::filesystem::path p = std::filesystem::absolute(argv[i], ec);
            RequestOpenDocument(FolderItem(ec ? std::filesystem::path(argv[i]) : p));
            opened = true;
        }
        if (!opened && !mQuitting)
            RequestNewDocument();
    }
    return !mQuitting;
}

bool Application::Quit() {
    if (mClosed)
        return true;
    if (mQuitting && !mClosed) {
        // Already closing the windows: the quit goes on from there.
        return false;
    }
    mQuitting = true;
    for (Window* w : Window::WindowList()) {
        // The list changes as windows close; skip those gone meanwhile.
        auto now = Window::WindowList();
        if (std::find(now.begin(), now.end(), w) == now.end())
            continue;
        if (!w->CloseWindow(true)) {
            mQuitting = false;
            return false;
        }
    }
    if (!Window::CloseRemainingWindows()) {
        mQuitting = false;
        return false;
    }
    mClosed = true;
    Guard::RunGuarded([this] { Event_Close(); });
    if (QCoreApplication::instance())
        QCoreApplication::exit(mExitCode);
    return true;
}

FolderItem Application::ExecutableFile() {
    return ::ExecutableFile();
}

size_t Application::WindowCount() const {
    return Window::WindowCount();
}

Window* Application::WindowAt(size_t index) const {
    auto list = Window::WindowList();
    return index < list.size() ? list[index] : nullptr;
}

void Application::BindMenuHandler(const std::string& itemName, std::function<bool()> handler) {
    mMenuHandlers[Text::FoldCase(itemName)] = std::move(handler);
}

bool Application::HasMenuHandler(const std::string& itemName) const {
    return mMenuHandlers.count(Text::FoldCase(itemName)) != 0;
}

bool Application::HandleMenuAction(const std::string& itemName) {
    auto it = mMenuHandlers.find(Text::FoldCase(itemName));
    if (it == mMenuHandlers.end() || !it->second)
        return false;
    auto handler = it->second;
    return handler();
}

void Application::WindowClosed() {
    if (!mRunning || mQuitting)
        return;
    for (Window* w : Window::WindowList())
        if (w->IsVisible())
            return;
    Quit();
}
