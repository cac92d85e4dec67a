// The editor's highlighting thread and its side of the message bus: what it
// does with the notices of its line table and its highlighter, and the
// upkeep of the document's symbol set.
#include "editor/control/CodeEditField.h"
#include "editor/control/SuggestionWindow.h"
#include "platform/Yield.h"

#include <algorithm>
#include <utility>
#include <vector>

void CodeEditField::SetSyntaxDefinition(const HighlightDefinitionPtr& definition) {
    if (definition == mSyntaxDefinition)
        return;
    mSyntaxDefinition = definition;
    lines()->unfoldAll();
    InvalidateAllLines();
    if (CurrentDocumentSymbols)
        CurrentDocumentSymbols->Clear();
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
    if (mWindowIsClosing)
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
            HandleLineCountChanged(m->Info(Message::kInfoArg).Int64Value());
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
            HandleMaxLineLengthChanged(m->Info(Message::kInfoArg).Int64Value());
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

void CodeEditField::LineHighlighted(int64_t line) {
    // Only a line on screen (or just below it) needs drawing again; any
    // other is drawn when it is scrolled to, which redraws every line.
    const DataRangePtr range = VisibleLineRange();
    const int64_t first = range->Offset();
    if (line >= first - 1 && line <= first + std::max(range->Length(), MaxVisibleLines()) + 1)
        InvalidateLine(line);
    // A line without its object has no symbols (a line that finds some
    // gets its object): looking is left to the made lines.
    const LineManagerPtr& table = mDocument->MadeLines();
    if (!table || line < 0 || line >= table->Count() || !table->IsLineMade(line))
        return;
    TextLinePtr l = table->getLine(line);
    if (!l || !l->LineSymbols || l->LineSymbols->Count() == 0)
        return;
    if (!CurrentDocumentSymbols)
        CurrentDocumentSymbols = Dictionary::Create();
    const Variant key{ObjectPtr(l)};
    if (!CurrentDocumentSymbols->HasKey(key))
        CurrentDocumentSymbols->SetValue(key, Variant());
}

void CodeEditField::LineSymbolsRemoved(const DictionaryPtr& removed) {
    if (!CurrentDocumentSymbols || !removed)
        return;
    if (removed->Count() <= 3) {
        for (const Variant& key : removed->Keys()) {
            CurrentDocumentSymbols->Remove(key);
            Cooperative::YieldPoint();
        }
        return;
    }
    // Many lines at once: the table sends these only for lines it takes
    // out (a new text, a removed stretch), and the notice arrives queued,
    // when they have left the table. So the set keeps the lines still in
    // the table, found in one pass without looking keys up; removing one
    // key at a time would move the rest of the set for each of them.
    const LineManager* table = mDocument->MadeLines().get();
    auto inTable = [table](const Variant& key) {
        const auto line = std::dynamic_pointer_cast<TextLine>(key.ObjectValue());
        return line && table && line->Owner() == table;
    };
    const size_t count = CurrentDocumentSymbols->Count();
    size_t i = 0;
    while (i < count && inTable(CurrentDocumentSymbols->Key(i)))
        ++i;
    if (i == count)
        return;
    std::vector<std::pair<Variant, Variant>> kept;
    kept.reserve(count);
    for (i = 0; i < count; ++i) {
        const Variant& key = CurrentDocumentSymbols->Key(i);
        if (inTable(key))
            kept.emplace_back(key, CurrentDocumentSymbols->ValueAt(i));
    }
    CurrentDocumentSymbols->Clear();
    for (const auto& [key, value] : kept)
        CurrentDocumentSymbols->SetValue(key, value);
}
