// The editor's life: construction, opening, closing, the companions made on
// first use, the class-wide pictures, and the question whether the owner
// handles an event.
#include "editor/control/CodeEditField.h"
#include "editor/control/EditorKeyController.h"
#include "editor/control/EditorMouseController.h"
#include "editor/text/UndoManager.h"
#include "editor/view/CaretBlinker.h"
#include "platform/Text.h"
#include "platform/gui/SystemColors.h"

#include <map>

CodeEditField* CodeEditField::sCurrentFocusedField = nullptr;
CodeEditField* CodeEditField::sDragSource = nullptr;

CodeEditField::CodeEditField()
    : mDocument(TextDocument::Create()), mSel(mDocument->selection),
      mKeys(std::make_unique<EditorKeyController>(*mDocument)),
      mMouse(std::make_unique<EditorMouseController>()) {
    mEditing = std::make_shared<EditorEditing>(*this);
    mView.Attach(*mDocument, *this);
    SetIgnoreRepaint(true);
    BindEditMenuHandlers();
}

CodeEditField::~CodeEditField() {
    if (sCurrentFocusedField == this)
        sCurrentFocusedField = nullptr;
    if (sDragSource == this)
        sDragSource = nullptr;
    mView.Close();
}

void CodeEditField::Event_Open() {
    EraseBackground = false;
    // Every pass covers its areas from the back buffer.
    SetOpaquePaint(true);
    mView.SetBracketOval(-1.0, mView.BracketOvalY());
    SetIgnoreRepaint(true);
    Open.Raise();
    if (mStyle.TextFont.empty())
        SetTextFont("System");
    if (mStyle.TextSize == 0)
        SetTextSize(12);
    SetMouseCursor(MouseCursor::IBeam);
    mCursorIsIbeam = true;
    SetAcceptFocus(true);
    AcceptTabs = true;
    // Dropped text, and dropped object ids (whose text alone is used).
    AcceptTextDrop();
    AcceptRawDataDrop("objectID");
    CalculateMaxVerticalSB();
    CalculateMaxHorizontalSB();
    enableBlinker(hasFocus && mSel.length == 0);
    SetIgnoreRepaint(false);
    if (mStyle.TextSelectionColor.RGB() == 0)
        SetTextSelectionColor(Color());
}

void CodeEditField::Event_Close() {
    DropSuggestionWindow();
    MessageBus::UnregisterReceiverFromAll(this);
    // The view's timers go first: nothing fires into a closed editor.
    mView.Close();
    mHighlighting.Drop();
    mDocument->SetLines(nullptr);
    if (sCurrentFocusedField == this)
        sCurrentFocusedField = nullptr;
    Close.Raise();
}

bool CodeEditField::IsEventImplemented(const std::string& name) const {
    const std::map<std::string, bool> handled = {
        {"autocompleteoptionsforprefix", AutocompleteOptionsForPrefix.IsHandled()},
        {"blockcharsmatched", BlockCharsMatched.IsHandled()},
        {"close", Close.IsHandled()},
        {"constructcontextualmenu", ConstructContextualMenu.IsHandled()},
        {"enablemenuitems", EnableMenuItems.IsHandled()},
        {"gotfocus", GotFocus.IsHandled()},
        {"gutterclicked", GutterClicked.IsHandled()},
        {"highlightingcomplete", HighlightingComplete.IsHandled()},
        {"horizontalscrollvaluechanged", HorizontalScrollValueChanged.IsHandled()},
        {"keydown", KeyDown.IsHandled()},
        {"linecountchanged", LineCountChanged.IsHandled()},
        {"lostfocus", LostFocus.IsHandled()},
        {"maxlinelengthchanged", MaxLineLengthChanged.IsHandled()},
        {"mousedown", MouseDown.IsHandled()},
        {"mouseexit", MouseExit.IsHandled()},
        {"mousemove", MouseMove.IsHandled()},
        {"mouseup", MouseUp.IsHandled()},
        {"open", Open.IsHandled()},
        {"paintaboveline", PaintAboveLine.IsHandled()},
        {"paintbelowline", PaintBelowLine.IsHandled()},
        {"paintover", PaintOver.IsHandled()},
        {"placeholderselected", PlaceholderSelected.IsHandled()},
        {"scrollvalueschanged", ScrollValuesChanged.IsHandled()},
        {"selchanged", SelChanged.IsHandled()},
        {"shoulddisplaysuggestionwindowatpos", ShouldDisplaySuggestionWindowAtPos.IsHandled()},
        {"shouldtriggerautocomplete", ShouldTriggerAutocomplete.IsHandled()},
        {"textchanged", TextChanged.IsHandled()},
        {"textinserted", TextInserted.IsHandled()},
        {"textremoved", TextRemoved.IsHandled()},
        {"usebackgroundcolorforline", UseBackgroundColorForLine.IsHandled()},
        {"usebookmarkiconforline", UseBookmarkIconForLine.IsHandled()},
        {"verticalscrollvaluechanged", VerticalScrollValueChanged.IsHandled()},
    };
    auto it = handled.find(Text::Lowercase(name));
    return it != handled.end() && it->second;
}

// ---- Companions.

GapBufferPtr CodeEditField::TextStorage() {
    if (!mDocument->HasStorage())
        mView.MakeBlinker(std::shared_ptr<EditorView>(Self(), &mView));
    return mDocument->Storage();
}

LineManagerPtr CodeEditField::lines() {
    if (const LineManagerPtr& made = mDocument->MadeLines())
        return made;
    GapBufferPtr storage = TextStorage();
    auto table = std::make_shared<LineManager>(storage, mStyle.TabWidth);
    // A closed editor stays off the bus: the registry would keep it alive.
    if (!mView.IsClosed()) {
        // The table starts with the lines of the text as it stands (one
        // empty line for no text): an edit only updates lines it finds,
        // so a table left without lines would never get any.
        table->setText(storage->Length());
        MessageBus::RegisterReceiver(std::static_pointer_cast<MessageReceiver>(Self()),
                                     Variant(ObjectPtr(table)));
    }
    mDocument->SetLines(table);
    return table;
}

void CodeEditField::ResetUndo() {
    UndoMgr()->Reset();
    ClearDirtyLines();
}
