// Opening a database of 10,000 tables and 500 views in a main window until
// its source list has painted: the whole open (window made, connection,
// schema, source list, database page, settings record, shown and painted),
// and its parts on their own: the connection, the schema query, filling the
// source list of a shown window, one selection of a row in the filled list
// (what a click costs) and one paint of it. The goal is well under 0.9 s for
// the whole open.
//
// A big schema is read on the window's opening thread, and a SQL editor's
// completion words a slice at a time: the opens wait for both, and the
// event loop's holds meanwhile (Holds.h) are reported beside the times, with
// the open's CPU time (cpu_ms). The goal for a file of 100,000 tables
// (ORVANE_BENCH_OPEN_FILE names one; bench/make_big_schema.py makes one): the
// whole open within 1.2 times SQLite's bare schema read (BM_SQLiteSchemaRead)
// and every hold under 50 ms.
#include "db/DatabaseController.h"
#include "db/SchemaHelpers.h"
#include "mainwindow/MainWindow.h"
#include "pages/SQLEditorScreen.h"
#include "platform/SQLiteDatabase.h"
#include "platform/gui/MessageBox.h"
#include "prefs/PreferencesModule.h"
#include "shell/App.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/TestSupport.h"
#include "widgets/SourceListItem.h"
#include "widgets/SourceListTitle.h"

#include "support/BenchProgram.h"
#include "support/Holds.h"
#include "support/Smoke.h"
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

FolderItem gFile;
std::shared_ptr<App> gApp;

FolderItem BigDatabase() {
    FolderItem file = TestSupport::NewTempFolder("bench").Child("big.db");
    SQLiteDatabase db;
    db.DatabaseFile = file;
    db.CreateDatabaseFile();
    for (int i = 0; i < Smoke::Size(10000, 20); ++i)
        db.SQLExecute("CREATE TABLE table_" + std::to_string(i) +
                      " (id INTEGER PRIMARY KEY, name TEXT, value REAL)");
    for (int i = 0; i < Smoke::Size(500, 2); ++i)
        db.SQLExecute("CREATE VIEW view_" + std::to_string(i) + " AS SELECT * FROM table_" +
                      std::to_string(i));
    db.Commit();
    db.Close();
    return file;
}

void CloseAll() {
    for (Window* w : Window::WindowList())
        w->CloseWindow(true);
    GuiTest::ProcessEvents();
}

// True while the open or a SQL editor's completion words go on reading.
bool StillOpening(MainWindow& w) {
    if (w.IsOpening())
        return true;
    auto tabs = w.Tabs();
    for (int64_t i = 1; i < tabs->tabCount(); ++i)
        if (auto* page = dynamic_cast<SQLEditorScreen*>(tabs->Screen(i).get()))
            if (page->IsFillingWords())
                return true;
    return false;
}

// Opens the file in a new window as the shell does and runs the event loop
// until the open has finished and painted.
std::shared_ptr<MainWindow> Open(HoldMeter* holds = nullptr) {
    auto w = std::static_pointer_cast<MainWindow>(App::NewMainWindow());
    if (holds)
        holds->Start();
    w->OpenDatabase(gFile);
    w->Show();
    while (StillOpening(*w))
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    GuiTest::ProcessEvents();
    if (holds)
        holds->Stop();
    return w;
}

std::shared_ptr<MainWindow> OpenedWindow() {
    return Open();
}

// The whole open, its CPU time and the holds of the event loop meanwhile.
void TimedOpens(benchmark::State& state) {
    HoldMeter holds;
    double cpu = 0;
    for (auto _ : state) {
        const double started = HoldMeter::CpuMs();
        auto w = Open(&holds);
        cpu += HoldMeter::CpuMs() - started;
        benchmark::DoNotOptimize(w->DBSourceList()->ListCount());
        state.PauseTiming();
        w.reset();
        CloseAll();
        state.ResumeTiming();
    }
    holds.Report(state);
    state.counters["cpu_ms"] = cpu / double(state.iterations());
}

void BM_OpenUntilPainted(benchmark::State& state) {
    TimedOpens(state);
}

void BM_SQLiteSchemaRead(benchmark::State& state) {
    double cpu = 0;
    for (auto _ : state) {
        const double started = HoldMeter::CpuMs();
        sqlite3* db = nullptr;
        sqlite3_open_v2(gFile.NativePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(rc);
        sqlite3_close_v2(db);
        cpu += HoldMeter::CpuMs() - started;
    }
    state.counters["cpu_ms"] = cpu / double(state.iterations());
}

void BM_OpenWithSQLEditorTab(benchmark::State& state) {
    {
        auto w = OpenedWindow();
        w->AddSQLEditorTab();
        GuiTest::ProcessEvents();
        CloseAll();
    }
    TimedOpens(state);
    // The later benchmarks open the database page alone again.
    auto w = OpenedWindow();
    w->Tabs()->SetValue(1);
    w->_FileCloseTab_Action();
    CloseAll();
}

void BM_Connect(benchmark::State& state) {
    for (auto _ : state) {
        DatabaseController c;
        benchmark::DoNotOptimize(c.ConnectToSQLite(gFile));
        state.PauseTiming();
        c.Close();
        state.ResumeTiming();
    }
}

void BM_Schema(benchmark::State& state) {
    auto c = std::make_shared<DatabaseController>();
    c->ConnectToSQLite(gFile);
    for (auto _ : state) {
        auto objects = SchemaHelpers::GetSchemaObjects(c->ConnectionForTesting(), c->DBEncoding());
        benchmark::DoNotOptimize(objects->size());
    }
    c->Close();
}

void BM_SourceListFill(benchmark::State& state) {
    auto w = OpenedWindow();
    for (auto _ : state) {
        w->LoadDBInfo();
        GuiTest::ProcessEvents();
    }
    CloseAll();
}

// Selecting one table after another in the filled list, as a click does:
// the deselection of the row selected before, and the repaint.
void BM_SourceListSelect(benchmark::State& state) {
    auto w = OpenedWindow();
    auto tables = std::dynamic_pointer_cast<SourceListTitle>(w->DBSourceList()->Item(0));
    if (!tables || tables->ListCount() < 2) {
        state.SkipWithError("no tables listed");
        CloseAll();
        return;
    }
    int64_t n = 0;
    for (auto _ : state) {
        auto item = std::static_pointer_cast<SourceListItem>(tables->Child(n++ % 2));
        item->SetSelected(true);
    }
    CloseAll();
}

void BM_SourceListPaint(benchmark::State& state) {
    auto w = OpenedWindow();
    auto list = w->DBSourceList();
    for (auto _ : state)
        list->Refresh(false);
    CloseAll();
}

} // namespace

ORVANE_BENCHMARK(BM_OpenUntilPainted)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(5));
ORVANE_BENCHMARK(BM_SQLiteSchemaRead)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(5));
ORVANE_BENCHMARK(BM_OpenWithSQLEditorTab)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(5));
ORVANE_BENCHMARK(BM_Connect)->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_Schema)->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_SourceListFill)->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_SourceListSelect)->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_SourceListPaint)->Unit(benchmark::kMillisecond);

ORVANE_BENCHMARK_PROGRAM(int argc, char** argv) {
    GuiTest::InitForTests(argc, argv);
    MessageBox::BeginScript();
    gApp = App::Create();
    PreferencesModule::InitializePrefs();
    gApp->InitializePreferenceValues();
    if (!gApp->InitializeVantor())
        return 1;
    if (const char* given = std::getenv("ORVANE_BENCH_OPEN_FILE"))
        gFile = FolderItem(std::string(given));
    else
        gFile = BigDatabase();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseAll();
    gApp->Quit();
    return 0;
}
