#pragma once
// The background highlighter of one editor: a cooperative thread that
// colours the editor's queued lines, those on screen first, then the rest
// from the top down, and reports over the message bus.
//
// A run: repeat { visible-lines pass; queued-lines pass } until the queue
// of changed lines is empty, then queue one "highlighting done" message (at
// most one waits at a time). The visible-lines pass yields after every
// line; the queued-lines pass takes up to 8 consecutive lines out of the
// queue at a time and yields after colouring them all.
//
// Colouring a line (HighlightLine) runs it through the definition with the
// context the line above left open and repairs its fold state; the lines
// coloured one after another are announced together, in one "lines
// highlighted" notice per stretch of consecutive lines, before the lines
// lock is let go. When that changes the context the next line starts
// in, the next line is coloured again with the new entry context, and so on
// down while each line's entry context differs from the one it was last
// coloured with. The walk is bounded: on the highlighter's own thread by a
// small time budget, on the main thread (the caret line of an edit) by the
// lines on screen; the line where it stops is queued, and the queued-lines
// pass carries on from there. Compared by entry context, a line that opens
// a construct itself is still coloured again when the line above now opens
// one too.
//
// Locking: the lines lock is taken per line (inside HighlightLine) or per
// batch of the queued-lines pass, never for a whole pass or run, so
// painting and typing on the main thread wait at most for one batch (or one
// bounded walk). Nothing inside a line or a batch yields, so a stop never
// leaves a line half coloured nor a batch's line uncoloured.
//
// Stopping: Kill raises ThreadEndException at the next yield; the run ends
// quietly with every guard released and colours no further line.
//
// Messages (type and sender: the highlighter): kind 0 highlighting done
// (queued for the main thread), kind 1 lines highlighted (info 2 the first
// line, info 3 the number of lines, sent on the colouring thread at the end
// of the batch or walk that coloured them, in the order they were
// coloured), kind 2 done with the lines on screen (sent at once after a
// visible-lines pass that coloured a line).
#include "editor/highlight/HighlightDefinition.h"
#include "editor/text/DataRange.h"
#include "editor/text/GapBuffer.h"
#include "editor/text/LineManager.h"
#include "editor/text/LinesLock.h"
#include "editor/text/ModifiedLineRangeManager.h"
#include "platform/Thread.h"

#include <cstdint>
#include <memory>

// What the highlighter reads of its editor. The editor control implements
// it; the highlighter holds it only weakly.
class LineHighlighterOwner : public ILineTableOwner {
public:
    virtual bool EnableLineFoldings() = 0;
    virtual bool IndentVisually() = 0;
    // On the main thread computed, elsewhere the value computed last.
    virtual int64_t MaxVisibleLines() = 0;
    // The first line drawn last and the number of line indices walked.
    virtual DataRangePtr VisibleLineRange() = 0;
    virtual void InvalidateLine(int64_t line) = 0;
};

class LineHighlighter : public Thread {
public:
    static constexpr int64_t kMsgHighlightingDone = 0;
    static constexpr int64_t kMsgLineHighlighted = 1;
    static constexpr int64_t kMsgDoneWithScreenLines = 2;

    LineHighlighter(const std::shared_ptr<LineHighlighterOwner>& owner,
                    const HighlightDefinitionPtr& definition,
                    const ModifiedLineRangeManagerPtr& changedLines, const GapBufferPtr& buffer,
                    const LineManagerPtr& lines);
    ~LineHighlighter() override;
    const char* ClassName() const override { return "LineHighlighter"; }

    void Event_Run() override;
    // Colours line i and carries a changed context down (see above). Does
    // nothing for an index outside the line table or once the editor is gone.
    virtual void HighlightLine(int64_t i);

    // Queues the "highlighting done" message, as a run does at its end
    // (at most one waits at a time).
    void HighlightingDone();

    // None once the editor no longer exists.
    std::shared_ptr<LineHighlighterOwner> owner() const { return mOwner.lock(); }

    GapBufferPtr buffer;
    ModifiedLineRangeManagerPtr changedLines;
    // Replaced by the editor only while the thread is stopped.
    HighlightDefinitionPtr definition;

private:
    void ProcessVisibleLines(LineHighlighterOwner& editor);
    void ProcessDirtyLines();
    // Colours lines first .. first + count - 1 under one lines lock, each
    // as HighlightLine does.
    void HighlightLines(int64_t first, int64_t count);
    void HighlightLockedLine(LineHighlighterOwner& editor, LineManager& lines, int64_t i);
    // Line line was coloured: it joins the stretch waiting to be announced,
    // or that stretch goes out and a new one begins.
    void LineHighlighted(int64_t line);
    // Sends the waiting stretch's notice.
    void FlushHighlighted();
    void DoneWithScreenLines();
    void Send(int64_t kind, int64_t line, bool queued, int64_t count = 0);

    std::weak_ptr<LineManager> mLines;
    std::weak_ptr<LineHighlighterOwner> mOwner;
    // What MessageBus::HasReceivers answered for this sender, and the
    // registry's change count then.
    bool mReceiversKnown = false;
    bool mHasReceivers = false;
    uint64_t mReceiversCheckedAt = 0;
    // The coloured lines not announced yet: first, and how many.
    int64_t mPendingFirst = 0;
    int64_t mPendingCount = 0;
};
using LineHighlighterPtr = std::shared_ptr<LineHighlighter>;
