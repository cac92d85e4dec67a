/*
 * Lists the entries of a ChangeHistory, shows the selected one in detail and offers to revert it.
 * ShowHistory sets the history and Reload copies its entries into mEntries, reversed, with one
 * list row for each. That shared order ties the code together: a row number is used directly as an
 * index into mEntries. The window changes no data itself, but passes the entry's id to the Revert
 * callback.
 */
#include "mainwindow/ChangesWindow.h"

#include "mainwindow/SqlHistoryWindow.h"

namespace {

constexpr int kChangesWidth = 760;
constexpr int kChangesHeight = 520;
constexpr int kChangesMargin = 12;
constexpr int kChangesNoteHeight = 20;
constexpr int kChangesListHeight = 200;
constexpr int kChangesButtonWidth = 130;
constexpr int kChangesButtonHeight = 26;

} // namespace

void ChangesWindow::Layout() {
    SetTitle("Changes");
    SetBounds(140, 140, kChangesWidth, kChangesHeight);
    SetMinimumSize(420, 320);
    SetMaximumSize(32000, 32000);
    SetMenuBarVisible(false);
}

void ChangesWindow::CreateControls() {
    // 760 - 2 * 12 = 736. The note gets 736 - 130 - 12 = 594 and so ends at 606, one margin before
    // the button at 618.
    const int inner = kChangesWidth - 2 * kChangesMargin;
    mNote = std::make_shared<Label>();
    mNote->Name = "NoteLabel";
    AddControl(mNote);
    mNote->SetBounds(kChangesMargin, kChangesMargin, inner - kChangesButtonWidth - kChangesMargin,
                     kChangesNoteHeight);
    mNote->LockRight = true;

    mRevert = std::make_shared<PushButton>();
    mRevert->Name = "RevertButton";
    AddControl(mRevert);
    mRevert->SetCaption("Revert Selected");
    mRevert->SetBounds(kChangesWidth - kChangesMargin - kChangesButtonWidth, kChangesMargin - 3,
                       kChangesButtonWidth, kChangesButtonHeight);
    // Locked on the right only, the button keeps its width and moves with the window's edge.
    mRevert->LockLeft = false;
    mRevert->LockRight = true;
    // Reads the selection at the click. The callback may be unset and the row may be none, so both
    // are checked first.
    mRevert->Action = [this] {
        const int64_t row = mList->ListIndex();
        if (Revert && row >= 0 && row < int64_t(mEntries.size()))
            Revert(mEntries[size_t(row)]->id);
    };

    const int listTop = kChangesMargin * 2 + kChangesNoteHeight;
    mList = std::make_shared<Listbox>();
    mList->Name = "EntryList";
    AddControl(mList);
    // Named for a screen reader: the note above them is no label of theirs.
    mList->SetAccessibleName("Changes");
    mList->SetBounds(kChangesMargin, listTop, inner, kChangesListHeight);
    mList->LockRight = true;
    mList->SetColumnCount(5);
    mList->SetHasHeading(true);
    mList->SetHeading(0, "Time");
    mList->SetHeading(1, "Kind");
    mList->SetHeading(2, "Rows");
    mList->SetHeading(3, "State");
    mList->SetHeading(4, "Tables");
    mList->SetColumnWidths("140,90,60,80,*");
    mList->Change = [this] { ShowSelected(); };

    // 44 + 200 + 12 = 256, which leaves the details 520 - 256 - 12 = 252 in height.
    const int detailsTop = listTop + kChangesListHeight + kChangesMargin;
    mDetails = std::make_shared<TextArea>();
    mDetails->Name = "Details";
    AddControl(mDetails);
    mDetails->SetAccessibleName("Details");
    mDetails->SetBounds(kChangesMargin, detailsTop, inner,
                        kChangesHeight - detailsTop - kChangesMargin);
    mDetails->LockRight = true;
    mDetails->LockBottom = true;
    mDetails->SetReadOnly(true);
}

// The history is borrowed, not copied: it must outlive its use here or be replaced, with null to
// empty the window.
void ChangesWindow::ShowHistory(ChangeHistory* history) {
    mHistory = history;
    Reload();
}

// Rebuilds everything and selects the first row, so an earlier selection is lost. A reason for not
// being undoable outranks the pending state. The last call also clears the details and disables
// the button when there are no entries.
void ChangesWindow::Reload() {
    mEntries.clear();
    if (mHistory) {
        std::vector<ChangeEntryPtr> entries = mHistory->UndoEntries();
        mEntries.assign(entries.rbegin(), entries.rend());
    }
    mNote->SetText(mHistory ? mHistory->Note() : std::string());
    mList->DeleteAllRows();
    for (const ChangeEntryPtr& e : mEntries)
        mList->AddRow({SqlHistoryWindow::FormatTime(e->time * 1000), ChangeKindName(e->kind),
                       std::to_string(e->RowCount()),
                       !e->notUndoable.empty() ? "not undoable"
                       : e->pending            ? "pending"
                                               : "committed",
                       e->TablesText()});
    if (!mEntries.empty())
        mList->SetListIndex(0);
    ShowSelected();
}

// Reloads only on a difference, to keep the user's selection. The sizes are compared first, which
// makes the reversed index valid: of three entries, 0 is compared with row 2. An entry's state can
// change while its pointer stays the same, so the State cell is compared too, and its words must
// match those in Reload.
void ChangesWindow::ReloadIfChanged() {
    if (!mHistory)
        return;
    const std::vector<ChangeEntryPtr> entries = mHistory->UndoEntries();
    bool same = entries.size() == mEntries.size() && mNote->Text() == mHistory->Note();
    for (size_t i = 0; same && i < entries.size(); ++i)
        same = entries[i] == mEntries[entries.size() - 1 - i] &&
               mList->Cell(int64_t(entries.size() - 1 - i), 3) ==
                   (!entries[i]->notUndoable.empty() ? "not undoable"
                    : entries[i]->pending            ? "pending"
                                                     : "committed");
    if (!same)
        Reload();
}

// An entry that cannot be undone gets its description and the reason alone; others get their row
// lines, then the undo and redo SQL.
std::string ChangesWindow::DetailText(const ChangeHistory& history, const ChangeEntry& entry) {
    std::string text = entry.what + "\n\n";
    if (!entry.notUndoable.empty())
        return text + entry.notUndoable + "\n";
    for (const std::string& line : history.RowLines(entry))
        text += line + "\n";
    text += "\n-- Undo\n" + history.UndoSQL(entry);
    text += "\n-- Redo\n" + history.RedoSQL(entry);
    return text;
}

// Without a history or a valid row, chosen is false, which empties the details and keeps mEntries
// from being indexed.
void ChangesWindow::ShowSelected() {
    const int64_t row = mList->ListIndex();
    const bool chosen = mHistory && row >= 0 && row < int64_t(mEntries.size());
    mDetails->SetText(chosen ? DetailText(*mHistory, *mEntries[size_t(row)]) : std::string());
    mRevert->SetEnabled(chosen && mEntries[size_t(row)]->notUndoable.empty());
}
