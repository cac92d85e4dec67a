// A quit signal while a modal message is up: the message ends as by its
// Cancel, the quit happens once the code that showed it has gone on, and no
// window of the engine is left when Run returns.
#include "platform/gui/Application.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Window.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace {

class SignalDuringMessage : public Application {
public:
    std::vector<std::string> events;
    // A window a program object keeps for the whole run (as a static would).
    std::shared_ptr<Window> kept = std::make_shared<Window>();
    // A window only the platform holds once it is shown.
    std::weak_ptr<Window> shownLater;
    int signalNumber = SIGTERM;
    QTimer rescue;

    void Event_Open() override { events.push_back("Open"); }
    void Event_NewDocument() override {
        kept->Show();
        // The signal comes once the message is up; should the message not
        // end or the quit not come, the run is ended after a while and the
        // test fails.
        QTimer::singleShot(50, [this] { std::raise(signalNumber); });
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
            QCoreApplication::exit(3);
        });
        rescue.start(20000);
        MessageBox::Show("The database \"f.db\" could not be opened: file is not a database");
        events.push_back(std::string("message ended") + (Quitting() ? " (quitting)" : ""));
        // Showing a window after the message, as the shell brings its
        // start-up window back when a file could not be opened.
        auto later = std::make_shared<Window>();
        later->Show();
        shownLater = later;
    }
    void Event_Close() override { events.push_back("Close"); }
};

} // namespace

TEST(QuitSignal, ASignalDuringAModalMessageEndsItAndQuitsWithNoWindowLeft) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        MessageBox::EndScript();
        char arg0[] = "orvane";
        char* argv[] = {arg0, nullptr};
        SignalDuringMessage app;
        app.signalNumber = sig;
        EXPECT_EQ(app.Run(1, argv), 0);
        std::signal(sig, SIG_DFL);
        EXPECT_EQ(app.events, (std::vector<std::string>{"Open", "message ended", "Close"}));
        EXPECT_TRUE(app.HasQuit());
        EXPECT_TRUE(app.QuitsUnasked());
        // Every window is gone with the engine still there: the platform's
        // own are destroyed, the kept one has no native window left.
        EXPECT_TRUE(app.shownLater.expired());
        EXPECT_EQ(app.kept->NativeWidget(), nullptr);
        EXPECT_EQ(Window::WindowCount(), 0u);
    }
}

TEST(QuitSignal, ASignalDuringExitsQuestionCancelsItAndQuitsUnasked) {
    // File > Exit asks about a window's unsaved work; the signal comes while
    // the question is up. The question ends as Cancel (which stops Exit's
    // quit), then the quit runs again asking nothing.
    struct ExitAsks : Application {
        std::vector<std::string> events;
        std::shared_ptr<Window> window = std::make_shared<Window>();
        QTimer rescue;
        bool rescued = false;
        void Event_NewDocument() override {
            // Should the question not end or the quit not come, the run is
            // ended after a while (the window asks no more) and the test
            // fails.
            rescue.setSingleShot(true);
            QObject::connect(&rescue, &QTimer::timeout, [this] {
                rescued = true;
                if (QWidget* w = QApplication::activeModalWidget())
                    w->close();
                QCoreApplication::exit(3);
            });
            rescue.start(20000);
            window->CancelClose = [this](bool quitting) {
                if (rescued)
                    return false;
                if (QuitsUnasked()) {
                    events.push_back(quitting ? "closed unasked" : "closed unasked, not quitting");
                    return false;
                }
                QTimer::singleShot(50, [] { std::raise(SIGTERM); });
                MessageBox::Button b =
                    MessageBox::Ask("Save?", "",
                                    {MessageBox::Button::Save, MessageBox::Button::DontSave,
                                     MessageBox::Button::Cancel});
                events.push_back(b == MessageBox::Button::Cancel ? "asked: Cancel" : "asked");
                return b == MessageBox::Button::Cancel;
            };
            window->Show();
            QTimer::singleShot(0,
                               [this] { events.push_back(Quit() ? "Exit quit" : "Exit stopped"); });
        }
        void Event_Close() override { events.push_back("Close"); }
    };
    MessageBox::EndScript();
    char arg0[] = "orvane";
    char* argv[] = {arg0, nullptr};
    ExitAsks app;
    EXPECT_EQ(app.Run(1, argv), 0);
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_EQ(app.events, (std::vector<std::string>{"asked: Cancel", "Exit stopped",
                                                    "closed unasked", "Close"}));
    EXPECT_EQ(Window::WindowCount(), 0u);
}
