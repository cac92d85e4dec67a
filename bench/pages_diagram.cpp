// The schema diagram's page over a schema of 500 tables joined by 800
// foreign keys: from Load to the first paint, layout included (goal: at most
// 300 ms), and a repaint after one step of panning or zooming at the zoom
// of 1 and with the whole diagram in view (goal: at most 16 ms a frame).
// And a schema of 5,000 tables with 8,000 keys: the page reads it and lays
// it out on its thread while the window answers, so no hold of the event
// loop passes 50 ms (hold_max_ms); and the layout alone at both sizes.
#include "db/DatabaseController.h"
#include "diagram/DiagramLayout.h"
#include "pages/DiagramScreen.h"
#include "platform/SQLiteDatabase.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/Window.h"
#include "settingsdb/DBConnection.h"
#include "settingsdb/DiagramPlaces.h"
#include "testkit/ForeignKeySchema.h"
#include "testkit/SimulatedInput.h"
#include "testkit/TestSupport.h"

#include "support/BenchProgram.h"
#include "support/Holds.h"
#include "support/Smoke.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace {

// One file per schema size, made once.
DatabaseControllerPtr Controller(int tables, int keys) {
    static std::map<int, DatabaseControllerPtr> made;
    DatabaseControllerPtr& c = made[tables];
    if (c)
        return c;
    const FolderItem file =
        TestSupport::NewTempFolder("bench").Child("fk" + std::to_string(tables) + ".db");
    {
        SQLiteDatabase db;
        db.DatabaseFile = file;
        db.CreateDatabaseFile();
        db.SQLExecute(TestSupport::ForeignKeySchemaScript(tables, keys));
        db.Commit();
        db.Close();
    }
    c = std::make_shared<DatabaseController>();
    c->ConnectToSQLite(file);
    return c;
}

struct ShownDiagram {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<DiagramScreen> page = std::make_shared<DiagramScreen>();
    explicit ShownDiagram(const DatabaseControllerPtr& db) {
        window->SetBounds(40, 40, 1000, 700);
        window->AddControl(page);
        page->SetBounds(0, 0, 1000, 700);
        page->Constructor(db);
        window->Show();
        SimulatedInput::ProcessEvents();
    }
    ~ShownDiagram() {
        window->CloseWindow();
        SimulatedInput::ProcessEvents();
    }
    void LoadAndPaint(const std::vector<DBObjectPtr>& objects) {
        page->Load(objects);
        while (page->IsLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        page->DiagramCanvasControl().RepaintNow();
    }
};

void BM_DiagramFirstPaint(benchmark::State& state) {
    DatabaseControllerPtr db = Controller(Smoke::Size(500, 20), Smoke::Size(800, 30));
    const std::vector<DBObjectPtr> objects = *db->SchemaObjects();
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<ShownDiagram>(db);
        state.ResumeTiming();
        const double started = HoldMeter::CpuMs();
        shown->LoadAndPaint(objects);
        cpu += HoldMeter::CpuMs() - started;
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = cpu / double(state.iterations());
}

// One frame: a step of the view (pan or zoom), then the repaint.
void Frames(benchmark::State& state, bool zoom, bool fit) {
    DatabaseControllerPtr db = Controller(Smoke::Size(500, 20), Smoke::Size(800, 30));
    ShownDiagram shown(db);
    shown.LoadAndPaint(*db->SchemaObjects());
    if (fit)
        shown.page->ZoomToFit();
    ScrollBar& bar = shown.page->VerticalBar();
    int step = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double started = HoldMeter::CpuMs();
        if (zoom)
            shown.page->ZoomAboutMiddle(step++ % 2 ? 1 / 1.1 : 1.1);
        else
            bar.SetValue(step++ % 2 ? bar.Value() - 40 : bar.Value() + 40);
        shown.page->DiagramCanvasControl().RepaintNow();
        cpu += HoldMeter::CpuMs() - started;
    }
    state.counters["cpu_ms"] = cpu / double(state.iterations());
}

void BM_DiagramPanFrame(benchmark::State& state) {
    Frames(state, false, state.range(0) != 0);
}
void BM_DiagramZoomFrame(benchmark::State& state) {
    Frames(state, true, state.range(0) != 0);
}

// The page's first load of the big schema with the window answering, its
// places read from and written to a settings database as the main window
// does: the event loop's holds meanwhile.
void BM_DiagramBigSchemaOpen(benchmark::State& state) {
    DatabaseControllerPtr db = Controller(Smoke::Size(5000, 20), Smoke::Size(8000, 30));
    const std::vector<DBObjectPtr> objects = *db->SchemaObjects();
    auto settings = std::make_shared<Vantor::DBConnection>();
    settings->Connect(TestSupport::NewTempFolder("bench").Child("settings.sqlite"), "");
    Vantor::DBConnection::Default = settings;
    const std::string path = db->DatabaseFile().NativePath();
    HoldMeter holds;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DiagramPlaces::Save(path, {});
        auto shown = std::make_unique<ShownDiagram>(db);
        shown->page->LoadPlaces = [path] {
            std::vector<DiagramScreen::Place> places;
            for (const DiagramPlaces::Entry& e : DiagramPlaces::Load(path))
                places.push_back({e.Table, e.X, e.Y, e.Hidden});
            return places;
        };
        shown->page->SavePlaces = [path](const std::vector<DiagramScreen::Place>& places) {
            std::vector<DiagramPlaces::Entry> entries;
            for (const DiagramScreen::Place& p : places)
                entries.push_back({p.table, p.x, p.y, p.hidden});
            DiagramPlaces::Save(path, entries);
        };
        state.ResumeTiming();
        const double started = HoldMeter::CpuMs();
        holds.Start();
        shown->LoadAndPaint(objects);
        holds.Stop();
        cpu += HoldMeter::CpuMs() - started;
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
    holds.Report(state);
    state.counters["cpu_ms"] = cpu / double(state.iterations());
    Vantor::DBConnection::Default.reset();
}

// The layout alone (measured boxes, no places kept).
void BM_DiagramLayout(benchmark::State& state) {
    const int tables = Smoke::Size(int(state.range(0)), 20);
    DatabaseControllerPtr db = Controller(tables, Smoke::Size(int(state.range(1)), 30));
    const Diagram::Schema schema = *Diagram::ReadSchema(*db, *db->SchemaObjects());
    const std::vector<Diagram::BoxShape> shapes = Diagram::MeasureBoxes(schema, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(Diagram::Layout(schema, shapes).at.data());
}

} // namespace

ORVANE_BENCHMARK(BM_DiagramFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(5));
ORVANE_BENCHMARK(BM_DiagramPanFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_DiagramZoomFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_DiagramBigSchemaOpen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_DiagramLayout)
    ->Args({500, 800})
    ->Args({5000, 8000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));

ORVANE_BENCHMARK_GUI_MAIN();
