// A character typed into the editor with completion on, against the same
// with completion off, on the generated 10 MB (200,000-line) SQL script:
// a character typed at the end of a word at the end of line 100,000 and
// taken back with Backspace, both through the editor's key handling. With
// completion on, the owner offers 10,000 candidate words (the words that
// begin with the prefix, without regard to case, as the SQL editor page
// offers them, here from a sorted list) and asks for the pop-up on Tab
// only; every typed key then fetches the candidates, and the caret's move
// to the line's end computes the trailing hint.
//
// Also: the fetch of the candidates alone, and opening the pop-up on them.
#include "editor/control/CodeEditField.h"
#include "editor/control/SuggestionWindow.h"
#include "platform/Text.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Window.h"
#include "support/BenchProgram.h"
#include "support/SqlScriptGenerator.h"
#include "testkit/GuiTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// 10,000 identifiers of two syllables and a number, 1 in 20 beginning with
// "cus".
const std::vector<std::string>& Words() {
    static const std::vector<std::string> words = [] {
        const char* syllables[] = {"cus", "tom", "er",  "in",  "vo", "ice", "art",
                                   "ist", "al",  "bum", "tra", "ck", "gen", "re",
                                   "med", "ia",  "pl",  "ay",  "li", "st"};
        std::vector<std::string> w;
        for (int i = 0; i < 10000; ++i)
            w.push_back(std::string(syllables[i % 20]) + syllables[(i / 20) % 20] + "_" +
                        std::to_string(i));
        return w;
    }();
    return words;
}

// The owner's word list: lower-cased keys, sorted, searched by prefix.
struct WordList {
    std::vector<std::pair<std::string, std::string>> sorted; // key, word
    WordList() {
        for (const std::string& w : Words())
            sorted.emplace_back(Text::Lowercase(w), w);
        std::sort(sorted.begin(), sorted.end());
    }
    AutocompleteOptionsPtr OptionsFor(const std::string& prefix) const {
        auto options = std::make_shared<AutocompleteOptions>();
        options->Prefix = prefix;
        const std::string key = Text::Lowercase(prefix);
        auto it =
            std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(key, std::string()));
        for (; it != sorted.end() && it->first.compare(0, key.size(), key) == 0; ++it)
            options->Options.push_back(it->second);
        return options;
    }
};

struct TypingEditor {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    CodeEditFieldPtr editor = std::make_shared<CodeEditField>();
    WordList words;
    int64_t at = 0;

    explicit TypingEditor(bool autocomplete) {
        window->SetBounds(20, 20, 800, 600);
        window->AddControl(editor);
        editor->SetBounds(0, 0, 800, 600);
        editor->SetIgnoreRepaint(false);
        editor->SetDisplayLineNumbers(true);
        editor->Event_Open();
        editor->SetText(SqlScriptGenerator::Cached(SqlScriptGenerator::kLines10MB));
        if (autocomplete) {
            editor->Options().EnableAutocomplete = true;
            editor->AutocompleteOptionsForPrefix = [this](const std::string& prefix) {
                return words.OptionsFor(prefix);
            };
            editor->ShouldTriggerAutocomplete = [](const std::string& key, bool hasOptions) {
                return key == std::string(1, Keys::Tab) && hasOptions;
            };
        }
        // A word being typed at the end of the middle line.
        const TextLinePtr line =
            editor->lines()->getLine(int64_t(SqlScriptGenerator::kLines10MB / 2));
        at = line->Offset() + line->Length() - line->delimiterLength;
        editor->SetCaretPos(at);
        editor->Insert(at, " cu");
        editor->SetCaretPos(at + 3);
    }
    ~TypingEditor() {
        editor->Event_Close();
        window->CloseWindow();
    }
};

void BM_TypeCharacter(benchmark::State& state) {
    TypingEditor t(state.range(0) != 0);
    const std::string backspace(1, Keys::Backspace);
    for (auto _ : state) {
        t.editor->HandleKeyDown("s");
        t.editor->HandleKeyDown(backspace);
    }
    if (t.editor->TextLength() !=
        int64_t(Text::Length(SqlScriptGenerator::Cached(SqlScriptGenerator::kLines10MB))) + 3)
        state.SkipWithError("the text changed");
    state.counters["candidates"] = double(Words().size());
    state.counters["hint"] = double(t.editor->trailingSuggestion().size());
}

void BM_FetchOptions(benchmark::State& state) {
    TypingEditor t(true);
    t.editor->HandleKeyDown("s");
    size_t found = 0;
    for (auto _ : state) {
        t.editor->fetchAutocompleteOptions();
        found = t.editor->CurrentAutocompleteOptions()->Options.size();
    }
    state.counters["matches"] = double(found);
}

void BM_OpenPopup(benchmark::State& state) {
    TypingEditor t(true);
    for (auto _ : state) {
        t.editor->AutocompleteManual();
        state.PauseTiming();
        t.editor->AutocompleteCancelled(false);
        GuiTest::ProcessEvents();
        state.ResumeTiming();
    }
}

} // namespace

ORVANE_BENCHMARK(BM_TypeCharacter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_FetchOptions)->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_OpenPopup)->Unit(benchmark::kMillisecond);

ORVANE_BENCHMARK_PROGRAM(int argc, char** argv) {
    GuiTest::InitForTests(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The completion pop-up is still open: it closes, as at quitting, before
    // the program's statics go.
    Window::CloseRemainingWindows();
    GuiTest::ProcessEvents();
    return 0;
}
