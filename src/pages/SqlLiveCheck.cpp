/*
 * Checks the statements near the visible lines after a pause and keeps the findings as marks to
 * underline and explain. TextChanged and ViewChanged restart a single-shot timer; when it fires,
 * Start copies the text, works out the byte range in view and hands both to a thread. The thread
 * turns the findings into mMarks, which Paint and MouseMove read. The edit counter mEdits ties a
 * result to the text it was made from, so a late result for an older text is dropped.
 */
#include "pages/SqlLiveCheck.h"

#include "db/StatementCheck.h"
#include "editor/control/CodeEditField.h"
#include "pages/PageLife.h"
#include "platform/Text.h"
#include "platform/Timer.h"
#include "platform/gui/ColorScheme.h"
#include "prefs/PreferencesModule.h"
#include "sql/SqlScript.h"

#include <algorithm>

namespace {
// A check while the connection is held (a run) waits this long more.
constexpr int kHeldRetryMs = 1000;
} // namespace

SqlLiveCheck::SqlLiveCheck(Control& page, CodeEditField& field) : mPage(page), mField(field) {
    mTimer = std::make_shared<Timer>();
    mTimer->SetPeriod(kPauseMs);
    mTimer->SetMode(Timer::kModeOff);
    mTimer->Action = [this] { Start(); };
}

SqlLiveCheck::~SqlLiveCheck() {
    Stop();
}

void SqlLiveCheck::SetController(DatabaseControllerPtr controller) {
    mDBController = std::move(controller);
    // The check came from the old controller; Start asks the new one for its own. A thread still
    // running holds its own reference to the old check.
    mCheck.reset();
}

void SqlLiveCheck::Stop() {
    mTimer->SetMode(Timer::kModeOff);
    if (mThread) {
        mThread->Kill();
        mThread.reset();
    }
}

bool SqlLiveCheck::IsPending() const {
    // A retry waiting for a held connection counts as pending too, since the timer is on.
    return mTimer->Mode() != Timer::kModeOff ||
           (mThread && mThread->State() != Thread::ThreadStates::NotRunning);
}

void SqlLiveCheck::TextChanged() {
    ++mEdits;
    if (!mMarks.empty()) {
        mMarks.clear();
        mField.InvalidateAllLines();
        mField.Redraw(false);
    }
    Schedule();
}

void SqlLiveCheck::ViewChanged() {
    Schedule();
}

void SqlLiveCheck::Schedule() {
    if (!mDBController || !PreferencesModule::CheckSqlWhileTyping())
        return;
    // Start may have left the longer retry period, so the normal pause is set again. Turning the
    // timer off first makes the pause count from the latest change.
    mTimer->SetPeriod(kPauseMs);
    mTimer->SetMode(Timer::kModeOff);
    mTimer->SetMode(Timer::kModeSingle);
}

void SqlLiveCheck::Start() {
    // The preference is asked again, as it may have been turned off during the pause.
    if (!mDBController || !mDBController->IsASQLiteDatabase() ||
        !PreferencesModule::CheckSqlWhileTyping())
        return;
    // The schema the window's connection sees is read from it: not while a
    // run or another unit holds it.
    if (mDBController->IsHeld()) {
        mTimer->SetPeriod(kHeldRetryMs);
        mTimer->SetMode(Timer::kModeSingle);
        return;
    }
    // Made at the first check and kept until the controller changes; where the controller gives
    // none, nothing is checked.
    if (!mCheck)
        mCheck = mDBController->NewStatementCheck();
    if (!mCheck)
        return;
    // One check at a time: an older one still running is ended before its successor starts.
    if (mThread) {
        mThread->Kill();
        mThread.reset();
    }
    // The statements around the lines in view, in the text as a run reads
    // it (lone CRs made LF: byte offsets stay the editor's).
    std::string text = Text::LoneCRToLF(mField.Text());
    const int64_t lines = std::max<int64_t>(1, mField.LineCount());
    const int64_t first = std::clamp<int64_t>(mField.ScrollPosition(), 0, lines - 1);
    const int64_t after = first + std::max<int64_t>(1, mField.MaxVisibleLines()) + 1;
    const size_t from = SqlScript::ByteOffsetOfChar(text, mField.CharPosAtLineNum(first));
    const size_t to = after >= lines
                          ? text.size()
                          : SqlScript::ByteOffsetOfChar(text, mField.CharPosAtLineNum(after));
    const std::optional<int64_t> seen = mDBController->SchemaVersion();
    mThread = std::make_shared<Thread>();
    // Text, range and edit count are captured by value, so the check works on a fixed copy while
    // the user goes on typing.
    mThread->RunEvent = [this, check = mCheck, text = std::move(text), from, to, seen,
                         edits = mEdits, alive = PageLife::WatchOf(mPage)] {
        const std::vector<StatementCheck::Finding> findings =
            check->Check(text, from, std::max(from, to), seen);
        // The page test must come first: once the page is gone, reading mEdits through this would
        // touch a destroyed object.
        if (PageLife::Gone(alive) || edits != mEdits)
            return;
        mMarks.clear();
        for (const StatementCheck::Finding& f : findings) {
            Mark mark;
            // The positions found are bytes of the captured text, so they are converted with that
            // same text.
            mark.chars = SqlErrorMark::TokenAt(text, f.at);
            mark.cannotTell = f.kind == StatementCheck::Finding::Kind::CannotTell;
            mark.message = mark.cannotTell ? "The check cannot tell whether this runs: " + f.message
                                           : f.message;
            mMarks.push_back(std::move(mark));
        }
        mField.InvalidateAllLines();
        mField.Redraw(false);
    };
    mThread->Run();
}

void SqlLiveCheck::Paint(int64_t lineIndex, Graphics& g, int x) {
    for (const Mark& mark : mMarks)
        SqlErrorMark::PaintUnderline(mField, mark.chars, lineIndex, g, x,
                                     mark.cannotTell ? ColorScheme::Current().cannotTell
                                                     : ColorScheme::Current().errorUnderline);
}

void SqlLiveCheck::MouseMove(int x, int y) {
    std::string tip;
    if (!mMarks.empty()) {
        const int64_t at = mField.CharPosAtXY(x, y);
        for (const Mark& mark : mMarks)
            if (at >= mark.chars.offset && at < mark.chars.offset + mark.chars.length) {
                tip = mark.message;
                break;
            }
    }
    // The help tag is set just when it changes, not at each movement of the mouse; an empty tip
    // takes it away.
    if (tip != mShownTip) {
        mShownTip = tip;
        mField.SetHelpTag(tip);
    }
}
