#pragma once
// DatabaseComparePage: the tab that compares the window's database with
// another file (Tools > Compare with Database...). Start runs the
// comparison (DatabaseCompare, through the controller, on a connection of
// its own) on the page's cooperative thread, with its progress in the bar
// and a Cancel button, so the window answers on a big file.
//
// The list on the left names every schema difference and every table: its
// rows only here, only there and changed, or why it was compared another
// way; a tick on a table takes its rows into the scripts and Apply, a tick
// on a schema difference its statements (both ticked at first). Choosing a
// row shows its details on the right: an object's SQL of both files line
// by line, the differing lines marked; a table's differing rows (all rows
// of a table on one side only), the rows only on one side coloured and the
// changed cells marked "old → new". Values show as the grid shows them
// (ValueText: NULL grey, a BLOB described or in hexadecimal); two numbers
// SQLite calls equal whose bytes differ (1 and 1.0, -0.0 and 0.0) say so.
// The rows come from the comparison, which holds only the rows that
// differ; the grid shows the first kRowsShown and Show More Rows adds as
// many again.
//
// Script to Other and Script from Other write the SQL that turns this file
// into the other one, or the other one into this (a second comparison the
// other way), and hand it to OpenScript (the window opens it in a SQL
// editor, where it can be copied, saved and run; the script names the file
// it changes, and the SQL page runs it on no other). Apply asks once,
// naming each table it drops that holds rows, then runs the script to the
// other file on this database as one unit, holding the connection
// (DatabaseController::ApplyStatements), calls Applied and compares again.
// An Apply that fails changed nothing: its message is shown and stays in
// the status, and nothing compares again over it. The other file is only
// ever read.
#include "db/DatabaseCompare.h"
#include "db/DatabaseController.h"
#include "platform/Thread.h"
#include "platform/gui/CheckBoxListbox.h"
#include "platform/gui/Control.h"
#include "platform/gui/Label.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/PushButton.h"

#include "pages/ListboxBase.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class DatabaseComparePage : public ContainerControl {
public:
    explicit DatabaseComparePage(DatabaseControllerPtr controller);
    ~DatabaseComparePage() override;
    const char* ClassName() const override { return "DatabaseComparePage"; }

    static constexpr int64_t kRowsShown = 1000;

    // Compares the database with the file (again, when one ran before).
    void Start(const FolderItem& other);
    bool IsBusy() const { return mBusy; }
    // Stops the comparison or script at its next yield (not Apply).
    void Cancel();
    const DatabaseCompare::Comparison& Result() const { return mResult; }
    const FolderItem& OtherFile() const { return mOther; }
    // The ticked tables, and all that is ticked.
    std::vector<std::string> ChosenTables() const;
    DatabaseCompare::Choice Chosen() const;

    // Shows the details of the list's row.
    void ShowDetails(int64_t row);
    void ShowMoreRows();
    void WriteScript(bool toOther);
    void Apply();

    std::function<void(const std::string& sql)> OpenScript;
    std::function<void()> Applied;

    std::shared_ptr<CheckBoxListbox> DifferenceList() const { return mList; }
    std::shared_ptr<ListboxBase> DetailList() const { return mDetail; }
    std::shared_ptr<PushButton> MoreRowsButton() const { return mMore; }
    std::shared_ptr<Label> StatusLabel() const { return mStatus; }
    std::shared_ptr<PushButton> CancelButton() const { return mCancel; }
    std::shared_ptr<PushButton> ApplyButton() const { return mApply; }

private:
    void RunOnThread(const std::string& status, std::function<void()> work);
    void Finished(DatabaseCompare::Comparison result);
    void FillList();
    void EnableButtons();
    // After the work of the thread, also a stopped one.
    void WorkEnded();
    void ShowTable(const DatabaseCompare::TableDifference& table);
    void ShowSchema(const DatabaseCompare::SchemaDifference& object);
    bool Progress(int64_t done, int64_t total);

    DatabaseControllerPtr mController;
    FolderItem mOther;
    DatabaseCompare::Comparison mResult;
    ThreadPtr mThread;
    bool mBusy = false;
    // Apply's unit cannot be stopped halfway: Cancel is off meanwhile.
    bool mApplying = false;
    DatabaseController::HoldingPtr mHolding;
    bool mCancelAsked = false;
    std::shared_ptr<Label> mStatus;
    std::shared_ptr<ProgressBar> mProgress;
    std::shared_ptr<PushButton> mCancel, mScriptTo, mScriptFrom, mApply, mMore;
    std::shared_ptr<CheckBoxListbox> mList;
    std::shared_ptr<ListboxBase> mDetail;
    // Why the last Apply failed; empty when it did not.
    std::string mApplyError;
    // What the detail list shows: a table (its index) and how many rows.
    int64_t mShownTable = -1;
    int64_t mRowsShown = 0;
    // Per detail row, the marked cells (a row only on one side: all).
    std::vector<std::vector<bool>> mMarked;
    std::vector<int> mRowKind;
};
using DatabaseComparePagePtr = std::shared_ptr<DatabaseComparePage>;
