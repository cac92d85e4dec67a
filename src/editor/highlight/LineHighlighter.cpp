#include "editor/highlight/LineHighlighter.h"

#include "editor/text/MessageBus.h"
#include "platform/Exceptions.h"
#include "platform/Yield.h"

#include <algorithm>
#include <chrono>

namespace {

// How long one carry-down walk may colour lines on the highlighter's own
// thread before it leaves the rest to the queued-lines pass.
constexpr auto kWalkBudget = std::chrono::milliseconds(1);
// How many consecutive queued lines the queued-lines pass colours between
// two yields: enough to share the look-ups of a line over several, few
// enough that a batch stays a small part of a slice.
constexpr int64_t kBatchLines = 8;

} // namespace

LineHighlighter::LineHighlighter(const std::shared_ptr<LineHighlighterOwner>& owner,
                                 const HighlightDefinitionPtr& definition,
                                 const ModifiedLineRangeManagerPtr& changedLines,
                                 const GapBufferPtr& buffer, const LineManagerPtr& lines)
    : buffer(buffer), changedLines(changedLines), definition(definition), mLines(lines),
      mOwner(owner) {
    // Slices of 2 ms of processor time, which the yield clock's 4 ms ticks
    // make 2 to 4 ms: on a loaded machine a slice may also hold the time the
    // process was preempted, and the main thread's turns must stay well
    // under a frame's 16 ms even so.
    Priority = 2;
}

LineHighlighter::~LineHighlighter() {
    Kill();
}

void LineHighlighter::Event_Run() {
    const std::shared_ptr<LineHighlighterOwner> editor = owner();
    if (!editor)
        return;
    try {
        for (;;) {
            ProcessVisibleLines(*editor);
            ProcessDirtyLines();
            if (!changedLines || changedLines->RangeCount() == 0) {
                HighlightingDone();
                return;
            }
            Cooperative::YieldPoint();
        }
    } catch (const ThreadEndException&) {
        // Stopped: the pass in progress ends here, its guards released.
    }
}

void LineHighlighter::ProcessVisibleLines(LineHighlighterOwner& editor) {
    const DataRangePtr range = editor.VisibleLineRange();
    const int64_t first = range ? range->Offset() : 0;
    const int64_t count = std::max(editor.MaxVisibleLines(), range ? range->Length() : 0);
    bool coloured = false;
    for (int64_t i = first; i <= first + count + 1; ++i) {
        // A queued line is taken out under the lines lock, so no edit can
        // renumber the lines before it is coloured; a line not queued is
        // passed over without the lock (nothing yields in between).
        if (changedLines && changedLines->HoldsLine(i)) {
            LinesLock lock(&editor);
            if (changedLines->RemoveLine(i)) {
                HighlightLine(i);
                coloured = true;
            }
        }
        Cooperative::YieldPoint();
    }
    if (coloured)
        DoneWithScreenLines();
}

void LineHighlighter::ProcessDirtyLines() {
    const std::shared_ptr<LineHighlighterOwner> editor = owner();
    int64_t first = 0;
    while (changedLines && editor) {
        {
            // The batch is taken out under the lines lock, which waits for
            // an edit in progress, and nothing yields inside it: a stop comes
            // before or after it, so no line taken out of the queue is left
            // uncoloured, and no edit can renumber the lines in between.
            LinesLock lock(editor.get());
            const int64_t count = changedLines->RemoveNextLines(first, kBatchLines);
            if (count == 0)
                break;
            HighlightLines(first, count);
        }
        Cooperative::YieldPoint();
    }
}

void LineHighlighter::HighlightLine(int64_t i) {
    HighlightLines(i, 1);
}

void LineHighlighter::HighlightLines(int64_t first, int64_t count) {
    const std::shared_ptr<LineHighlighterOwner> editor = owner();
    if (!editor)
        return;
    LinesLock lock(editor.get());
    const LineManagerPtr lines = mLines.lock();
    if (!lines)
        throw NilObjectException("The editor's line table is gone");
    // Announced before the lock goes, as each line was before: nothing
    // yields in between, so no edit comes between a line and its notice.
    struct Flush {
        LineHighlighter& h;
        ~Flush() { h.FlushHighlighted(); }
    } flush{*this};
    for (int64_t i = first; i < first + count; ++i)
        HighlightLockedLine(*editor, *lines, i);
}

void LineHighlighter::HighlightLockedLine(LineHighlighterOwner& editor, LineManager& lines,
                                          int64_t i) {
    const bool folding = editor.EnableLineFoldings();
    if (i < 0 || i >= lines.Count())
        return;
    // Read and coloured through the table: a line without its object stays
    // without one (its colours are kept packed in the table).
    const HighlightContextPtr entry = lines.LineContextAt(i - 1);
    // A line the table made anew (an edit re-split it) has lost the context
    // it ended in: its change is unknown, so the line below is looked at.
    const bool endKnown = lines.IsLineHighlightedAt(i);
    const HighlightContextPtr oldEnd = lines.LineContextAt(i);
    const HighlightContextPtr newEnd =
        lines.HighlightLineAt(i, definition.get(), buffer.get(), entry, Color());

    if (folding && lines.IsLineMade(i)) {
        const TextLinePtr line = lines.getLine(i);
        if (line->isBlockStart(nullptr) || line->folded) {
            const TextLinePtr endLine = lines.getLine(lines.nextBlockEndLine(i, true));
            if (endLine && (line->folded == endLine->visible ||
                            (line->folded && !line->isBlockStart(nullptr))))
                lines.toggleLineFolding(i);
        }
    }
    LineHighlighted(i);

    // Carry the change down: the next line is coloured again while the
    // context it starts in changed. A line not coloured yet waits in the
    // queue and is coloured there with the context then in force.
    const bool ownThread = Thread::Current() == this;
    HighlightContextPtr carried = newEnd;
    bool changed = definition && (!endKnown || newEnd != oldEnd);
    if (!changed || !lines.IsLineHighlightedAt(i + 1))
        return;
    const auto deadline = std::chrono::steady_clock::now() + kWalkBudget;
    int64_t lastOnScreen = -1;
    if (!ownThread) {
        const DataRangePtr range = editor.VisibleLineRange();
        const int64_t first = range ? range->Offset() : 0;
        lastOnScreen = first + std::max(editor.MaxVisibleLines(), range ? range->Length() : 0) + 1;
    }
    for (int64_t j = i + 1; changed; ++j) {
        if (!lines.IsLineHighlightedAt(j))
            break;
        const bool stop =
            ownThread ? std::chrono::steady_clock::now() >= deadline : j > lastOnScreen;
        if (stop) {
            // The rest is the queued-lines pass's: it goes on from here.
            if (changedLines)
                changedLines->AddRange(j, 1);
            break;
        }
        const HighlightContextPtr before = lines.LineContextAt(j);
        carried = lines.HighlightLineAt(j, definition.get(), buffer.get(), carried, Color());
        LineHighlighted(j);
        changed = carried != before;
    }
}

void LineHighlighter::Send(int64_t kind, int64_t line, bool queued, int64_t count) {
    if (!queued) {
        // Whether anyone listens is looked up again only after a receiver
        // registered or left: a message goes out for every batch coloured.
        const uint64_t changes = MessageBus::RegistryChanges();
        if (changes != mReceiversCheckedAt || !mReceiversKnown) {
            mHasReceivers = MessageBus::HasReceivers(Variant(shared_from_this()));
            mReceiversCheckedAt = changes;
            mReceiversKnown = true;
        }
        if (!mHasReceivers)
            return;
    }
    const ObjectPtr self = shared_from_this();
    auto message = std::make_shared<Message>(Variant(self), self);
    message->AddInfo(Message::kInfoKind, Variant(kind));
    if (kind == kMsgLineHighlighted) {
        message->AddInfo(Message::kInfoArg, Variant(line));
        message->AddInfo(Message::kInfoArg2, Variant(count));
    }
    if (queued)
        MessageBus::QueueMessage(message);
    else
        MessageBus::SendMessage(message);
}

void LineHighlighter::LineHighlighted(int64_t line) {
    if (mPendingCount > 0 && line == mPendingFirst + mPendingCount) {
        ++mPendingCount;
        return;
    }
    FlushHighlighted();
    mPendingFirst = line;
    mPendingCount = 1;
}

void LineHighlighter::FlushHighlighted() {
    if (mPendingCount == 0)
        return;
    const int64_t first = mPendingFirst, count = mPendingCount;
    mPendingCount = 0;
    Send(kMsgLineHighlighted, first, false, count);
}

void LineHighlighter::DoneWithScreenLines() {
    FlushHighlighted();
    Send(kMsgDoneWithScreenLines, 0, false);
}

void LineHighlighter::HighlightingDone() {
    const ObjectPtr self = shared_from_this();
    if (MessageBus::IsMessageQueued(Variant(self), Variant(Message::kInfoKind),
                                    Variant(kMsgHighlightingDone)))
        return;
    Send(kMsgHighlightingDone, 0, true);
}
