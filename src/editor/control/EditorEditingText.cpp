// Loading a whole text and saving it to a file.
#include "editor/control/CodeEditField.h"
#include "editor/text/UndoManager.h"
#include "platform/Exceptions.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"

namespace {
constexpr int64_t kMaxLinesForFolding = 15000;

// Undoes one level of repaint suppression and ends the loading state
// however a load ends, so a refused text leaves neither behind.
class LoadScope {
public:
    explicit LoadScope(CodeEditField& editor) : mEditor(editor) {
        mEditor.Highlighting().SetLoading(true);
        mEditor.SetIgnoreRepaint(true);
    }
    ~LoadScope() {
        if (!mDone) {
            mEditor.SetIgnoreRepaint(false);
            mEditor.Highlighting().SetLoading(false);
        }
    }
    // The normal end: the caller restores both itself, in its own order.
    void Done() { mDone = true; }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    CodeEditField& mEditor;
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

void EditorEditing::LoadText(const std::string& text, TextEncoding encoding) {
    mEditor.Highlighting().Stop();
    LinesLock lock(&mEditor);
    LoadScope scope(mEditor);
    mSel.caretLine = 0;
    ChangeSelection(0, 0, false);
    EditorOptions& options = mEditor.Options();
    if (options.disableReset) {
        const std::string old = mEditor.Text();
        std::string converted = text;
        if (encoding != TextEncoding::UTF8 && encoding != TextEncoding::None)
            converted = Text::ConvertEncoding(text, encoding, TextEncoding::UTF8);
        mEditor.UndoMgr()->Push(std::make_shared<UndoableReplace>(
            mEditor.Document(), 0, int64_t(Text::Length(old)), old, converted,
            std::vector<TextLineAttributesPtr>(), mSel.caret, mDoc.CurrentEventID));
        options.disableReset = false;
    } else {
        mEditor.UndoMgr()->Reset();
    }
    mEditor.modifiedLines()->Clear();
    GapBufferPtr storage = mEditor.TextStorage();
    storage->setText(text, encoding);
    mEditor.lines()->setText(storage->Length());
    if (mEditor.lines()->Count() > kMaxLinesForFolding) {
        if (mEditor.EnableLineFoldings())
            options.enableLineFoldingSetting = true;
        mEditor.SetEnableLineFoldings(false);
    } else if (options.enableLineFoldingSetting) {
        mEditor.SetEnableLineFoldings(true);
    }
    mEditor.TextChanged.Raise();
    mEditor.Highlight();
    mEditor.InvalidateAllLines();
    scope.Done();
    mEditor.SetIgnoreRepaint(false);
    mEditor.Highlighting().SetLoading(false);
    mEditor.Redraw(false);
}

bool EditorEditing::Save(const FolderItem& file, TextEncoding encoding) {
    if (!file.IsValid())
        return false;
    // Encoded first: text the encoding cannot hold fails before the file
    // is touched. The old file stays whole until the new one is complete.
    const std::string bytes = EncodeForSave(mEditor.Text(), encoding);
    if (!Files::WriteAtomically(file, bytes))
        throw IOException("The file \"" + file.NativePath() + "\" could not be written.");
    mEditor.UndoMgr()->ResetDirtyFlag();
    mEditor.ClearDirtyLines();
    return true;
}
