#include "platform/gui/Application.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/gui/Guard.h"
#include "platform/gui/MenuBridge.h"
#include "platform/gui/Window.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>

namespace {
Application* gInstance = nullptr;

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
} // namespace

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
    static int sArgc = 0;
    if (!QApplication::instance()) {
        sArgc = argc;
        new QApplication(sArgc, argv);
        argc = sArgc;
    }
    // The platform's own rule decides when the last window has gone.
    QApplication::setQuitOnLastWindowClosed(false);
    if (Start(argc, argv)) {
        mRunning = true;
        QApplication::exec();
        mRunning = false;
    }
    if (!mClosed)
        Quit();
    return mExitCode;
}

bool Application::Start(int argc, char** argv) {
    if (gInstance != this)
        Register();
    MenuBridge::InstallShortcutDispatcher();
    Guard::RunGuarded([this] { Event_Open(); });
    if (!mQuitting) {
        if (argc > 1 && argv[1] && *argv[1]) {
            std::error_code ec;
            std::filesystem::path p = std::filesystem::absolute(argv[1], ec);
            RequestOpenDocument(FolderItem(ec ? std::filesystem::path(argv[1]) : p));
        } else {
            RequestNewDocument();
        }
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
