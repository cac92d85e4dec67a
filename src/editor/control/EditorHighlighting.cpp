/*
 * Keeps an editor's colours in step with its text by passing changed lines to one highlighter and
 * turning the messages that come back into repaints and events. Line table notices enter through
 * Receive and add to the editor's modifiedLines, the same ranges the highlighter was built over,
 * and HighlightNow starts a run on them. The run's own messages also arrive in Receive, which
 * tells its sources apart by sender. A running highlighter has to be stopped before its definition
 * is swapped, and Stop needs the highlighter to be still there.
 */
#include "editor/control/EditorHighlighting.h"

#include "editor/control/CodeEditField.h"
#include "editor/control/SuggestionWindow.h"

#include <algorithm>

void EditorHighlighting::SetDefinition(const HighlightDefinitionPtr& definition) {
    if (definition == mDefinition)
        return;
    mDefinition = definition;
    const TextDocumentPtr& document = mEditor.Document();
    mEditor.lines()->unfoldAll();
    mEditor.InvalidateAllLines();
    document->Symbols().Clear(document->MadeLines().get());
    mEditor.modifiedLines()->Clear();
    if (mHighlighter) {
        // The run ends before the definition is swapped, so one run does not mix two definitions.
        Stop();
        mHighlighter->definition = definition;
        // The ranges were emptied above, so every line has to be marked again or the new run would
        // have nothing recorded to colour.
        mEditor.lines()->MarkAllLinesAsChanged();
        // LinesHighlighted takes the larger of this length and MaxVisibleLines, so -1 does not
        // shrink the range it repaints.
        mEditor.VisibleLineRange()->SetLength(-1);
        mEditor.Highlight();
    }
    if (!definition)
        mEditor.HighlightingComplete.Raise();
}

void EditorHighlighting::HighlightNow() {
    if (mEditor.IsClosing())
        return;
    // Lines changed during a run are not lost by returning here: they stay in modifiedLines.
    if (mHighlighter && mHighlighter->State() != Thread::ThreadStates::NotRunning)
        return;
    // When nothing else waits, no thread is started: only the report that
    // highlighting is done goes out, as a run would send it.
    const LineHighlighterPtr task = Task(true);
    const int64_t caretLine = mEditor.CaretLine();
    const ModifiedLineRangeManagerPtr changed = mEditor.modifiedLines();
    if (mDefinition && !mLoading && changed->RemoveLine(caretLine)) {
        task->HighlightLine(caretLine);
        if (changed->RangeCount() == 0) {
            task->HighlightingDone();
            return;
        }
    }
    task->Run();
}

LineHighlighterPtr EditorHighlighting::Task(bool create) {
    if (!mHighlighter && create) {
        const CodeEditFieldPtr self = mEditor.Self();
        // The highlighter shares the editor's changed ranges, text storage and lines, so what
        // LinesChanged records later reaches it without being handed over.
        mHighlighter = std::make_shared<LineHighlighter>(
            std::static_pointer_cast<LineHighlighterOwner>(self), mDefinition,
            mEditor.modifiedLines(), mEditor.TextStorage(), mEditor.lines());
        // Registered once, when the highlighter is made; the highlighter branch of Receive depends
        // on it.
        MessageBus::RegisterReceiver(std::static_pointer_cast<MessageReceiver>(self),
                                     Variant(ObjectPtr(mHighlighter)));
    }
    return mHighlighter;
}

bool EditorHighlighting::Busy() const {
    return mHighlighter && mHighlighter->State() != Thread::ThreadStates::NotRunning;
}

void EditorHighlighting::Stop() {
    if (!mHighlighter)
        return;
    if (mHighlighter->State() != Thread::ThreadStates::NotRunning)
        mHighlighter->Kill();
    // A thread killed midway cannot give the lock back itself, so the table lets go of it here, or
    // the next to want it could wait for good. The document may not have made its table yet, hence
    // the test.
    if (const LineManagerPtr& table = mEditor.Document()->MadeLines())
        table->linesLock.reset();
}

void EditorHighlighting::Drop() {
    // Stop does nothing without a highlighter, so it has to run before the pointer is cleared. A
    // later Task(true) makes and registers a new one.
    Stop();
    mHighlighter.reset();
}

void EditorHighlighting::Rehighlight() {
    mEditor.lines()->MarkAllLinesAsChanged();
    mEditor.Highlight();
}

void EditorHighlighting::LinesChanged(int64_t first, int64_t count) {
    if (first == mEditor.CaretLine() && Busy())
        mHighlighter->HighlightLine(first);
    if (!mDefinition && mLoading)
        return;
    mEditor.modifiedLines()->AddRange(first, count);
}

void EditorHighlighting::Receive(const MessagePtr& m) {
    if (!m)
        return;
    const Variant kindValue = m->Info(Message::kInfoKind);
    const int64_t kind = kindValue.IsNil() ? 0 : kindValue.Int64Value();
    const Object* sender = m->Sender().get();
    const LineManagerPtr& table = mEditor.Document()->MadeLines();
    // The sender is compared with the document's present table, so a notice from any other table
    // is passed over.
    if (table && sender == table.get()) {
        switch (kind) {
        case LineManager::kMsgLineCountChanged:
            mEditor.View().LineCountChanged();
            if (mEditor.LineCountChanged.IsHandled())
                mEditor.LineCountChanged.Raise(table->Count());
            mEditor.InvalidateAllLines();
            break;
        case LineManager::kMsgLinesChanged:
            LinesChanged(m->Info(Message::kInfoArg).Int64Value(),
                         m->Info(Message::kInfoArg2).Int64Value());
            break;
        case LineManager::kMsgLineRangesChanged:
            // This notice stands for several runs of lines, which are read from the table and not
            // from the message.
            for (const DataRange& run : table->BatchedLines())
                LinesChanged(run.Offset(), run.Length());
            break;
        case LineManager::kMsgMaxLineLengthChanged:
            LongestLineChanged(m->Info(Message::kInfoArg).Int64Value());
            break;
        default:
            break;
        }
        return;
    }
    if (mHighlighter && sender == mHighlighter.get()) {
        switch (kind) {
        case LineHighlighter::kMsgHighlightingDone:
            mEditor.HighlightingComplete.Raise();
            break;
        case LineHighlighter::kMsgLineHighlighted: {
            const int64_t first = m->Info(Message::kInfoArg).Int64Value();
            const Variant count = m->Info(Message::kInfoArg2);
            // A message without a count speaks of a single line.
            mEditor.LinesHighlighted(first, count.IsNil() ? 1 : count.Int64Value());
            break;
        }
        case LineHighlighter::kMsgDoneWithScreenLines:
            mEditor.Redraw(false);
            break;
        default:
            break;
        }
    }
    // The completion pop-up: heard only while it is the editor's open one.
    const std::shared_ptr<SuggestionWindow> popup = mEditor.currentSuggestionWindow();
    if (popup && sender == popup.get()) {
        switch (kind) {
        case SuggestionWindow::kMsgCancel:
            mEditor.AutocompleteCancelled(m->Info(Message::kInfoArg).BooleanValue());
            break;
        case SuggestionWindow::kMsgRequestOptions:
            // The answer goes back inside the message itself, under kInfoArg2.
            m->AddInfo(Message::kInfoArg2, Variant(mEditor.CurrentAutocompleteOptions()));
            break;
        case SuggestionWindow::kMsgKeyTyped:
            mEditor.HandleKeyDown(m->Info(Message::kInfoArg).StringValue());
            break;
        case SuggestionWindow::kMsgSubmit:
            mEditor.AutocompleteOptionSelected(m->Info(Message::kInfoArg).StringValue());
            break;
        default:
            break;
        }
    }
}

void EditorHighlighting::LongestLineChanged(int64_t lineIndex) {
    double width = 0;
    // The view decides whether the longest width really changed and fills in width; if not,
    // neither the event nor the scroll range is touched.
    if (!mEditor.View().MaxLineLengthChanged(lineIndex, width))
        return;
    mEditor.MaxLineLengthChanged.Raise(width);
    mEditor.CalculateMaxHorizontalSB();
}

void EditorHighlighting::LinesHighlighted(int64_t first, int64_t count) {
    // Only a line on screen (or just below it) needs drawing again; any
    // other is drawn when it is scrolled to, which redraws every line.
    const DataRangePtr range = mEditor.VisibleLineRange();
    const int64_t top = range->Offset() - 1;
    const int64_t bottom =
        range->Offset() + std::max(range->Length(), mEditor.MaxVisibleLines()) + 1;
    for (int64_t line = std::max(first, top); line < first + count && line <= bottom; ++line)
        mEditor.InvalidateLine(line);
    const TextDocumentPtr& document = mEditor.Document();
    // Symbols are gathered for every reported line, on screen or not, so this loop is not cut to
    // the visible range.
    if (const LineManagerPtr& table = document->MadeLines())
        for (int64_t line = first; line < first + count; ++line)
            document->Symbols().LineHighlighted(*table, line);
}
