#pragma once
// ChangesWindow: the change history of one database window, newest entry
// first: its time, kind, tables and row counts, and whether it is still
// pending (what Commit will write while AutoCommit is off). The selected
// entry's rows (old and new values, keyed by rowid or primary key) and the
// statements that would undo and redo it show below, as text to copy; Revert
// Selected hands the entry to Revert, which takes it back as a new entry.
#include "db/ChangeHistory.h"
#include "platform/gui/Label.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/TextArea.h"
#include "platform/gui/Window.h"

#include <functional>
#include <memory>
#include <vector>

class ChangesWindow : public Window {
public:
    ChangesWindow() : Window(Kind::Document) {}
    const char* ClassName() const override { return "ChangesWindow"; }

    void Layout() override;
    void CreateControls() override;

    // Shows the entries of the history (kept by the caller, which outlives
    // the window's use of it); called again after each change.
    void ShowHistory(ChangeHistory* history);
    void Reload();
    // Reloads when the history holds other entries than those shown, or
    // one of them was committed since.
    void ReloadIfChanged();
    const std::vector<ChangeEntryPtr>& Entries() const { return mEntries; }
    std::shared_ptr<Listbox> EntryList() const { return mList; }
    std::shared_ptr<TextArea> Details() const { return mDetails; }
    std::shared_ptr<PushButton> RevertButton() const { return mRevert; }
    // The text the details show for an entry.
    static std::string DetailText(const ChangeHistory& history, const ChangeEntry& entry);

    std::function<void(int64_t id)> Revert;

private:
    void ShowSelected();
    ChangeHistory* mHistory = nullptr;
    std::vector<ChangeEntryPtr> mEntries;
    std::shared_ptr<Label> mNote;
    std::shared_ptr<Listbox> mList;
    std::shared_ptr<TextArea> mDetails;
    std::shared_ptr<PushButton> mRevert;
};
