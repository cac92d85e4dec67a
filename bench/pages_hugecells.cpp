// The table page's grid on a table of a few rows, one of which holds a
// 100 MB BLOB and a 200 MB TEXT value:
// - opening the page (structure, then the rows into the grid);
// - painting one screen of the grid with those cells in view;
// - copying the row with the huge values (read again from the file);
// - opening the editor of the 200 MB cell and of the 100 MB BLOB (which
//   open read-only on their first part), and of a 250 KB text (whole).
#include "db/SchemaHelpers.h"
#include "pages/TableDetailsScreen.h"
#include "platform/SQLiteDatabase.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Window.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/SimulatedInput.h"
#include "testkit/TestSupport.h"

#include "support/BenchProgram.h"
#include "support/Smoke.h"
#include "testkit/ListboxDrivers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

FolderItem DatabaseFile() {
    static FolderItem file = [] {
        FolderItem f = TestSupport::NewTempFolder("bench").Child("huge.sqlite");
        auto db = std::make_shared<SQLiteDatabase>();
        db->DatabaseFile = f;
        db->CreateDatabaseFile();
        db->SQLExecute(
            "CREATE TABLE media(id INTEGER PRIMARY KEY, name TEXT, body TEXT, data BLOB);"
            "INSERT INTO media VALUES (1, 'small', 'short text', x'00');"
            "INSERT INTO media VALUES (2, 'huge', printf('%.*c', " +
            std::to_string(Smoke::Size(200000000, 2000000)) + ", 'x'), randomblob(" +
            std::to_string(Smoke::Size(100000000, 1000000)) +
            "));"
            "INSERT INTO media VALUES (3, 'after', 'more', x'01');"
            "INSERT INTO media VALUES (4, 'editable', printf('%.*c', 250000, 'x'), x'02');");
        db->Commit();
        db->Close();
        return f;
    }();
    return file;
}

struct Fixture {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TableDetailsScreen> page = std::make_shared<TableDetailsScreen>();
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    SQLiteDatabasePtr db;
    std::vector<DBObjectPtr> objects;
    DBObjectPtr media;

    Fixture() {
        controller->ConnectToSQLite(DatabaseFile());
        db = controller->ConnectionForTesting();
        window->SetBounds(20, 20, 800, 600);
        window->AddControl(page);
        page->SetBounds(0, 0, 800, 600);
        window->Show();
        page->Constructor(controller);
        page->DetailsTab()->SetValue(1);
        objects = SchemaHelpers::GetSchemaObjects(db, TextEncoding::UTF8).value_or(objects);
        for (auto& o : objects)
            if (o->Name == "media")
                media = o;
        SimulatedInput::ProcessEvents();
    }
    ~Fixture() {
        window->CloseWindow();
        db->Close();
    }
    // The rows load on the page's thread, which the event loop drives.
    void Open() {
        page->Load(media, objects);
        while (page->IsLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        SimulatedInput::ProcessEvents();
    }
};

void BM_OpenPageWithHugeCells(benchmark::State& state) {
    Fixture f;
    for (auto _ : state)
        f.Open();
    state.counters["rows"] = double(f.page->TableDataList()->RowCount());
}

void BM_PaintHugeCells(benchmark::State& state) {
    Fixture f;
    f.Open();
    ListboxBase& grid = *f.page->TableDataList();
    for (auto _ : state)
        benchmark::DoNotOptimize(ListboxTest::Render(grid));
    state.counters["shown_bytes"] = double(grid.CellView(1, 2).size());
}

void BM_CopyHugeRow(benchmark::State& state) {
    Fixture f;
    f.Open();
    ListboxBase& grid = *f.page->TableDataList();
    grid.SetListIndex(1);
    for (auto _ : state)
        grid._EditCopy_Action();
    state.counters["copied_MB"] = double(Clipboard::Text().size()) / 1e6;
}

void BM_OpenHugeCellEditor(benchmark::State& state) {
    Fixture f;
    f.Open();
    ListboxBase& grid = *f.page->TableDataList();
    const int column = int(state.range(0));
    const int row = int(state.range(1));
    size_t shown = 0;
    for (auto _ : state) {
        ListboxTest::ClickCell(grid, row, column);
        f.page->ProcessCommand("Edit");
        shown = ListboxTest::EditorText(grid).size();
        grid.EndEditing(true);
    }
    state.counters["editor_KB"] = double(shown) / 1024;
}

} // namespace

// The 200 MB text, the 100 MB BLOB, a 250 KB text (opened whole, editable).
ORVANE_BENCHMARK(BM_OpenHugeCellEditor)
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({2, 3})
    ->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_OpenPageWithHugeCells)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_PaintHugeCells)->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_CopyHugeRow)->Unit(benchmark::kMillisecond)->Iterations(Smoke::Iterations(2));

ORVANE_BENCHMARK_GUI_MAIN();
