// The editor's highlighting thread and its side of the message bus: what it
// does with the notices of its line table and its highlighter (the symbol
// set is the document's DocumentSymbolStore).
#include "editor/control/CodeEditField.h"
#include "editor/control/SuggestionWindow.h"

#include <algorithm>

void CodeEditField::SetSyntaxDefinition(const HighlightDefinitionPtr& definition) {
    if (definition == mSyntaxDefinition)
        return;
    mSyntaxDefinition = definition;
    lines()->unfoldAll();
    InvalidateAllLines();
    mDocument->Symbols().Clear();
    modifiedLines()->Clear();
    if (mHighlighter) {
        StopHighlighter();
        mHighlighter->definition = definition;
        lines()->MarkAllLinesAsChanged();
        VisibleLineRange()->SetLength(-1);
        Highlight();
    }
    if (!definition)
        HighlightingComplete.Raise();
}

void CodeEditField::Highlight() {
    HighlightNow();
}

void CodeEditField::HighlightNow() {
    if (mView.IsClosed())
        return;
    if (mHighlighter && mHighlighter->State() != Thread::ThreadStates::NotRunning)
        return;
    // The caret's line (the one an edit changed) is coloured here and now,
    // so the paint that the edit asks for shows it coloured: it is not left
    // to the thread, whose colouring would ask for a second paint.
    // When nothing else waits, no thread is started: only the report that
    // highlighting is done goes out, as a run would send it.
    const LineHighlighterPtr task = highLighterTask(true);
    if (mSyntaxDefinition && !loadingDocument && modifiedLines()->RemoveLine(mSel.caretLine)) {
        task->HighlightLine(mSel.caretLine);
        if (modifiedLines()->RangeCount() == 0) {
            task->HighlightingDone();
            return;
        }
    }
    task->Run();
}

LineHighlighterPtr CodeEditField::highLighterTask(bool create) {
    if (!mHighlighter && create) {
        mHighlighter = std::make_shared<LineHighlighter>(
            std::static_pointer_cast<LineHighlighterOwner>(Self()), mSyntaxDefinition,
            modifiedLines(), TextStorage(), lines());
        MessageBus::RegisterReceiver(std::static_pointer_cast<MessageReceiver>(Self()),
                                     Variant(ObjectPtr(mHighlighter)));
    }
    return mHighlighter;
}

bool CodeEditField::HighLighterTaskBusy() const {
    return mHighlighter && mHighlighter->State() != Thread::ThreadStates::NotRunning;
}

void CodeEditField::StopHighlighter() {
    if (!mHighlighter)
        return;
    if (mHighlighter->State() != Thread::ThreadStates::NotRunning)
        mHighlighter->Kill();
    if (mDocument->MadeLines())
        mDocument->MadeLines()->linesLock.reset();
}

void CodeEditField::ReHighlight() {
    lines()->MarkAllLinesAsChanged();
    Highlight();
}

void CodeEditField::ClearDirtyLines() {
    lines()->clearDirtyLines();
    InvalidateAllLines();
    Redraw(false);
}

void CodeEditField::receiveMessage(const MessagePtr& m) {
    if (!m)
        return;
    const Variant kindValue = m->Info(Message::kInfoKind);
    const int64_t kind = kindValue.IsNil() ? 0 : kindValue.Int64Value();
    const Object* sender = m->Sender().get();
    if (mDocument->MadeLines() && sender == mDocument->MadeLines().get()) {
        switch (kind) {
        case LineManager::kMsgLineCountChanged:
            mView.LineCountChanged();
            if (LineCountChanged.IsHandled())
                LineCountChanged.Raise(mDocument->MadeLines()->Count());
            InvalidateAllLines();
            break;
        case LineManager::kMsgLinesChanged: {
            const int64_t first = m->Info(Message::kInfoArg).Int64Value();
            const int64_t count = m->Info(Message::kInfoArg2).Int64Value();
            if (first == mSel.caretLine && HighLighterTaskBusy())
                mHighlighter->HighlightLine(first);
            if (!mSyntaxDefinition && loadingDocument)
                break;
            modifiedLines()->AddRange(first, count);
            break;
        }
        case LineManager::kMsgMaxLineLengthChanged:
            LongestLineChanged(m->Info(Message::kInfoArg).Int64Value());
            break;
        case LineManager::kMsgLineSymbolsRemoved:
            LineSymbolsRemoved(m->Info(Message::kInfoArg).DictionaryValue());
            break;
        default:
            break;
        }
        return;
    }
    if (mHighlighter && sender == mHighlighter.get()) {
        switch (kind) {
        case LineHighlighter::kMsgHighlightingDone:
            HighlightingComplete.Raise();
            break;
        case LineHighlighter::kMsgLineHighlighted:
            LineHighlighted(m->Info(Message::kInfoArg).Int64Value());
            break;
        case LineHighlighter::kMsgDoneWithScreenLines:
            Redraw(false);
            break;
        default:
            break;
        }
    }
    // The completion pop-up: heard only while it is the editor's open one.
    if (currentSuggestionWindow() && sender == currentSuggestionWindow().get()) {
        switch (kind) {
        case SuggestionWindow::kMsgCancel:
            AutocompleteCancelled(m->Info(Message::kInfoArg).BooleanValue());
            break;
        case SuggestionWindow::kMsgRequestOptions:
            m->AddInfo(Message::kInfoArg2, Variant(CurrentAutocompleteOptions()));
            break;
        case SuggestionWindow::kMsgKeyTyped:
            HandleKeyDown(m->Info(Message::kInfoArg).StringValue());
            break;
        case SuggestionWindow::kMsgSubmit:
            AutocompleteOptionSelected(m->Info(Message::kInfoArg).StringValue());
            break;
        default:
            break;
        }
    }
}

void CodeEditField::LongestLineChanged(int64_t lineIndex) {
    double width = 0;
    if (!mView.MaxLineLengthChanged(lineIndex, width))
        return;
    MaxLineLengthChanged.Raise(width);
    CalculateMaxHorizontalSB();
}

void CodeEditField::LineHighlighted(int64_t line) {
    // Only a line on screen (or just below it) needs drawing again; any
    // other is drawn when it is scrolled to, which redraws every line.
    const DataRangePtr range = VisibleLineRange();
    const int64_t first = range->Offset();
    if (line >= first - 1 && line <= first + std::max(range->Length(), MaxVisibleLines()) + 1)
        InvalidateLine(line);
    if (const LineManagerPtr& table = mDocument->MadeLines())
        mDocument->Symbols().LineHighlighted(*table, line);
}
