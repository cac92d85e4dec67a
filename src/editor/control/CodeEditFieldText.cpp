// The whole text, stretches of it, the selected text, lines and offsets,
// and saving the text to a file.
#include "editor/control/CodeEditField.h"
#include "editor/text/UndoManager.h"
#include "platform/Exceptions.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"
#include "platform/Ticks.h"

namespace {
constexpr int64_t kMaxLinesForFolding = 15000;

// Undoes one level of repaint suppression and ends the loading state
// however a load ends, so a refused text leaves neither behind.
class LoadScope {
public:
    LoadScope(CodeEditField& editor, bool& loading) : mEditor(editor), mLoading(loading) {
        mLoading = true;
        mEditor.SetIgnoreRepaint(true);
    }
    ~LoadScope() {
        if (!mDone) {
            mEditor.SetIgnoreRepaint(false);
            mLoading = false;
        }
    }
    // The normal end: the caller restores both itself, in its own order.
    void Done() { mDone = true; }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    CodeEditField& mEditor;
    bool& mLoading;
    bool mDone = false;
};

// The bytes of utf8 in encoding; IOException when a character does not
// fit the encoding.
std::string EncodeForSave(const std::string& utf8, TextEncoding encoding) {
    char32_t limit = 0;
    switch (encoding) {
    case TextEncoding::None:
    case TextEncoding::UTF8:
        return utf8;
    case TextEncoding::ASCII:
        limit = 0x7F;
        break;
    case TextEncoding::Latin1:
        limit = 0xFF;
        break;
    case TextEncoding::UTF16:
        return Text::ConvertEncoding(utf8, TextEncoding::UTF8, TextEncoding::UTF16LE);
    default:
        return Text::ConvertEncoding(utf8, TextEncoding::UTF8, encoding);
    }
    const std::u32string chars = Text::Utf8ToUtf32(utf8);
    std::string out;
    out.reserve(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] > limit)
            throw IOException("The text cannot be saved in the chosen encoding: character " +
                              std::to_string(i) + " has no code in it.");
        out.push_back(char(uint8_t(chars[i])));
    }
    return out;
}
} // namespace

std::string CodeEditField::Text() {
    GapBufferPtr storage = TextStorage();
    return storage->getText(0, storage->Length());
}

void CodeEditField::SetText(const std::string& text, TextEncoding encoding) {
    StopHighlighter();
    LinesLock lock(this);
    LoadScope scope(*this, loadingDocument);
    mSel.caretLine = 0;
    changeSelection(0, 0, false);
    if (mOptions.disableReset) {
        const std::string old = Text();
        std::string converted = text;
        if (encoding != TextEncoding::UTF8 && encoding != TextEncoding::None)
            converted = Text::ConvertEncoding(text, encoding, TextEncoding::UTF8);
        UndoMgr()->Push(std::make_shared<UndoableReplace>(
            mDocument, 0, int64_t(Text::Length(old)), old, converted,
            std::vector<TextLineAttributesPtr>(), mSel.caret, mDocument->CurrentEventID));
        mOptions.disableReset = false;
    } else {
        UndoMgr()->Reset();
    }
    modifiedLines()->Clear();
    GapBufferPtr storage = TextStorage();
    storage->setText(text, encoding);
    lines()->setText(storage->Length());
    // Every line of the old text has gone: so have their symbols (the
    // table's notice of them comes queued, and then finds nothing to do).
    mDocument->Symbols().Clear();
    if (lines()->Count() > kMaxLinesForFolding) {
        if (mStyle.EnableLineFoldings)
            mOptions.enableLineFoldingSetting = true;
        SetEnableLineFoldings(false);
    } else if (mOptions.enableLineFoldingSetting) {
        SetEnableLineFoldings(true);
    }
    TextChanged.Raise();
    Highlight();
    InvalidateAllLines();
    scope.Done();
    SetIgnoreRepaint(false);
    loadingDocument = false;
    Redraw(false);
}

std::string CodeEditField::Text(int64_t start, int64_t length) {
    if (start < 0 || length <= 0)
        return std::string();
    return TextStorage()->getText(start, length);
}

int64_t CodeEditField::TextLength() {
    return TextStorage()->Length();
}

std::string CodeEditField::SelText() {
    if (mSel.length <= 0)
        return std::string();
    return TextStorage()->getText(mSel.start, mSel.length);
}

void CodeEditField::SetSelText(const std::string& text) {
    mDocument->CurrentEventID = mDocument->NewEventID();
    private_replace(mSel.start, mSel.length, text);
}

void CodeEditField::AppendText(const std::string& text) {
    Insert(TextLength(), text);
}

int64_t CodeEditField::LineCount() {
    return lines()->Count();
}

std::string CodeEditField::LineDelimiter() {
    return lines()->lineEnding;
}

std::string CodeEditField::GetLine(int64_t line) {
    TextLinePtr l = lines()->getLine(line);
    if (!l)
        return std::string();
    return TextStorage()->getText(l->Offset(), l->Length());
}

int64_t CodeEditField::CharPosAtLineNum(int64_t line) {
    TextLinePtr l = lines()->getLine(line);
    return l ? l->Offset() : -1;
}

int64_t CodeEditField::LineOffset(int64_t line) {
    TextLinePtr l = lines()->getLine(line);
    return l ? l->Offset() : 0;
}

int64_t CodeEditField::LineNumAtCharPos(int64_t offset) {
    return lines()->getLineNumberForOffset(offset, 0);
}

bool CodeEditField::Save(const FolderItem& file, TextEncoding encoding) {
    return Save(file, "Text", encoding);
}

bool CodeEditField::Save(const FolderItem& file, const std::string& /*fileType*/,
                         TextEncoding encoding) {
    if (!file.IsValid())
        return false;
    // Encoded first: text the encoding cannot hold fails before the file
    // is touched. The old file stays whole until the new one is complete.
    const std::string bytes = EncodeForSave(Text(), encoding);
    if (!Files::WriteAtomically(file, bytes))
        throw IOException("The file \"" + file.NativePath() + "\" could not be written.");
    UndoMgr()->ResetDirtyFlag();
    ClearDirtyLines();
    return true;
}
