// The find bar over an editor: the matches in view are highlighted with
// yield points in between, where the event loop may turn and a refresh
// (an edit, a changed search) replace the matches.
#include "editor/control/FindBar.h"
#include "EditorFixture.h"
#include "platform/Thread.h"
#include "platform/Timer.h"
#include "platform/Yield.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(FindBar, ARefreshWhileTheMatchesAreHighlightedLeavesItsOwnHighlightsOnly) {
    OpenEditor e(400, 400);
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += "alpha beta gamma\n";
    e->SetText(text);
    auto bar = std::make_shared<FindBar>();
    bar->SetEditor(e.editor);
    bar->Open(false);
    bar->FindField()->SetText("alpha");
    ASSERT_EQ(bar->CountLabel()->Text(), "8 matches");
    ASSERT_EQ(e->HighlightedRanges()->SelectionCount(), 8);

    // At the first yield point of the next highlighting pass the event loop
    // turns, and a timer there changes the search.
    Timer t;
    t.SetPeriod(0);
    t.Action = [&] { bar->FindField()->SetText("gamma"); };
    t.SetMode(Timer::kModeSingle);
    Cooperative::SetEveryYieldDueForTesting(true);
    bar->HighlightVisible();
    Cooperative::SetEveryYieldDueForTesting(false);
    t.SetMode(Timer::kModeOff);

    EXPECT_EQ(bar->CountLabel()->Text(), "8 matches");
    ASSERT_EQ(e->HighlightedRanges()->SelectionCount(), 8) << "no highlight of the old search";
    for (int64_t line = 0; line < 8; ++line) {
        const auto ranges = e->HighlightedRanges()->SelectionsForLine(line);
        ASSERT_EQ(ranges.size(), 1u) << line;
        EXPECT_EQ(ranges[0]->Offset(), line * 17 + 11) << line;
    }
    bar->Close();
}
