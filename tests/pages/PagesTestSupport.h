#pragma once
// Fixtures of the page tests: real database files made by the test, pages
// shown in a real window, a status bar stand-in that records its texts.
#include "db/SchemaHelpers.h"
#include "db/StatusTextSink.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Timer.h"
#include "platform/Yield.h"
#include "platform/gui/Window.h"
#include "prefs/PreferencesModule.h"
#include "support/TestDatabase.h"
#include "testkit/ListboxDrivers.h"
#include "testkit/SimulatedInput.h"
#include "testkit/TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace PagesTest {

using TestSupport::RecordingSink;

// A new database file of that name, made from the script (the shared
// helper, with the pages' argument order).
inline SQLiteDatabasePtr NewDatabase(const std::string& script,
                                     const std::string& name = "test.sqlite") {
    return TestSupport::NewDatabase(script, "", TestSupport::NewDatabaseFile(name, "pages"));
}

// The ink in a cell's rectangle of a list as drawn (its open editor
// included): pixels nearly black, and pixels of grey text.
struct CellInk {
    int dark = 0, grey = 0;
};
inline CellInk InkIn(Listbox& list, int64_t row, int column) {
    PicturePtr pic = ListboxTest::Render(list);
    int x = 0, y = 0, w = 0, h = 0;
    list.CellBounds(row, column, x, y, w, h);
    CellInk ink;
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            const Color c = pic->Pixel(xx, yy);
            const int darkest = std::min({c.Red, c.Green, c.Blue});
            if (std::max({c.Red, c.Green, c.Blue}) < 0x50)
                ++ink.dark;
            else if (darkest >= 0x70 && darkest <= 0xA0)
                ++ink.grey;
        }
    return ink;
}

// The first value of a query, as text ("<none>" when there is no row).
inline std::string Scalar(const SQLiteDatabasePtr& db, const std::string& sql) {
    RecordSetPtr rs = db->SQLSelect(sql);
    if (!rs || rs->IsEOF())
        return "<none>";
    return rs->IdxField(1).IsNull() ? "NULL" : rs->IdxField(1).StringValue();
}

inline std::string ReadFile(const FolderItem& f) {
    std::ifstream in(f.Path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A window that shows one page at the page's design size.
template <class Page> struct ShownPage {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Page> page = std::make_shared<Page>();
    explicit ShownPage(int width = 600, int height = 400) {
        window->SetBounds(30, 30, width, height);
        window->AddControl(page);
        page->SetBounds(0, 0, width, height);
        window->Show();
        SimulatedInput::ProcessEvents();
    }
    ~ShownPage() { window->CloseWindow(); }
};

// A timer of period 0 fires at every event-loop turn; every yield point
// turns the loop while the test runs.
struct EveryTurn {
    Timer timer;
    explicit EveryTurn(std::function<void()> action) {
        Cooperative::SetEveryYieldDueForTesting(true);
        timer.SetPeriod(0);
        timer.Action = std::move(action);
        timer.SetMode(Timer::kModeMultiple);
    }
    ~EveryTurn() {
        timer.SetMode(Timer::kModeOff);
        Cooperative::SetEveryYieldDueForTesting(false);
    }
};

// Turns the event loop while the condition holds: a page's run or load goes
// on on its thread, which the loop's turns drive.
inline void LoopWhile(const std::function<bool()>& busy) {
    for (int i = 0; i < 20000000 && busy(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    SimulatedInput::ProcessEvents();
}

// Sets the AutoCommit preference for the life of the object.
struct AutoCommitSetting {
    explicit AutoCommitSetting(bool on) {
        if (!PreferencesModule::AppPrefs)
            PreferencesModule::InitializePrefs();
        PreferencesModule::AppPrefs->Set("AutoCommit", on);
    }
    ~AutoCommitSetting() { PreferencesModule::AppPrefs->Set("AutoCommit", true); }
};

} // namespace PagesTest
