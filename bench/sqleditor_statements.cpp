// The SQL editor's statement and completion services on the 10 MB script
// (support/ScriptInput.h: the shared script-10mb.sql.gz, or the generated
// script of the same size when that file is not there and in the smoke pass):
//   - the statement at a caret in the middle of the script, as Run Current
//     Statement finds it (the scan from the text's start to the caret);
//   - splitting the whole script into its statements;
//   - placing a byte offset near the end as a line and column;
//   - the completion list after "t." in a statement of a schema of 500
//     tables of 20 columns, and after FROM;
//   - the find bar on an editor holding the script: finding every match of
//     a word (the count and the highlight of those in view), Replace All
//     of the 10,024 matches of "checksum" as one undo step (undone between
//     iterations, untimed), with the undo step counted, and the Undo that
//     takes it back;
//   - the limit the find is held to: glibc's memmem counting every match
//     of the same words over the script's bytes.
#include "editor/control/FindBar.h"
#include "editor/text/SqlCompletion.h"
#include "platform/gui/Window.h"
#include "sql/SqlScript.h"
#include "support/BenchProgram.h"
#include "support/ScriptInput.h"
#include "support/Smoke.h"
#include "testkit/GuiTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string& Script() {
    return ScriptInput::Text();
}

void BM_StatementAtCaretMidScript(benchmark::State& state) {
    const std::string& sql = Script();
    const size_t caret = sql.size() / 2;
    for (auto _ : state) {
        SqlScript::Range r = SqlScript::StatementAt(sql, caret);
        benchmark::DoNotOptimize(r);
    }
    state.counters["MB"] = double(sql.size()) / 1e6;
}
ORVANE_BENCHMARK(BM_StatementAtCaretMidScript)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SplitWholeScript(benchmark::State& state) {
    const std::string& sql = Script();
    size_t count = 0;
    for (auto _ : state) {
        count = SqlScript::Statements(sql).size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["statements"] = double(count);
}
ORVANE_BENCHMARK(BM_SplitWholeScript)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PositionNearTheEnd(benchmark::State& state) {
    const std::string& sql = Script();
    for (auto _ : state) {
        SqlScript::Position p = SqlScript::PositionOf(sql, sql.size() - 10);
        benchmark::DoNotOptimize(p);
    }
}
ORVANE_BENCHMARK(BM_PositionNearTheEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

SqlCompletion& BigSchema() {
    static SqlCompletion completion = [] {
        SqlCompletion c;
        c.SetKeywords({"SELECT", "FROM", "WHERE", "JOIN", "ORDER", "GROUP", "BY", "ON"});
        std::vector<SqlCompletion::Table> tables;
        const int count = Smoke::Size(500, 5);
        for (int i = 0; i < count; ++i) {
            SqlCompletion::Table t{"table_" + std::to_string(i), false, {}};
            for (int j = 0; j < 20; ++j)
                t.columns.push_back("column_" + std::to_string(j));
            tables.push_back(std::move(t));
        }
        c.SetTables(std::move(tables));
        return c;
    }();
    return completion;
}

void BM_CompletionAfterAlias(benchmark::State& state) {
    const SqlCompletion& c = BigSchema();
    const std::string sql = "SELECT t.column_1, t. FROM table_3 AS t JOIN table_4 u ON "
                            "u.column_2 = t.column_2 WHERE t.column_5 > 10 ORDER BY 1";
    const size_t word = sql.find("t. FROM");
    size_t n = 0;
    for (auto _ : state) {
        n = c.Candidates(sql, word, "t.").size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["candidates"] = double(n);
}
ORVANE_BENCHMARK(BM_CompletionAfterAlias)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CompletionAfterFrom(benchmark::State& state) {
    const SqlCompletion& c = BigSchema();
    const std::string sql = "SELECT * FROM tab";
    size_t n = 0;
    for (auto _ : state) {
        n = c.Candidates(sql, sql.size() - 3, "tab").size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["candidates"] = double(n);
}
ORVANE_BENCHMARK(BM_CompletionAfterFrom)->Unit(benchmark::kMicrosecond)->UseRealTime();

// An editor in a shown window holding the script, with its find bar.
struct FindingEditor {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    CodeEditFieldPtr editor = std::make_shared<CodeEditField>();
    FindBarPtr bar = std::make_shared<FindBar>();
    FindingEditor() {
        window->SetBounds(20, 20, 900, 650);
        window->AddControl(bar);
        bar->SetBounds(0, 0, 900, 2 * FindBar::kRowHeight);
        window->AddControl(editor);
        editor->SetBounds(0, 2 * FindBar::kRowHeight, 900, 600);
        editor->Event_Open();
        editor->SetText(Script());
        bar->SetEditor(editor);
        window->Show();
        GuiTest::ProcessEvents();
        bar->Open(true);
    }
    ~FindingEditor() {
        editor->Event_Close();
        window->CloseWindow();
    }
};

void BM_FindBarFindsEveryMatch(benchmark::State& state) {
    FindingEditor f;
    const char* words[] = {"customer_name", "checksum"};
    size_t turn = 0;
    for (auto _ : state) {
        // Another word each time, so every iteration searches afresh.
        f.bar->FindField()->SetText(words[turn++ % 2]);
    }
    state.counters["matches"] = double(f.bar->Matches().size());
}
ORVANE_BENCHMARK(BM_FindBarFindsEveryMatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every match of the same words, alternating, by memmem over the bytes.
void BM_MemmemEveryMatch(benchmark::State& state) {
    const std::string& sql = Script();
    const std::string words[] = {"customer_name", "checksum"};
    size_t turn = 0, count = 0;
    for (auto _ : state) {
        const std::string& word = words[turn++ % 2];
        count = 0;
        const char* at = sql.data();
        const char* const end = sql.data() + sql.size();
        while (const void* hit = memmem(at, size_t(end - at), word.data(), word.size())) {
            ++count;
            at = static_cast<const char*>(hit) + word.size();
        }
        benchmark::DoNotOptimize(count);
    }
    state.counters["matches"] = double(count);
}
ORVANE_BENCHMARK(BM_MemmemEveryMatch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindBarReplaceAll(benchmark::State& state) {
    FindingEditor f;
    f.bar->FindField()->SetText("checksum");
    f.bar->ReplaceField()->SetText("digest");
    size_t replaced = 0;
    bool oneStep = true;
    for (auto _ : state) {
        replaced = f.bar->ReplaceAll();
        state.PauseTiming();
        f.editor->Undo();
        oneStep = oneStep && f.editor->Text().find("digest") == std::string::npos;
        state.ResumeTiming();
    }
    state.counters["replaced"] = double(replaced);
    // 1 when a single Undo took every replacement back each time.
    state.counters["one_undo_step"] = oneStep ? 1 : 0;
}
ORVANE_BENCHMARK(BM_FindBarReplaceAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Undo that takes the Replace All back, as one step.
void BM_FindBarUndoReplaceAll(benchmark::State& state) {
    FindingEditor f;
    f.bar->FindField()->SetText("checksum");
    f.bar->ReplaceField()->SetText("digest");
    bool oneStep = true;
    for (auto _ : state) {
        state.PauseTiming();
        f.bar->ReplaceAll();
        state.ResumeTiming();
        f.editor->Undo();
        state.PauseTiming();
        oneStep = oneStep && f.editor->Text().find("digest") == std::string::npos;
        state.ResumeTiming();
    }
    state.counters["one_undo_step"] = oneStep ? 1 : 0;
}
ORVANE_BENCHMARK(BM_FindBarUndoReplaceAll)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

ORVANE_BENCHMARK_PROGRAM(int argc, char** argv) {
    GuiTest::InitForTests(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Window::CloseRemainingWindows();
    GuiTest::ProcessEvents();
    return 0;
}
